// Positions (kind 11, table "data40"): a named point on a page, either
// absolute (Left, Top) or relative to a visible object (its top-left plus
// the offset), with that object's current place or its stored one. Moves
// take a position as their destination (through TxPointSource); an object
// a move has put onto a position remembers the position's ID in its state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/kind_registry.h"
#include "core/moving.h"
#include "core/page_object.h"
#include "platform/gfx/geometry.h"

namespace kv {

struct RxPositionValues {
  std::int32_t Top = 100;
  std::int32_t Left = 100;
  std::uint8_t ObjectType = 0;  // 0: absolute
  std::int32_t ObjectID = 0;    // below 0: an array's item at its family's index
  std::uint8_t UseCurrentValue = 0;
};

class TxPosition : public TxObject, public TxPointSource {
 public:
  static constexpr KindCode kKind = kKindPosition;
  static constexpr const char* kTable = "data40";

  explicit TxPosition(std::int32_t id) : TxObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; while packed the object loads
  // the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxPosition::CreateByID, &TxPosition::CreateNew}; }

  // The five columns, refilled on every call.
  const RxPositionValues& Values();
  void SetValues(const RxPositionValues& values);
  void SetValuesInherited(bool flag);
  // The point on the window: (Left, Top), or the object's top-left (current
  // or stored) plus the offset; (0, 0) when the object cannot be had.
  gfx::Point Point();
  // The place an object sitting on the position was put at by hand: the
  // relative object's stored position, or the position's own point.
  void Place(std::int32_t top, std::int32_t left) override;

  void OwnAllValues() override { SetValuesInherited(false); }
  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

  // Sums of stored values are taken in 64 bits and clamped to the
  // coordinate limit. False, with an error-list line, when the object the
  // position is relative to is not a visible object that exists.
  bool PositionPoint(gfx::Point& point) override;

 protected:
  void SetUpKind() override;

 private:
  RxPositionValues values_;
};

class TxPositionHelper : public TxObjectHelper {
 public:
  static constexpr int kTopField = 5;
  static constexpr int kLeftField = 6;
  static constexpr int kObjectTypeField = 7;
  static constexpr int kObjectIDField = 8;
  static constexpr int kUseCurrentValueField = 9;

  TxPositionHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
};

// The kind's loader and data class, registered for as long as the object lives.
class PositionKind {
 public:
  PositionKind() : registration_(helper_, TxPosition::Class()) {}
  TxPositionHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxPositionHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the position kind; the caller keeps it for the run.
std::unique_ptr<PositionKind> RegisterPositionKind();

}  // namespace kv
