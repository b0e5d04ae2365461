// The live page container: the objects of the page one window shows, built
// once when the page is shown and kept until the next page replaces it. It
// lends page objects by kind and ID, knows the paint order of the layered
// objects, and repaints any rectangle of the window: background, then the
// layered objects bottom first, onto the window's back buffer, then onto
// the screen.
//
// The runtime window form that owns a container reaches it through
// TxActiveView: the back buffer, the blit, the form that parents controls
// and owns effect timers, and the hooks for what the form keeps itself
// (sliders and list boxes it drives, queued transitions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/entity.h"
#include "core/object_host.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/picture.h"
#include "store/record_list.h"

namespace kv {

class TxResource;

// One live entry: the object and its kind and ID. Live owns it.
struct RxLiveItem {
  std::int32_t ID = 0;
  KindCode Kind = 0;
  std::unique_ptr<TxEntity> Item;
};
using LxItem = TxCustomList<RxLiveItem>;
// Entries in paint order, bottom first; they belong to Live.
using LxItemOrder = std::vector<RxLiveItem*>;

// One array of an array family of the page.
struct RxArrayOwner {
  std::int32_t ArrayID = 0;
  std::int32_t FamilyID = 0;
  std::int32_t ParentArrayID = 0;
  KindCode ItemKind = 0;
};
using LxOwner = TxCustomList<RxArrayOwner>;

// An array with itself or with one of its ancestor arrays.
struct RxArrayLink {
  std::int32_t ArrayID = 0;
  std::int32_t AncestorID = 0;
};
using LxLink = TxCustomList<RxArrayLink>;

// What the container asks of an array family (kind 12) of the page: its
// arrays, the items of their elements, and the item at its current index.
// The family kind implements it beside TxMemberChain.
class TxElementFamily {
 public:
  virtual ~TxElementFamily() = default;
  // Appends one RxArrayOwner per array of the family, in list order (the
  // FamilyID is filled in by the caller).
  virtual void ListArrays(LxOwner& arrays) = 0;
  // The item IDs of the array's elements in list order; 0 for an element
  // without an item.
  virtual void ListElementItems(std::int32_t array_id, std::vector<std::int32_t>& items) = 0;
  // The item of the array's element at the family's current index; 0 for none.
  virtual std::int32_t CurrentElementItem(std::int32_t array_id) = 0;
  // The ParentID of any array row (not only this family's); 0 for none.
  virtual std::int32_t ParentArrayOf(std::int32_t array_id) = 0;
  // The grid offset of the item of one of the family's elements; false
  // when the element is not the family's.
  virtual bool GridOffsetOf(std::int32_t /*element_id*/, gfx::Point& /*offset*/) { return false; }
  // Makes the element's index the current one; false when the element is
  // not the family's.
  virtual bool SelectElement(std::int32_t /*element_id*/) { return false; }
};

// What the container asks of the window form that shows its page.
class TxActiveView {
 public:
  virtual ~TxActiveView() = default;
  // The bitmap the page is painted onto, at the client size.
  virtual gfx::Bitmap& BackBuffer() = 0;
  virtual int ClientWidth() = 0;
  virtual int ClientHeight() = 0;
  // Copies rect of the back buffer onto the screen.
  virtual void BlitRect(const gfx::Rect& /*rect*/) {}
  // The whole back buffer onto the screen, after a page is built.
  virtual void PaintPage() {}
  // The form that parents the page's controls and owns effect timers.
  virtual ui::Form* Form() { return nullptr; }
  // The window's stored size.
  virtual int WindowWidth() { return ClientWidth(); }
  virtual int WindowHeight() { return ClientHeight(); }
  // The picture shown behind the page's controls; none for a colour page.
  virtual void SetBackgroundImage(const gfx::Picture* /*picture*/) {}
  // An object of the page was built (the form registers the sliders and
  // list boxes it drives).
  virtual void ObjectBuilt(KindCode /*kind*/, TxEntity& /*object*/) {}
  // The page's objects are about to be freed: drop whatever refers to them
  // (queued transitions, effect timers the form keeps).
  virtual void PageClearing() {}
  virtual void QueueTransition(TxLayeredObject& /*object*/, std::int32_t /*duration_ms*/,
                               int /*type*/, bool /*showing*/, ui::Timer& /*timer*/) {}
};

class TxActive : public TxEntityOwner, public ObjectHost {
 public:
  static constexpr int kKindSlots = 30;
  static constexpr KindCode kFirstLiveKind = 1;
  static constexpr KindCode kLastLiveKind = 28;
  // The page colour when a page names no usable picture: button face.
  static constexpr gfx::Colour kDefaultPageColour = 0x8000000Fu;
  static constexpr const char* kPictureErrorCaption = "Problem opening file";

  explicit TxActive(TxActiveView& view);
  ~TxActive() override;
  TxActive(const TxActive&) = delete;
  TxActive& operator=(const TxActive&) = delete;

  // Resources for background pictures; with none set, the current project's.
  void SetResources(TxResource* resources) { resources_ = resources; }

  // ---- Queries ----
  // Index in Live of (kind, id), or -1; kinds outside 1..28 find nothing.
  int IndexOf(int kind, std::int32_t id) const;
  std::int32_t IDAt(int index) const;
  RxLiveItem* FindEntry(int kind, std::int32_t id) const;
  TxEntity* FindItem(int kind, std::int32_t id) const;
  // The live object, or a temporary of (kind, id) owned by the loan; empty
  // only for a kind without a data class.
  BorrowedItem GetItem(KindCode kind, std::int32_t id) override;
  // Hands a loan back: a temporary is freed, a live object kept.
  static void ReleaseItem(BorrowedItem& item) { item = BorrowedItem(); }
  // The item at the current index of the live family that holds the array,
  // or of an array derived from it; 0 when there is none.
  std::int32_t FindArrayElementObject(std::int32_t array_id) const;
  // The live family that holds the element makes its index current;
  // nothing when no family of the page holds it.
  void SelectArrayElement(std::int32_t element_id);

