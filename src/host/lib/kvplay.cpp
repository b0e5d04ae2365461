// The C interface of the control (kvplay.h) over TKvlDnld and the player
// shells of the `kvplay` program.
#include "host/lib/kvplay.h"

#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "core/standard_window.h"
#include "host/command_line.h"
#include "host/control.h"
#include "host/diagnostics.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "platform/text/metafile_text.h"

using kv::PropertyError;
using kv::PropertyInfo;
using kv::PropertyType;
using kv::PropertyValue;

// Everything one handle uses lives in one heap object created by kvplay_create. The lambdas given
// to the control point back into it, so its members must stay where they are.
struct kvplay_control {
  // The sink that hands the control's events to the host's handler.
  struct Sink : kv::KvlDnldEvents {
    // Null until kvplay_connect_events, and null again after a disconnect; events fired in either
    // state are dropped.
    kvplay_event_handler handler = nullptr;
    void* context = nullptr;
    void Fire(int dispid, std::int16_t* key) override {
      if (handler != nullptr) handler(context, dispid, key);
    }
  };

  // Handed to the shell factory; kvplay_start reads project_opened and page_shown from it after a
  // run.
  std::shared_ptr<kv::PlayerRunState> state = std::make_shared<kv::PlayerRunState>();
  kv::TStandardWindowFactory forms;
  kv::Diagnostics diagnostics{std::cerr};
  // Copied from the create flags; only kvplay_set_snapshot_folder consults it.
  bool headless = false;
  std::unique_ptr<kv::PlayerShellFactory> shells;
  Sink sink;
  // Declared last: it goes before the shells (and their loop).
  std::unique_ptr<kv::TKvlDnld> control;
};

namespace {

// Fonts are reported as text, and every type other than Boolean, text and font as integer, so the
// C side sees just three type codes.
int TypeCode(PropertyType type) {
  switch (type) {
    case PropertyType::kBoolean:
      return KVPLAY_TYPE_BOOLEAN;
    case PropertyType::kText:
    case PropertyType::kFont:
      return KVPLAY_TYPE_TEXT;
    default:
      return KVPLAY_TYPE_INTEGER;
  }
}

int ErrorCode(PropertyError error) {
  switch (error) {
    case PropertyError::kNone:
      return KVPLAY_OK;
    case PropertyError::kReadOnly:
      return KVPLAY_ERROR_READ_ONLY;
    case PropertyError::kWrongType:
      return KVPLAY_ERROR_TYPE;
    case PropertyError::kOutOfRange:
      return KVPLAY_ERROR_RANGE;
  }
  // Reached for any PropertyError value outside the four cases above.
  return KVPLAY_ERROR_ARGUMENT;
}

int SetInt(kvplay_control* c, const PropertyInfo* p, std::int32_t value) {
  if (c == nullptr || p == nullptr) return KVPLAY_ERROR_ARGUMENT;
  const int type = TypeCode(p->type);
  // Text and font properties never take an integer. A read-only one reports that first, so the
  // host learns it cannot set it at all rather than that the type was wrong.
  if (type == KVPLAY_TYPE_TEXT) return p->read_only ? KVPLAY_ERROR_READ_ONLY : KVPLAY_ERROR_TYPE;
  // Any non-zero value sets a Boolean true: 5 and -1 both store true.
  const PropertyValue v =
      type == KVPLAY_TYPE_BOOLEAN ? PropertyValue(value != 0) : PropertyValue(value);
  return ErrorCode(c->control->SetProperty(*p, v));
}

int GetInt(const kvplay_control* c, const PropertyInfo* p, std::int32_t* value) {
  if (c == nullptr || p == nullptr || value == nullptr) return KVPLAY_ERROR_ARGUMENT;
  const PropertyValue v = c->control->GetProperty(*p);
  if (const bool* on = std::get_if<bool>(&v)) {
    *value = *on ? -1 : 0;  // the automation Boolean
    return KVPLAY_OK;
  }
  if (const std::int32_t* number = std::get_if<std::int32_t>(&v)) {
    *value = *number;
    return KVPLAY_OK;
  }
  // A text or font property cannot be read as an integer.
  return KVPLAY_ERROR_TYPE;
}

int SetText(kvplay_control* c, const PropertyInfo* p, const char* value) {
  if (c == nullptr || p == nullptr || value == nullptr) return KVPLAY_ERROR_ARGUMENT;
  return ErrorCode(c->control->SetProperty(*p, PropertyValue(std::string(value))));
}

// Answers the full length whatever the size, copying only when the text and its zero fit. For
// "abc" with size 3, 3 + 1 > 3, so nothing is copied and 3 comes back, and the host retries with
// 4. A null buffer is accepted only with size 0.
int GetText(const kvplay_control* c, const PropertyInfo* p, char* buffer, size_t size) {
  if (c == nullptr || p == nullptr || (buffer == nullptr && size > 0)) return KVPLAY_ERROR_ARGUMENT;
  const PropertyValue v = c->control->GetProperty(*p);
  const std::string* text = std::get_if<std::string>(&v);
  if (text == nullptr) return KVPLAY_ERROR_TYPE;
  if (text->size() + 1 <= size) std::memcpy(buffer, text->c_str(), text->size() + 1);
  // Clamped so that a text longer than INT32_MAX cannot wrap into a negative answer that reads as
  // an error.
  return static_cast<int>(std::min<std::size_t>(text->size(), INT32_MAX));
}

// A null name finds no property, which the helpers turn into KVPLAY_ERROR_ARGUMENT.
const PropertyInfo* ByName(const char* name) {
  return name == nullptr ? nullptr : kv::FindProperty(std::string_view(name));
}

}  // namespace

