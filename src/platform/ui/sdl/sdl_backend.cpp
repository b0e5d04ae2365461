#include "platform/ui/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/text/code_page.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/form.h"
#include "platform/ui/sdl/x11_window.h"

namespace kv::ui {

namespace {

ShiftState modifiers() {
  const SDL_Keymod m = SDL_GetModState();
  ShiftState s = 0;
  if (m & KMOD_SHIFT) s |= kShift;
  if (m & KMOD_CTRL) s |= kCtrl;
  if (m & KMOD_ALT) s |= kAlt;
  return s;
}

// SDL key codes to the classic virtual-key codes; 0 for keys we do not use.
int virtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return key::kF1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE:
      return key::kBackspace;
    case SDLK_TAB:
      return key::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key::kEnter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return key::kShiftKey;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return key::kCtrlKey;
    case SDLK_LALT:
    case SDLK_RALT:
      return key::kAltKey;
    case SDLK_ESCAPE:
      return key::kEscape;
    case SDLK_SPACE:
      return key::kSpace;
    case SDLK_PAGEUP:
      return key::kPageUp;
    case SDLK_PAGEDOWN:
      return key::kPageDown;
    case SDLK_END:
      return key::kEnd;
    case SDLK_HOME:
      return key::kHome;
    case SDLK_LEFT:
      return key::kLeft;
    case SDLK_UP:
      return key::kUp;
    case SDLK_RIGHT:
      return key::kRight;
    case SDLK_DOWN:
      return key::kDown;
    case SDLK_DELETE:
      return key::kDelete;
    case SDLK_INSERT:
      return key::kInsert;
    default:
      return 0;
  }
}

SDL_Keycode sdlKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
  for (SDL_Keycode k :
       {SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE, SDLK_PAGEUP, SDLK_PAGEDOWN,
        SDLK_END, SDLK_HOME, SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_DELETE})
    if (virtualKey(k) == vk) return k;
  return SDLK_UNKNOWN;
}

// Typed UTF-8 to the 8-bit code page: code points below 256 are kept, the
// others become '?'.
std::string toCodePage(const char* utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t cp = *p;
    int extra = 0;
    if (cp >= 0xF0) {
      cp &= 0x07;
      extra = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      extra = 2;
    } else if (cp >= 0xC0) {
      cp &= 0x1F;
      extra = 1;
    }
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) cp = (cp << 6) | (*p & 0x3F);
    out += cp < 256 ? static_cast<char>(cp) : '?';
  }
  return out;
}

