#include "host/setup_dialog.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/project.h"
#include "host/dialog_place.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "store/ini.h"
#include "store/paths.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstructions =
    "You can save information between sessions by selecting a directory from the list, or "
    "typing a name in the box below. If the directory does not exist, it will be created for "
    "you.";

// The folder with "." and ".." parts resolved and without a trailing "/"
// (the root stays "/").
std::string Normalised(const std::string& folder) {
  std::string text = fs::path(folder).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "/" : text;
}

std::string ParentOf(const std::string& folder) {
  const std::string parent = fs::path(folder).parent_path().string();
  return parent.empty() ? "/" : parent;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

TSetupData::TSetupData(TxIni& ini, TxProject& project, Say say)
    : ini_(ini), project_(project), say_(std::move(say)) {
  form_ = std::make_unique<ui::Form>();
  form_->setName("SetupData");
  form_->setCaption("Setup information");
  form_->setClientSize(kClientWidth, kClientHeight);
  // Tab goes through the list, the edit, OK and Cancel in the order they
  // are made here, not through the page behind the dialog.
  form_->setOwnTabOrder(true);
  ui::Form& form = *form_;
  const auto add = [&form](auto control, const char* name, ui::Rect bounds) -> auto& {
    control->setName(name);
    control->setBounds(bounds);
    return form.own(std::move(control));
  };

  auto& instructions =
      add(std::make_unique<ui::Label>(form), "SetupInstructions", {384, 72, 141, 105});
  instructions.setWordWrap(true);
  instructions.setFont(text::FontSpec{"Arial", 9});
  instructions.setText(kInstructions);
  instructions.setColor(form.color());
  // In place of a drive list: the folder that the list below shows.
  folder_label_ = &add(std::make_unique<ui::Label>(form), "CurrentFolder", {32, 16, 337, 21});
  folder_label_->setColor(form.color());
  directories_ = &add(std::make_unique<ui::ListBox>(form), "DirectoryList", {32, 48, 337, 153});
  directories_->setItemHeight(16);
  directories_->setKeysClick(false);  // the keys choose, a click or Enter opens
  directories_->onClick = [this](ui::Control&) { DirectoryListChange(); };
  edit_ = &add(std::make_unique<ui::EditBox>(form), "NewPathName", {32, 216, 337, 21});
  edit_->onChange = [this](ui::EditBox&) { NewPathNameChange(); };
  ok_ = &add(std::make_unique<ui::Button>(form), "OKbutton", {32, 256, 65, 33});
  ok_->setText("OK");
  ok_->setEnabled(false);
  ok_->onClick = [this](ui::Control&) { OKbuttonClick(); };
  cancel_ = &add(std::make_unique<ui::Button>(form), "CancelButton", {120, 256, 65, 33});
  cancel_->setText("Cancel");
  cancel_->onClick = [this](ui::Control&) { CancelButtonClick(); };

  // OK is the default button and Cancel the cancel button: Escape cancels
  // wherever the focus is; Enter on a button is that button's own click,
  // Enter in the list opens the chosen folder, and anywhere else it is OK
  // (when OK is enabled).
  const auto keys = [this](int& key) {
    if (key == ui::key::kEscape) {
      key = 0;
      CancelButtonClick();
    } else if (key == ui::key::kEnter) {
      key = 0;
      if (ok_->enabled()) OKbuttonClick();
    }
  };
  for (ui::Control* c : {static_cast<ui::Control*>(directories_), static_cast<ui::Control*>(edit_),
                         static_cast<ui::Control*>(ok_), static_cast<ui::Control*>(cancel_)})
    c->onKeyDown = [this, keys](ui::Control& control, int& key, ui::ShiftState) {
      if (key == ui::key::kEnter && (&control == ok_ || &control == cancel_)) return;
      if (key == ui::key::kEnter && &control == directories_) {
        key = 0;
        DirectoryListChange();
        return;
      }
      keys(key);
    };
  // Without a focused control the keys reach the form.
  form.onKeyDown = [keys](ui::Form&, int& key, ui::ShiftState) { keys(key); };
}

TSetupData::~TSetupData() = default;

void TSetupData::ShowModal() {
  FormShow();
  form_->showModal();
}

void TSetupData::FormShow() {
  if (ini_.SetupKeyExists(ini_.ProjectName)) {
    std::string path;
    ini_.ReadSetupPath(ini_.ProjectName, std::string(), path);
    edit_->setText(os::NativePath(path));
  }
  // The list starts in the folder of the edit, else the saved-state folder,
  // else the reader's home folder.
  std::string start;
  for (const std::string& candidate :
       {edit_->text(), os::NativePath(project_.GetProjectPathHD()),
        std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "")})
    if (!candidate.empty() && candidate[0] == '/' && os::FolderExists(candidate)) {
      start = candidate;
      break;
    }
  Browse(start.empty() ? "/" : start);
  edit_->setFocus();
}

void TSetupData::Browse(const std::string& folder) {
  browsed_ = Normalised(folder);
  folder_label_->setText(browsed_);
  directories_->clear();
  if (browsed_ != "/") directories_->add(kParentLine);
  for (const std::string& name : os::ListFolders(browsed_)) directories_->add(name);
}

void TSetupData::DirectoryListChange() {
  const int index = directories_->selectedIndex();
  if (index < 0) return;
  const std::string line = directories_->item(index);
  Browse(line == kParentLine ? ParentOf(browsed_) : Joined(browsed_, line));
  edit_->setText(browsed_);
  NewPathNameChange();
}

// Blanks alone name no folder: they would make the root of the file system
// the saved-state folder.
void TSetupData::NewPathNameChange() { ok_->setEnabled(!TrimSpace(edit_->text()).empty()); }

void TSetupData::OKbuttonClick() {
  std::string typed(TrimSpace(edit_->text()));
  // A name of blanks alone makes no folder and changes no setting.
  if (typed.empty()) {
    form_->close();
    return;
  }
  // A relative name is a folder inside the one the list shows.
  if (typed[0] != '/') typed = Joined(browsed_, typed);
  std::string folder = UrlToPath(typed);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  const std::string problem = os::MakeFoldersProblem(folder);
  if (problem.empty()) {
    ini_.WriteSetupPath(ini_.ProjectName, folder);
    project_.SetProjectPathHD(folder);
  } else {
    if (say_)
      say_("cannot create the folder " + Normalised(os::NativePath(folder)) + ": " + problem);
    ShowErrorBox("Setup", "Unable to create directory");
  }
  form_->close();
}

void TSetupData::CancelButtonClick() { form_->close(); }

void ShowSetupDialog(const TSetupData::Say& say) {
  TxProject* project = Project();
  if (project == nullptr || project->Released()) return;
  TSetupData dialog(project->Ini(), *project, say);
  CentreOn(dialog.Form(), CurrentWindowForm());
  dialog.ShowModal();
}

}  // namespace kv
