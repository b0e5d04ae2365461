// The kind registry: every kind code with its display name and table tag, the
// kind sets, and the data-class factories and loader singletons that the
// kinds register for themselves. core/ never names a kind's class: a kind
// (or the player shell on its behalf) registers its loader and its factory,
// and everything else asks the registry by code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TxEntity;
class TxEntityOwner;
class TxHelper;

using KindCode = std::uint8_t;

// The low byte of a stored integer: kind codes and the other one-byte types
// that the tables keep in wider columns.
inline constexpr std::uint8_t LowByte(std::int32_t v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}
// "(kind, id)": how error lines name a stored object.
inline std::string KindIDText(int kind, std::int32_t id) {
  return "(" + std::to_string(kind) + ", " + std::to_string(id) + ")";
}
// The kind code that an action's Modifier carries in its low byte.
inline constexpr KindCode KindOfModifier(std::int32_t modifier) { return LowByte(modifier); }

// Every kind code, named once for the whole program (14, 29 to 31 and 34
// are not in use).
inline constexpr KindCode kKindCaption = 1;
inline constexpr KindCode kKindShape = 2;
inline constexpr KindCode kKindImage = 3;
inline constexpr KindCode kKindMultimedia = 4;
inline constexpr KindCode kKindTextBox = 5;
inline constexpr KindCode kKindInputBox = 6;
inline constexpr KindCode kKindSlider = 7;
inline constexpr KindCode kKindMultipleAction = 8;
inline constexpr KindCode kKindConditionalAction = 9;
inline constexpr KindCode kKindTexFont = 10;
inline constexpr KindCode kKindPosition = 11;
inline constexpr KindCode kKindArrayFamily = 12;
inline constexpr KindCode kKindMove = 13;
inline constexpr KindCode kKindVariable = 15;
inline constexpr KindCode kKindAssignment = 16;
inline constexpr KindCode kKindFunction = 17;
inline constexpr KindCode kKindDropSite = 18;
inline constexpr KindCode kKindDragSet = 19;
inline constexpr KindCode kKindVideoScreen = 20;
inline constexpr KindCode kKindTex = 21;
inline constexpr KindCode kKindListBox = 22;
inline constexpr KindCode kKindScrollBox = 23;
inline constexpr KindCode kKindTabItem = 24;
inline constexpr KindCode kKindGroup = 25;
inline constexpr KindCode kKindAnimation = 26;
inline constexpr KindCode kKindPanorama = 27;
inline constexpr KindCode kKindRepeatedAction = 28;
inline constexpr KindCode kKindWindow = 32;
inline constexpr KindCode kKindPage = 33;
inline constexpr KindCode kKindColour = 35;
inline constexpr KindCode kKindSystemFont = 36;
inline constexpr KindCode kKindSystemText = 37;
inline constexpr KindCode kKindRuleBox = 38;
inline constexpr KindCode kKindGraphic = 39;
inline constexpr KindCode kKindLine = 40;
inline constexpr KindCode kKindConic = 41;
inline constexpr KindCode kKindGraphicImage = 42;
inline constexpr KindCode kKindGraph = 43;

// The data class of a kind as the registry hands it out: its constructor for
// an existing row and its constructor for a new row on a page. The second
// may be empty (kinds that are never created on a page).
struct KindClass {
  using CreateByIDFn = std::unique_ptr<TxEntity> (*)(TxEntityOwner* owner, std::int32_t id);
  using CreateNewFn = std::unique_ptr<TxEntity> (*)(TxEntityOwner* owner, const std::string& name,
                                                    std::int32_t parent_id, std::int32_t page_id);
  CreateByIDFn create_by_id = nullptr;
  CreateNewFn create_new = nullptr;
};

// Pure facts about a code: no registration needed.
namespace kind {

// The display name; empty for 32, 33, 36, 37 to 43 and codes not in use.
std::string_view Name(KindCode code);
// The main table tag of the kind's data class; empty for codes without a
// class in the registry (37 to 43 and codes not in use).
std::string_view EntityTableTag(KindCode code);
// The main table tag of the kind's loader; empty for codes without a loader.
// For every kind with a loader it equals EntityTableTag.
std::string_view HelperTableTag(KindCode code);
// True for the codes whose data class the registry can hand out (1 to 36 in use).
bool HasClass(KindCode code);
// True for the codes that have a loader singleton (the same codes as HasClass).
bool HasHelper(KindCode code);

bool IsBasicVisual(KindCode code);
bool IsLayered(KindCode code);
bool IsVisible(KindCode code);
bool IsPage(KindCode code);
bool IsFamilyMember(KindCode code);
bool IsState(KindCode code);
bool IsItem(KindCode code);

}  // namespace kind

// The registered factories and loaders. The loaders are owned by whoever
// created them (the player shell, or a test); the registry only points at
// them, so an owner unregisters its loader before freeing it.
class KindRegistry {
 public:
  static KindRegistry& Instance();

  // Registers the data class of a kind; false (and nothing changes) for a
  // code without a class, a class without its constructor for existing rows,
  // or a code that already has one.
  bool RegisterClass(KindCode code, KindClass cls);
  // Registers a loader under its own kind code; false for a loader whose
  // code has no loader, whose table tag is not the kind's, or whose code
  // already has one.
  bool RegisterHelper(TxHelper& helper);
  void UnregisterClass(KindCode code);
  void UnregisterHelper(KindCode code);

  const KindClass* ClassOf(KindCode code) const;
  TxHelper* HelperOf(KindCode code) const;

 private:
  KindClass classes_[256] = {};
  TxHelper* helpers_[256] = {};
};

// Registers a kind's class and loader for as long as it lives: the player
// shell keeps one per kind beside the loader singleton; tests keep one per stub.
class KindRegistration {
 public:
  KindRegistration(TxHelper& helper, KindClass cls);
  ~KindRegistration();
  KindRegistration(const KindRegistration&) = delete;
  KindRegistration& operator=(const KindRegistration&) = delete;

  bool ok() const { return ok_; }

 private:
  KindCode code_;
  bool ok_;
};

}  // namespace kv
