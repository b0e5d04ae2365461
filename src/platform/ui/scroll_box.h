#pragma once
// A scroll box: a clipped view onto its children, which lie on a surface as
// large as their extent, with scroll bars where the surface is wider or
// taller than the view; the wheel scrolls it. An ImageView shows a picture
// and, with autoSize, takes the picture's size.
#include "platform/gfx/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/scroll_bar.h"

namespace kv::ui {

class ScrollBox : public Control {
 public:
  using Control::Control;
  void setBackground(uint32_t rgb);
  uint32_t background() const { return background_; }

  // The surface: the right and bottom edges of the furthest visible child.
  Size contentSize() const;
  Point scrollOffset() const override;
  Rect childClip() const override;
  // Scrolls to (x, y) of the surface, kept within its extent.
  void scrollTo(int x, int y);
  // Scrolls the least that brings the child (any control inside the box)
  // wholly into view, its top-left corner first when it is larger.
  void scrollIntoView(const Control& child);

  bool wheelTurned(int lines) override;
  void mousePressed(Point p, ShiftState shift) override;
  void mouseDragged(Point p) override;
  void mouseReleased(Point p) override;
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  // Sets both bars' ranges from the content and the view.
  void layout() const;
  Rect viewRect() const;  // client coordinates
  Rect verticalBar() const;
  Rect horizontalBar() const;
  uint32_t background_ = 0x00FFFFFF;
  mutable ScrollBar vertical_;
  mutable ScrollBar horizontal_;
  ScrollBar* pressed_ = nullptr;
};

class ImageView : public Control {
 public:
  using Control::Control;
  const gfx::Bitmap& picture() const { return picture_; }
  // With autoSize the control takes the picture's size.
  void setPicture(gfx::Bitmap picture);
  void setAutoSize(bool on);
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  gfx::Bitmap picture_;
  bool autoSize_ = false;
};

}  // namespace kv::ui
