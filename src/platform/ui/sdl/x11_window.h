#pragma once
// What the X display itself holds of an SDL window, asked of the display
// server rather than of SDL's own bookkeeping: the pixels it shows, and a
// size given from outside, as a window manager or the user's drag gives it.
// Only an X11 display can say; on another one these do nothing.
#include "platform/gfx/bitmap.h"

struct SDL_Window;

namespace kv::ui {

// The pixels the display shows in the window's client area; empty when the
// display is not X11 or cannot say (the window not mapped).
gfx::Bitmap displayedPixels(SDL_Window* window);
// The display resizes the window to width by height without SDL asking; SDL
// hears of it from the display, as of any resize from outside. False when
// the display is not X11.
bool resizeOnDisplay(SDL_Window* window, int width, int height);

}  // namespace kv::ui
