// Pages: what a window shows at one time. A page row (table "data02", kind
// 33) carries the background, the head of the page's layer chain, the start,
// click and return actions, the history flag and the tab chain; the objects
// on it are the page-resident rows whose PageID names it. A page can derive
// from a parent page (ParentID; ParentPageID is the old form of it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/action_ref.h"
#include "core/item.h"
#include "core/layered_object.h"

namespace kv {

struct RxBackground {
  std::int32_t Colour = 0;     // 0 for a picture page
  std::int32_t PictureID = 0;  // background picture resource, 0 for none
};

struct RxPageTabs {
  std::int32_t FirstTab = 0;
  bool UseParentTabs = false;
};

class TxPage : public TxItem {
 public:
  explicit TxPage(std::int32_t id) : TxItem(id) {}

  // Loads page id; a row in the old form (ParentPageID above 0) has it
  // moved into ParentID. The owner is not used.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static KindClass Class() { return KindClass{&TxPage::CreateByID, nullptr}; }
  // Table store only: a new page row of window window_id; none while packed.
  static std::unique_ptr<TxPage> CreateRecordInWindow(TxEntityOwner* owner, const std::string& name,
                                                      std::int32_t window_id,
                                                      std::int32_t parent_id);

  std::int32_t GetWindowID() const;
  std::int32_t GetPageSeqID() const;
  const RxBackground& GetBackground();
  // The first pair names the top object of the page's layer chain.
  const RxLayerLinks& GetFirstLayer();
  void SetFirstLayer(const RxLayerLinks& links);
  const RxActionRef& GetStartAction();
  const RxActionRef& GetClickAction();
  const RxActionRef& GetReturnAction();
  bool GetHistory() const;
  const RxPageTabs& GetTabs();
  void SetTabs(const RxPageTabs& tabs);

  // Detaches the page's instances first when the page loses its parent.
  void SetParentID(std::int32_t parent_id) override;
  // Table store only: the page's objects, then the page row.
  void Delete() override;
  void LoadRecord(const LxFieldRecord& fields, int parent_index) override;
  // False too for a row in that old form.
  bool LoadsAsStored(const StoredRow& row) const override;

  // Class operations on the page table.
  // The first page of window_id (in table order) whose name, lower-cased
  // and trimmed of blanks, equals name treated the same way; 0 when none.
  static std::int32_t FindByName(const std::string& name, std::int32_t window_id);
  // -1 when the page is missing.
  static std::int32_t FindWindowID(std::int32_t page_id);
  static std::int32_t FindParentPageID(std::int32_t page_id);
  static std::int32_t FindFirstTab(std::int32_t page_id);
  // (Name, ID) of the window's pages that take part in its history, in table order.
  static void FillByWindowHistory(std::int32_t window_id, LxList& result, NameList* names);

 protected:
  void SetUpKind() override;

 private:
  // Whether a ParentPageID is the old form that the load moves into
  // ParentID (never while packed).
  static bool InOldParentForm(std::int32_t parent_page_id);

  RxBackground background_;
  RxLayerLinks first_layer_;
  RxActionRef start_;
  RxActionRef click_;
  RxActionRef return_;
  RxPageTabs tabs_;
};

class TxPageHelper : public TxItemHelper {
 public:
  static constexpr int kWindowIDField = 4;
  static constexpr int kPageSeqIDField = 5;
  static constexpr int kColourField = 6;
  static constexpr int kPictureIDField = 7;
  static constexpr int kFirstLayerTypeField = 8;
  static constexpr int kFirstLayerIDField = 9;
  static constexpr int kStartActionField = 10;
  static constexpr int kClickActionField = 14;
  static constexpr int kReturnActionField = 18;
  static constexpr int kDefaultTitleField = 22;
  static constexpr int kTitleField = 23;
  static constexpr int kHistoryField = 24;
  static constexpr int kFirstTabField = 25;
  static constexpr int kUseParentTabsField = 26;
  static constexpr int kParentPageIDField = 27;

  TxPageHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

  // Table store only: a page "default page" of the window; none while
  // packed (a packed project without a start page cannot get one).
  std::unique_ptr<TxPage> CreateDefaultPage(std::int32_t window_id);

 protected:
  void AddFields();
};

}  // namespace kv
