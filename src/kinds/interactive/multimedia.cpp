/*
 * Backs the multimedia kind. An item reads its media and four action groups from its row, keeps
 * its sync points in a separate child table, and holds a media player while a window shows it.
 * Sync rows are loaded for the ID that SyncOwnerID gives, saved before the item's own row and
 * deleted with it. CreateControl makes the player, which OpenOn needs before it can open a clip.
 * The helper declares both tables and runs play, skip, pause, stop and rewind against the clip the
 * project has open.
 */
#include "kinds/interactive/multimedia.h"

#include "core/action_codes.h"
#include "core/live_page.h"
#include "core/row_query.h"
#include "core/standard_window.h"
#include "kinds/interactive/multimedia_object.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// The loader of the kind, as registered.
const TxMultimediaHelper* MultimediaLoader() {
  // Null when no loader of this kind is registered, or when it is of another class; callers then
  // skip the sync rows.
  return dynamic_cast<const TxMultimediaHelper*>(TxHelper::HelperOfKind(kKindMultimedia));
}

}  // namespace

TxMultimedia::TxMultimedia(std::int32_t id) : TxObject(id) {}

// The player goes before anything its notices could reach.
TxMultimedia::~TxMultimedia() { player_.reset(); }

std::unique_ptr<TxEntity> TxMultimedia::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxMultimedia>(owner, id);
}

std::unique_ptr<TxEntity> TxMultimedia::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                  std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxMultimedia> item(new TxMultimedia(0));
  item->SetUpKind();
  item->AttachOwner(owner);
  item->CreateRecordOnPage(name, page_id, item->LoaderFields(), parent_id);
  item->Reload();
  // An item made without a parent owns its sync points: SyncOwnerID is set to its own new ID and
  // saved. A zero or negative ID skips this step.
  if (parent_id == 0 && item->GetID() > 0) {
    item->SetValue(TxMultimediaHelper::kSyncOwnerIDField, Variant(item->GetID()));
    item->Save();
  }
  return item;
}

void TxMultimedia::SetUpKind() {
  SetKind(kKind, kTable);
  media_ = RxMedia{};
  finish_ = unfinish_ = play_ = pause_ = RxActionRef{};
  // Both the parsed sync points and their raw rows start empty.
  sync_points_.ClearAll();
  sync_rows_.ClearAll();
}

void TxMultimedia::Save() {
  // In a packed store Save does nothing.
  if (StoreIsPacked()) return;
  if (const TxMultimediaHelper* loader = MultimediaLoader())
    SaveChildRows(loader->SyncFields(), sync_rows_, nullptr, kSyncTable);
  TxObject::Save();
  // The points are rebuilt from the rows after the save, so they match what was stored.
  LoadSyncPoints();
}

void TxMultimedia::Delete() {
  if (StoreIsPacked()) return;
  // The item's sync rows are deleted first, selected by its ID, and then its own row.
  DeleteOwnedRows(kSyncTable, ID());
  TxObject::Delete();
}

void TxMultimedia::Reload() {
  TxObject::Reload();
  LoadSyncPoints();
}

std::int32_t TxMultimedia::GetSyncOwnerID() const {
  return GetUsedInt(TxMultimediaHelper::kSyncOwnerIDField);
}

void TxMultimedia::LoadSyncPoints() {
  // The points are rebuilt from scratch on each call; with no loader they stay empty.
  sync_points_.ClearAll();
  const TxMultimediaHelper* loader = MultimediaLoader();
  if (loader == nullptr) return;
  // The rows read are those of the ID that GetSyncOwnerID gives, which may be another item's.
  LoadChildRows(loader->SyncFields(), sync_rows_, GetSyncOwnerID(), kSyncTable);
  // Columns are found through the indices the helper worked out by name.
  const TxMultimediaHelper::SyncColumns& c = loader->SyncColumnIndex();
  for (const auto& row : sync_rows_) {
    auto sync = std::make_unique<RxSync>();
    sync->ID = GetRowValue(row->Values, c.id).AsInt();
    // Trailing blanks of the stored name are dropped.
    sync->Name = std::string(TrimTrailingBlanks(GetRowValue(row->Values, c.name).AsString()));
    sync->Time = GetRowValue(row->Values, c.time).AsInt();
    sync->Action.Action = GetRowValue(row->Values, c.type).AsInt();
    sync->Action.ID = GetRowValue(row->Values, c.action_id).AsInt();
    sync->Action.Detail = GetRowValue(row->Values, c.detail).AsInt();
    sync->Action.Modifier = GetRowValue(row->Values, c.modifier).AsInt();
    sync_points_.Add(std::move(sync));
  }
}

void TxMultimedia::SetMediaInherited(bool flag) {
  // The media group runs from MMtype to DisplayID.
  SetGroupInherited(TxMultimediaHelper::kMMtypeField, TxMultimediaHelper::kDisplayIDField, flag);
}

