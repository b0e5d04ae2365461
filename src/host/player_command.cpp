#include "host/player_command.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "host/control.h"
#include "host/diagnostics.h"
#include "host/terminal_line.h"
#include "platform/os/file_system.h"
#include "platform/ui/application.h"
#include "store/compile_progress.h"
#include "store/paths.h"

namespace kv {

namespace fs = std::filesystem;

bool DisplayAvailable(const char* display, const char* wayland_display) {
  const auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  return set(display) || set(wayland_display);
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    error = "no such file";
    return false;
  }
  if (!fs::is_regular_file(status)) {
    error = fs::is_directory(status) ? "is a folder, not a file"
                                     : "is not a regular file (a pipe, socket or device)";
    return false;
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > static_cast<std::uintmax_t>(kMaxScriptBytes)) {
    error = "is larger than 1 MiB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  text.assign(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
    error = "cannot be read";
    return false;
  }
  // A file that grew after its size was taken is cut at that size.
  return true;
}

bool PrepareSnapshotFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (fs::is_directory(folder)) return true;
  error = ec ? ec.message() : "not a folder";
  return false;
}

std::string LocalFileProblem(const TKvlDnld& control) {
  const std::string location = control.ResolveLocation();
  if (location.empty() || IsRemoteFolder(location)) return {};
  return os::OpenProblem(TKvlDnld::PlayedFile(location));
}

namespace {

// The download's progress on one line of a terminal, as the control's form
// shows it: "kvplay: <status text>: <bytes> out of <size> bytes", the
// status text (the address) shortened in its middle on a narrow terminal.
class TerminalDownloadProgress : public DownloadObserver {
 public:
  TerminalDownloadProgress(std::ostream& err, TerminalLine::ColumnsFn columns)
      : line_(err, std::move(columns)) {}
  void Progress(std::int64_t received, std::int64_t total, const std::string& status) override {
    std::string counter;
    if (total >= 0)
      CounterText(received, total, counter);
    else
      counter = std::to_string(received);
    line_.Show(Diagnostics::ProgramName() + ": " + status, ": " + counter + " bytes");
  }
  void Ended() override { line_.Finish(); }

 private:
  TerminalLine line_;
};

// The exit status of a start, with what standard error says of one that failed.
int StartStatus(StartOutcome outcome, const CommandLine& options, std::ostream& err) {
  switch (outcome) {
    case StartOutcome::kRan:
      return kExitRan;
    case StartOutcome::kDownloadFailed:
      // Said when it failed, before its box.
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

}  // namespace

int RunPlayerCommand(const std::vector<std::string>& args, bool display_available,
                     const ShellFactoryMaker& make_shells, std::ostream& out, std::ostream& err,
                     bool err_is_terminal, TerminalLine::ColumnsFn err_columns) {
  const CommandLineParse parse = ParseCommandLine(args);
  if (!parse.ok) {
    err << "kvplay: " << parse.error << '\n'
        << UsageLine() << "Try 'kvplay --help' for more information.\n";
    return kExitBadOptions;
  }
  CommandLine options = parse.options;
  if (options.help) {
    out << UsageText();
    return kExitRan;
  }
  if (options.version) {
    out << VersionText();
    return kExitRan;
  }
  // The control resolves the project's location before anything is made:
  // a local file that cannot be opened is said with the system's reason
  // (and, when something plays, beside the box that the open shows), so
  // that a missing file is not taken for a missing display.
  std::unique_ptr<PlayerShellFactory> shells;
  TKvlDnld control;
  ConfigureControl(options, control);
  const std::string file_problem = LocalFileProblem(control);
  if (!file_problem.empty()) err << "kvplay: " << options.file << ": " << file_problem << '\n';
  if (!options.headless && !display_available) {
    if (!file_problem.empty()) return kExitNotPlayed;
    err << "kvplay: " << kNoDisplayText << "; use --headless to run without one\n";
    return kExitNotPlayed;
  }
  // What a headless run needs is checked before anything plays.
  std::string problem;
  if (!options.script.empty() && !ReadScriptFile(options.script, options.script_text, problem)) {
    err << "kvplay: script " << options.script << ": " << problem << '\n';
    return kExitBadOptions;
  }
  // The program's headless runs take their snapshots into the current
  // folder unless told otherwise (the library's take none unless told).
  if (options.headless && options.snapshots.empty()) options.snapshots = kDefaultSnapshotFolder;
  if (!PrepareSnapshotFolder(options.snapshots, problem)) {
    err << "kvplay: cannot make the snapshot folder " << options.snapshots << ": " << problem
        << '\n';
    return kExitBadOptions;
  }

  if (make_shells) {
    shells = make_shells(options);
    // The maker said why (no window can be opened): nothing plays.
    if (!shells) return kExitNotPlayed;
  }

  control.SetErrorBox([&err](const std::string& caption, const std::string& text) {
    Diagnostics(err).Box(caption, text);
  });
  control.SetSay([&err](const std::string& line) { Diagnostics(err).Say(line); });
  control.SetShellFactory(shells.get());
  TerminalDownloadProgress progress_line(err, std::move(err_columns));
  if (err_is_terminal) control.SetDownloadObserver(&progress_line);

  if (options.show_control) {
    // The control's own form: its "kvl" button starts the run, "Close" ends.
    // Headless without a script nobody clicks: once the form is up, the
    // start runs as a click on "kvl" would, and its outcome is the run's.
    std::optional<StartOutcome> started;
    ui::Application* app = ui::Application::instance();
    if (shells && app != nullptr && options.headless && options.script.empty())
      app->post([&control, &started] { started = control.Start(); });
    if (!shells || !control.ShowForm()) return StartStatus(StartOutcome::kNoShell, options, err);
    return started ? StartStatus(*started, options, err) : kExitRan;
  }
  return StartStatus(control.SetStarted(true), options, err);
}

}  // namespace kv
