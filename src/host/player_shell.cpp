#include "host/player_shell.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "core/event.h"
#include "core/helper.h"
#include "core/item.h"
#include "core/kind_registry.h"
#include "core/page.h"
#include "core/page_object.h"
#include "core/page_sequence.h"
#include "core/visible_helper.h"
#include "core/window.h"
#include "host/download_dialog.h"
#include "host/setup_dialog.h"
#include "host/stop_request.h"
#include "kinds/interactive/animation.h"
#include "kinds/interactive/drag_set.h"
#include "kinds/interactive/drop_site.h"
#include "kinds/interactive/input_box.h"
#include "kinds/interactive/multimedia.h"
#include "kinds/interactive/slider.h"
#include "kinds/interactive/video_screen.h"
#include "kinds/logic/answer_checker.h"
#include "kinds/logic/array_family.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/group.h"
#include "kinds/logic/move.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/position.h"
#include "kinds/logic/repeated_action.h"
#include "kinds/logic/state.h"
#include "kinds/logic/tab.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/caption_tex.h"
#include "kinds/visual/click_drag.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/image.h"
#include "kinds/visual/list_box.h"
#include "kinds/visual/panorama.h"
#include "kinds/visual/scroll_box.h"
#include "kinds/visual/shape.h"
#include "kinds/visual/system_font.h"
#include "kinds/visual/text_box.h"
#include "platform/media/headless_player.h"
#include "platform/media/sdl_player.h"
#include "platform/os/cache_folder.h"
#include "platform/os/file_system.h"
#include "platform/os/user_locale.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/headless/script_runner.h"
#include "platform/ui/headless/snapshot.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "platform/ui/timer.h"
#include "store/cursor_choice.h"
#include "store/ini.h"
#include "store/number_text.h"
#include "store/packed_file.h"
#include "store/paths.h"
#include "store/resource.h"
#include "store/utils.h"
#include "tex/tex_font.h"
#include "tex/tex_object.h"
#include "tex/typeset.h"

namespace kv {
namespace {

constexpr const char* kGenericLoader = "TxHelper";
constexpr const char* kGenericItemLoader = "TxItemHelper";
constexpr const char* kAnswerChecker = "TxMaths";

template <class T>
class Held : public ShellSingleton {
 public:
  explicit Held(std::unique_ptr<T> object) : object_(std::move(object)) {}
  T& get() { return *object_; }

 private:
  std::unique_ptr<T> object_;
};

// A kind's loader with its registration (unregistered before the loader goes).
template <class Loader>
class HeldLoader : public ShellSingleton {
 public:
  explicit HeldLoader(KindClass cls) : registration_(loader_, cls) {}

 private:
  Loader loader_;
  KindRegistration registration_;
};

template <class T>
SingletonSpec Plain(const char* name) {
  return {name, [](SingletonContext&) { return std::make_unique<Held<T>>(std::make_unique<T>()); }};
}

template <class Loader>
SingletonSpec KindLoader(const char* name, KindClass cls) {
  return {name, [cls](SingletonContext&) { return std::make_unique<HeldLoader<Loader>>(cls); }};
}

// A kind that registers itself: its registration object is the singleton.
template <class Kind>
SingletonSpec Registered(const char* name, std::unique_ptr<Kind> (*make)()) {
  return {name, [make](SingletonContext&) { return std::make_unique<Held<Kind>>(make()); }};
}

// The typesetter, with the road of TeX captions through it.
class TypesetSingleton : public ShellSingleton {
 public:
  TypesetSingleton() : captions_(typeset_) {}

 private:
  TxTexTypeset typeset_;
  TexCaptions captions_;
};

// The TeX font loader, registered for kind 10 and handed to the project,
// which loads the fonts at open and frees them at release. The project is
// freed before it (the singletons go in creation order).
class FontSingleton : public ShellSingleton {
 public:
  explicit FontSingleton(TxProject* project) : kind_(RegisterTexFontKind()) {
    if (project != nullptr) project->SetFonts(&kind_->Helper());
  }

