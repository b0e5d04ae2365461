// The player shell TSplash: the invisible modal form inside which a whole
// project runs. It creates every singleton of the player in a fixed order,
// opens the project 1 ms after it is shown, carries the project's close
// timers, and frees the singletons (in creation order, except that the
// generic item loader goes just before the generic loader) when the project
// has released itself and closed the shell.
//
// PlayerShells is the factory the control asks for a shell: it owns the
// application loop of the program's runs (window or headless backend,
// script, snapshots, trace) and remembers whether the last project opened.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/project.h"
#include "host/control.h"
#include "host/diagnostics.h"
#include "host/player_command.h"

namespace kv {
namespace ui {
class Application;
class Form;
class HeadlessBackend;
class ScriptRunner;
class Timer;
}  // namespace ui
namespace media {
class Engine;
}  // namespace media

// One singleton of the run, held for as long as the shell lives.
class ShellSingleton {
 public:
  virtual ~ShellSingleton() = default;
};

class ResourceFetcher;
class StopRequest;
class TSplash;
class TxDb;

// What the makers of the singletons share while the shell creates them.
struct SingletonContext {
  TSplash* shell = nullptr;
  TxWindowFormFactory* forms = nullptr;
  TxIni* ini = nullptr;
  TxDb* db = nullptr;
  TxProject* project = nullptr;
};

// The singletons in their creation order: a name and how to make it.
struct SingletonSpec {
  std::string name;
  std::function<std::unique_ptr<ShellSingleton>(SingletonContext&)> make;
};
std::vector<SingletonSpec> PlayerSingletons();
// The free order of the names: creation order, with the generic item loader
// moved to just before the generic loader, then the answer checker last.
std::vector<std::string> SingletonFreeOrder(const std::vector<std::string>& creation_order);

// The singletons of one run: made from their specs in creation order (each
// said to the observer), freed in SingletonFreeOrder (the same) by Free or
// the destructor.
class SingletonSet {
 public:
  using Observer = std::function<void(const std::string& name, bool created)>;
  SingletonSet() = default;
  ~SingletonSet() { Free(); }
  SingletonSet(const SingletonSet&) = delete;
  SingletonSet& operator=(const SingletonSet&) = delete;

  void Create(const std::vector<SingletonSpec>& specs, SingletonContext& context,
              const Observer& observer = {});
  void Free(const Observer& observer = {});

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<ShellSingleton> object;
  };
  std::vector<Entry> made_;
};

class TSplash : public PlayerShell, public TxProjectShell {
 public:
  static constexpr int kLoadTimeInterval = 2000;
  // The project opens this long after the shell is shown.
  static constexpr int kOpenDelayMs = 1;
  static constexpr int kCloseTimerInterval = 50;
  static constexpr int kCloseWindowTimerInterval = 1;

  // Sees each singleton as it is created (true) and freed (false).
  using SingletonObserver = std::function<void(const std::string& name, bool created)>;
  // Sees each page a window of the project has built.
  using PageObserver = std::function<void(std::int32_t window_id, std::int32_t page_id)>;

  TSplash(ui::Application& app, const ShellLaunch& launch, ShellReturnRecord& return_record,
          std::vector<SingletonSpec> singletons = PlayerSingletons());
  ~TSplash() override;

  void SetWindowFormFactory(TxWindowFormFactory* factory) { form_factory_ = factory; }
  void SetSingletonObserver(SingletonObserver observer) { observer_ = std::move(observer); }
  void SetPageObserver(PageObserver observer) { page_observer_ = std::move(observer); }
  // Where boxes, error lines and warnings are also said (not owned; none:
  // they are not).
  void SetDiagnostics(Diagnostics* diagnostics) { diagnostics_ = diagnostics; }

  // PlayerShell: FormCreate, show modally (FormShow), run until the project
  // closes the shell, then FormClose.
  void ShowModal() override;

  // TxProjectShell.
  void StartCloseTimer() override;
  void StartCloseWindowTimer() override;
  void CloseShell() override;
  // The folder of the host program (with its trailing separator), which the
  // table store gets as its program folder.
  const std::string& ExeFolder() const { return exe_folder_; }
  std::string FolderURL() const override { return launch_.FolderURL; }
  std::string LocalFolder() const override { return launch_.LocalFolder; }
  std::string StartingPage() const override { return launch_.StartingPage; }
  std::int32_t StartingValue() const override { return launch_.StartingValue; }
  void SetReturnValue(std::int32_t value) override { return_record_.ID = value; }
  void PageShown(std::int32_t window_id, std::int32_t page_id) override;
  void Warning(const std::string& text) override;
  // True while the loop runs deeper than the shell's own modal run.
  bool NestedRun() const override;

  // Whether the project opened (its file loaded and its start window opened).
  bool ProjectOpened() const { return opened_; }
  // Whether a window of the project showed a page.
  bool PageWasShown() const { return page_shown_; }
  // Ends the run within this round of the loop, whatever is still queued:
  // message boxes and dialogs that are up go, no box is shown any more, the
  // shell's run ends, and the project's windows close when it has returned,
  // as closing the start window closes them (before the project has opened,
  // it never opens).
  void Interrupt();
  // The form of the project's window when it shows that page; none otherwise.
  ui::Form* FormShowingPage(std::int32_t window_id, std::int32_t page_id) const;
  ui::Form* Form() const { return form_.get(); }
  TxProject* Project() const { return project_; }
  // What fetches the packs and media of a project from a web address (the
  // download dialog); none for a local project.
  ResourceFetcher* Fetcher() const { return fetcher_.get(); }

