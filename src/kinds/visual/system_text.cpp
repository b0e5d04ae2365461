/*
 * Draws a system text either plainly, glyph by glyph with kerning and fixed-width spaces, or by
 * running the current typesetter over its macro-expanded text in an offscreen bitmap that is
 * copied back onto the canvas. Expansion scans for backslash control words, looks each up by TeX
 * name across the table, and recursively wraps every text it finds in colour push and pop words.
 * One MacroStack passed through the recursion holds the names in progress for cycle detection, the
 * bytes made so far, and an overflow flag.
 */
#include "kinds/visual/system_text.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "core/helper.h"
#include "core/row_query.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/system_font.h"
#include "platform/gfx/canvas.h"
#include "platform/text/font.h"
#include "store/packed_file.h"
#include "store/text.h"
#include "store/utils.h"
#include "tex/control_words.h"
#include "tex/typeset.h"

namespace kv {
namespace {

// The colour words of the typesetter: one control character each.
constexpr char kColourPush = '\x07';
constexpr char kColourPop = '\x08';

void Overflow(TxSystemText::MacroStack& stack) {
  // The flag makes the error line appear once per expansion, however many limits are hit.
  if (stack.overflowed) return;
  stack.overflowed = true;
  LogError("TeX error");
}

}  // namespace

const LxFieldRecord& TxSystemText::Columns() {
  // Built once, on the first call.
  static const LxFieldRecord columns = [] {
    LxFieldRecord fields;
    fields.Add(TxHelper::IDFieldDef());
    fields.Add(TxHelper::NameFieldDef());
    fields.Add(MakeFieldDef("TeXname", kFieldString, 50, false, Variant(""), true));
    fields.Add(MakeFieldDef("Text", kFieldMemo, 0, false, Variant(""), true));
    for (const char* name : {"SysFontID", "ColourID"})
      fields.Add(MakeFieldDef(name, kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
    return fields;
  }();
  return columns;
}

std::string TxSystemText::TeXname() const {
  return std::string(TrimTrailingBlanks(GetValue(kTeXNameField).AsString()));
}

std::string TxSystemText::Text() const { return GetValue(kTextField).AsString(); }

void TxSystemText::Draw(gfx::Canvas& canvas, ui::Label*, std::int32_t x, std::int32_t y) {
  if (TeXname().empty()) {
    DrawPlain(canvas, x, y);
  } else {
    DrawTypeset(canvas, x, y);
  }
}

void TxSystemText::DrawPlain(gfx::Canvas& canvas, std::int32_t x, std::int32_t y) {
  text::FontSpec font;
  const int kerning = TxSystemFontHelper::SelectFont(font, GetInt(kSysFontIDField));
  const std::int32_t colour_id = GetInt(kColourIDField);
  // A colour ID of 0 or less passes no colour, so DrawGlyph uses its default.
  const std::optional<RxBlendColour> colour =
      colour_id > 0 ? TxColourHelper::RGBOf(colour_id) : std::nullopt;
  // A 64-bit position cannot overflow on long texts; clampCoordinate narrows it for each glyph.
  std::int64_t at = x;
  for (const char ch : Text()) {
    if (ch == ' ') {
      // A space draws nothing and adds no kerning.
      at += kSpaceWidth;
    } else {
      at += TxSystemFontHelper::DrawGlyph(static_cast<std::uint8_t>(ch), canvas, font,
                                          gfx::clampCoordinate(at), y, colour) +
            kerning;
    }
  }
}

void TxSystemText::DrawTypeset(gfx::Canvas& canvas, std::int32_t x, std::int32_t y) {
  TxTexTypeset* typeset = TxTexTypeset::Current();
  // Without a current typesetter nothing is drawn and nothing is logged.
  if (typeset == nullptr) return;
  gfx::Bitmap bitmap;
  gfx::Rect area;
  try {
    MacroStack stack;
    // Starting with the text's own name leaves a self-reference as written.
    stack.names.push_back(TeXname());
    const std::string source = ExpandedText(stack);
    LxWord items;
    typeset->Parse(source, GetInt(kSysFontIDField), nullptr, nullptr, nullptr, items,
                   GetInt(kColourIDField));
    // The largest width lets no line wrap; the width after layout sizes the bitmap.
    std::int32_t width = std::numeric_limits<std::int32_t>::max();
    const std::int32_t height = typeset->LayoutLines(width, items, nullptr);
    if (!gfx::Bitmap::sizeAllowed(width, height)) throw TexError("system text too large");
    // Drawn over what the canvas holds there.
    bitmap = gfx::Bitmap(width, height);
    area = gfx::Rect::ofSize(x, y, width, height);
    // The canvas contents are copied in first, so the typeset words land on the existing
    // background.
    gfx::Canvas(bitmap).copyRect(gfx::Rect{0, 0, width, height}, canvas, area);
    gfx::Canvas picture(bitmap);
    typeset->DrawWords(picture, items, nullptr, nullptr);
  } catch (const std::exception&) {
    LogError("TeX error");
  }
  if (!bitmap.empty())
    canvas.copyRect(area, bitmap, gfx::Rect{0, 0, bitmap.width(), bitmap.height()});
}

std::string TxSystemText::ExpandedText(MacroStack& stack) const {
  return ExpandMacros(Text(), stack);
}

std::string TxSystemText::ExpandMacros(std::string_view text, MacroStack& stack) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '\\') {
      out.push_back(text[at++]);
      continue;
    }
    // A count of 0 or less means no name to look up here.
    const int letters = UnknownControlWordLength(text, at + 1);
    if (letters <= 0) {
      // A lone backslash, or one before a control word of the table.
      out.push_back(text[at++]);
      continue;
    }
    const std::string name(text.substr(at + 1, static_cast<std::size_t>(letters)));
    const std::string expansion = ExpandMacro(name, stack);
    if (expansion.empty()) {
      out += '\\';
      out += name;
    } else {
      out += expansion;
    }
    // Skips the backslash and the name's letters whether or not it expanded.
    at += 1 + static_cast<std::size_t>(letters);
  }
  return out;
}