 private:
  std::unique_ptr<TexFontKind> kind_;
};

}  // namespace

std::vector<SingletonSpec> PlayerSingletons() {
  std::vector<SingletonSpec> specs;
  specs.push_back({"TxIni", [](SingletonContext& c) {
                     auto held = std::make_unique<Held<TxIni>>(std::make_unique<TxIni>());
                     c.ini = &held->get();
                     return std::unique_ptr<ShellSingleton>(std::move(held));
                   }});
  specs.push_back({"TxDb", [](SingletonContext& c) {
                     auto held = std::make_unique<Held<TxDb>>(std::make_unique<TxDb>());
                     c.db = &held->get();
                     return std::unique_ptr<ShellSingleton>(std::move(held));
                   }});
  specs.push_back(Plain<TUtils>("TUtils"));
  specs.push_back({"TxProject", [](SingletonContext& c) {
                     auto project = std::make_unique<TxProject>(c.shell, true, false);
                     project->SetIni(c.ini);
                     project->SetWindowFormFactory(c.forms);
                     if (c.shell != nullptr) project->SetFetcher(c.shell->Fetcher());
                     c.project = project.get();
                     return std::unique_ptr<ShellSingleton>(
                         std::make_unique<Held<TxProject>>(std::move(project)));
                   }});
  specs.push_back(Plain<TxResourceHelper>("TxResourceHelper"));
  specs.push_back(KindLoader<TxWindowHelper>("TxWindowHelper", TxWindow::Class()));
  specs.push_back(KindLoader<TxPageHelper>("TxPageHelper", TxPage::Class()));
  specs.push_back(Registered("TxColourHelper", &RegisterColourKind));
  specs.push_back(Registered("TxSystemFontHelper", &RegisterSystemFontKind));
  specs.push_back(Plain<TxHelper>(kGenericLoader));
  specs.push_back(Plain<TxItemHelper>(kGenericItemLoader));
  specs.push_back(Registered("TxCaptionHelper", &RegisterCaptionKind));
  specs.push_back(Registered("TxShapeHelper", &RegisterShapeKind));
  specs.push_back(Registered("TxImageHelper", &RegisterImageKind));
  specs.push_back(Registered("TxMultimediaHelper", &RegisterMultimediaKind));
  specs.push_back(Registered("TxMultipleActionHelper", &RegisterMultipleActionKind));
  specs.push_back(Registered("TxConditionalActionHelper", &RegisterConditionalActionKind));
  specs.push_back(Registered("TxRepeatedActionHelper", &RegisterRepeatedActionKind));
  specs.push_back(Registered("TxPositionHelper", &RegisterPositionKind));
  specs.push_back(Registered("TxMoveHelper", &RegisterMoveKind));
  specs.push_back(Registered("TxDragHelper", &RegisterDragSetKind));
  specs.push_back(Registered("TxDropHelper", &RegisterDropSiteKind));
  specs.push_back(Registered("TxVariableHelper", &RegisterVariableKind));
  specs.push_back(Registered("TxFunctionHelper", &RegisterFunctionKind));
  specs.push_back(Registered("TxAssignmentHelper", &RegisterAssignmentKind));
  specs.push_back(Plain<TxPageSequenceHelper>("TxPageSequenceHelper"));
  specs.push_back(Registered("TxInputBoxHelper", &RegisterInputBoxKind));
  specs.push_back(Registered("TxSliderHelper", &RegisterSliderKind));
  specs.push_back(Registered("TxVideoScreenHelper", &RegisterVideoScreenKind));
  specs.push_back(Registered("TxTexHelper", &RegisterTexObjectKind));
  specs.push_back({"TxTexTypeset", [](SingletonContext&) -> std::unique_ptr<ShellSingleton> {
                     return std::make_unique<TypesetSingleton>();
                   }});
  specs.push_back({"TxFontHelper", [](SingletonContext& c) -> std::unique_ptr<ShellSingleton> {
                     return std::make_unique<FontSingleton>(c.project);
                   }});
  specs.push_back(Registered("TxListHelper", &RegisterListBoxKind));
  specs.push_back(Registered("TxScrollHelper", &RegisterScrollBoxKind));
  specs.push_back(Registered("TxTabHelper", &RegisterTabKind));
  specs.push_back(Registered("TxGroupHelper", &RegisterGroupKind));
  specs.push_back(Registered("TxAnimationHelper", &RegisterAnimationKind));
  specs.push_back(Plain<TxStateHelper>("TxStateHelper"));
  specs.push_back(Plain<TxObjectHelper>("TxObjectHelper"));
  specs.push_back(Plain<TxVisibleObjectHelper>("TxVisibleObjectHelper"));
  specs.push_back(Registered("TxTextBoxHelper", &RegisterTextBoxKind));
  specs.push_back(Registered("TxPanoramaHelper", &RegisterPanoramaKind));
  specs.push_back(Registered("TxArrayFamilyHelper", &RegisterArrayFamilyKind));
  // Then the table store gets the host program's folder; the action
  // utilities are stateless and get no instance; the answer checker comes
  // last.
  specs.push_back({kAnswerChecker, [](SingletonContext& c) -> std::unique_ptr<ShellSingleton> {
                     if (c.db != nullptr && c.shell != nullptr)
                       c.db->SetProgramFolder(c.shell->ExeFolder());
                     return std::make_unique<Held<TxMaths>>(std::make_unique<TxMaths>());
                   }});
  return specs;
}

std::vector<std::string> SingletonFreeOrder(const std::vector<std::string>& creation_order) {
  const auto has = [&](const char* name) {
    return std::find(creation_order.begin(), creation_order.end(), name) != creation_order.end();
  };
  // Without a generic loader the item loader keeps its place.
  const bool move_item_loader = has(kGenericItemLoader) && has(kGenericLoader);
  std::vector<std::string> order;
  for (const std::string& name : creation_order) {
    if (name == kAnswerChecker || (move_item_loader && name == kGenericItemLoader)) continue;
    if (move_item_loader && name == kGenericLoader) order.push_back(kGenericItemLoader);
    order.push_back(name);
  }
  if (has(kAnswerChecker)) order.push_back(kAnswerChecker);
  return order;
}

void SingletonSet::Create(const std::vector<SingletonSpec>& specs, SingletonContext& context,
                          const Observer& observer) {
  for (const SingletonSpec& spec : specs) {
    made_.push_back({spec.name, spec.make(context)});
    if (observer) observer(spec.name, true);
  }
}

void SingletonSet::Free(const Observer& observer) {
  std::vector<std::string> names;
  for (const Entry& e : made_) names.push_back(e.name);
  for (const std::string& name : SingletonFreeOrder(names)) {
    auto it = std::find_if(made_.begin(), made_.end(),
                           [&](const Entry& e) { return e.name == name && e.object; });
    if (it == made_.end()) continue;
    it->object.reset();
    if (observer) observer(name, false);
  }
  made_.clear();
}

// Boxes of the utilities object shown through the user interface, and said
// on standard error beside it.
class TSplash::Boxes : public BoxPresenter {
 public:
  explicit Boxes(TSplash& shell) : shell_(shell) {}
  void Show(const std::string& caption, const std::string& text) override {
    // A fetched body that does not open is gone before the open says so:
    // the box may be the run's last moment (a signal, a closed terminal).
    if (!shell_.launch_.DamagedBody.empty()) {
      os::CacheFolder::RemoveFile(shell_.launch_.DamagedBody);
      shell_.launch_.DamagedBody.clear();
    }
    if (shell_.diagnostics_ != nullptr) shell_.diagnostics_->Box(caption, text);
    // Once a stop request has come (a signal, the host's stop), a box that
    // comes due is only said: the user has asked to end the run at once.
    // A project closing as it always does still shows its boxes.
    if (shell_.interrupted_) return;
    ui::showMessageBox(caption, text);
  }

