#include "platform/ui/application.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/control.h"
#include "platform/ui/form.h"

namespace kv::ui {

namespace {
Application* g_instance = nullptr;

ShiftState buttonBit(MouseButton b) {
  switch (b) {
    case MouseButton::Left:
      return kLeftButton;
    case MouseButton::Right:
      return kRightButton;
    case MouseButton::Middle:
      return kMiddleButton;
  }
  return 0;
}
}  // namespace

Application::Watched::Watched(Application& a, Control* control) : app(a), ptr(control) {
  app.watches_.push_back(&ptr);
}

Application::Watched::~Watched() {
  auto& w = app.watches_;
  w.erase(std::remove(w.begin(), w.end(), &ptr), w.end());
}

Application::Application(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)), timers_([this] { return backend_->nowMs(); }) {
  g_instance = this;
  backend_->attach(*this);
}

Application::~Application() {
  for (Form* f : forms_) f->native_.reset();
  if (g_instance == this) g_instance = nullptr;
}

Application* Application::instance() { return g_instance; }

// ---- running

void Application::run() {
  while (!quitting_) iterate(true);
}

int Application::runModal(Form& form) {
  if (quitting_) return 0;
  const uint64_t serial = form.serial();
  const uint64_t previous = active_ ? active_->serial() : 0;
  // Forms that exist now take no input until the run ends; forms opened
  // during the run (above the modal one) do.
  std::vector<uint64_t> disabled;
  for (Form* f : forms_)
    if (f != &form) {
      f->disableForModal(true);
      disabled.push_back(f->serial());
    }
  form.enterModal();
  modal_.push_back(&form);
  if (form.partOfActivationBehind()) form.behind_ = previous;
  form.show();
  while (!quitting_) {
    Form* f = findForm(serial);
    if (!f || !f->visible()) break;
    iterate(true);
  }
  for (uint64_t s : disabled)
    if (Form* f = findForm(s)) f->disableForModal(false);
  int result = 0;
  if (Form* f = findForm(serial)) {
    modal_.erase(std::remove(modal_.begin(), modal_.end(), f), modal_.end());
    f->leaveModal();
    result = f->modalResult();
    if (f->visible()) f->hide();
  }
  // A modal dialog closing gives the activation back.
  if (Form* p = findForm(previous); p && p->visible()) activate(p);
  return result;
}

void Application::processPendingEvents() { iterate(false); }

void Application::runUntil(const std::function<bool()>& done) {
  while (!quitting_ && !done()) iterate(true);
}

void Application::endOutsideWork() {
  outsideWork_--;
  // A run waiting for the work looks again.
  backend_->wake();
}

void Application::iterate(bool block) {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(loopDepth_);
  backend_->poll();
  bool did = dispatchPosted();
  did |= dispatchInput();
  did |= timers_.fireDue() > 0;
  did |= paintForms();
  if (!did && block && !quitting_) {
    if (!backend_->wait(nextDeadline())) quitting_ = true;
  }
}

void Application::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(work));
  }
  backend_->wake();
}

int Application::postAt(int64_t whenMs, std::function<void()> work) {
  const int id = nextTimedPostId_++;
  timedPosts_.push_back({whenMs, id, std::move(work)});
  return id;
}

void Application::cancelTimedPost(int id) {
  std::erase_if(timedPosts_, [id](const TimedPost& p) { return p.id == id; });
}

int64_t Application::nextDeadline() {
  int64_t next = timers_.nextDeadline();
  for (const TimedPost& p : timedPosts_)
    if (next < 0 || p.when < next) next = p.when;
  return next;
}

bool Application::dispatchPosted() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    work.swap(posted_);
  }
  // The timed posts due now, earliest first, ties in the order posted.
  const int64_t now = backend_->nowMs();
  std::vector<TimedPost> due;
  for (auto it = timedPosts_.begin(); it != timedPosts_.end();) {
    if (it->when <= now) {
      due.push_back(std::move(*it));
      it = timedPosts_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const TimedPost& a, const TimedPost& b) { return a.when < b.when; });
  for (auto& w : work) w();
  for (auto& p : due) p.work();
  return !work.empty() || !due.empty();
}

void Application::queueInput(InputEvent event) { input_.push_back(std::move(event)); }

