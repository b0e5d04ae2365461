#include "host/player_command.h"

#include <ostream>

#include "host/control.h"

namespace kv {

bool DisplayAvailable(const char* display, const char* wayland_display) {
  const auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  return set(display) || set(wayland_display);
}

int RunPlayerCommand(const std::vector<std::string>& args, bool display_available,
                     const ShellFactoryMaker& make_shells, std::ostream& out, std::ostream& err) {
  const CommandLineParse parse = ParseCommandLine(args);
  if (!parse.ok) {
    err << "kvplay: " << parse.error << "\nTry 'kvplay --help' for more information.\n";
    return kExitBadOptions;
  }
  const CommandLine& options = parse.options;
  if (options.help) {
    out << UsageText();
    return kExitRan;
  }
  if (!options.headless && !display_available) {
    err << "kvplay: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set);"
           " use --headless to run without one\n";
    return kExitNotPlayed;
  }

  std::unique_ptr<PlayerShellFactory> shells;
  if (make_shells) shells = make_shells(options);

  TKvlDnld control;
  control.SetErrorBox([&err](const std::string& caption, const std::string& text) {
    err << "kvplay: " << caption << ": " << text << '\n';
  });
  control.SetShellFactory(shells.get());
  ConfigureControl(options, control);

  switch (control.SetStarted(true)) {
    case StartOutcome::kRan:
      return kExitRan;
    case StartOutcome::kRemoteLocation:
      err << "kvplay: " << control.ResolveLocation()
          << ": fetching a project from an http address is not supported yet\n";
      return kExitNotPlayed;
    case StartOutcome::kNoShell:
      err << "kvplay: " << options.file
          << ": the project cannot be played yet: this build has no player\n";
      return kExitNotPlayed;
    case StartOutcome::kNoFileName:
    case StartOutcome::kBusy:
    case StartOutcome::kNotStarted:
      break;
  }
  return kExitNotPlayed;
}

}  // namespace kv