  // ---- Building ----
  // Replaces the whole page; false when called while a build runs.
  bool LoadPage(std::int32_t page_id);
  // Frees every object of the page (a scroll box's TeX link labels first).
  void Clear();
  // A scroll box is about to free its child controls: each TeX link label
  // among them ("Tic<ID>_<n>") is forgotten by its TeX object.
  void ReleaseScrollTex(const ui::Control& scroll_box);
  // Enters an object created on the shown page while it is shown (not
  // while a build runs: the object is then dropped with an error line).
  void AddLiveObject(KindCode kind, std::int32_t id, std::unique_ptr<TxEntity> object);
  // Removes the entry and hands its object back; the rectangle is repainted.
  std::unique_ptr<TxEntity> RemoveLiveObject(KindCode kind, std::int32_t id, const gfx::Rect& rect);
  // Walks the layer links from the bottom entry into PaintOrder.
  void BuildLayerOrder(RxLiveItem* bottom);
  bool Building() const { return building_; }

  // ---- Drawing ----
  void InvalidateAll();
  void Invalidate(const gfx::Rect& rect) override;
  void RepaintOnCanvas(const gfx::Rect& rect, const LayeredList& objects,
                       gfx::Canvas& canvas) override;
  // Prepares a repaint around object: the objects below it are painted
  // whole onto bitmap, the object and those above it that meet rect are
  // appended to list.
  void CollectOverlapping(LayeredList& list, const gfx::Rect& rect, const TxEntity* object,
                          gfx::Bitmap& bitmap);
  void CopyBackground(gfx::Bitmap& bitmap, const gfx::Rect& rect);
  void PrepareBackground();
  void DrawBackground(const gfx::Rect& rect);

  // ---- State ----
  std::int32_t PageID() const { return page_id_; }
  const LxItem& Live() const { return live_; }
  const LxItemOrder& PaintOrder() const { return paint_order_; }
  const LxOwner& ArrayOwners() const { return array_owners_; }
  const LxLink& ArrayLinks() const { return array_links_; }
  int FirstOfKind(int kind) const { return InRange(kind) ? first_of_kind_[kind] : -1; }
  int LastOfKind(int kind) const { return InRange(kind) ? last_of_kind_[kind] : -1; }
  bool IsPicturePage() const { return picture_page_; }
  gfx::Colour PageColour() const { return page_colour_; }
  const gfx::Picture& BackgroundPicture() const { return background_picture_; }
  const gfx::Bitmap& BackgroundBitmap() const { return background_bitmap_; }

  // ---- ObjectHost / TxEntityOwner ----
  TxActive* AsLivePageContainer() override { return this; }
  ObjectHost* AsObjectHost() override { return this; }
  // Asks the live families of the page which one holds the element.
  gfx::Point ElementGridOffset(std::int32_t element_id) override;
  ui::Form* CurrentForm() override { return view_.Form(); }
  int WindowWidth() override { return view_.WindowWidth(); }
  int WindowHeight() override { return view_.WindowHeight(); }
  void QueueTransition(TxLayeredObject& object, std::int32_t duration_ms, int type, bool showing,
                       ui::Timer& timer) override {
    view_.QueueTransition(object, duration_ms, type, showing, timer);
  }

 private:
  static bool InRange(int kind) { return kind >= kFirstLiveKind && kind <= kLastLiveKind; }
  TxResource* Resources() const;
  void ResetKindRanges();
  void DropOwnedAssignments();
  // Temporary families of the page, with their arrays and array links.
  struct TemporaryFamily {
    std::unique_ptr<TxEntity> object;
    TxElementFamily* elements;  // the same object
  };
  using FamilyList = std::vector<TemporaryFamily>;
  void LoadArrayFamilies(FamilyList& families);
  void AddElementLinks(std::int32_t array_id, TxElementFamily& family);
  // The element items of the families' arrays whose items are of kind.
  void AddElementsOfKind(KindCode kind, FamilyList& families, std::vector<std::int32_t>& ids);
  void EnterPageScope(std::int32_t old_page, std::int32_t new_page, FamilyList& families);
  void BuildKind(KindCode kind, FamilyList& families, std::pair<KindCode, std::int32_t>& bottom);
  void CreateControlOf(TxEntity& object);
  void DrawBackground(gfx::Canvas& canvas, const gfx::Rect& rect);
  // The rectangle the whole client area covers.
  gfx::Rect ClientRect() { return gfx::Rect{0, 0, view_.ClientWidth(), view_.ClientHeight()}; }

  TxActiveView& view_;
  TxResource* resources_ = nullptr;
  LxItem live_;
  LxItemOrder paint_order_;
  LxOwner array_owners_;
  LxLink array_links_;
  std::int32_t page_id_ = 0;
  gfx::Picture background_picture_;
  gfx::Bitmap background_bitmap_;
  bool picture_page_ = false;
  gfx::Colour page_colour_ = kDefaultPageColour;
  int first_of_kind_[kKindSlots];
  int last_of_kind_[kKindSlots];
  bool building_ = false;
  // The page's temporary families while a build runs (controls made
  // before the families are live ask them for grid offsets).
  FamilyList* temporary_families_ = nullptr;
  // TeX objects whose controls wait until every kind is built.
  std::vector<std::pair<KindCode, std::int32_t>> deferred_;
};

}  // namespace kv
