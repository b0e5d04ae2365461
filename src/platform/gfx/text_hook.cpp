/*
 * Stores the single installed painter pointer, which setTextPainter replaces and textPainter
 * reads.
 */
#include "platform/gfx/text_hook.h"

namespace kv::gfx {
namespace {
TextPainter* installedPainter = nullptr;
}

void setTextPainter(TextPainter* painter) { installedPainter = painter; }
TextPainter* textPainter() { return installedPainter; }

}  // namespace kv::gfx
