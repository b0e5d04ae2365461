// System texts (kind 37, table "sdata01"): a piece of text that a graphic
// draws, glyph by glyph in a system font when it has no TeX name, else
// typeset as TeX over what the canvas holds, unwrapped. A TeX text may
// refer to other system texts by their TeX names as control words; each
// reference is expanded in place, wrapped in the colour words that set the
// referenced text's colour. A reference to a name being expanded (a cycle)
// or to a control word of the typesetter's table is left as written.
//
// Expansion is outside input: it goes kMaxMacroDepth references deep and
// makes at most kMaxExpandedLength bytes; beyond either the rest is left as
// written, with a "TeX error" line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/visual/graphic_item.h"

namespace kv {

class TxSystemText : public TxGraphicItem {
 public:
  static constexpr KindCode kKind = kKindSystemText;
  static constexpr const char* kTable = "sdata01";
  static constexpr int kTeXNameField = 2;
  static constexpr int kTextField = 3;
  static constexpr int kSysFontIDField = 4;
  static constexpr int kColourIDField = 5;
  // A plain text moves on by this much at a space.
  static constexpr int kSpaceWidth = 5;
  static constexpr std::size_t kMaxMacroDepth = 32;
  static constexpr std::size_t kMaxExpandedLength = 1 << 16;

  explicit TxSystemText(std::int32_t id) : TxGraphicItem(id) {}
  static std::unique_ptr<TxSystemText> CreateWithID(std::int32_t id) {
    return Make<TxSystemText>(id);
  }
  static std::unique_ptr<TxSystemText> CreateNamed(const std::string& name) {
    return MakeNamed<TxSystemText>(name);
  }
  static const LxFieldRecord& Columns();
  const LxFieldRecord& Fields() const override { return Columns(); }

  std::string TeXname() const;
  std::string Text() const;

  void Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) override;
  void DrawPlain(gfx::Canvas& canvas, std::int32_t x, std::int32_t y);
  // Typesetting failures leave "TeX error" in the error list.
  void DrawTypeset(gfx::Canvas& canvas, std::int32_t x, std::int32_t y);

  // The TeX names being expanded, innermost last, and how much the
  // expansion has made so far.
  struct MacroStack {
    std::vector<std::string> names;
    std::size_t made = 0;
    bool overflowed = false;
  };
  // The text with its references expanded (the stack starts with the
  // text's own TeX name).
  std::string ExpandedText(MacroStack& stack) const;
  static std::string ExpandMacros(std::string_view text, MacroStack& stack);
  // The wrapped expansion of a name; empty when no system text has it or it
  // is being expanded.
  static std::string ExpandMacro(const std::string& name, MacroStack& stack);
  // The ID of the first row whose TeX name is exactly name; 0 for none.
  static std::int32_t FindByTeXname(std::string_view name);
  static std::string WrapMacro(std::int32_t id, MacroStack& stack);

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }
};

}  // namespace kv
