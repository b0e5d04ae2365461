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
#include "host/player_command.h"

namespace kv {
namespace ui {
class Application;
class Form;
class HeadlessBackend;
class ScriptRunner;
class Timer;
}  // namespace ui

// One singleton of the run, held for as long as the shell lives.
class ShellSingleton {
 public:
  virtual ~ShellSingleton() = default;
};

class TSplash;

// What the makers of the singletons share while the shell creates them.
struct SingletonContext {
  TSplash* shell = nullptr;
  TxWindowFormFactory* forms = nullptr;
  TxIni* ini = nullptr;
  TxProject* project = nullptr;
};

// The singletons in their creation order: a name and how to make it (no
// maker: that part of the player is not in this build yet).
struct SingletonSpec {
  std::string name;
  std::function<std::unique_ptr<ShellSingleton>(SingletonContext&)> make;
};
std::vector<SingletonSpec> PlayerSingletons();
// The free order of the names: creation order, with the generic item loader
// moved to just before the generic loader, then the answer checker last.
std::vector<std::string> SingletonFreeOrder(const std::vector<std::string>& creation_order);

class TSplash : public PlayerShell, public TxProjectShell {
 public:
  static constexpr int kLoadTimeInterval = 2000;
  // The project opens this long after the shell is shown.
  static constexpr int kOpenDelayMs = 1;
  static constexpr int kCloseTimerInterval = 50;
  static constexpr int kCloseWindowTimerInterval = 1;

  // Sees each singleton as it is created (true) and freed (false).
  using SingletonObserver = std::function<void(const std::string& name, bool created)>;

  TSplash(ui::Application& app, const ShellLaunch& launch, ShellReturnRecord& return_record,
          std::vector<SingletonSpec> singletons = PlayerSingletons());
  ~TSplash() override;

  void SetWindowFormFactory(TxWindowFormFactory* factory) { form_factory_ = factory; }
  void SetSingletonObserver(SingletonObserver observer) { observer_ = std::move(observer); }

  // PlayerShell: FormCreate, show modally (FormShow), run until the project
  // closes the shell, then FormClose.
  void ShowModal() override;

  // TxProjectShell.
  void StartCloseTimer() override;
  void StartCloseWindowTimer() override;
  void CloseShell() override;
  std::string FolderURL() const override { return launch_.FolderURL; }
  std::string LocalFolder() const override { return launch_.LocalFolder; }
  std::string StartingPage() const override { return launch_.StartingPage; }
  std::int32_t StartingValue() const override { return launch_.StartingValue; }
  void SetReturnValue(std::int32_t value) override { return_record_.ID = value; }

  // Whether the project opened (its file loaded and its start window opened).
  bool ProjectOpened() const { return opened_; }
  ui::Form* Form() const { return form_.get(); }
  TxProject* Project() const { return project_; }

  void FormCreate();
  void FormShow();
  void LoadTimeTimer();
  void CloseTimerTimer();
  void CloseWindowTimerTimer();
  void FormClose();

 private:
  class Boxes;
  struct Entry {
    std::string name;
    std::unique_ptr<ShellSingleton> object;
  };

  void CreateSingletons();

  ui::Application& app_;
  ShellLaunch launch_;
  ShellReturnRecord& return_record_;
  std::vector<SingletonSpec> specs_;
  std::vector<Entry> singletons_;
  SingletonObserver observer_;
  TxWindowFormFactory* form_factory_ = nullptr;
  TxProject* project_ = nullptr;  // one of the singletons
  std::unique_ptr<Boxes> boxes_;
  std::unique_ptr<ui::Form> form_;
  std::unique_ptr<ui::Timer> load_time_;
  std::unique_ptr<ui::Timer> close_timer_;
  std::unique_ptr<ui::Timer> close_window_timer_;
  bool created_ = false;
  bool opened_ = false;
};

// Whether the last run's project opened (the program's exit status).
struct PlayerRunState {
  bool ran = false;
  bool project_opened = false;
};

// The program's exit status: a run whose project could not be opened was
// not played.
int PlayerExitStatus(int command_status, const PlayerRunState& state);

class PlayerShells : public PlayerShellFactory {
 public:
  // Headless with an optional script and snapshot folder, or a real window
  // (throws std::runtime_error when no display can be opened). The trace
  // goes to trace_out when options.trace is set.
  PlayerShells(const CommandLine& options, std::ostream& trace_out,
               std::shared_ptr<PlayerRunState> state);
  ~PlayerShells() override;

  std::unique_ptr<PlayerShell> CreateShell(TKvlDnld& owner, const ShellLaunch& launch,
                                           ShellReturnRecord& return_record) override;
  ui::Application& App() { return *app_; }
  void SetWindowFormFactory(TxWindowFormFactory* factory) { form_factory_ = factory; }
  // Where a script that cannot be read, and each script line that could not
  // run, is said when the shells go (none: not said).
  void SetProblemOutput(std::ostream* err) { problems_out_ = err; }

 private:
  class ShellRun;
  std::unique_ptr<ui::Application> app_;
  ui::HeadlessBackend* headless_ = nullptr;  // the application's backend when headless
  std::unique_ptr<ui::ScriptRunner> script_;
  std::shared_ptr<PlayerRunState> state_;
  TxWindowFormFactory* form_factory_ = nullptr;
  std::ostream* problems_out_ = nullptr;
  std::string script_problem_;
};

// The maker that RunPlayerCommand calls: real player shells for the options,
// reporting the outcome into state, whose projects make their window forms
// through forms (not owned; none: windows cannot open). A window that
// cannot be opened is said on err, and nothing is played.
ShellFactoryMaker MakePlayerShells(std::shared_ptr<PlayerRunState> state, std::ostream& trace_out,
                                   std::ostream& err, TxWindowFormFactory* forms = nullptr);

}  // namespace kv