 private:
  TSplash& shell_;
};

TSplash::TSplash(ui::Application& app, const ShellLaunch& launch, ShellReturnRecord& return_record,
                 std::vector<SingletonSpec> singletons)
    : app_(app),
      exe_folder_(TKvlDnld::FolderOfUrl(os::ProgramFile())),
      launch_(launch),
      return_record_(return_record),
      specs_(std::move(singletons)) {
  // A project from a web address fetches its packs and media with the
  // download dialog.
  if (IsRemoteFolder(launch_.FolderURL)) {
    fetcher_ = std::make_unique<TDownloadFetcher>([this](const std::string& failure) {
      if (diagnostics_ != nullptr) diagnostics_->Say(failure);
    });
  }
}

TSplash::~TSplash() {
  FormClose();
  // Timers go before the form that owns them.
  load_time_.reset();
  close_timer_.reset();
  close_window_timer_.reset();
  form_.reset();
}

void TSplash::ShowModal() {
  FormCreate();
  FormShow();
  run_depth_ = app_.loopDepth() + 1;
  app_.runModal(*form_);
  // A run that ended with the loop (a finished script) still has windows
  // open: they close first, so that the singletons go with none open.
  if (project_ != nullptr && !project_->Released()) project_->CloseAllWindows();
  if (project_ != nullptr) page_shown_ = project_->PageWasShown();
  FormClose();
  app_.trace().returnValue(return_record_.ID);
}

void TSplash::FormCreate() {
  if (form_) return;
  form_ = std::make_unique<ui::Form>();
  form_->setName("Splash");
  form_->setCaption("korvane");
  // The shell shows nothing. It stays "shown" at 0 by 0 without a frame for
  // the whole run, because its modal run lasts only while it is visible.
  form_->setBorder(ui::BorderStyle::None);
  form_->setClientSize(0, 0);
  form_->setOnDesktop(false);
  load_time_ = std::make_unique<ui::Timer>(form_.get(), "LoadTime", kLoadTimeInterval);
  load_time_->setOnTick([this](ui::Timer&) { LoadTimeTimer(); });
  close_timer_ = std::make_unique<ui::Timer>(form_.get(), "CloseTimer", kCloseTimerInterval);
  close_timer_->setOnTick([this](ui::Timer&) { CloseTimerTimer(); });
  close_window_timer_ =
      std::make_unique<ui::Timer>(form_.get(), "CloseWindowTimer", kCloseWindowTimerInterval);
  close_window_timer_->setOnTick([this](ui::Timer&) { CloseWindowTimerTimer(); });
  CreateSingletons();
  LoadBuiltInCursors(app_.cursors());
}

void TSplash::CreateSingletons() {
  // Reals written as texts use the user's decimal separator, as the
  // environment's locale has it when the run starts.
  SetDecimalSeparator(os::UserDecimalSeparator());
  // The dispatcher runs enable, disable and highlight through the click-drag
  // kinds, and "Display setup form" through the setup dialog.
  InstallClickDragActions();
  TxEvent::SetSetupForm([this] {
    ShowSetupDialog([this](const std::string& text) {
      if (diagnostics_ != nullptr) diagnostics_->Say(text);
    });
  });
  SingletonContext context{this, form_factory_, nullptr, nullptr, nullptr};
  singletons_.Create(specs_, context, observer_);
  project_ = context.project;
  created_ = true;
  if (TUtils* utils = Utils()) {
    boxes_ = std::make_unique<Boxes>(*this);
    utils->SetBoxPresenter(boxes_.get());
    utils->SetErrorObserver([this](const std::string& line) {
      app_.trace().error(line);
      if (diagnostics_ != nullptr) diagnostics_->Error(line);
    });
  }
}

void TSplash::FormShow() {
  load_time_->setInterval(kOpenDelayMs);
  load_time_->setEnabled(true);
}

void TSplash::LoadTimeTimer() {
  load_time_->setEnabled(false);
  if (interrupted_) {
    // Stopped before the project opened: it never opens.
    CloseShell();
    return;
  }
  if (project_ != nullptr) {
    // A local folder is an unpacked project: its tables are read in place.
    const std::string location = FolderLocation(launch_.Location);
    opened_ = project_->Open(location, !IsLocalFolder(location));
  }
  // A stop that came while the project was opening (its first page pumps
  // the loop) closes it now that it is open.
  if (interrupted_) CloseOpenProject();
}

void TSplash::CloseOpenProject() {
  if (project_ == nullptr || !opened_) return;
  if (!project_->Closing() && !project_->Released()) project_->CloseProject();
}

void TSplash::PageShown(std::int32_t window_id, std::int32_t page_id) {
  if (page_observer_) page_observer_(window_id, page_id);
}

void TSplash::Warning(const std::string& text) {
  if (diagnostics_ != nullptr) diagnostics_->Warning(text);
}

bool TSplash::NestedRun() const { return app_.loopDepth() > run_depth_; }

void TSplash::Interrupt() {
  if (interrupted_) return;
  interrupted_ = true;
  // Message boxes and dialogs that are up give way first; the project's own
  // windows close with the project.
  const std::vector<ui::Form*> modal = app_.modalForms();
  for (auto it = modal.rbegin(); it != modal.rend(); ++it) {
    ui::Form* form = *it;
    if (form == form_.get() || IsProjectWindow(*form)) continue;
    if (!form->close()) form->hide();
  }
  CloseOpenProject();
  // The run ends now rather than at the close timer, so that a stop is
  // carried out even while the project keeps the loop busy at one instant
  // of the clock. The windows close after the run (ShowModal), where no
  // handler of theirs is on the stack.
  CloseShell();
}

bool TSplash::IsProjectWindow(const ui::Form& form) const {
  if (project_ == nullptr || project_->Released()) return false;
  for (const auto& record : project_->Windows())
    if (record->Window != nullptr && record->Window->Form() != nullptr &&
        &record->Window->Form()->PlatformForm() == &form)
      return true;
  return false;
}

ui::Form* TSplash::FormShowingPage(std::int32_t window_id, std::int32_t page_id) const {
  if (project_ == nullptr || project_->Released()) return nullptr;
  for (const auto& record : project_->Windows()) {
    if (record->ID != window_id || record->Window == nullptr) continue;
    TxWindowForm* form = record->Window->Form();
    TxPage* page = form != nullptr ? form->ShownPage() : nullptr;
    if (page != nullptr && page->ID() == page_id) return &form->PlatformForm();
  }
  return nullptr;
}

// Under a nested run (a box or dialog up over a handler) the windows are
// not closed or freed: the handler below may hold one. The timers stay on
// and come again.
void TSplash::CloseTimerTimer() {
  if (NestedRun()) return;
  close_timer_->setEnabled(false);
  if (project_ != nullptr) project_->CloseAllWindows();
}

void TSplash::CloseWindowTimerTimer() {
  if (NestedRun()) return;
  close_window_timer_->setEnabled(false);
  if (project_ != nullptr) project_->FreeClosedWindow();
}

void TSplash::StartCloseTimer() {
  if (close_timer_) close_timer_->setEnabled(true);
}

void TSplash::StartCloseWindowTimer() {
  if (close_window_timer_) close_window_timer_->setEnabled(true);
}

void TSplash::CloseShell() {
  if (form_) form_->close();
}

void TSplash::FormClose() {
  if (!created_) return;
  created_ = false;
  singletons_.Free(observer_);
  project_ = nullptr;
  boxes_.reset();
  TxEvent::SetSetupForm(nullptr);
}

// ---- The factory of the program's runs ----

PlayerShells::PlayerShells(const CommandLine& options, std::ostream& trace_out, std::ostream& err,
                           std::shared_ptr<PlayerRunState> state, StopRequest* stop)
    : state_(std::move(state)), diagnostics_(err), stop_(stop), snapshots_(options.snapshots) {
  if (!state_) state_ = std::make_shared<PlayerRunState>();
  if (options.headless) {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless_ = backend.get();
    app_ = std::make_unique<ui::Application>(std::move(backend));
    media_ = std::make_unique<media::HeadlessEngine>();
  } else {
    app_ = std::make_unique<ui::Application>(std::make_unique<ui::SdlBackend>());
    media::SdlMediaEngine::Options media;
    media.soundOff = [this](const std::string& why) { diagnostics_.Say("sound is off: " + why); };
    media_ = std::make_unique<media::SdlMediaEngine>(std::move(media));
  }
  if (options.trace) app_->trace().setOutput(&trace_out);
  if (stop_ != nullptr) stop_->Attach(*app_, [this](int signal) { Stop(signal); });
  if (headless_ == nullptr) return;

  const bool scripted = !options.script.empty();
  // A run without a script has a time limit by default; a script is finite.
  const std::int64_t limit = options.run_for_ms > 0 ? options.run_for_ms
                             : scripted             ? -1
                                                    : kUnscriptedRunMs;
  headless_->setTimeLimit(limit);
  if (scripted) {
    script_ = std::make_unique<ui::ScriptRunner>(*app_, *headless_, options.snapshots);
    script_->onProblem = [this](const std::string& p) { Problem("script " + p); };
    script_->load(options.script_text);
  }
  headless_->setDriver([this](ui::HeadlessBackend& backend) { return Drive(backend); });
}

PlayerShells::~PlayerShells() {
  if (stop_ != nullptr) stop_->Detach();
  if (headless_ != nullptr) {
    if (headless_->timeLimitReached()) {
      state_->time_limit = true;
      diagnostics_.Say("the run reached its time limit of " +
                       std::to_string(headless_->timeLimit()) + " ms of virtual time");
    }
    headless_->setDriver(nullptr);
  }
  if (app_->trace().failed()) {
    state_->problems = true;
    diagnostics_.Say("the trace could not be written to standard output");
  }
  script_.reset();
  media_.reset();
  app_.reset();
}

void PlayerShells::Problem(const std::string& text) {
  state_->problems = true;
  diagnostics_.Say(text);
}

void PlayerShells::Stop(int signal) {
  if (stopped_by_ != 0) return;
  stopped_by_ = signal;
  state_->signal = signal;
  // The project closes, and the program ends with it: every run of the
  // loop returns (the control's form, a download on its way).
  if (running_ != nullptr) running_->Interrupt();
  app_->quit();
}

bool PlayerShells::Drive(ui::HeadlessBackend& backend) {
  if (!started_) {
    // The first turn lets the project open, so that a short or empty script
    // still plays it (and the exit status says so).
    started_ = true;
    backend.waitFor(TSplash::kOpenDelayMs);
    return true;
  }
  if (script_) return script_->step();
  SnapshotNewPages(false);
  if (RunTimers(backend)) return true;
  SnapshotNewPages(true);
  return false;
}

bool PlayerShells::RunTimers(ui::HeadlessBackend& backend) {
  const std::int64_t next = app_->nextDeadline();
  if (next < 0) return false;  // nothing is pending
  backend.waitFor(std::max<std::int64_t>(next - backend.nowMs(), 1));
  return true;
}

// A run without a script takes a picture of each page the first time a
// window shows it, once the page has been built, started and painted (its
// repaint comes 1 ms after the start action), when it has a folder to
// write them into.
void PlayerShells::SnapshotNewPages(bool all) {
  if (snapshots_.empty()) {
    new_pages_.clear();
    return;
  }
  std::vector<NewPage> due;
  const std::int64_t now = app_->now();
  std::erase_if(new_pages_, [&](const NewPage& p) {
    if (!all && now <= p.shown_at) return false;
    due.push_back(p);
    return true;
  });
  for (const NewPage& shown : due) {
    const std::int32_t window = shown.window;
    const std::int32_t page = shown.page;
    if (std::find(snapshot_pages_.begin(), snapshot_pages_.end(), std::make_pair(window, page)) !=
        snapshot_pages_.end())
      continue;
    ui::Form* form = running_ != nullptr ? running_->FormShowingPage(window, page) : nullptr;
    if (form == nullptr) continue;  // gone again before it could be seen
    snapshot_pages_.emplace_back(window, page);
    const std::string file =
        "window" + std::to_string(window) + "-page" + std::to_string(page) + ".png";
    const std::string path = snapshots_ == kDefaultSnapshotFolder ? file : snapshots_ + "/" + file;
    if (!ui::saveSnapshot(*form, path)) {
      Problem("cannot write the snapshot " + path);
      continue;
    }
    app_->trace().snapshot(file);
  }
}

// The shell as the control runs it: the outcome is noted when it ends.
class PlayerShells::ShellRun : public PlayerShell {
 public:
  ShellRun(PlayerShells& shells, const ShellLaunch& launch, ShellReturnRecord& record)
      : shells_(shells), splash_(*shells.app_, launch, record) {
    splash_.SetWindowFormFactory(shells.form_factory_);
    splash_.SetDiagnostics(&shells.diagnostics_);
    splash_.SetPageObserver([this](std::int32_t window, std::int32_t page) {
      if (!shells_.script_) shells_.new_pages_.push_back({window, page, shells_.app_->now()});
    });
  }
  void ShowModal() override {
    shells_.running_ = &splash_;
    if (shells_.stopped_by_ != 0) splash_.Interrupt();
    splash_.ShowModal();
    shells_.running_ = nullptr;
    PlayerRunState& state = *shells_.state_;
    state.ran = true;
    state.project_opened = splash_.ProjectOpened();
    state.page_shown = splash_.PageWasShown();
  }

