// The drawn shapes among the graphic items: rule boxes (kind 38, drawn
// with the canvas's own pen), lines (40), conics (41) and graphs of a
// function (43), the last three anti-aliased through the stamped pen
// (graphic_item.h). Angles are in tenths of a degree; colours are colour
// IDs of the project (0 or less: black).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kinds/visual/graphic_item.h"

namespace kv {

class TxRuleBox : public TxGraphicItem {
 public:
  static constexpr KindCode kKind = kKindRuleBox;
  static constexpr const char* kTable = "sdata02";
  static constexpr int kStyleField = 2;
  static constexpr int kPenWidthField = 3;
  static constexpr int kWidthField = 4;
  static constexpr int kHeightField = 5;
  static constexpr int kLineColourIDField = 6;
  static constexpr int kFillColourIDField = 7;

  explicit TxRuleBox(std::int32_t id) : TxGraphicItem(id) {}
  static std::unique_ptr<TxRuleBox> CreateWithID(std::int32_t id) { return Make<TxRuleBox>(id); }
  static std::unique_ptr<TxRuleBox> CreateNamed(const std::string& name) {
    return MakeNamed<TxRuleBox>(name);
  }
  static const LxFieldRecord& Columns();
  const LxFieldRecord& Fields() const override { return Columns(); }

  // Style 0 a vertical rule, 1 a horizontal rule, 2 an outlined box, 3 a
  // filled box without outline, 4 an outlined filled box; any other style
  // draws nothing. The canvas's pen and brush are restored afterwards.
  void Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) override;

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }
};

class TxLine : public TxGraphicItem {
 public:
  static constexpr KindCode kKind = kKindLine;
  static constexpr const char* kTable = "sdata03";
  static constexpr int kLengthField = 2;
  static constexpr int kAngleField = 3;
  static constexpr int kPenWidthField = 4;
  static constexpr int kColourIDField = 5;

  explicit TxLine(std::int32_t id) : TxGraphicItem(id) {}
  static std::unique_ptr<TxLine> CreateWithID(std::int32_t id) { return Make<TxLine>(id); }
  static std::unique_ptr<TxLine> CreateNamed(const std::string& name) {
    return MakeNamed<TxLine>(name);
  }
  static const LxFieldRecord& Columns();
  const LxFieldRecord& Fields() const override { return Columns(); }

  // Angles count modulo 180 degrees; y grows downwards, so angle 0 runs
  // from (x + Length, y) to (x, y).
  void Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) override;

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }
};

class TxConic : public TxGraphicItem {
 public:
  static constexpr KindCode kKind = kKindConic;
  static constexpr const char* kTable = "sdata04";
  static constexpr int kAxisAField = 2;
  static constexpr int kAxisBField = 3;
  static constexpr int kAngleField = 4;
  static constexpr int kPenWidthField = 5;
  static constexpr int kColourIDField = 6;
  static constexpr int kHalfXField = 7;
  static constexpr int kHalfYField = 8;
  // A hyperbola needing more parameter steps than this is not drawn.
  static constexpr std::int64_t kMaxSteps = 1 << 16;

  explicit TxConic(std::int32_t id) : TxGraphicItem(id) {}
  static std::unique_ptr<TxConic> CreateWithID(std::int32_t id) { return Make<TxConic>(id); }
  static std::unique_ptr<TxConic> CreateNamed(const std::string& name) {
    return MakeNamed<TxConic>(name);
  }
  static const LxFieldRecord& Columns();
  const LxFieldRecord& Fields() const override { return Columns(); }

  // An ellipse when AxisA x AxisB > 0, centred at (x + M, y + M) with M the
  // larger axis; a hyperbola when it is negative, both branches clipped to
  // the box of half sizes HalfX and HalfY; nothing when an axis is 0.
  void Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) override;

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }

 private:
  // False, with the error line, when the conic is not to be drawn.
  bool DrawEllipse(TxPenStamps& pen, std::int32_t x, std::int32_t y, float c, float s);
  bool DrawHyperbola(TxPenStamps& pen, std::int32_t x, std::int32_t y, float c, float s);
};

class TxGraph : public TxGraphicItem {
 public:
  static constexpr KindCode kKind = kKindGraph;
  static constexpr const char* kTable = "sdata05";
  static constexpr int kFunctionIDField = 2;
  static constexpr int kVariableIDField = 3;
  static constexpr int kPenWidthField = 4;
  static constexpr int kColourIDField = 5;
  // The ranges are reals, stored as texts.
  static constexpr int kXMinField = 6;
  static constexpr int kXMaxField = 7;
  static constexpr int kYMinField = 8;
  static constexpr int kYMaxField = 9;
  static constexpr int kHalfXField = 10;
  static constexpr int kHalfYField = 11;
  // Jumps of this many pixel rows or more between two samples get no
  // filling points.
  static constexpr int kMaxFill = 600;

  explicit TxGraph(std::int32_t id) : TxGraphicItem(id) {}
  static std::unique_ptr<TxGraph> CreateWithID(std::int32_t id) { return Make<TxGraph>(id); }
  static std::unique_ptr<TxGraph> CreateNamed(const std::string& name) {
    return MakeNamed<TxGraph>(name);
  }
  static const LxFieldRecord& Columns();
  const LxFieldRecord& Fields() const override { return Columns(); }

  // Plots FunctionID's real value of VariableID in a box of 2 HalfX by 2
  // HalfY pixels whose centre (x + HalfX, y + HalfY) is the origin; the
  // variable gets its value back afterwards. Without the variable nothing
  // is drawn; empty ranges and half sizes of 0 leave an error-list line.
  void Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) override;

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }

 private:
  float Range(int field) const;
};

}  // namespace kv