bool Application::dispatchInput() {
  // Only what is queued now: input queued by the handlers waits a round.
  size_t n = input_.size();
  if (n == 0) return false;
  while (n-- > 0 && !input_.empty()) {
    InputEvent e = std::move(input_.front());
    input_.pop_front();
    dispatch(e);
  }
  return true;
}

bool Application::paintForms() {
  std::vector<uint64_t> serials;
  for (Form* f : forms_) serials.push_back(f->serial());
  bool did = false;
  for (uint64_t s : serials) {
    Form* f = findForm(s);
    if (f && f->visible() && (f->invalid_ || f->presentWanted_)) {
      f->paintNow();
      did = true;
    }
  }
  return did;
}

// ---- key hooks

int Application::addKeyHook(KeyHook hook) {
  const int id = nextHookId_++;
  hooks_.push_back({id, std::move(hook)});
  return id;
}

void Application::removeKeyHook(int id) {
  hooks_.erase(
      std::remove_if(hooks_.begin(), hooks_.end(), [id](const HookEntry& h) { return h.id == id; }),
      hooks_.end());
}

// ---- forms, activation, cursors

Form* Application::findForm(uint64_t serial) const {
  for (Form* f : forms_)
    if (f->serial() == serial) return f;
  return nullptr;
}

void Application::registerForm(Form& form) { forms_.push_back(&form); }

void Application::unregisterForm(Form& form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
  modal_.erase(std::remove(modal_.begin(), modal_.end(), &form), modal_.end());
  if (active_ == &form) active_ = nullptr;
  if (hoverForm_ == &form) {
    hoverForm_ = nullptr;
    hover_ = nullptr;
  }
  if (captureForm_ == &form) {
    captureForm_ = nullptr;
    capture_ = nullptr;
    captureIsForm_ = false;
    buttons_ = 0;
  }
}

bool Application::acceptsInput(const Form& form) const {
  return form.visible() && form.enabled() && !form.disabledByModal();
}

void Application::closeOverModal(Form& form) {
  // The runs that disable a form are the innermost ones: every run started
  // while the form existed disables it. Their forms close first, the
  // innermost first; one that refuses keeps the form as it is.
  const uint64_t serial = form.serial();
  const size_t runs = std::min(modal_.size(), static_cast<size_t>(form.modalDisabled_));
  std::vector<uint64_t> above;
  for (size_t i = modal_.size(); i-- > modal_.size() - runs;) above.push_back(modal_[i]->serial());
  for (uint64_t s : above) {
    Form* f = findForm(s);
    if (f != nullptr && f->visible() && !f->close()) return;
  }
  if (Form* f = findForm(serial); f != nullptr && f->visible()) f->close();
}

void Application::activate(Form* form) { changeActivation(form, true); }

Form* Application::activationOf(Form* form) const {
  // A box over a box is part of the activation of the form below both.
  for (int depth = 0; form != nullptr && form->partOfActivationBehind(); ++depth)
    form = depth < 64 ? findForm(form->behind_) : nullptr;
  return form;
}

void Application::changeActivation(Form* form, bool askDesktop) {
  if (form == active_) {
    // Also the active form raised again (a press on it) takes back the
    // keyboard should the desktop have given it elsewhere; the desktop is
    // asked for nothing when the window has it.
    if (form && askDesktop && !form->hasKeyboard()) form->raiseWindow();
    return;
  }
  const uint64_t serial = form ? form->serial() : 0;
  Form* was = activationOf(active_);
  Form* becomes = activationOf(form);
  const uint64_t becomesSerial = becomes ? becomes->serial() : 0;
  if (active_) active_->setActiveFlag(false);
  active_ = form;
  if (was && was != becomes) {
    was->setActiveFlag(false);
    if (was->onDeactivate) was->onDeactivate(*was);
  }
  form = findForm(serial);
  if (!form || active_ != form) return;
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  forms_.push_back(form);
  form->setActiveFlag(true);
  becomes = findForm(becomesSerial);
  if (becomes) becomes->setActiveFlag(true);
  if (becomes && becomes != was && becomes->onActivate) becomes->onActivate(*becomes);
  // The desktop is asked once the handlers are done, for the form that is
  // active then: a handler that hands the activation on at once (a modal
  // window keeps it) makes one request, not two that cross.
  form = findForm(serial);
  if (askDesktop && form && active_ == form) form->raiseWindow();
}