void TxMultimedia::SetSyncInherited(bool flag) {
  SetInherited(TxMultimediaHelper::kSyncOwnerIDField, flag);
  // Inheriting drops the loaded points. Ending the inheritance makes the item the owner of its own
  // points by writing its own ID.
  if (flag)
    sync_points_.ClearAll();
  else
    SetValue(TxMultimediaHelper::kSyncOwnerIDField, Variant(ID()));
}

void TxMultimedia::SetFinishInherited(bool flag) {
  SetActionGroupInherited(TxMultimediaHelper::kFinishTypeField, flag);
}
void TxMultimedia::SetUnFinishInherited(bool flag) {
  SetActionGroupInherited(TxMultimediaHelper::kUnFinishTypeField, flag);
}
void TxMultimedia::SetPlayInherited(bool flag) {
  SetActionGroupInherited(TxMultimediaHelper::kPlayTypeField, flag);
}
void TxMultimedia::SetPauseInherited(bool flag) {
  SetActionGroupInherited(TxMultimediaHelper::kPauseTypeField, flag);
}

const RxMedia& TxMultimedia::GetMedia() {
  media_.MMtype = GetValue(TxMultimediaHelper::kMMtypeField).AsInt();
  media_.FileID = GetValue(TxMultimediaHelper::kFileIDField).AsInt();
  media_.DisplayID = GetValue(TxMultimediaHelper::kDisplayIDField).AsInt();
  return media_;
}

const RxActionRef& TxMultimedia::GetFinishAction() {
  return FillActionGroup(finish_, TxMultimediaHelper::kFinishTypeField);
}
const RxActionRef& TxMultimedia::GetUnFinishAction() {
  return FillActionGroup(unfinish_, TxMultimediaHelper::kUnFinishTypeField);
}
const RxActionRef& TxMultimedia::GetPlayAction() {
  return FillActionGroup(play_, TxMultimediaHelper::kPlayTypeField);
}
const RxActionRef& TxMultimedia::GetPauseAction() {
  return FillActionGroup(pause_, TxMultimediaHelper::kPauseTypeField);
}

void TxMultimedia::CreateControl(TStandardWindow& window) {
  // Each call replaces any previous player.
  player_ = media::createPlayer();
  player_name_ = kControlPrefix + std::to_string(ID());
  // The notice handler keeps a reference to window, so the player must not outlive that window.
  // DestroyControl and the destructor drop the player.
  player_->onNotify = [&window](media::Player& player, media::Notice notice) {
    window.MediaPlayerNotify(player, notice);
  };
  // The file: only when FileID resolves to a path.
  file_name_.clear();
  TxProject* project = Project();
  // With no project or no resources, file_name_ stays empty.
  if (TxResource* resources = project != nullptr ? project->Resources() : nullptr)
    file_name_ = resources->ResolvePath(GetMedia().FileID, false);
}

void TxMultimedia::DestroyControl() {
  player_.reset();
  file_name_.clear();
}

std::int32_t TxMultimedia::ItemPageID() const {
  // The page the item is shown on (a derived page shows its parent's items
  // through their instances, which lie on it).
  if (TStandardWindow* window = Window()) return window->PageID();
  return GetPageID();
}

std::unique_ptr<TxOpenMultimedia> TxMultimedia::OpenOn(TxWindowForm& form) {
  // Opening needs a standard window and the player that CreateControl made. If either is missing,
  // or the clip fails to open, the answer is null.
  auto* window = dynamic_cast<TStandardWindow*>(&form);
  if (window == nullptr || player_ == nullptr) return nullptr;
  auto clip = std::make_unique<TxMultimediaObject>(*this, *window);
  if (!clip->Open()) return nullptr;
  return clip;
}

// ---- TxMultimediaHelper ----

TxMultimediaHelper::TxMultimediaHelper()
    : TxObjectHelper(TxMultimedia::kKind, TxMultimedia::kTable) {
  AddFields();
  const Variant zero(std::int32_t{0});
  // There are eight sync columns: ID is an auto-increment key and Name holds at most 50
  // characters.
  sync_fields_.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  sync_fields_.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  sync_fields_.Add(
      MakeFieldDef("Name", kFieldString, 50, true, Variant("Default sync point"), false));
  sync_fields_.Add(MakeFieldDef("Time", kFieldInteger, 0, false, zero, true));
  sync_fields_.Add(MakeFieldDef("ActionType", kFieldSmallInt, 0, false, zero, true));
  sync_fields_.Add(MakeFieldDef("ActionID", kFieldInteger, 0, false, zero, true));
  sync_fields_.Add(MakeFieldDef("ActionModifier", kFieldSmallInt, 0, false, zero, true));
  sync_fields_.Add(MakeFieldDef("ActionDetail", kFieldInteger, 0, false, zero, true));
  // The sync rows' columns are read by name, whatever their order.
  auto at = [this](const char* name) {
    // A name that is not among the fields gives -1.
    for (int i = 0; i < sync_fields_.Count(); ++i)
      if (sync_fields_.Get(i).Name == name) return i;
    return -1;
  };
  // SyncColumns indexes seven of the eight columns; OwnerID has no index here.
  sync_columns_ =
      SyncColumns{at("ID"),       at("Name"),           at("Time"),        at("ActionType"),
                  at("ActionID"), at("ActionModifier"), at("ActionDetail")};
}

