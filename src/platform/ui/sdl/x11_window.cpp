/*
 * Reads an SDL window's pixels from the X server and resizes the window there, through Xlib
 * functions looked up at run time in the library SDL itself loaded. Both entry points first get
 * that function table and the window's X display and handle; if either is missing they return an
 * empty bitmap or false. Reading the pixels brackets its requests with syncs and a temporary error
 * handler, so that a failed request only sets a flag. Only 32-bit images are converted, into a
 * bitmap with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
 */
#include "platform/ui/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace kv::ui {

namespace {

// The few Xlib calls used, from the library SDL itself loaded: the program
// does not link it.
struct Xlib {
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long,
                      int) = nullptr;
  Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  int (*resizeWindow)(Display*, Window, unsigned, unsigned) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;

  bool loaded() const {
    return getImage && getWindowAttributes && resizeWindow && sync && setErrorHandler;
  }
};

template <class F>
void load(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(SDL_LoadFunction(library, name));
}

// The table is filled once per process; a C++ static local is initialized on first use. If the
// library or any one of the five functions is missing, every call returns nullptr.
const Xlib* xlib() {
  static const Xlib functions = [] {
    Xlib x;
    // Kept loaded for the run: SDL holds the same library open.
    if (void* library = SDL_LoadObject("libX11.so.6")) {
      load(library, "XGetImage", x.getImage);
      load(library, "XGetWindowAttributes", x.getWindowAttributes);
      load(library, "XResizeWindow", x.resizeWindow);
      load(library, "XSync", x.sync);
      load(library, "XSetErrorHandler", x.setErrorHandler);
    }
    return x;
  }();
  return functions.loaded() ? &functions : nullptr;
}

bool x11Window(SDL_Window* window, Display*& display, Window& handle) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SDL_VERSION fills in the compiled SDL version, which SDL_GetWindowWMInfo needs. A window on
  // any other video subsystem is rejected here.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  handle = info.info.x11.window;
  return display != nullptr && handle != 0;
}

// Shared between noteError and displayedPixels; it is only meaningful between the reset and the
// second sync there.
bool g_failed = false;
// Stands in for the default Xlib handler, which ends the process on a protocol error; returning 0
// lets the request fail quietly.
int noteError(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

// The shift that brings a channel's mask down to its lowest bit.
int shiftOf(unsigned long mask) {
  // For example, a mask of 0x00FF00 gives 8. A mask of 0 gives 0 rather than looping forever.
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

gfx::Bitmap displayedPixels(SDL_Window* window) {
  gfx::Bitmap out;
  Display* display = nullptr;
  Window handle = 0;
  const Xlib* x = xlib();
  if (x == nullptr || !x11Window(window, display, handle)) return out;
  // A window that is not mapped makes the display answer with an error
  // instead of pixels: it is noted, not fatal.
  x->sync(display, False);
  g_failed = false;
  const Xlib::ErrorHandler previous = x->setErrorHandler(noteError);
  XWindowAttributes attributes{};
  XImage* image = nullptr;
  if (x->getWindowAttributes(display, handle, &attributes) != 0 && attributes.width > 0 &&
      attributes.height > 0)
    image = x->getImage(display, handle, 0, 0, static_cast<unsigned>(attributes.width),
                        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // The second sync waits until any error from GetImage has been delivered to noteError, before
  // the handler is restored.
  x->sync(display, False);
  x->setErrorHandler(previous);
  if (image == nullptr) return out;
  // A failed read, a depth other than 32 bits, or a failed resize leaves out empty, but the image
  // is still freed below.
  if (!g_failed && image->bits_per_pixel == 32 && out.resize(image->width, image->height, 0)) {
    const int r = shiftOf(image->red_mask), g = shiftOf(image->green_mask),
              b = shiftOf(image->blue_mask);
    for (int y = 0; y < image->height; ++y) {
      // Rows are stepped by bytes_per_line, not width times 4, because X may pad each row.
      const auto* row = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
      for (int col = 0; col < image->width; ++col) {
        const uint32_t p = row[col];
        out.setPixel(col, y,
                     (((p & image->red_mask) >> r) << 16) | (((p & image->green_mask) >> g) << 8) |
                         ((p & image->blue_mask) >> b));
      }
    }
  }
  // Frees the image through its own function table, so no further Xlib function has to be looked
  // up.
  image->f.destroy_image(image);
  return out;
}

bool resizeOnDisplay(SDL_Window* window, int width, int height) {
  Display* display = nullptr;
  Window handle = 0;
  const Xlib* x = xlib();
  if (x == nullptr || width <= 0 || height <= 0 || !x11Window(window, display, handle))
    return false;
  x->resizeWindow(display, handle, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The sync makes the server act on the request before returning; SDL learns of the new size
  // later, from its event queue.
  x->sync(display, False);
  return true;
}

}  // namespace kv::ui