 private:
  PlayerShells& shells_;
  TSplash splash_;
};

std::unique_ptr<PlayerShell> PlayerShells::CreateShell(TKvlDnld&, const ShellLaunch& launch,
                                                       ShellReturnRecord& return_record) {
  return std::make_unique<ShellRun>(*this, launch, return_record);
}

int PlayerExitStatus(int command_status, const PlayerRunState& state) {
  if (command_status != kExitRan || !state.ran) return command_status;
  if (state.signal != 0) return kExitSignalBase + state.signal;
  if (!state.project_opened || !state.page_shown) return kExitNotPlayed;
  if (state.time_limit) return kExitTimeLimit;
  if (state.problems) return kExitScriptProblem;
  return kExitRan;
}

ShellFactoryMaker MakePlayerShells(const std::shared_ptr<PlayerRunState>& state,
                                   std::ostream& trace_out, std::ostream& err,
                                   TxWindowFormFactory* forms, StopRequest* stop) {
  return [state, &trace_out, &err, forms,
          stop](const CommandLine& options) -> std::unique_ptr<PlayerShellFactory> {
    try {
      auto shells = std::make_unique<PlayerShells>(options, trace_out, err, state, stop);
      shells->SetWindowFormFactory(forms);
      return shells;
    } catch (const std::runtime_error& e) {
      Diagnostics(err).Say(std::string("cannot open a window: ") + e.what());
      return nullptr;
    }
  };
}

}  // namespace kv