void Application::formHidden(Form& form) {
  if (captureForm_ == &form) {
    captureForm_ = nullptr;
    capture_ = nullptr;
    captureIsForm_ = false;
    buttons_ = 0;
  }
  if (hoverForm_ == &form) {
    hoverForm_ = nullptr;
    hover_ = nullptr;
    updateCursor();
  }
  if (active_ != &form) return;
  // The form a box came up over has the activation still: it takes the
  // keyboard back.
  if (form.partOfActivationBehind())
    if (Form* behind = findForm(form.behind_); behind != nullptr && behind->visible()) {
      activate(behind);
      return;
    }
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if (*it != &form && acceptsInput(**it)) {
      activate(*it);
      return;
    }
  activate(nullptr);
}

void Application::controlGone(Control& control) {
  if (hover_ == &control) hover_ = nullptr;
  // The press stays captured: what follows of it goes nowhere.
  if (capture_ == &control) capture_ = nullptr;
  for (Control** w : watches_)
    if (*w == &control) *w = nullptr;
}

void Application::setScreenCursor(int number) {
  screenCursor_ = number;
  updateCursor();
}

void Application::updateCursor() {
  int number = screenCursor_;
  if (number == 0) {
    for (Control* c = hover_; c && number == 0; c = dynamic_cast<Control*>(c->parent()))
      number = c->cursor();
    // Controls with the default cursor show their form's.
    if (number == 0 && hoverForm_ != nullptr) number = hoverForm_->cursor();
  }
  if (number == shownCursor_ && cursors_.revision() == shownCursorRevision_) return;
  shownCursor_ = number;
  shownCursorRevision_ = cursors_.revision();
  backend_->setCursor(number, cursors_.find(number));
}

// ---- dispatch

void Application::dispatch(const InputEvent& e) {
  dispatched_++;
  Form* form = findForm(e.form);
  if (!form) return;
  switch (e.type) {
    case InputEvent::Type::Activate:
      // A report that a later focus change has overtaken (the window lost
      // the keyboard again, or went) is no activation.
      if (!form->visible() || !form->hasKeyboard()) return;
      refusedReport_ = e.form;
      if (!acceptsInput(*form)) {
        // A window behind a modal one: the modal one keeps the focus.
        if (Form* m = modalForm()) activate(m);
        beep();
      } else {
        // The desktop has done it: the loop only follows (often it reports
        // what the loop did itself, and that changes nothing).
        changeActivation(form, false);
        if (active_ == findForm(e.form)) refusedReport_ = 0;
      }
      return;
    case InputEvent::Type::Deactivate:
      if (active_ == form && !form->hasKeyboard()) activate(nullptr);
      return;
    case InputEvent::Type::CloseRequest:
      if (acceptsInput(*form))
        form->close();
      else if (form->visible() && form->closesOverModal())
        closeOverModal(*form);
      return;
    case InputEvent::Type::Expose:
      form->recompose();
      return;
    case InputEvent::Type::Resize:
      // The window's pixels went with its old size: presented again, at
      // the new size when the size changed.
      form->clientSizeGiven(e.x, e.y);
      form->recompose();
      return;
    case InputEvent::Type::MouseDown:
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::MouseUp:
      dispatchMouse(*form, e);
      return;
    case InputEvent::Type::Wheel:
      dispatchWheel(*form, e);
      return;
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
    case InputEvent::Type::Text:
      dispatchKey(*form, e);
      return;
  }
}

