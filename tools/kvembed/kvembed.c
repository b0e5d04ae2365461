/* kvembed: a host program of the embedding interface (kvplay.h), and its
 * test. It creates a control, gives it the project FILE and the properties
 * named on the command line, prints every property, connects an event sink
 * that prints each event, starts the control and prints the answer and the
 * project's return value. With --show it shows the control's own form
 * instead, whose button starts the project.
 *
 *   kvembed [--headless] [--show] FILE [NAME=VALUE ...]
 *
 * Exit status: 0 when the project ran, 1 when it did not, 2 for a bad
 * command line or a property that could not be set. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kvplay.h"

static void print_event(void* context, int dispid, int16_t* key) {
  FILE* out = (FILE*)context;
  if (key != NULL)
    fprintf(out, "event %d key %d\n", dispid, (int)*key);
  else
    fprintf(out, "event %d\n", dispid);
}

/* Sets NAME=VALUE by name, as its type says. */
static int set_property(kvplay_control* control, const char* assignment) {
  char name[64];
  const char* equals = strchr(assignment, '=');
  if (equals == NULL || (size_t)(equals - assignment) >= sizeof name) return KVPLAY_ERROR_ARGUMENT;
  memcpy(name, assignment, (size_t)(equals - assignment));
  name[equals - assignment] = '\0';
  const int dispid = kvplay_dispid(name);
  for (int i = 0; i < kvplay_property_count(); ++i) {
    int at = 0, type = 0;
    kvplay_property_at(i, &at, NULL, &type, NULL);
    if (at != dispid) continue;
    if (type == KVPLAY_TYPE_TEXT) return kvplay_set_text_by_name(control, name, equals + 1);
    return kvplay_set_int(control, dispid, (int32_t)strtol(equals + 1, NULL, 10));
  }
  return KVPLAY_ERROR_ARGUMENT;
}

static void print_properties(const kvplay_control* control) {
  for (int i = 0; i < kvplay_property_count(); ++i) {
    int dispid = 0, type = 0, read_only = 0;
    const char* name = NULL;
    kvplay_property_at(i, &dispid, &name, &type, &read_only);
    if (type == KVPLAY_TYPE_TEXT) {
      const int length = kvplay_get_text(control, dispid, NULL, 0);
      char* text = malloc((size_t)length + 1);
      if (text == NULL) return;
      kvplay_get_text_by_name(control, name, text, (size_t)length + 1);
      printf("property %d %s = \"%s\"%s\n", dispid, name, text, read_only ? " (read-only)" : "");
      free(text);
    } else {
      int32_t value = 0;
      kvplay_get_int(control, dispid, &value);
      printf("property %d %s = %ld%s\n", dispid, name, (long)value,
             read_only ? " (read-only)" : "");
    }
  }
}

int main(int argc, char** argv) {
  int first = 1;
  unsigned flags = 0;
  int show = 0;
  for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
    if (strcmp(argv[first], "--headless") == 0) {
      flags |= KVPLAY_HEADLESS;
    } else if (strcmp(argv[first], "--show") == 0) {
      show = 1;
    } else {
      first = argc;
    }
  }
  if (first >= argc) {
    fprintf(stderr, "usage: kvembed [--headless] [--show] FILE [NAME=VALUE ...]\n");
    return 2;
  }
  kvplay_control* control = kvplay_create(flags);
  if (control == NULL) {
    fprintf(stderr, "kvembed: the control cannot be created\n");
    return 1;
  }
  int status = 0;
  if (kvplay_set_text_by_name(control, "KvqFileName", argv[first]) != KVPLAY_OK) status = 2;
  for (int i = first + 1; i < argc && status == 0; ++i) {
    const int answer = set_property(control, argv[i]);
    if (answer != KVPLAY_OK) {
      fprintf(stderr, "kvembed: %s: cannot be set (%d)\n", argv[i], answer);
      status = 2;
    }
  }
  if (status == 0) {
    print_properties(control);
    kvplay_connect_events(control, print_event, stdout);
    if (show) printf("show %d\n", kvplay_show(control));
    const int answer = show ? KVPLAY_RAN : kvplay_start(control);
    int32_t value = 0;
    kvplay_get_int(control, kvplay_dispid("ReturnValue"), &value);
    printf("start %d\nreturn %ld\n", answer, (long)value);
    printf("setting ReturnValue: %d\n", kvplay_set_int(control, 18, 1));
    status = answer == KVPLAY_RAN ? 0 : 1;
  }
  fflush(stdout);
  kvplay_destroy(control);
  return status;
}
