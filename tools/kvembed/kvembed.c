/* kvembed: a host program of the embedding interface (kvplay.h), and its
 * test. It creates a control, gives it the project FILE and the properties
 * named on the command line, prints every property when asked, connects an
 * event sink that prints each event, starts the control and prints the
 * answer and the project's return value. With --show it shows the control's
 * own form instead, whose button starts the project.
 *
 *   kvembed [--headless] [--show] [--properties] [--snapshots DIR] FILE
 *           [NAME=VALUE ...]
 *
 * Exit status: 0 when the project ran, 1 when it did not (no display, a
 * project that could not be downloaded or opened), 2 for a bad command line
 * or a property that could not be set. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kvplay.h"

static const char usage[] =
    "usage: kvembed [--headless] [--show] [--properties] [--snapshots DIR] FILE\n"
    "               [NAME=VALUE ...]\n";

static const char details[] =
    "Plays the project FILE through the embedding interface (kvplay.h and\n"
    "libkvplay): sets the control's properties NAME=VALUE (by name, as their type\n"
    "says), prints each event of the control's form, starts the control and prints\n"
    "its answer (\"start N\") and the project's return value (\"return N\").\n"
    "\n"
    "Options:\n"
    "  --headless       run without a window, on a virtual clock\n"
    "  --show           show the control's own form; its kvl button starts FILE\n"
    "  --properties     print every property once they are set, one line each:\n"
    "                   \"property DISPID NAME = VALUE\"\n"
    "  --snapshots DIR  write a snapshot of each page into DIR, created when\n"
    "                   missing (needs --headless; none are written without it)\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Exit status: 0 the project ran, 1 it did not (no display, a project that\n"
    "could not be downloaded or opened), 2 bad arguments or a property that\n"
    "could not be set.\n";

/* Says why the command line is refused (with the argument refused, when
 * there is one), then the usage. */
static int refuse(const char* why, const char* argument) {
  if (argument != NULL)
    fprintf(stderr, "kvembed: %s '%s'\n", why, argument);
  else
    fprintf(stderr, "kvembed: %s\n", why);
  fprintf(stderr, "%sTry 'kvembed --help' for more information.\n", usage);
  return 2;
}

static void print_event(void* context, int dispid, int16_t* key) {
  FILE* out = (FILE*)context;
  if (key != NULL)
    fprintf(out, "event %d key %d\n", dispid, (int)*key);
  else
    fprintf(out, "event %d\n", dispid);
}

/* The whole text as a decimal 32-bit integer; 0 when it is not one. */
static int parse_int32(const char* text, int32_t* value) {
  char* end = NULL;
  errno = 0;
  const long long v = strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return 0;
  *value = (int32_t)v;
  return 1;
}

/* Sets NAME=VALUE by name, as its type says; says why on standard error when
 * it cannot be set. */
static int set_property(kvplay_control* control, const char* assignment) {
  char name[64];
  const char* equals = strchr(assignment, '=');
  if (equals == NULL || equals == assignment || (size_t)(equals - assignment) >= sizeof name) {
    fprintf(stderr, "kvembed: %s: not a property assignment NAME=VALUE\n", assignment);
    return 0;
  }
  memcpy(name, assignment, (size_t)(equals - assignment));
  name[equals - assignment] = '\0';
  const char* value = equals + 1;
  const int dispid = kvplay_dispid(name);
  int type = 0;
  for (int i = 0; i < kvplay_property_count(); ++i) {
    int at = 0;
    kvplay_property_at(i, &at, NULL, &type, NULL);
    if (dispid != 0 && at == dispid) break;
    type = 0;
  }
  if (type == 0) {
    fprintf(stderr, "kvembed: %s: no property is named %s\n", assignment, name);
    return 0;
  }
  int answer = 0;
  if (type == KVPLAY_TYPE_TEXT) {
    answer = kvplay_set_text_by_name(control, name, value);
  } else {
    int32_t number = 0;
    if (!parse_int32(value, &number)) {
      fprintf(stderr, "kvembed: %s: %s needs a whole number from %ld to %ld, not '%s'\n",
              assignment, name, (long)INT32_MIN, (long)INT32_MAX, value);
      return 0;
    }
    answer = kvplay_set_int(control, dispid, number);
  }
  if (answer == KVPLAY_OK) return 1;
  const char* why = answer == KVPLAY_ERROR_RANGE       ? "the value is out of its range"
                    : answer == KVPLAY_ERROR_READ_ONLY ? "the property is read-only"
                    : answer == KVPLAY_ERROR_TYPE      ? "the property holds another type"
                                                       : "refused";
  fprintf(stderr, "kvembed: %s: cannot be set (%d): %s\n", assignment, answer, why);
  return 0;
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
  unsigned flags = 0;
  int show = 0;
  int properties = 0;
  const char* snapshots = NULL;
  int first = 1;
  /* --help and --version answer whatever else is there. */
  for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      printf("%s\n%s", usage, details);
      return 0;
    }
    if (strcmp(argv[i], "--version") == 0) {
      printf("kvembed %s\n", KVPLAY_VERSION);
      return 0;
    }
  }
  for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
    const char* arg = argv[first];
    if (strcmp(arg, "--") == 0) {
      ++first;
      break;
    }
    if (strcmp(arg, "--headless") == 0) {
      flags |= KVPLAY_HEADLESS;
    } else if (strcmp(arg, "--show") == 0) {
      show = 1;
    } else if (strcmp(arg, "--properties") == 0) {
      properties = 1;
    } else if (strcmp(arg, "--snapshots") == 0) {
      if (first + 1 >= argc || argv[first + 1][0] == '\0')
        return refuse("option '--snapshots' needs a value", NULL);
      snapshots = argv[++first];
    } else if (strncmp(arg, "--snapshots=", 12) == 0) {
      if (arg[12] == '\0') return refuse("option '--snapshots' needs a value", NULL);
      snapshots = arg + 12;
    } else {
      return refuse("unknown option", arg);
    }
  }
  if (first >= argc) return refuse("no project FILE given", NULL);
  if (argv[first][0] == '\0') return refuse("the project FILE name is empty", NULL);
  if (snapshots != NULL && (flags & KVPLAY_HEADLESS) == 0)
    return refuse("option '--snapshots' needs --headless", NULL);

  kvplay_control* control = kvplay_create(flags);
  if (control == NULL) {
    fprintf(stderr, "kvembed: the control cannot be created%s\n",
            (flags & KVPLAY_HEADLESS) ? "" : "; use --headless to run without a display");
    return 1;
  }
  int status = 0;
  if (snapshots != NULL && kvplay_set_snapshot_folder(control, snapshots) != KVPLAY_OK) status = 2;
  if (status == 0 && kvplay_set_text_by_name(control, "KvqFileName", argv[first]) != KVPLAY_OK)
    status = 2;
  for (int i = first + 1; i < argc && status == 0; ++i)
    if (!set_property(control, argv[i])) status = 2;
  if (status == 0) {
    if (properties) print_properties(control);
    kvplay_connect_events(control, print_event, stdout);
    if (show) printf("show %d\n", kvplay_show(control));
    const int answer = show ? KVPLAY_RAN : kvplay_start(control);
    int32_t value = 0;
    kvplay_get_int(control, kvplay_dispid("ReturnValue"), &value);
    printf("start %d\nreturn %ld\n", answer, (long)value);
    status = answer == KVPLAY_RAN ? 0 : 1;
  }
  fflush(stdout);
  kvplay_destroy(control);
  return status;
}