void Application::dispatchMouse(Form& formRef, const InputEvent& e) {
  const uint64_t serial = formRef.serial();
  const Point p{e.x, e.y};
  auto named = [&](Form& f) -> Control* {
    Control* c = f.findControl(e.control);
    return c && c->showing() && c->enabled() ? c : nullptr;
  };

  if (e.type == InputEvent::Type::MouseDown) {
    // A window manager that focuses on click reports the activation before
    // the press: when the loop refused it, the press is answered already.
    const bool answered = refusedReport_ == serial;
    refusedReport_ = 0;
    if (!acceptsInput(formRef)) {
      if (answered) return;
      if (Form* m = modalForm()) activate(m);
      beep();
      return;
    }
    // Also when the form is active already: raised again, its window takes
    // back the keyboard should the desktop have given it elsewhere.
    if (!answered) activate(&formRef);
    Form* form = findForm(serial);
    if (!form || !acceptsInput(*form)) return;
    Control* target = nullptr;
    if (buttons_ != 0 && captureForm_ == form) {
      // Another button while one is held: the press goes where the first went.
      if (!captureIsForm_ && !capture_) return;
      target = captureIsForm_ ? nullptr : capture_;
    } else {
      target = e.control.empty() ? form->controlAt(p) : named(*form);
      if (!e.control.empty() && !target) return;  // nothing of that name to press
      capture_ = target;
      captureForm_ = form;
      captureIsForm_ = target == nullptr;
    }
    buttons_ |= buttonBit(e.button);
    const ShiftState shift = e.shift | buttons_;
    if (target) {
      Watched w(*this, target);
      if (target->canFocus()) target->setFocus();
      if (w.ptr && e.button == MouseButton::Left) {
        const Point o = w.ptr->originInForm();
        w.ptr->mousePressed({p.x - o.x, p.y - o.y}, e.shift);
      }
      if (w.ptr) {
        const Point o = w.ptr->originInForm();
        fire(w.ptr->onMouseDown, *w.ptr, e.button, shift, p.x - o.x, p.y - o.y);
      }
    } else if (form->onMouseDown) {
      form->onMouseDown(*form, e.button, shift, p.x, p.y);
    }
    return;
  }

  if (e.type == InputEvent::Type::MouseMove) {
    const ShiftState shift = e.shift | buttons_;
    if (buttons_ != 0 && captureForm_ == &formRef) {
      // Captured: moves go to the pressed control, relative to where
      // it is now.
      if (captureIsForm_) {
        if (formRef.onMouseMove) formRef.onMouseMove(formRef, shift, p.x, p.y);
      } else if (Control* c = capture_) {
        const Point o = c->originInForm();
        Watched w(*this, c);
        if (buttons_ & kLeftButton) c->mouseDragged({p.x - o.x, p.y - o.y});
        if (!w.ptr) return;
        fire(c->onMouseMove, *c, shift, p.x - o.x, p.y - o.y);
      }
      return;
    }
    if (!acceptsInput(formRef)) return;
    Control* target = formRef.controlAt(p);
    hover_ = target;
    hoverForm_ = &formRef;
    updateCursor();
    if (target) {
      const Point o = target->originInForm();
      fire(target->onMouseMove, *target, shift, p.x - o.x, p.y - o.y);
    } else if (formRef.onMouseMove) {
      formRef.onMouseMove(formRef, shift, p.x, p.y);
    }
    return;
  }

  // MouseUp
  if (buttons_ == 0 || captureForm_ != &formRef) {
    // Not pressed here: the release goes to what is under the mouse.
    if (!acceptsInput(formRef)) return;
    Control* target = formRef.controlAt(p);
    if (target) {
      const Point o = target->originInForm();
      fire(target->onMouseUp, *target, e.button, e.shift, p.x - o.x, p.y - o.y);
    } else if (formRef.onMouseUp) {
      formRef.onMouseUp(formRef, e.button, e.shift, p.x, p.y);
    }
    return;
  }
  buttons_ &= static_cast<ShiftState>(~buttonBit(e.button));
  const ShiftState shift = e.shift | buttons_;
  const bool toForm = captureIsForm_;
  Watched target(*this, capture_);
  if (buttons_ == 0) {
    capture_ = nullptr;
    captureForm_ = nullptr;
    captureIsForm_ = false;
  }
  if (!toForm && !target.ptr) return;  // the pressed control has gone
  if (!toForm && e.button == MouseButton::Left) {
    const Point o = target.ptr->originInForm();
    target.ptr->mouseReleased({p.x - o.x, p.y - o.y});
    if (!target.ptr) return;
  }
  // A click is a left press and release on the same control.
  bool click = e.button == MouseButton::Left && (toForm || target.ptr->pressMakesClick());
  if (click) {
    if (!e.control.empty())
      click = !toForm && named(formRef) == target.ptr;
    else
      click = formRef.controlAt(p) == (toForm ? nullptr : target.ptr);
  }
  if (toForm) {
    const bool twice = click && lastFormClick_.form == serial &&
                       now() - lastFormClick_.at <= kDoubleClickMs &&
                       std::abs(p.x - lastFormClick_.point.x) <= kDoubleClickDistance &&
                       std::abs(p.y - lastFormClick_.point.y) <= kDoubleClickDistance;
    if (click) lastFormClick_ = twice ? FormClick{} : FormClick{serial, now(), p};
    if (click && formRef.onClick) formRef.onClick(formRef);
    if (twice) {
      Form* form = findForm(serial);
      if (form && form->onDoubleClick) form->onDoubleClick(*form);
    }
    Form* form = findForm(serial);
    if (form && form->onMouseUp) form->onMouseUp(*form, e.button, shift, p.x, p.y);
    return;
  }
  if (click) {
    target.ptr->clicked();
    if (target.ptr) fire(target.ptr->onClick, *target.ptr);
  }
  if (target.ptr) {
    const Point o = target.ptr->originInForm();
    fire(target.ptr->onMouseUp, *target.ptr, e.button, shift, p.x - o.x, p.y - o.y);
  }
}

