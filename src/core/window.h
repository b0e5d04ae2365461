// Windows: a row of "data01" (kind 32) loaded into a TxWindow when the
// project opens the window. Opening creates the window's runtime form
// through the factory the player installs, sizes, places and titles it,
// shows the first page and registers the window-scoped states. The window
// also keeps the back-and-forward history of the pages shown in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/entity.h"
#include "core/helper.h"
#include "store/record_list.h"

namespace kv {
namespace ui {
class Form;
}

class TxPage;
class TxWindow;

inline constexpr char kWindowTable[] = "data01";

// The runtime form of a window, as the window and the project drive it.
class TxWindowForm {
 public:
  virtual ~TxWindowForm() = default;
  // The platform form: size, position, caption, border, showing, focus.
  virtual ui::Form& PlatformForm() = 0;
  // Builds and shows the page; false when the old page (or none) stays.
  virtual bool ShowPage(std::int32_t page_id) = 0;
  // The page the form shows, or none.
  virtual TxPage* ShownPage() = 0;
  // Closes the form at once, also before it has been shown. Its close
  // handler tells the project (TxProject::CloseWindow), which may free the
  // window: the caller touches neither afterwards.
  virtual void Close() = 0;
  // Marks the form close-pending and enables its 1 ms event timer, which
  // closes it on its next tick.
  virtual void RequestClose() = 0;
  virtual void SetPlayTimerEnabled(bool on) = 0;
};

class TxWindowFormFactory {
 public:
  virtual ~TxWindowFormFactory() = default;
  virtual std::unique_ptr<TxWindowForm> CreateForm(TxWindow& window) = 0;
};

class TxWindowHelper : public TxHelper {
 public:
  static constexpr int kCaptionField = 2;
  static constexpr int kWidthField = 3;
  static constexpr int kHeightField = 4;
  static constexpr int kPositionField = 5;
  static constexpr int kStartPageIDField = 6;
  static constexpr int kBorderField = 7;
  static constexpr int kDefaultCaptionField = 8;
  static constexpr int kTrackHistoryField = 9;

  TxWindowHelper();
  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
  // Table store only: a new window "Default window"; none while packed.
  std::unique_ptr<TxWindow> CreateDefaultWindow();

 protected:
  void AddFields();
};

struct RxWindowSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

class TxWindow : public TxEntity {
 public:
  explicit TxWindow(std::int32_t id) : TxEntity(id) {}
  ~TxWindow() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static KindClass Class() { return KindClass{&TxWindow::CreateByID, nullptr}; }
  // The window of row id, typed (the class must be registered).
  static std::unique_ptr<TxWindow> Load(std::int32_t id);
  // Table store only: a new window row named name with every other column
  // at its default, loaded; none while packed.
  static std::unique_ptr<TxWindow> CreateNamed(const std::string& name);

  // Windows are not items: no parent column.
  void CreateRecordWithParent(const std::string&, std::int32_t, const LxFieldRecord&) override {}

  std::string GetCaption() const;
  const RxWindowSize& GetSize();
  std::int32_t GetPosition() const;
  std::int32_t GetStartPageID() const;
  void SetStartPageID(std::int32_t id);
  bool GetBorder() const;
  bool GetDefaultCaption() const;
  bool GetTrackHistory() const;

  // Creates and shows the runtime form and its first page. A window without
  // a page (or without a form factory) closes at once, which may free this
  // window: the caller must not use it after Open returns false.
  bool Open();
  void Place(std::int32_t code);
  // The project's notice that the form has closed: drops the window-scoped
  // states and empties the history.
  void Closed();

  TxWindowForm* Form() const { return form_.get(); }
  // Hands the form over (to the project's deferred slot when it has closed).
  std::unique_ptr<TxWindowForm> TakeForm() { return std::move(form_); }
  // Installs a form directly (the factory's result; tests).
  void SetForm(std::unique_ptr<TxWindowForm> form) { form_ = std::move(form); }
  // True once Open got as far as showing the first page.
  bool Opened() const { return opened_; }
  // The ID of the page the form shows, 0 when none.
  std::int32_t ShownPageID() const;

  // History of shown pages.
  void HistoryAdd(std::int32_t page_id);
  std::int32_t HistoryBack();
  std::int32_t HistoryForward();
  void HistoryReset();
  bool CanGoBack() const;
  bool CanGoForward() const;
  const LxList& History() const { return history_; }
  std::int32_t HistoryIndex() const { return history_index_; }

 protected:
  void SetUpKind() override;

 private:
  std::int32_t HistoryCurrent() const;

  RxWindowSize size_;
  LxList history_;
  std::int32_t history_index_ = -1;
  bool opened_ = false;
  std::unique_ptr<TxWindowForm> form_;
};

}  // namespace kv
