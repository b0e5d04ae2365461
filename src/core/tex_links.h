// Seams of the TeX object kind (21), which lives above core/: what the
// window's input asks of a TeX object's links, and what a hosted TeX object
// asks of the scroll box (kind 23) that shows it.
//
// A TeX object's text may place images; an image that follows \link is a
// link. Each link has a transparent label named "Tic" + the object's ID +
// "_" + the link's ordinal (the number the typesetter gave its image),
// whose tag holds the link's image ID. Pointing at a label highlights the
// link, leaving it puts the highlight out; a link can be fixed in its
// highlighted state; clicking a label runs the image's click action.
#pragma once

#include <cstdint>

#include "core/action_ref.h"

namespace kv {

namespace gfx {
class Bitmap;
}
namespace ui {
class Container;
class Control;
}  // namespace ui

class TxTexLinks {
 public:
  virtual ~TxTexLinks() = default;
  // Shows the link of that ordinal highlighted; fixed keeps it so, else it
  // becomes the hovered link. Answers whether the link has a highlight
  // picture and was not fixed before (the window then shows the click
  // cursor); false when no link has the ordinal.
  virtual bool HighlightLink(std::int32_t ordinal, bool fixed, bool scroll_into_view) = 0;
  // Puts the hovered link's highlight out (not a fixed one unless forced,
  // which unfixes it).
  virtual void UnhighlightLink(bool forced) = 0;
  virtual bool IsLinkFixed(std::int32_t ordinal) = 0;
  // The click action of the link image with that ID; "(do nothing)" for none.
  virtual RxActionRef LinkAction(std::int32_t image_id) = 0;
  // Whether a click on a link fixes its highlight.
  virtual bool FixOnClick() = 0;
  // Whether the object shows on its page (its links take input only then).
  virtual bool LinksShown() = 0;
  // The label of that ordinal is going with the scroll box that holds it.
  virtual void ForgetLinkLabel(std::int32_t ordinal) = 0;
  // Typesets the text again (a scroll box renders the objects that wait
  // for it when it is first shown).
  virtual void Render() = 0;
};

// What a scroll box offers the TeX objects it hosts (the scroll-box kind
// implements it). Its image control shows a TeX object's picture; the
// object's link labels are its children.
class TxTexHost {
 public:
  virtual ~TxTexHost() = default;
  // Whether the box shows; a hidden box renders the objects registered
  // with it when it is first shown.
  virtual bool HostVisible() = 0;
  virtual void RegisterTex(std::int32_t tex_id) = 0;
  // Places the box's image control at (left, top) showing a copy of
  // picture (the object hands its picture again, highlights drawn in,
  // whenever they change).
  virtual void ShowTexPicture(std::int32_t left, std::int32_t top, const gfx::Bitmap& picture) = 0;
  // The image control (the picture's place in the box), or none.
  virtual ui::Control* TexImageControl() = 0;
  // The parent of the hosted object's link labels.
  virtual ui::Container* LabelParent() = 0;
  virtual void ScrollIntoView(const ui::Control& label) = 0;
};

}  // namespace kv
