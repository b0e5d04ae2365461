// What the typesetter makes and reads: the items of a typeset text (words,
// formula boxes, images and breaks) with their placed glyphs, the images a
// text can place, and the render records of the images it placed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/action_ref.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/picture.h"
#include "store/pixel_blend.h"
#include "store/record_list.h"
#include "tex/font_record.h"

namespace kv {
namespace ui {
class Control;
}

// Marker codes among the glyphs of a formula box: the ends of an overline
// (no font) and the delimiters, stretched when they are drawn.
inline constexpr std::uint8_t kMarkOverlineStart = 1;
inline constexpr std::uint8_t kMarkOverlineEnd = 2;
inline constexpr std::uint8_t kMarkLeftParen = 3;
inline constexpr std::uint8_t kMarkRightParen = 4;
inline constexpr std::uint8_t kMarkLeftBar = 5;
inline constexpr std::uint8_t kMarkRightBar = 6;

// One placed glyph of an item.
struct RxChar {
  std::int32_t Y = 0;  // the glyph's baseline below the item's top
  std::int32_t X = 0;  // the glyph's origin right of the item's left edge
  // The character code; in formulae also the markers 1 to 6.
  std::uint8_t Code = 0;
  // The font the glyph is drawn from (not owned); null for markers.
  const RxFontRecord* Font = nullptr;
  // The glyph's own copy of the colour in force when it was made.
  std::optional<RxBlendColour> Colour;
};

// One item of a typeset text: a word, a formula box, an image or a break.
struct RxWord {
  std::int32_t Top = 0;   // set by layout: the top edge in the picture
  std::int32_t Left = 0;  // set by layout: the left edge within the line
  std::int32_t Width = 0;
  std::int32_t Ascent = 0;
  std::int32_t Descent = 0;
  std::vector<RxChar> Glyphs;  // none for breaks and images
  bool IsBreak = false;
  bool IsParagraph = false;  // for a break: a paragraph, not a \newline
  bool EndsWithPeriod = false;
  bool Glued = false;  // no space follows the item on its line
  std::int32_t ImageOrdinal = 0;
  bool StartsLink = false;
};
using LxWord = TxCustomList<RxWord>;

// An image that a TeX text can place by name.
struct RxTexImage {
  std::int32_t ID = 0;
  std::string Name;
  bool UseStandardImage = false;
  std::uint8_t ImageType = 0;
  std::int32_t MainFileID = 0;
  bool Highlight = false;
  std::int32_t HighlightFileID = 0;
  RxActionRef Click;
  // Pictures loaded for a render; copies of the record share them.
  std::shared_ptr<const gfx::Picture> MainPicture;
  std::shared_ptr<const gfx::Picture> HighlightPicture;
};
using LxTexImage = TxCustomList<RxTexImage>;

// One placed image of a typeset text.
struct RxTexRenderRecord {
  std::int32_t Ordinal = 0;  // the ImageOrdinal of its item
  RxTexImage Image;          // a copy of its own
  std::int32_t X = 0;        // set by layout
  std::int32_t Y = 0;
  // The link's click label, which the TeX object owns; null for none.
  ui::Control* Label = nullptr;
  // The link region tinted with the link and the highlight colour.
  std::shared_ptr<const gfx::Picture> LinkTint;
  std::shared_ptr<const gfx::Picture> HighlightTint;
  std::int32_t RegionX = 0;
  std::int32_t RegionY = 0;
  std::int32_t LabelLeft = 0;
  bool Fixed = false;
  // The link shows its highlight now (kept so that repaints show it too).
  bool Highlighted = false;
};
using LxTexRenderRecord = TxCustomList<RxTexRenderRecord>;

// How a TeX object shows its links: the colours of the link tints
// (0x00BBGGRR or system colours), which are all that drawing reads, then
// the standard image's resources, the background and FixOnClick.
struct RxLinkStyle {
  static constexpr gfx::Colour kDefaultLinkColour = 0xFF0000;
  static constexpr gfx::Colour kDefaultHighlightColour = 0x0000FF;
  gfx::Colour LinkColour = kDefaultLinkColour;
  gfx::Colour HighlightColour = kDefaultHighlightColour;
  std::uint8_t StandardImageType = 0;
  std::int32_t StandardImageID = 0;
  bool StandardHighlight = false;
  std::int32_t StandardHighlightID = 0;
  gfx::Colour BackgroundColour = 0xFFFFFF;
  bool FixOnClick = false;
};

}  // namespace kv