void TxMultimediaHelper::AddFields() {
  TxObjectHelper::AddFields();
  AddField(SmallColumn("MMtype"));
  AddField(IntColumn("FileID"));
  AddField(IntColumn("DisplayID"));
  AddField(IntColumn("SyncOwnerID"));
  // Each action group adds its Type, ID, Modifier and Detail columns together, in that order, for
  // Finish, UnFinish, Play and Pause, so each group's four columns sit side by side.
  for (const char* prefix : {"Finish", "UnFinish", "Play", "Pause"}) {
    const std::string p = prefix;
    AddField(SmallColumn((p + "Type").c_str()));
    AddField(IntColumn((p + "ID").c_str()));
    AddField(SmallColumn((p + "Modifier").c_str()));
    AddField(IntColumn((p + "Detail").c_str()));
  }
}

void TxMultimediaHelper::ListTables(NameList& control, LxList& pairs) {
  for (const auto& [title, tag] :
       {std::pair<const char*, const char*>{"Multimedia", TxMultimedia::kTable},
        {"Multimedia: sync points", TxMultimedia::kSyncTable}}) {
    int at = control.Add(title);
    // An out-of-range index from the list control falls back to appending at the end of pairs.
    if (at < 0 || at > pairs.Count()) at = pairs.Count();
    pairs.Insert(at, RxRecord{tag, 0});
  }
}

void TxMultimediaHelper::EnsureTable() {
  TxHelper::EnsureTable();
  // The sync table is made after the main table, from the sync fields.
  EnsureTableNamed(TxMultimedia::kSyncTable, SyncFields());
}

void TxMultimediaHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "multimedia objects");
  // The sync table is compiled after the main table, with its own fields.
  CompileSubTable(progress, TxMultimedia::kSyncTable, SyncFields());
}

ActionOutcome TxMultimediaHelper::RunKindAction(const RxActionRef& action,
                                                const RxActionContext& context) {
  // The ID is resolved on the action's page. A result of 0 or less ends the action as done, with
  // nothing run.
  const std::int32_t n = ResolveOnPage(kKindMultimedia, action.ID, context.page_id);
  if (n <= 0) return ActionOutcome::kTrue;
  TxProject* project = Project();
  TxWindow* current = project != nullptr ? project->CurrentWindow() : nullptr;
  auto* window = current != nullptr ? dynamic_cast<TStandardWindow*>(current->Form()) : nullptr;
  TxActive* active = window != nullptr ? window->Active() : nullptr;
  // A missing project, window or active page also ends the action as done, so past this line
  // project is non-null.
  if (active == nullptr) return ActionOutcome::kTrue;
  BorrowedItem borrowed = active->GetItem(kKindMultimedia, n);
  // The item may be null here, and StartMultimedia receives it as it is.
  auto* item = dynamic_cast<TxMultimedia*>(borrowed.get());
  const int code = action.Action & 0xFF;
  switch (static_cast<ActionCode>(code)) {
    // A clip whose file cannot be opened ends the action that tried to open
    // it: a multiple action runs none of its later items.
    case ActionCode::kPlayMultimedia:
      return project->StartMultimedia(item) ? ActionOutcome::kTrue : ActionOutcome::kFalse;
    case ActionCode::kSkipMultimedia:
      // Skip first starts the clip, then skips on the clip the project now has open.
      if (!project->StartMultimedia(item)) return ActionOutcome::kFalse;
      if (auto* clip = dynamic_cast<TxMultimediaObject*>(project->Multimedia())) clip->Skip();
      return ActionOutcome::kTrue;
    default:
      break;
  }
  // For example, a pause of ID 7 logs "[MMdata] Trying to" followed by the action's name and "
  // ID=7", then the reason.
  const std::string message =
      "[MMdata] Trying to " + std::string(TxActUtils::NameOf(code)) + " ID=" + std::to_string(n);
  auto* clip = dynamic_cast<TxMultimediaObject*>(project->Multimedia());
  if (clip == nullptr) {
    LogError(message + " when it isn't open");
    return ActionOutcome::kTrue;
  }
  // The open clip must be this item. A different open clip is left as it is, and an error is
  // logged.
  if (clip->ItemID() != n) {
    LogError(message + " when multimedia ID=" + std::to_string(clip->ItemID()) + " is open");
    return ActionOutcome::kTrue;
  }
  switch (static_cast<ActionCode>(code)) {
    case ActionCode::kPauseMultimedia:
      clip->Pause();
      break;
    case ActionCode::kStopMultimedia:
      // Stop closes the clip through the project, not on the clip itself.
      project->CloseMultimedia();
      break;
    case ActionCode::kRewindMultimedia:
      clip->Rewind();
      break;
    default:
      break;
  }
  // Every action past the play and skip cases answers kTrue, even when it only logged an error.
  return ActionOutcome::kTrue;
}

std::unique_ptr<MultimediaKind> RegisterMultimediaKind() {
  return std::make_unique<MultimediaKind>();
}

}  // namespace kv
