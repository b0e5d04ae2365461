/*
 * Maps each kind code to its display name, main table tag and registered flag, answers kind-set
 * membership from bit masks, and keeps the run-wide registry that holds one data class and one
 * loader per kind. KindRegistration ties the two together. It registers the loader first and then
 * the class, and it withdraws the loader if the class is refused. Its destructor removes both only
 * when both were accepted.
 */
#include "core/kind_registry.h"

#include <initializer_list>

#include "core/helper.h"

namespace kv {
namespace {

// EntityTableTag answers the tag only when registered is set, so the graphic kinds' tags stay in
// this table without being answered as entity tags.
struct KindInfo {
  const char* name;  // display name, "" when the kind has none
  const char* tag;   // main table tag
  bool registered;   // has a data class in the registry and a loader (1 to 36 in use)
};

// Indexed by code; a null tag marks a code not in use.
constexpr KindInfo kNone{"", nullptr, false};

// Any code without a case gets kNone: an empty name, a null tag and not registered. The window,
// page and system-font kinds are registered but have an empty display name, so Name answers "" for
// them.
constexpr KindInfo Info(KindCode code) {
  switch (code) {
    case kKindCaption:
      return {"caption", "data10", true};
    case kKindShape:
      return {"shape", "data11", true};
    case kKindImage:
      return {"image", "data12", true};
    case kKindMultimedia:
      return {"multimedia object", "data20", true};
    case kKindTextBox:
      return {"text box", "data17", true};
    case kKindInputBox:
      return {"input box", "data13", true};
    case kKindSlider:
      return {"slider", "data22", true};
    case kKindMultipleAction:
      return {"multiple action", "data80", true};
    case kKindConditionalAction:
      return {"conditional action", "data81", true};
    case kKindTexFont:
      return {"TeX font", "data70a", true};
    case kKindPosition:
      return {"position", "data40", true};
    case kKindArrayFamily:
      return {"array family", "data05", true};
    case kKindMove:
      return {"move", "data41", true};
    case kKindVariable:
      return {"variable", "data82", true};
    case kKindAssignment:
      return {"assignment", "data84", true};
    case kKindFunction:
      return {"function", "data83", true};
    case kKindDropSite:
      return {"drop site", "data51", true};
    case kKindDragSet:
      return {"drag set", "data52", true};
    case kKindVideoScreen:
      return {"video screen", "data14", true};
    case kKindTex:
      return {"TeX", "data70", true};
    case kKindListBox:
      return {"list box", "data60", true};
    case kKindScrollBox:
      return {"scroll box", "data15", true};
    case kKindTabItem:
      return {"tab item", "data03", true};
    case kKindGroup:
      return {"group", "data30", true};
    case kKindAnimation:
      return {"animation", "data16", true};
    case kKindPanorama:
      return {"panorama", "data18", true};
    case kKindRepeatedAction:
      return {"repeated action", "data85", true};
    case kKindWindow:
      return {"", "data01", true};
    case kKindPage:
      return {"", "data02", true};
    case kKindColour:
      return {"colour", "data06", true};
    case kKindSystemFont:
      return {"", "data07", true};
    // Graphic kinds: a data class of their own, built through that class,
    // but no loader and no place in the registry.
    case kKindSystemText:
      return {"", "sdata01", false};
    case kKindRuleBox:
      return {"", "sdata02", false};
    case kKindGraphic:
      return {"", "sdata90", false};
    case kKindLine:
      return {"", "sdata03", false};
    case kKindConic:
      return {"", "sdata04", false};
    case kKindGraphicImage:
      return {"", "sdata92", false};
    case kKindGraph:
      return {"", "sdata05", false};
    default:
      return kNone;
  }
}

// A kind set as a bit mask over the codes 0 to 63 (no code in use is above 43).
constexpr std::uint64_t Bits(std::initializer_list<int> codes) {
  // Sets one bit per listed code; for example, Bits({1, 2, 3}) gives binary 1110, which is 14.
  std::uint64_t m = 0;
  for (int c : codes) m |= std::uint64_t{1} << c;
  return m;
}
// Sets every bit from from to to inclusive; for example, Range(1, 9) sets bits 1 through 9, which
// is 0x3FE.
constexpr std::uint64_t Range(int from, int to) {
  std::uint64_t m = 0;
  for (int c = from; c <= to; ++c) m |= std::uint64_t{1} << c;
  return m;
}

constexpr std::uint64_t kBasicVisual = Bits({1, 2, 3});
constexpr std::uint64_t kLayered = Bits({1, 2, 3, 7, 12, 21, 25, 26, 27});
constexpr std::uint64_t kVisible = Bits({1, 2, 3, 5, 6, 7, 12, 20, 21, 22, 23, 25, 26, 27});
// Codes 10 and 14 to 17 are outside this set, so PageOfRow reads their OwnerID column instead of
// PageID.
constexpr std::uint64_t kPage = Range(1, 9) | Bits({11, 12, 13}) | Range(18, 28);
constexpr std::uint64_t kFamilyMember =
    Range(1, 9) | Bits({11, 13, 15}) | Range(17, 23) | Bits({26, 27, 28});
constexpr std::uint64_t kState = Bits({15, 16, 17});
// Codes 10 and 14 are not items, while 33 is, so FillKindList, which stops at 28, never lists 33.
constexpr std::uint64_t kItem = Range(1, 9) | Range(11, 13) | Range(15, 28) | Bits({33});

// The code < 64 test keeps the shift within the 64-bit mask; any code of 64 or more answers false.
constexpr bool In(std::uint64_t set, KindCode code) {
  return code < 64 && ((set >> code) & 1u) != 0;
}

}  // namespace

namespace kind {

std::string_view Name(KindCode code) { return Info(code).name; }

// A graphic kind such as kKindLine answers "" here even though Info holds a tag for it.
std::string_view EntityTableTag(KindCode code) {
  const KindInfo info = Info(code);
  return info.registered ? info.tag : "";
}

std::string_view HelperTableTag(KindCode code) { return EntityTableTag(code); }

// Both read the same registered flag, so a code accepts a data class exactly when it accepts a
// loader.
bool HasClass(KindCode code) { return Info(code).registered; }
bool HasHelper(KindCode code) { return Info(code).registered; }

bool IsBasicVisual(KindCode code) { return In(kBasicVisual, code); }
bool IsLayered(KindCode code) { return In(kLayered, code); }
bool IsVisible(KindCode code) { return In(kVisible, code); }
bool IsPage(KindCode code) { return In(kPage, code); }
bool IsFamilyMember(KindCode code) { return In(kFamilyMember, code); }
bool IsState(KindCode code) { return In(kState, code); }
bool IsItem(KindCode code) { return In(kItem, code); }

}  // namespace kind

KindRegistry& KindRegistry::Instance() {
  static KindRegistry registry;
  return registry;
}

// Refuses an unregistered code, a class without create_by_id and a second class for the same code;
// a non-null create_by_id is what marks a slot as filled, for ClassOf as well.
bool KindRegistry::RegisterClass(KindCode code, KindClass cls) {
  if (!kind::HasClass(code) || cls.create_by_id == nullptr) return false;
  if (classes_[code].create_by_id != nullptr) return false;  // one class per kind
  classes_[code] = cls;
  return true;
}

// TableTag is virtual, so the loader's own tag must equal its kind's tag. The generic singleton
// has kind 0, which Info maps to kNone, so it is always refused.
bool KindRegistry::RegisterHelper(TxHelper& helper) {
  const KindCode code = helper.Kind();
  if (!kind::HasHelper(code) || helper.TableTag() != kind::HelperTableTag(code)) return false;
  if (helpers_[code] != nullptr) return false;  // one loader per kind
  helpers_[code] = &helper;
  return true;
}

// Resetting the slots lets a later registration of the same code succeed.
void KindRegistry::UnregisterClass(KindCode code) { classes_[code] = KindClass{}; }
void KindRegistry::UnregisterHelper(KindCode code) { helpers_[code] = nullptr; }

const KindClass* KindRegistry::ClassOf(KindCode code) const {
  return classes_[code].create_by_id != nullptr ? &classes_[code] : nullptr;
}

TxHelper* KindRegistry::HelperOf(KindCode code) const { return helpers_[code]; }

// The loader is registered first; if the class is then refused, the loader is withdrawn, so a
// failed registration leaves neither slot filled.
KindRegistration::KindRegistration(TxHelper& helper, KindClass cls) : code_(helper.Kind()) {
  KindRegistry& r = KindRegistry::Instance();
  ok_ = r.RegisterHelper(helper);
  if (ok_) {
    ok_ = r.RegisterClass(code_, cls);
    if (!ok_) r.UnregisterHelper(code_);
  }
}

// Only a registration that set ok_ clears the slots, so a refused duplicate cannot remove the
// entries of the registration that holds them.
KindRegistration::~KindRegistration() {
  if (!ok_) return;
  KindRegistry::Instance().UnregisterClass(code_);
  KindRegistry::Instance().UnregisterHelper(code_);
}

}  // namespace kv
