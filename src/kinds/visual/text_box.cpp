/*
 * Binds a text box record to a native rich edit control and writes edits back to the text's file.
 * CreateNew sets up the kind, creates the record and reloads it. CreateControl destroys any old
 * control, which saves its text, and then rebuilds the control through SetupControl. SetupControl
 * styles the edit from the record's columns, loads the resolved file and attaches input. After
 * that, an edit sets modified_ through MarkModified. SaveText writes the edit's lines through the
 * project's Ini store, but only to paths inside the saved-state folder. It runs on DestroyControl
 * and in the destructor. The helper declares the columns in the order that gives the field numbers
 * used here.
 */
#include "kinds/visual/text_box.h"

#include <exception>
#include <string_view>

#include "core/project.h"
#include "core/row_query.h"
#include "core/standard_window.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/ui/form.h"
#include "platform/ui/rich_edit.h"
#include "store/ini.h"
#include "store/resource.h"
#include "store/stream.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Null when no project is open; the callers below treat that as nothing to load, save or check.
TxResource* ProjectResources() {
  TxProject* project = Project();
  return project != nullptr ? project->Resources() : nullptr;
}

// The saved-state folder, or "" without a project.
std::string SavedStateFolder(const TxResource& resources) {
  return resources.Context().project_path_hd;
}

}  // namespace

TxTextBox::TxTextBox(std::int32_t id) : TxWindowedObject(id) {}

// Saving here covers a box freed while its control still exists; SaveText returns at once without
// a control or a change.
TxTextBox::~TxTextBox() { SaveText(); }

std::unique_ptr<TxEntity> TxTextBox::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxTextBox>(owner, id);
}

std::unique_ptr<TxEntity> TxTextBox::CreateNew(TxEntityOwner* owner, const std::string& name,
                                               std::int32_t parent_id, std::int32_t page_id) {
  // SetUpKind runs first so the kind, table and buffers exist before the record is created from
  // LoaderFields; Reload then reads the new record back.
  std::unique_ptr<TxTextBox> box(new TxTextBox(0));
  box->SetUpKind();
  box->AttachOwner(owner);
  box->CreateRecordOnPage(name, page_id, box->LoaderFields(), parent_id);
  box->Reload();
  return box;
}

void TxTextBox::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxTextBox::AllocBuffers() {
  // Cached column records and the modified flag are reset before the base class allocates its own
  // buffers.
  source_ = RxTextSource{};
  font_ = RxTextProperties{};
  modified_ = false;
  TxWindowedObject::AllocBuffers();
}

void TxTextBox::OwnAllValues() {
  TxWindowedObject::OwnAllValues();
  // Covers fields 16 to 23: Source, FileID, ReadOnly and the five font columns from 19, so
  // FontColour is 19 + 4 = 23.
  for (int f = TxTextBoxHelper::kSourceField; f <= TxTextBoxHelper::kFontColourField; ++f)
    SetInherited(f, false);
  SetBackColoursInherited(false);
}

const RxTextSource& TxTextBox::GetSource() {
  // Reread from the columns on every call; the returned reference is to the member and changes
  // with the next call.
  source_.Source = GetInt(TxTextBoxHelper::kSourceField);
  source_.FileID = GetInt(TxTextBoxHelper::kFileIDField);
  source_.ReadOnly = GetValue(TxTextBoxHelper::kReadOnlyField).AsBool();
  return source_;
}

const RxTextProperties& TxTextBox::GetFont() {
  ReadFontColumns(*this, TxTextBoxHelper::kFontNameField, font_);
  return font_;
}

ui::RichEdit* TxTextBox::Edit() const { return dynamic_cast<ui::RichEdit*>(Control()); }

void TxTextBox::CreateControl(TStandardWindow&) {
  DestroyControl();
  SetupControl();
}

void TxTextBox::DestroyControl() {
  SaveText();
  TxWindowedObject::DestroyControl();
}

