// Multimedia items (kind 4, tables "data20" and "data20a"): a sound or video
// clip of a page, with the video screen that shows a video, four actions
// (Finish, UnFinish, Play, Pause) and a list of sync points, each an action
// that runs when playback passes its time. Items never play themselves:
// each item of the shown page owns a media player (named "MMp" + ID) that
// the page's window creates with its controls, and the project's one open
// multimedia object (multimedia_object.h) drives it. The loader runs the
// dispatcher's codes 16 to 19 and 33.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/action_ref.h"
#include "core/page_object.h"
#include "core/project.h"
#include "platform/media/media_player.h"
#include "store/record_list.h"

namespace kv {

struct RxMedia {
  std::int32_t MMtype = 0;
  std::int32_t FileID = 0;
  std::int32_t DisplayID = 0;
};

// One sync point: a row of "data20a".
struct RxSync {
  std::int32_t ID = 0;
  std::string Name;
  std::int32_t Time = 0;
  RxActionRef Action;
};
using LxSync = TxCustomList<RxSync>;

class TxMultimedia : public TxObject, public TxMultimediaItem {
 public:
  static constexpr KindCode kKind = kKindMultimedia;
  static constexpr const char* kTable = "data20";
  static constexpr const char* kSyncTable = "data20a";
  static constexpr const char* kControlPrefix = "MMp";

  explicit TxMultimedia(std::int32_t id);
  ~TxMultimedia() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; without a parent the item's
  // sync points are its own (SyncOwnerID := its ID). While packed the
  // object loads the column defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() {
    return KindClass{&TxMultimedia::CreateByID, &TxMultimedia::CreateNew};
  }

  // The row, then the sync points of SyncOwnerID.
  void Reload() override;
  // Table store only: the sync-point rows, the row, then the sync points again.
  void Save() override;
  // Table store only: the item's own sync-point rows, then the row.
  void Delete() override;
  void LoadSyncPoints();

  const RxMedia& GetMedia();
  const RxActionRef& GetFinishAction();
  const RxActionRef& GetUnFinishAction();
  const RxActionRef& GetPlayAction();
  const RxActionRef& GetPauseAction();
  std::int32_t GetSyncOwnerID() const;
  // In the order the rows were loaded (not sorted by time).
  const LxSync& GetSyncList() const { return sync_points_; }

  // The inherited marks, for editing: the media columns, each action
  // group's four columns, and SyncOwnerID (set: the current sync points go;
  // cleared: the item's own ID is stored in the column).
  void SetMediaInherited(bool flag);
  void SetSyncInherited(bool flag);
  void SetFinishInherited(bool flag);
  void SetUnFinishInherited(bool flag);
  void SetPlayInherited(bool flag);
  void SetPauseInherited(bool flag);

  // The media player, owned by the item; its notices go to window's
  // MediaPlayerNotify. The file name is set only when FileID resolves to a
  // path; the player is opened by the open multimedia object.
  void CreateControl(TStandardWindow& window) override;
  void DestroyControl() override;
  media::Player* Player() const { return player_.get(); }
  const std::string& PlayerName() const { return player_name_; }
  const std::string& FileName() const { return file_name_; }

  // ---- TxMultimediaItem ----
  std::int32_t ItemID() const override { return ID(); }
  std::int32_t ItemPageID() const override;
  bool HasMediaPlayer() const override { return player_ != nullptr; }
  // The open multimedia object on the form of the item's window; none (with
  // its error line) when the player cannot open the file.
  std::unique_ptr<TxOpenMultimedia> OpenOn(TxWindowForm& form) override;

 protected:
  void SetUpKind() override;

 private:
  RxMedia media_;
  RxActionRef finish_;
  RxActionRef unfinish_;
  RxActionRef play_;
  RxActionRef pause_;
  LxSync sync_points_;
  LxListRecord sync_rows_;
  std::unique_ptr<media::Player> player_;
  std::string player_name_;
  std::string file_name_;
};

class TxMultimediaHelper : public TxObjectHelper {
 public:
  static constexpr int kMMtypeField = 5;
  static constexpr int kFileIDField = 6;
  static constexpr int kDisplayIDField = 7;
  static constexpr int kSyncOwnerIDField = 8;
  static constexpr int kFinishTypeField = 9;  // Type, ID, Modifier, Detail
  static constexpr int kUnFinishTypeField = 13;
  static constexpr int kPlayTypeField = 17;
  static constexpr int kPauseTypeField = 21;

  TxMultimediaHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  // The kind's own table and its sub-tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;
  // Codes 16 to 19 and 33 on the item (resolved onto the page the current
  // window shows); always True.
  ActionOutcome RunKindAction(const RxActionRef& action, const RxActionContext& context) override;

  // The columns of "data20a" and the index of each in them.
  const LxFieldRecord& SyncFields() const { return sync_fields_; }
  struct SyncColumns {
    int id, name, time, type, action_id, modifier, detail;
  };
  const SyncColumns& SyncColumnIndex() const { return sync_columns_; }

  static void FreeSyncList(LxSync& list) { list.ClearAll(); }

 protected:
  void AddFields();

 private:
  LxFieldRecord sync_fields_;
  SyncColumns sync_columns_{};
};

// The kind's loader and data class, registered for as long as the object lives.
class MultimediaKind {
 public:
  MultimediaKind() : registration_(helper_, TxMultimedia::Class()) {}
  TxMultimediaHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxMultimediaHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<MultimediaKind> RegisterMultimediaKind();

}  // namespace kv
