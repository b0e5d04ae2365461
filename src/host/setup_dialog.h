// The setup dialog TSetupData: the reader chooses the saved-state folder,
// the folder in which the project keeps what it saves from one run to the
// next. A folder browser of our own (the folder being browsed, a list of its
// folders with ".." to go up) fills the edit, or the reader types a folder
// there (a relative name is taken inside the folder being browsed). OK
// creates the folder with its parents, stores it as the project's setup path
// in the settings store and makes it the saved-state folder for the rest of
// the run; the next open of the project finds it there. A folder that
// cannot be made shows the box "Setup" / "Unable to create directory",
// after the host is told which folder and the system's reason.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kv {
namespace ui {
class Button;
class EditBox;
class Form;
class Label;
class ListBox;
}  // namespace ui
class TxIni;
class TxProject;

class TSetupData {
 public:
  static constexpr int kClientWidth = 552;
  static constexpr int kClientHeight = 314;
  // The line of the folder list that goes up to the parent folder.
  static constexpr const char* kParentLine = "..";

  // What the dialog has to tell the host beside its box (standard error).
  using Say = std::function<void(const std::string&)>;

  // For the project's settings object and saved-state folder.
  TSetupData(TxIni& ini, TxProject& project, Say say = {});
  ~TSetupData();
  TSetupData(const TSetupData&) = delete;
  TSetupData& operator=(const TSetupData&) = delete;

  ui::Form& Form() { return *form_; }
  ui::ListBox& DirectoryList() { return *directories_; }
  ui::EditBox& NewPathName() { return *edit_; }
  ui::Button& OKbutton() { return *ok_; }
  // The folder the list shows (native path).
  const std::string& BrowsedFolder() const { return browsed_; }
  // Shows the dialog modally until OK or Cancel closes it.
  void ShowModal();

  void FormShow();
  // The list's selection opens that folder (".." its parent) and the edit
  // takes it.
  void DirectoryListChange();
  void NewPathNameChange();
  void OKbuttonClick();
  void CancelButtonClick();
  // Lists the folders of folder (native path) and shows its path.
  void Browse(const std::string& folder);

 private:
  TxIni& ini_;
  TxProject& project_;
  Say say_;
  std::unique_ptr<ui::Form> form_;
  ui::Label* folder_label_ = nullptr;
  ui::ListBox* directories_ = nullptr;
  ui::EditBox* edit_ = nullptr;
  ui::Button* ok_ = nullptr;
  ui::Button* cancel_ = nullptr;
  std::string browsed_;
};

// "Display setup form": the dialog over the current project's current
// window, created, shown modally and freed; say hears what it tells the
// host.
void ShowSetupDialog(const TSetupData::Say& say = {});

}  // namespace kv
