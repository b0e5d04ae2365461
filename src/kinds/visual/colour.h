// Colours (kind 35, table "data06"): the project's named colours. Objects
// keep only a colour's ID in their *ColourID columns; the drawing code turns
// that ID into a colour value with TxColourHelper::ColourOf, which looks the
// colour up in the project's colour registry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/entity.h"
#include "core/helper.h"
#include "platform/gfx/colour.h"
#include "store/pixel_blend.h"
#include "tex/project_kinds.h"

namespace kv {

class TxColour : public TxEntity, public TxTexColour {
 public:
  static constexpr KindCode kKind = kKindColour;
  static constexpr const char* kTable = "data06";

  explicit TxColour(std::int32_t id) : TxEntity(id) {}

  // The row id, loaded without a parent column (the owner is not used).
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: appends a row with the defaults and name, then loads
  // it. While packed the object loads the column defaults.
  static std::unique_ptr<TxEntity> CreateNamed(const std::string& name);
  static KindClass Class() { return KindClass{&TxColour::CreateByID, nullptr}; }

  // The stored value of column Colour (0x00BBGGRR, or a system colour).
  gfx::Colour GetColour() const;
  // The red, green and blue of the current Colour value, a system colour
  // resolved first.
  const RxBlendColour& GetRGB() override;

 protected:
  void SetUpKind() override;

 private:
  RxBlendColour rgb_;
};

class TxColourHelper : public TxHelper {
 public:
  static constexpr int kParentIDField = 2;
  static constexpr int kColourField = 3;
  static constexpr int kSaturationField = 4;
  static constexpr int kIntensityField = 5;

  TxColourHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
  std::unique_ptr<TxEntity> CreateGraphicItem(const std::string& name) override;

  // The colour value for drawing of colour ID: 0 (black) for an ID of 0 or
  // less and for an ID the project's colour registry does not hold (also
  // when no project is open); otherwise the palette-relative form of the
  // colour's red, green and blue.
  static gfx::Colour ColourOf(std::int32_t colour_id);
  // The colour object of colour ID in the project's registry; null for an
  // ID of 0 or less, one the registry does not hold, or no open project.
  static TxColour* Find(std::int32_t colour_id);
  // The red, green and blue of colour ID (TxColour::GetRGB); none where
  // Find gives none, which the drawing takes as black.
  static std::optional<RxBlendColour> RGBOf(std::int32_t colour_id);
  // A direct colour value as 0x02BBGGRR. A system colour (top bit set) is
  // resolved to its red, green and blue first; the other forms keep their
  // three low bytes.
  static gfx::Colour PaletteRelative(gfx::Colour value);
  // A direct colour value (any form) as its red, green and blue.
  static RxBlendColour ChannelsOf(gfx::Colour value);

 protected:
  void AddFields();
};

// The kind's loader and data class, registered for as long as the object lives.
class ColourKind {
 public:
  ColourKind() : registration_(helper_, TxColour::Class()) {}
  TxColourHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxColourHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the colour kind; the caller keeps it for the run.
std::unique_ptr<ColourKind> RegisterColourKind();

}  // namespace kv
