#include "host/player_shell.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "core/helper.h"
#include "core/item.h"
#include "core/kind_registry.h"
#include "core/page.h"
#include "core/page_object.h"
#include "core/visible_helper.h"
#include "core/window.h"
#include "kinds/logic/state.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/caption_tex.h"
#include "kinds/visual/click_drag.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/image.h"
#include "kinds/visual/shape.h"
#include "kinds/visual/system_font.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/headless/script_runner.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "platform/ui/timer.h"
#include "store/cursor_choice.h"
#include "store/ini.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/utils.h"
#include "tex/tex_font.h"
#include "tex/typeset.h"

namespace kv {
namespace {

constexpr const char* kGenericLoader = "TxHelper";
constexpr const char* kGenericItemLoader = "TxItemHelper";
constexpr const char* kAnswerChecker = "TxMaths";
// A headless run without a script lets its timers run this long at most.
constexpr std::int64_t kUnscriptedRunMs = 60000;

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

SingletonSpec NotBuilt(const char* name) { return {name, nullptr}; }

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
  specs.push_back(Plain<TxDb>("TxDb"));
  specs.push_back(Plain<TUtils>("TUtils"));
  specs.push_back({"TxProject", [](SingletonContext& c) {
                     auto project = std::make_unique<TxProject>(c.shell, true, false);
                     project->SetIni(c.ini);
                     project->SetWindowFormFactory(c.forms);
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
  for (const char* name : {"TxMultimediaHelper", "TxMultipleActionHelper",
                           "TxConditionalActionHelper", "TxRepeatedActionHelper",
                           "TxPositionHelper", "TxMoveHelper", "TxDragHelper", "TxDropHelper"})
    specs.push_back(NotBuilt(name));
  specs.push_back(Registered("TxVariableHelper", &RegisterVariableKind));
  for (const char* name :
       {"TxFunctionHelper", "TxAssignmentHelper", "TxPageSequenceHelper", "TxInputBoxHelper",
        "TxSliderHelper", "TxVideoScreenHelper", "TxTexHelper"})
    specs.push_back(NotBuilt(name));
  specs.push_back({"TxTexTypeset", [](SingletonContext&) -> std::unique_ptr<ShellSingleton> {
                     return std::make_unique<TypesetSingleton>();
                   }});
  specs.push_back({"TxFontHelper", [](SingletonContext& c) -> std::unique_ptr<ShellSingleton> {
                     return std::make_unique<FontSingleton>(c.project);
                   }});
  for (const char* name :
       {"TxListHelper", "TxScrollHelper", "TxTabHelper", "TxGroupHelper", "TxAnimationHelper"})
    specs.push_back(NotBuilt(name));
  specs.push_back(Plain<TxStateHelper>("TxStateHelper"));
  specs.push_back(Plain<TxObjectHelper>("TxObjectHelper"));
  specs.push_back(Plain<TxVisibleObjectHelper>("TxVisibleObjectHelper"));
  specs.push_back(NotBuilt("TxTextBoxHelper"));
  specs.push_back(NotBuilt("TxPanoramaHelper"));
  specs.push_back(NotBuilt("TxArrayFamilyHelper"));
  // The action utilities are stateless and get no instance; the answer
  // checker comes last.
  specs.push_back(NotBuilt(kAnswerChecker));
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

// Boxes of the utilities object shown through the user interface.
class TSplash::Boxes : public BoxPresenter {
 public:
  void Show(const std::string& caption, const std::string& text) override {
    ui::showMessageBox(caption, text);
  }
};

TSplash::TSplash(ui::Application& app, const ShellLaunch& launch, ShellReturnRecord& return_record,
                 std::vector<SingletonSpec> singletons)
    : app_(app), launch_(launch), return_record_(return_record), specs_(std::move(singletons)) {}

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
  app_.runModal(*form_);
  // A run that ended with the loop (a finished script) still has windows
  // open: they close first, so that the singletons go with none open.
  if (project_ != nullptr && !project_->Released()) project_->CloseAllWindows();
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
  // The dispatcher runs enable, disable and highlight through the click-drag kinds.
  InstallClickDragActions();
  SingletonContext context{this, form_factory_, nullptr, nullptr};
  for (const SingletonSpec& spec : specs_) {
    if (!spec.make) continue;
    singletons_.push_back({spec.name, spec.make(context)});
    if (observer_) observer_(spec.name, true);
  }
  project_ = context.project;
  created_ = true;
  if (TUtils* utils = Utils()) {
    boxes_ = std::make_unique<Boxes>();
    utils->SetBoxPresenter(boxes_.get());
    utils->SetErrorObserver([this](const std::string& line) { app_.trace().error(line); });
  }
}

void TSplash::FormShow() {
  load_time_->setInterval(kOpenDelayMs);
  load_time_->setEnabled(true);
}

void TSplash::LoadTimeTimer() {
  load_time_->setEnabled(false);
  if (project_ != nullptr) opened_ = project_->Open(launch_.Location, true);
}

void TSplash::CloseTimerTimer() {
  close_timer_->setEnabled(false);
  if (project_ != nullptr) project_->CloseAllWindows();
}

void TSplash::CloseWindowTimerTimer() {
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
  std::vector<std::string> names;
  for (const Entry& e : singletons_) names.push_back(e.name);
  for (const std::string& name : SingletonFreeOrder(names)) {
    auto it = std::find_if(singletons_.begin(), singletons_.end(),
                           [&](const Entry& e) { return e.name == name && e.object; });
    if (it == singletons_.end()) continue;
    it->object.reset();
    if (observer_) observer_(name, false);
  }
  singletons_.clear();
  project_ = nullptr;
  boxes_.reset();
}

// ---- The factory of the program's runs ----

PlayerShells::PlayerShells(const CommandLine& options, std::ostream& trace_out,
                           std::shared_ptr<PlayerRunState> state)
    : state_(std::move(state)) {
  if (options.headless) {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless_ = backend.get();
    app_ = std::make_unique<ui::Application>(std::move(backend));
  } else {
    app_ = std::make_unique<ui::Application>(std::make_unique<ui::SdlBackend>());
  }
  if (options.trace) app_->trace().setOutput(&trace_out);
  if (headless_ == nullptr) return;
  if (!options.script.empty()) {
    std::ifstream in(options.script, std::ios::binary);
    std::stringstream text;
    if (in) {
      text << in.rdbuf();
    } else {
      script_problem_ = "cannot read " + options.script;
    }
    script_ = std::make_unique<ui::ScriptRunner>(*app_, *headless_, options.snapshots);
    script_->load(text.str());
    // The script starts once the project has had its turn to open, so that
    // a short or empty script still plays it (and the exit status says so).
    ui::ScriptRunner* script = script_.get();
    headless_->setDriver([script, started = false](ui::HeadlessBackend& backend) mutable {
      if (!started) {
        started = true;
        backend.waitFor(TSplash::kOpenDelayMs);
        return true;
      }
      return script->step();
    });
  } else {
    ui::Application* app = app_.get();
    headless_->setDriver([app](ui::HeadlessBackend& backend) {
      const std::int64_t next = app->timers().nextDeadline();
      if (next < 0 || next > kUnscriptedRunMs) return false;
      backend.waitFor(std::max<std::int64_t>(next - backend.nowMs(), 1));
      return true;
    });
  }
}

PlayerShells::~PlayerShells() {
  if (headless_ != nullptr) headless_->setDriver(nullptr);
  // A script that did not run whole is said, so that a run is not taken
  // for one that did what its script asked.
  if (problems_out_ != nullptr) {
    if (!script_problem_.empty()) *problems_out_ << "kvplay: script: " << script_problem_ << '\n';
    if (script_)
      for (const std::string& p : script_->problems())
        *problems_out_ << "kvplay: script " << p << '\n';
  }
  script_.reset();
  app_.reset();
}

// The shell as the control runs it: the outcome is noted when it ends.
class PlayerShells::ShellRun : public PlayerShell {
 public:
  ShellRun(ui::Application& app, const ShellLaunch& launch, ShellReturnRecord& record,
           TxWindowFormFactory* forms, std::shared_ptr<PlayerRunState> state)
      : splash_(app, launch, record), state_(std::move(state)) {
    splash_.SetWindowFormFactory(forms);
  }
  void ShowModal() override {
    splash_.ShowModal();
    if (state_) {
      state_->ran = true;
      state_->project_opened = splash_.ProjectOpened();
    }
  }

 private:
  TSplash splash_;
  std::shared_ptr<PlayerRunState> state_;
};

std::unique_ptr<PlayerShell> PlayerShells::CreateShell(TKvlDnld&, const ShellLaunch& launch,
                                                       ShellReturnRecord& return_record) {
  return std::make_unique<ShellRun>(*app_, launch, return_record, form_factory_, state_);
}

int PlayerExitStatus(int command_status, const PlayerRunState& state) {
  if (command_status == kExitRan && state.ran && !state.project_opened) return kExitNotPlayed;
  return command_status;
}

ShellFactoryMaker MakePlayerShells(std::shared_ptr<PlayerRunState> state, std::ostream& trace_out,
                                   std::ostream& err, TxWindowFormFactory* forms) {
  return [state, &trace_out, &err,
          forms](const CommandLine& options) -> std::unique_ptr<PlayerShellFactory> {
    try {
      auto shells = std::make_unique<PlayerShells>(options, trace_out, state);
      shells->SetWindowFormFactory(forms);
      shells->SetProblemOutput(&err);
      return shells;
    } catch (const std::runtime_error& e) {
      err << "kvplay: cannot open a window: " << e.what() << '\n';
      return nullptr;
    }
  };
}

}  // namespace kv