std::string TxSystemText::ExpandMacro(const std::string& name, MacroStack& stack) {
  const std::int32_t id = FindByTeXname(name);
  if (id <= 0 || std::find(stack.names.begin(), stack.names.end(), name) != stack.names.end())
    return {};
  // Once overflowed, every later reference returns empty at once.
  if (stack.overflowed || stack.names.size() >= kMaxMacroDepth) {
    Overflow(stack);
    return {};
  }
  stack.names.push_back(name);
  std::string wrapped = WrapMacro(id, stack);
  stack.names.pop_back();
  // Inner references were already counted when they returned, so their bytes count again in the
  // outer wrap.
  stack.made += wrapped.size();
  if (stack.made > kMaxExpandedLength) {
    Overflow(stack);
    return {};
  }
  return wrapped;
}

std::int32_t TxSystemText::FindByTeXname(std::string_view name) {
  TxDb* db = Db();
  if (db == nullptr) return 0;
  LxList rows;
  db->ListAll(kTable, rows);
  for (const std::unique_ptr<RxRecord>& row : rows) {
    const std::string stored = ReadStoredField(kTable, row->ID, "TeXname").AsString();
    // The first match in listing order wins when names repeat.
    if (TrimTrailingBlanks(stored) == name) return row->ID;
  }
  return 0;
}

std::string TxSystemText::WrapMacro(std::int32_t id, MacroStack& stack) {
  const std::unique_ptr<TxSystemText> text = CreateWithID(id);
  std::string wrapped = "\\";
  wrapped += kColourPush;
  // The colour ID goes in as decimal in braces, e.g. "{3}", or "{0}" for none.
  wrapped += "{" + std::to_string(text->GetInt(kColourIDField)) + "}";
  wrapped += text->ExpandedText(stack);
  wrapped += "\\";
  wrapped += kColourPop;
  return wrapped;
}

}  // namespace kv