extern "C" {

kvplay_control* kvplay_create(unsigned flags) {
  static std::once_flag text_painter;
  // Runs once however many controls are created; the name set here heads the lines of every
  // control's diagnostics.
  std::call_once(text_painter, [] {
    kv::text::installMetafileTextPainter();
    // What the control says on standard error is the host program's own.
    if (program_invocation_short_name != nullptr && *program_invocation_short_name != '\0')
      kv::Diagnostics::SetProgramName(program_invocation_short_name);
  });
  // Owned by unique_ptr until the final release, so each early return frees the partly built
  // control.
  auto c = std::make_unique<kvplay_control>();
  kv::CommandLine options;
  options.headless = (flags & KVPLAY_HEADLESS) != 0;
  c->headless = options.headless;
  // Without a display no window can open: said at once, as the program
  // says it, instead of a window that never shows.
  if (!options.headless &&
      !kv::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
    c->diagnostics.Say(kv::kNoDisplayText);
    return nullptr;
  }
  // MakePlayerShells returns a maker that is called with the options. A null result means no
  // shells, and the create fails without a message here.
  c->shells = kv::MakePlayerShells(c->state, std::cout, std::cerr, &c->forms)(options);
  if (!c->shells) return nullptr;
  c->control = std::make_unique<kv::TKvlDnld>();
  c->control->SetShellFactory(c->shells.get());
  c->control->EventSinkChanged(&c->sink);
  // Only the address is captured. The diagnostics member outlives control, which as the last
  // member is destroyed first.
  kv::Diagnostics* diagnostics = &c->diagnostics;
  c->control->SetErrorBox([diagnostics](const std::string& caption, const std::string& text) {
    diagnostics->Box(caption, text);
  });
  c->control->SetSay([diagnostics](const std::string& line) { diagnostics->Say(line); });
  return c.release();
}

// Members go in reverse declaration order: control first, then the sink, the shells and the rest.
void kvplay_destroy(kvplay_control* control) { delete control; }

int kvplay_property_count(void) { return static_cast<int>(kv::ControlProperties().size()); }

int kvplay_property_at(int index, int* dispid, const char** name, int* type, int* read_only) {
  const auto properties = kv::ControlProperties();
  // A negative or past-the-end index answers an error and leaves every out pointer untouched.
  if (index < 0 || index >= static_cast<int>(properties.size())) return KVPLAY_ERROR_ARGUMENT;
  const PropertyInfo& p = properties[static_cast<std::size_t>(index)];
  if (dispid != nullptr) *dispid = p.dispid;
  if (name != nullptr) *name = p.name;
  if (type != nullptr) *type = TypeCode(p.type);
  if (read_only != nullptr) *read_only = p.read_only ? 1 : 0;
  return KVPLAY_OK;
}

int kvplay_dispid(const char* name) {
  const PropertyInfo* p = ByName(name);
  // 0 doubles as the not-found answer.
  return p != nullptr ? p->dispid : 0;
}

int kvplay_set_int(kvplay_control* control, int dispid, int32_t value) {
  return SetInt(control, kv::FindProperty(dispid), value);
}
int kvplay_get_int(const kvplay_control* control, int dispid, int32_t* value) {
  return GetInt(control, kv::FindProperty(dispid), value);
}
int kvplay_set_int_by_name(kvplay_control* control, const char* name, int32_t value) {
  return SetInt(control, ByName(name), value);
}
int kvplay_get_int_by_name(const kvplay_control* control, const char* name, int32_t* value) {
  return GetInt(control, ByName(name), value);
}

int kvplay_set_text(kvplay_control* control, int dispid, const char* value) {
  return SetText(control, kv::FindProperty(dispid), value);
}
int kvplay_get_text(const kvplay_control* control, int dispid, char* buffer, size_t size) {
  return GetText(control, kv::FindProperty(dispid), buffer, size);
}
int kvplay_set_text_by_name(kvplay_control* control, const char* name, const char* value) {
  return SetText(control, ByName(name), value);
}
int kvplay_get_text_by_name(const kvplay_control* control, const char* name, char* buffer,
                            size_t size) {
  return GetText(control, ByName(name), buffer, size);
}

int kvplay_set_snapshot_folder(kvplay_control* control, const char* folder) {
  // Only headless controls take a folder; a windowed one gets an error before any folder is
  // touched.
  if (control == nullptr || !control->headless) return KVPLAY_ERROR_ARGUMENT;
  const std::string named = folder != nullptr ? folder : "";
  std::string problem;
  if (!kv::PrepareSnapshotFolder(named, problem)) {
    control->diagnostics.Say("cannot make the snapshot folder " + named + ": " + problem);
    return KVPLAY_ERROR_ARGUMENT;
  }
  // Only PlayerShells take the folder; with another factory type the call does nothing and still
  // answers KVPLAY_OK.
  if (auto* shells = dynamic_cast<kv::PlayerShells*>(control->shells.get()))
    shells->SetSnapshotFolder(named);
  return KVPLAY_OK;
}

int kvplay_connect_events(kvplay_control* control, kvplay_event_handler handler, void* context) {
  if (control == nullptr) return KVPLAY_ERROR_ARGUMENT;
  control->sink.handler = handler;
  // The context is dropped together with the handler, so a later reconnect must pass it again.
  control->sink.context = handler != nullptr ? context : nullptr;
  return KVPLAY_OK;
}

int kvplay_start(kvplay_control* control) {
  if (control == nullptr) return KVPLAY_ERROR_ARGUMENT;
  // Said beside the box the open shows, as the kvplay program says it.
  if (const std::string problem = kv::LocalFileProblem(*control->control); !problem.empty())
    control->diagnostics.Say(control->control->GetKvqFileName() + ": " + problem);
  switch (control->control->SetStarted(true)) {
    case kv::StartOutcome::kRan: {
      // The project said in its box why it could not open; the host hears
      // it too, instead of a run that seems to have gone well.
      const kv::PlayerRunState& state = *control->state;
      return state.project_opened && state.page_shown ? KVPLAY_RAN : KVPLAY_NOT_OPENED;
    }
    case kv::StartOutcome::kNoFileName:
      return KVPLAY_NO_FILE_NAME;
    case kv::StartOutcome::kBusy:
      return KVPLAY_BUSY;
    case kv::StartOutcome::kDownloadFailed:
      // Said when it failed, before its box.
      return KVPLAY_DOWNLOAD_FAILED;
    // A missing shell and a start that did not happen both end as KVPLAY_NOT_PLAYED, as does any
    // outcome this switch does not list.
    case kv::StartOutcome::kNoShell:
    case kv::StartOutcome::kNotStarted:
      break;
  }
  return KVPLAY_NOT_PLAYED;
}

int kvplay_show(kvplay_control* control) {
  if (control == nullptr) return KVPLAY_ERROR_ARGUMENT;
  return control->control->ShowForm() ? KVPLAY_OK : KVPLAY_NOT_PLAYED;
}

}  // extern "C"