  void FormCreate();
  void FormShow();
  void LoadTimeTimer();
  void CloseTimerTimer();
  void CloseWindowTimerTimer();
  void FormClose();

 private:
  class Boxes;
  void CreateSingletons();
  bool IsProjectWindow(const ui::Form& form) const;
  void CloseOpenProject();

  ui::Application& app_;
  std::string exe_folder_;
  ShellLaunch launch_;
  ShellReturnRecord& return_record_;
  std::vector<SingletonSpec> specs_;
  SingletonSet singletons_;
  SingletonObserver observer_;
  PageObserver page_observer_;
  Diagnostics* diagnostics_ = nullptr;
  TxWindowFormFactory* form_factory_ = nullptr;
  TxProject* project_ = nullptr;  // one of the singletons
  std::unique_ptr<Boxes> boxes_;
  std::unique_ptr<ResourceFetcher> fetcher_;
  std::unique_ptr<ui::Form> form_;
  std::unique_ptr<ui::Timer> load_time_;
  std::unique_ptr<ui::Timer> close_timer_;
  std::unique_ptr<ui::Timer> close_window_timer_;
  // The loop depth of the handlers of the shell's own run (1 when the loop
  // is run from outside, as tests do).
  int run_depth_ = 1;
  bool created_ = false;
  bool opened_ = false;
  bool page_shown_ = false;
  bool interrupted_ = false;
};

// What the runs of the program report for its exit status.
struct PlayerRunState {
  bool ran = false;             // a player shell ran
  bool project_opened = false;  // its project opened
  bool page_shown = false;      // a window of it showed a page
  bool problems = false;        // a script line, a snapshot or the trace failed
  bool time_limit = false;      // a headless run reached its time limit
  int signal = 0;               // the signal that stopped the run, 0 when none
};

// The program's exit status from the command's own status and what the run
// reported (the table of kvplay --help).
int PlayerExitStatus(int command_status, const PlayerRunState& state);

class PlayerShells : public PlayerShellFactory {
 public:
  // A headless run without a script ends at this virtual time unless
  // --run-for says otherwise.
  static constexpr std::int64_t kUnscriptedRunMs = 60000;

  // Headless with an optional script (options.script_text) and snapshot
  // folder (none named: no snapshots), or a real window (throws std::runtime_error when no display
  // can be opened). The trace goes to trace_out when options.trace is set; problems, boxes and
  // error lines go to diagnostics; a stop request ends the run as closing its start window does.
  PlayerShells(const CommandLine& options, std::ostream& trace_out, std::ostream& err,
               std::shared_ptr<PlayerRunState> state, StopRequest* stop = nullptr);
  ~PlayerShells() override;

  std::unique_ptr<PlayerShell> CreateShell(TKvlDnld& owner, const ShellLaunch& launch,
                                           ShellReturnRecord& return_record) override;
  ui::Application& App() { return *app_; }
  void SetWindowFormFactory(TxWindowFormFactory* factory) { form_factory_ = factory; }
  // The folder that a headless run without a script writes a snapshot of
  // each new page into; empty: it writes none.
  void SetSnapshotFolder(std::string folder) { snapshots_ = std::move(folder); }
  const std::string& SnapshotFolder() const { return snapshots_; }

 private:
  class ShellRun;
  // One idle turn of a headless run: what the driver does next; false ends
  // the run.
  bool Drive(ui::HeadlessBackend& backend);
  // Lets the clock run to the next timer (the project's own pace).
  bool RunTimers(ui::HeadlessBackend& backend);
  // Takes the snapshots of new pages that have had their first paint (all
  // of them when `all`, as the run ends).
  void SnapshotNewPages(bool all);
  void Stop(int signal);
  void Problem(const std::string& text);

  std::unique_ptr<ui::Application> app_;
  // The clips' players: silent on the virtual clock when headless, else
  // heard and seen. Freed before the application.
  std::unique_ptr<media::Engine> media_;
  ui::HeadlessBackend* headless_ = nullptr;  // the application's backend when headless
  std::unique_ptr<ui::ScriptRunner> script_;
  std::shared_ptr<PlayerRunState> state_;
  Diagnostics diagnostics_;
  StopRequest* stop_ = nullptr;
  TxWindowFormFactory* form_factory_ = nullptr;
  TSplash* running_ = nullptr;  // the shell of the run going on
  std::string snapshots_;
  bool started_ = false;
  int stopped_by_ = 0;
  // Pages shown and not snapshot yet (unscripted runs), with the time they
  // were shown, and the pages done.
  struct NewPage {
    std::int32_t window = 0;
    std::int32_t page = 0;
    std::int64_t shown_at = 0;
  };
  std::vector<NewPage> new_pages_;
  std::vector<std::pair<std::int32_t, std::int32_t>> snapshot_pages_;
};

// The maker that RunPlayerCommand calls: real player shells for the options,
// reporting the outcome into state, whose projects make their window forms
// through forms (not owned; none: windows cannot open). A window that
// cannot be opened is said on err, and nothing is played.
ShellFactoryMaker MakePlayerShells(const std::shared_ptr<PlayerRunState>& state,
                                   std::ostream& trace_out, std::ostream& err,
                                   TxWindowFormFactory* forms = nullptr,
                                   StopRequest* stop = nullptr);

}  // namespace kv
