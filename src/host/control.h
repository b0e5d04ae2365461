// The control that a host program drives: it holds where the project file is
// and the options of a run, resolves the location, and runs the player shell
// modally; when the project has ended it publishes the project's return
// value. The whole run happens inside the one call that starts it.
//
// The player shell is reached through PlayerShellFactory, so the control
// never names the shell's class: the host program installs the factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TKvlDnld;

// The record through which the shell hands back the project's return value:
// the project writes the value into ID (0 when it sets none).
struct ShellReturnRecord {
  std::string Name;
  std::int32_t ID = 0;
};

// What the control gives the player shell for one run.
struct ShellLaunch {
  std::int32_t StartingValue = 0;
  std::string Location;     // the project file to open, each %20 shown as a blank
  std::string FolderURL;    // the folder that page packs and media files are fetched from
  std::string LocalFolder;  // the folder where fetched files are stored
  std::string StartingPage;
};

// The player shell as the control sees it: created for one run, shown
// modally (the project runs to its end inside ShowModal), then freed.
class PlayerShell {
 public:
  virtual ~PlayerShell() = default;
  virtual void ShowModal() = 0;
};

class PlayerShellFactory {
 public:
  virtual ~PlayerShellFactory() = default;
  // A new shell for one run; `return_record` outlives the shell.
  virtual std::unique_ptr<PlayerShell> CreateShell(TKvlDnld& owner, const ShellLaunch& launch,
                                                   ShellReturnRecord& return_record) = 0;
};

// How a start ended, for the host program.
enum class StartOutcome {
  kRan,             // the shell ran and has returned; ReturnValue holds the result
  kNoFileName,      // no location: the "Error opening file" box was shown
  kBusy,            // a run is going on; nothing was done
  kRemoteLocation,  // an http location: fetching a project is not available in this build
  kNoShell,         // no player shell is installed; nothing ran
  kNotStarted,      // Started was set false: nothing to do
};

class TKvlDnld {
 public:
  // Shows a message box (caption, text) with the error icon. By default the
  // box goes through the utilities' box operation (standard error when no
  // utilities object exists yet, as before a run).
  using ErrorBoxFn = std::function<void(const std::string& caption, const std::string& text)>;

  TKvlDnld();
  TKvlDnld(const TKvlDnld&) = delete;
  TKvlDnld& operator=(const TKvlDnld&) = delete;
  ~TKvlDnld();

  const std::string& GetKvqFileName() const { return KvqFileName_; }
  void SetKvqFileName(std::string value) { KvqFileName_ = std::move(value); }
  std::int32_t GetKvqVersion() const { return KvqVersion_; }
  void SetKvqVersion(std::int32_t value) { KvqVersion_ = value; }
  const std::string& GetLocationHref() const { return LocationHref_; }
  // Stores the address and shows it in the href label with each %20 as a blank.
  void SetLocationHref(std::string value);
  bool GetStarted() const { return Started_; }
  // Stores the value; true starts a run (Start). Started is never reset.
  StartOutcome SetStarted(bool value);
  std::int32_t GetReturnValue() const { return ReturnValue_; }
  std::int32_t GetStartingValue() const { return StartingValue_; }
  void SetStartingValue(std::int32_t value) { StartingValue_ = value; }
  const std::string& GetStartingPage() const { return StartingPage_; }
  void SetStartingPage(std::string value) { StartingPage_ = std::move(value); }

  // The local file of the project, as the last start resolved it.
  const std::string& LocalPath() const { return LocalPath_; }
  // The text of the href label.
  const std::string& HrefLabelText() const { return HrefLabel_; }
  // True while a run is going on.
  bool Running() const { return Shell_ != nullptr; }

  void SetShellFactory(PlayerShellFactory* factory) { shell_factory_ = factory; }
  void SetErrorBox(ErrorBoxFn box) { error_box_ = std::move(box); }

  // The text up to and including its last "/" or "\"; empty when it has neither.
  static std::string FolderOfUrl(std::string_view text);
  // KvqFileName taken relative to the folder of LocationHref when it is
  // relative; a leading "file://" is dropped. Empty when KvqFileName is.
  std::string ResolveLocation() const;

  // Resolves the location and runs the project (the control's button does the same).
  StartOutcome Start();
  // Runs the project at `path` in a new player shell and, when it has
  // ended, takes its return value.
  StartOutcome Run(const std::string& path);

 private:
  std::string KvqFileName_;
  std::int32_t KvqVersion_ = 0;
  std::string LocationHref_;
  bool Started_ = false;
  std::int32_t ReturnValue_ = 0;
  std::int32_t StartingValue_ = 0;
  std::string StartingPage_;
  std::string LocalPath_;
  std::unique_ptr<PlayerShell> Shell_;

  std::string HrefLabel_;
  PlayerShellFactory* shell_factory_ = nullptr;
  ErrorBoxFn error_box_;
};

}  // namespace kv