// The 8-bit code page to UTF-8 for the desktop's clipboard.
std::string fromCodePage(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    const char32_t cp = text::decodeWestern(b);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

SDL_SystemCursor systemCursor(int number) {
  switch (number) {
    case kCursorCross:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kCursorText:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case kCursorSizeAll:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case kCursorSizeDiagonalUp:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case kCursorSizeVertical:
    case kCursorSplitVertical:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case kCursorSizeDiagonalDown:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case kCursorSizeHorizontal:
    case kCursorSplitHorizontal:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case kCursorHourglass:
    case kCursorWaitSmall:
      return SDL_SYSTEM_CURSOR_WAIT;
    case kCursorArrowBusy:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    case kCursorNoDrop:
    case kCursorForbidden:
      return SDL_SYSTEM_CURSOR_NO;
    case kCursorHand:
      return SDL_SYSTEM_CURSOR_HAND;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

// The window of one form (below); named outside the file's anonymous
// namespace because the backend's state holds pointers to it.
class SdlWindow;

struct SdlBackend::Impl {
  Uint32 wakeEvent = 0;
  std::map<Uint32, uint64_t> formOfWindow;  // SDL window ID -> form serial
  std::map<uint64_t, SdlWindow*> windowOfForm;
  std::map<std::pair<int, uint64_t>, SDL_Cursor*> cursors;  // (number, table revision)
  uint64_t cursorRevision = 0;
};

class SdlWindow : public NativeWindow {
 public:
  SdlWindow(SdlBackend::Impl& impl, uint64_t serial) : impl_(impl), serial_(serial) {
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 240,
                               SDL_WINDOW_HIDDEN);
    if (!window_)
      throw std::runtime_error(std::string("cannot create a window: ") + SDL_GetError());
    impl_.formOfWindow[SDL_GetWindowID(window_)] = serial_;
    impl_.windowOfForm[serial_] = this;
  }
  ~SdlWindow() override {
    impl_.formOfWindow.erase(SDL_GetWindowID(window_));
    impl_.windowOfForm.erase(serial_);
    SDL_DestroyWindow(window_);
  }

  void setCaption(const std::string& caption) override {
    SDL_SetWindowTitle(window_, caption.c_str());
  }
  void setGeometry(Point client, Size size) override {
    SDL_SetWindowPosition(window_, client.x, client.y);
    // Asked only when the size is another: the window manager may have set
    // the one it has, and the form took it.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (size.width > 0 && size.height > 0 && (size.width != w || size.height != h))
      SDL_SetWindowSize(window_, size.width, size.height);
  }
  void setVisible(bool visible) override {
    if (visible)
      SDL_ShowWindow(window_);
    else
      SDL_HideWindow(window_);
  }
  void showWithoutActivation() override {
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    SDL_ShowWindow(window_);
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
  }
  void setFramed(bool framed) override {
    SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
  }
  void raise() override {
    SDL_RaiseWindow(window_);
    // The raise asks a window manager to hand the window the keyboard.
    // Without one nothing does: once the window that had it is gone the
    // keyboard stays with no window at all. So the window takes it itself.
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0)
      SDL_SetWindowInputFocus(window_);
  }
  bool hasKeyboard() const override {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  // The picture goes to the window's top-left corner at the size the
  // window has. The window is never resized to the picture here: a window
  // manager that sizes its windows refuses, and SDL would then take the
  // window for the picture's size while the display keeps the manager's
  // (the window reports the size it is given, and the form takes it).
  void present(const gfx::Bitmap& client) override {
    if (client.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const int cw = std::min(surface->w, client.width());
    const int ch = std::min(surface->h, client.height());
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_ConvertPixels(cw, ch, SDL_PIXELFORMAT_RGB888, client.data(), client.width() * 4,
                      surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* handle() const { return window_; }

 private:
  SdlBackend::Impl& impl_;
  uint64_t serial_;
  SDL_Window* window_ = nullptr;
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The program takes the stop signals itself (platform/os/stop_signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A press that gives a window the keyboard (a window manager that
  // focuses on click) is a press on that window too, as it is where
  // nothing manages the windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
  // A display that cannot be reached makes SDL fall back to a driver that
  // draws nowhere: its windows never show, and a box in one would wait
  // for ever. Only a driver asked for by name is taken as it is.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool nowhere = driver != nullptr &&
                       (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (nowhere && (asked == nullptr || *asked == '\0')) {
    SDL_Quit();
    throw std::runtime_error("no display answers at DISPLAY or WAYLAND_DISPLAY");
  }
  // On X11 the window's pixels are put into the window itself, at its
  // top-left, rather than drawn through a texture: a texture's picture lands
  // at the window's bottom-left whenever SDL's idea of the window's size
  // and the display's differ (a window manager that refused a size). The
  // environment's SDL_FRAMEBUFFER_ACCELERATION still decides when it is set.
  if (driver != nullptr && std::strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  impl_->wakeEvent = SDL_RegisterEvents(1);
  SDL_StartTextInput();
}

SdlBackend::~SdlBackend() {
  for (auto& [key, cursor] : impl_->cursors) SDL_FreeCursor(cursor);
  impl_->cursors.clear();
  SDL_Quit();
}

int64_t SdlBackend::nowMs() { return static_cast<int64_t>(SDL_GetTicks64()); }

namespace {
void translate(const SDL_Event& ev, const SdlBackend::Impl& impl, Application& app) {
  auto formOf = [&](Uint32 windowId) -> uint64_t {
    auto it = impl.formOfWindow.find(windowId);
    return it == impl.formOfWindow.end() ? 0 : it->second;
  };
  InputEvent e;
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.type =
          ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
      e.form = formOf(ev.button.windowID);
      e.x = ev.button.x;
      e.y = ev.button.y;
      e.button = ev.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                 : ev.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                         : MouseButton::Left;
      e.shift = modifiers();
      break;
    case SDL_MOUSEMOTION:
      e.type = InputEvent::Type::MouseMove;
      e.form = formOf(ev.motion.windowID);
      e.x = ev.motion.x;
      e.y = ev.motion.y;
      e.shift = modifiers();
      break;
    case SDL_MOUSEWHEEL: {
      e.type = InputEvent::Type::Wheel;
      e.form = formOf(ev.wheel.windowID);
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      e.x = x;
      e.y = y;
      e.key = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
      if (e.key == 0) return;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.type = ev.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
      e.form = formOf(ev.key.windowID);
      e.key = virtualKey(ev.key.keysym.sym);
      if (e.key == 0) return;
      e.shift = static_cast<ShiftState>(((ev.key.keysym.mod & KMOD_SHIFT) ? kShift : 0) |
                                        ((ev.key.keysym.mod & KMOD_CTRL) ? kCtrl : 0) |
                                        ((ev.key.keysym.mod & KMOD_ALT) ? kAlt : 0));
      break;
    case SDL_TEXTINPUT:
      e.type = InputEvent::Type::Text;
      e.form = formOf(ev.text.windowID);
      e.text = toCodePage(ev.text.text);
      break;
    case SDL_WINDOWEVENT:
      e.form = formOf(ev.window.windowID);
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          e.type = InputEvent::Type::CloseRequest;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          e.type = InputEvent::Type::Activate;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          e.type = InputEvent::Type::Deactivate;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          e.type = InputEvent::Type::Expose;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // The size the window has now: an older event of a resize that
          // another followed says no more than the newest.
          SDL_Window* window = SDL_GetWindowFromID(ev.window.windowID);
          if (window == nullptr) return;
          e.type = InputEvent::Type::Resize;
          SDL_GetWindowSize(window, &e.x, &e.y);
          break;
        }
        default:
          return;
      }
      break;
    default:
      return;  // the wake-up event and everything we do not use
  }
  if (e.form != 0) app.queueInput(std::move(e));
}
}  // namespace

void SdlBackend::poll() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) translate(ev, *impl_, *app_);
}

bool SdlBackend::wait(int64_t deadlineMs) {
  int timeout = -1;
  if (deadlineMs >= 0) {
    const int64_t left = deadlineMs - nowMs();
    if (left <= 0) return true;
    timeout = static_cast<int>(std::min<int64_t>(left, 1 << 30));
  }
  SDL_Event ev;
  if (timeout < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeout))
    translate(ev, *impl_, *app_);
  poll();
  return true;
}

void SdlBackend::wake() {
  SDL_Event ev{};
  ev.type = impl_->wakeEvent;
  SDL_PushEvent(&ev);
}

std::unique_ptr<NativeWindow> SdlBackend::createWindow(Form& form) {
  return std::make_unique<SdlWindow>(*impl_, form.serial());
}

Size SdlBackend::screenSize() {
  SDL_Rect r{};
  if (SDL_GetDisplayBounds(0, &r) != 0) return {1024, 768};
  return {r.w, r.h};
}

void SdlBackend::setCursor(int number, const CursorImage* image) {
  if (number == kCursorNone) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  const uint64_t revision = image && app_ ? app_->cursors().revision() : 0;
  const auto key =
      std::make_pair(image ? number : static_cast<int>(systemCursor(number)) - 1000, revision);
  auto it = impl_->cursors.find(key);
  if (it == impl_->cursors.end()) {
    SDL_Cursor* cursor = nullptr;
    if (image && image->width > 0 && image->height > 0) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint32_t*>(image->argb.data()), image->width, image->height, 32,
          image->width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        cursor = SDL_CreateColorCursor(s, image->hotX, image->hotY);
        SDL_FreeSurface(s);
      }
    }
    if (!cursor) cursor = SDL_CreateSystemCursor(systemCursor(number));
    if (!cursor) return;
    it = impl_->cursors.emplace(key, cursor).first;
  }
  SDL_SetCursor(it->second);
}

void SdlBackend::beep() {
  beeps_++;
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

namespace {
// The SDL window showing the form; none when the form has no window.
SDL_Window* windowOf(const SdlBackend::Impl& impl, const Form& form) {
  auto it = impl.windowOfForm.find(form.serial());
  return it == impl.windowOfForm.end() ? nullptr : static_cast<SdlWindow*>(it->second)->handle();
}

void pushLeftButton(SDL_Window* window, Uint32 type, int x, int y) {
  if (window == nullptr) return;
  SDL_Event ev{};
  ev.type = type;
  ev.button.windowID = SDL_GetWindowID(window);
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.button.clicks = 1;
  ev.button.x = x;
  ev.button.y = y;
  SDL_PushEvent(&ev);
}
}  // namespace

void SdlBackend::injectClick(const Form& form, int x, int y) {
  injectPress(form, x, y);
  injectRelease(form, x, y);
}

void SdlBackend::injectPress(const Form& form, int x, int y) {
  pushLeftButton(windowOf(*impl_, form), SDL_MOUSEBUTTONDOWN, x, y);
}

void SdlBackend::injectRelease(const Form& form, int x, int y) {
  pushLeftButton(windowOf(*impl_, form), SDL_MOUSEBUTTONUP, x, y);
}

void SdlBackend::movePointer(const Form& form, int x, int y) {
  if (SDL_Window* window = windowOf(*impl_, form)) SDL_WarpMouseInWindow(window, x, y);
}

namespace {
void pushKey(SDL_Window* window, int vk, ShiftState shift) {
  const Uint32 id = window != nullptr ? SDL_GetWindowID(window) : 0;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.windowID = id;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = sdlKey(vk);
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(ev.key.keysym.sym);
    ev.key.keysym.mod =
        static_cast<Uint16>(((shift & kShift) ? KMOD_LSHIFT : 0) |
                            ((shift & kCtrl) ? KMOD_LCTRL : 0) | ((shift & kAlt) ? KMOD_LALT : 0));
    SDL_PushEvent(&ev);
  }
}
}  // namespace

void SdlBackend::injectKey(const Form& form, int vk, ShiftState shift) {
  if (SDL_Window* window = windowOf(*impl_, form)) pushKey(window, vk, shift);
}

void SdlBackend::typeKey(int vk, ShiftState shift) { pushKey(SDL_GetKeyboardFocus(), vk, shift); }

void SdlBackend::takeKeyboardAway() {
  SDL_Window* other = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (other == nullptr) return;
  SDL_ShowWindow(other);
  SDL_SetWindowInputFocus(other);
  // It goes once it has held the keyboard, as another program's window
  // does: a window manager that gives the focus itself (matchbox) hands it
  // none when it goes at once. The bound is a safety net only.
  const Uint32 end = SDL_GetTicks() + 30000;
  while ((SDL_GetWindowFlags(other) & SDL_WINDOW_INPUT_FOCUS) == 0 && SDL_GetTicks() < end) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
  SDL_DestroyWindow(other);
}

bool SdlBackend::hasKeyboard(const Form& form) {
  SDL_Window* window = windowOf(*impl_, form);
  return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlBackend::injectText(const Form& form, const std::string& utf8) {
  SDL_Window* window = windowOf(*impl_, form);
  if (window == nullptr) return;
  SDL_Event ev{};
  ev.type = SDL_TEXTINPUT;
  ev.text.windowID = SDL_GetWindowID(window);
  SDL_strlcpy(ev.text.text, utf8.c_str(), sizeof(ev.text.text));
  SDL_PushEvent(&ev);
}

void SdlBackend::injectCloseRequest(const Form& form) {
  SDL_Window* window = windowOf(*impl_, form);
  if (window == nullptr) return;
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  ev.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&ev);
}

void SdlBackend::setClipboardText(const std::string& text) {
  SDL_SetClipboardText(fromCodePage(text).c_str());
}

std::string SdlBackend::clipboardText() {
  char* utf8 = SDL_GetClipboardText();
  if (utf8 == nullptr) return {};
  std::string out = toCodePage(utf8);
  SDL_free(utf8);
  return out;
}

std::string SdlBackend::windowTitle(const Form& form) {
  SDL_Window* window = windowOf(*impl_, form);
  return window != nullptr ? std::string(SDL_GetWindowTitle(window)) : std::string();
}

gfx::Bitmap SdlBackend::displayed(const Form& form) {
  return displayedPixels(windowOf(*impl_, form));
}

bool SdlBackend::resizeFromOutside(const Form& form, int width, int height) {
  return resizeOnDisplay(windowOf(*impl_, form), width, height);
}

gfx::Bitmap SdlBackend::readBack(const Form& form) {
  gfx::Bitmap out;
  SDL_Window* window = windowOf(*impl_, form);
  if (window == nullptr) return out;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return out;
  out.resize(surface->w, surface->h, 0);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                    surface->pitch, SDL_PIXELFORMAT_RGB888, out.data(), surface->w * 4);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return out;
}

}  // namespace kv::ui