void TxTextBox::SetupControl() {
  // The control is made once, on the host's current form; with no host or form none is made and
  // the null check below returns.
  if (Control() == nullptr && Host() != nullptr) {
    if (ui::Form* form = Host()->CurrentForm()) SetControl(std::make_unique<ui::RichEdit>(*form));
  }
  ui::RichEdit* edit = Edit();
  if (edit == nullptr) return;
  // Cleared before the edit is cleared or loaded, so setup itself never counts as an edit.
  modified_ = false;
  edit->onChange = nullptr;
  ApplyToControl();
  const RxTextSource source = GetSource();
  TxResource* resources = ProjectResources();
  // A FileID of 0 or less, or no project, gives an empty path and the box is cleared. Passing
  // false asks for the path for reading.
  const std::string path =
      source.FileID > 0 && resources != nullptr
          ? std::string(TrimBlanks(resources->ResolvePath(source.FileID, false)))
          : std::string();
  // For example, id 42 gives the name "Txt42".
  edit->setName(kControlTag + std::to_string(ID()));
  TStandardWindow* window = TStandardWindow::OfForm(edit->form());
  WindowInput* input = window != nullptr ? window->Input() : nullptr;
  // Mouse and keys go to the window; a click on the text runs nothing.
  if (input != nullptr) input->AttachMouseAndKeys(*edit);
  edit->setBackground(
      gfx::resolveColour(static_cast<gfx::Colour>(GetBackColours().BackgroundColour)));
  const RxTextProperties& font = GetFont();
  text::CharStyle style;
  style.face = std::string(TrimBlanks(font.FontName));
  style.size = font.FontSize;
  style.bold = font.FontBold;
  style.italic = font.FontItalic;
  style.colour = static_cast<gfx::Colour>(font.FontColour);
  edit->setDefaultStyle(style);
  // Writable while loading; the record's ReadOnly is applied only after the text is in.
  edit->setReadOnly(false);
  if (path.empty()) {
    edit->clear();
  } else {
    try {
      MemoryStream stream;
      // A stream that does not load leaves the edit as it is and shows the path; an exception
      // clears the edit first.
      if (resources->LoadStream(path, stream)) {
        const std::vector<std::uint8_t>& bytes = stream.Bytes();
        edit->load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      } else {
        ShowErrorBox(kOpenErrorCaption, os::NativePath(path));
      }
    } catch (const std::exception&) {
      edit->clear();
      ShowErrorBox(kOpenErrorCaption, os::NativePath(path));
    }
  }
  edit->setReadOnly(source.ReadOnly);
  // Only now do changes count: loading is not one.
  if (input != nullptr) input->AttachTextBoxChange(*edit);
  GetState().ContainerVisible = true;
}

void TxTextBox::SaveText() {
  ui::RichEdit* edit = Edit();
  if (edit == nullptr || !modified_) return;
  const std::int32_t file_id = GetInt(TxTextBoxHelper::kFileIDField);
  TxResource* resources = ProjectResources();
  TxProject* project = Project();
  if (file_id <= 0 || resources == nullptr || project == nullptr) return;
  // Cleared before the path checks, so a refused or failed write is not tried again on a later
  // call.
  modified_ = false;
  // Passing true resolves the path for writing, unlike the read path in SetupControl.
  const std::string path(TrimBlanks(resources->ResolvePath(file_id, true)));
  if (path.empty()) return;
  // The text stays inside the saved-state folder.
  const std::string folder = SavedStateFolder(*resources);
  // Byte prefix test: folder "/p/state" admits "/p/state/a.txt". An empty folder refuses every
  // path.
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) {
    LogError(kSaveErrorLine + path);
    return;
  }
  if (!project->Ini().SaveStrings(path, edit->lines())) LogError(kSaveErrorLine + path);
}

// ---- Loader ----

TxTextBoxHelper::TxTextBoxHelper() : TxWindowedObjectHelper(TxTextBox::kKind, TxTextBox::kTable) {
  AddFields();
}

void TxTextBoxHelper::AddFields() {
  TxWindowedObjectHelper::AddFields();
  // Appended after the base fields so they land at 16, 17 and 18, with the font columns from 19
  // and a default size of 10.
  AddField(SmallColumn("Source", 0));
  AddField(IntColumn("FileID", 0));
  AddField(BoolColumn("ReadOnly", true));
  AddFontColumns(*this, 10);
}

void TxTextBoxHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Text boxes", TxTextBox::kTable);
}

void TxTextBoxHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "text boxes");
}

bool TxTextBoxHelper::FileInProjectFolder(std::int32_t text_box_id) {
  if (text_box_id <= 0) return false;
  TxResource* resources = ProjectResources();
  if (resources == nullptr) return false;
  // A record without a stored FileID yields -1, which is passed to ResolvePath as it is.
  const std::int32_t file_id = ReadStoredInt(TxTextBox::kTable, text_box_id, "FileID", -1);
  const std::string path = resources->ResolvePath(file_id, false);
  const std::string folder = SavedStateFolder(*resources);
  // The same prefix rule as SaveText, plus the file must exist now.
  return !folder.empty() && path.compare(0, folder.size(), folder) == 0 && os::FileExists(path);
}

std::unique_ptr<TextBoxKind> RegisterTextBoxKind() { return std::make_unique<TextBoxKind>(); }

}  // namespace kv