void Application::dispatchWheel(Form& form, const InputEvent& e) {
  if (!acceptsInput(form)) return;
  // The control under the mouse, else its parents, else the focused one.
  for (Control* c = form.controlAt({e.x, e.y}); c != nullptr;
       c = dynamic_cast<Control*>(c->parent()))
    if (c->wheelTurned(e.key)) return;
  if (Control* focus = form.focusedControl(); focus && focus->showing()) focus->wheelTurned(e.key);
}

void Application::setClipboardText(const std::string& text) { backend_->setClipboardText(text); }

std::string Application::clipboardText() { return backend_->clipboardText(); }

void Application::dispatchKey(Form& form, const InputEvent& e) {
  if (!acceptsInput(form)) return;
  const uint64_t serial = form.serial();
  Control* focus = form.focusedControl();
  if (focus && !(focus->showing() && focus->enabled())) focus = nullptr;

  if (e.type == InputEvent::Type::Text) {
    std::string text = e.text;
    if (form.onKeyPress && (form.keyPreview() || !focus)) {
      // The form sees each character first and may change or take it (0).
      Watched w(*this, focus);
      std::string kept;
      for (char c : text) {
        char k = c;
        Form* f = findForm(serial);
        if (!f || !f->onKeyPress) break;
        f->onKeyPress(*f, k);
        if (k != 0) kept += k;
      }
      if (!findForm(serial)) return;
      focus = w.ptr;
      text = kept;
    }
    if (focus && !text.empty()) focus->handleText(text);
    return;
  }
  const bool down = e.type == InputEvent::Type::KeyDown;
  if (down && !(e.key == key::kTab && form.ownTabOrder())) {
    // Newest hook first; a hook may add or remove hooks while it runs.
    std::vector<int> ids;
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) ids.push_back(it->id);
    for (int id : ids) {
      auto h = std::find_if(hooks_.begin(), hooks_.end(),
                            [id](const HookEntry& x) { return x.id == id; });
      if (h == hooks_.end()) continue;
      KeyHook hook = h->hook;
      if (hook(e.key, e.shift)) return;
    }
    if (!findForm(serial)) return;
  }
  int key = e.key;
  if (focus) {
    Watched w(*this, focus);
    fire(down ? focus->onKeyDown : focus->onKeyUp, *focus, key, e.shift);
    if (!down || key == 0 || !w.ptr) return;
    if (!w.ptr->handleKey(key, e.shift) && key == key::kTab) {
      if (Form* f = findForm(serial)) f->focusNext((e.shift & kShift) != 0);
    }
    return;
  }
  auto& handler = down ? form.onKeyDown : form.onKeyUp;
  if (handler) handler(form, key, e.shift);
  if (down && key == key::kTab) {
    if (Form* f = findForm(serial)) f->focusNext((e.shift & kShift) != 0);
  }
}

// ---- OutsideWork

OutsideWork::OutsideWork() : app_(Application::instance()) {
  if (app_) app_->beginOutsideWork();
}

OutsideWork::~OutsideWork() {
  if (app_) app_->endOutsideWork();
}

// ---- ScreenCursorOverride

ScreenCursorOverride::ScreenCursorOverride(int number) {
  if (Application* app = Application::instance()) {
    saved_ = app->screenCursor();
    app->setScreenCursor(number);
  }
}

ScreenCursorOverride::~ScreenCursorOverride() {
  if (Application* app = Application::instance()) app->setScreenCursor(saved_);
}

}  // namespace kv::ui
