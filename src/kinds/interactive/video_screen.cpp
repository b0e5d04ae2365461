/*
 * Implements the video screen kind, whose control is a bevel-less panel named "Vsc" plus the ID.
 * The panel is made on the host's current form in the stored background colour, and its input is
 * routed to the window. Before the panel is replaced or destroyed, and when the screen is
 * destroyed, the project's open multimedia object is told to forget the panel as a display.
 */
#include "kinds/interactive/video_screen.h"

#include "core/standard_window.h"
#include "kinds/interactive/multimedia_object.h"
#include "platform/gfx/colour.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kv {

// The destructor releases the panel from the open clip as well, not only DestroyControl.
TxVideoScreen::~TxVideoScreen() { ReleaseFromClip(); }

std::unique_ptr<TxEntity> TxVideoScreen::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxVideoScreen>(owner, id);
}

std::unique_ptr<TxEntity> TxVideoScreen::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                   std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxVideoScreen> screen(new TxVideoScreen(0));
  screen->SetUpKind();
  screen->AttachOwner(owner);
  screen->CreateRecordOnPage(name, page_id, screen->LoaderFields(), parent_id);
  screen->Reload();
  return screen;
}

void TxVideoScreen::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

ui::Panel* TxVideoScreen::Panel() const { return dynamic_cast<ui::Panel*>(Control()); }

void TxVideoScreen::SetupControl() {
  // The clip forgets the old panel before SetControl drops it.
  ReleaseFromClip();
  SetControl(nullptr);
  ObjectHost* host = Host();
  ui::Form* form = host != nullptr ? host->CurrentForm() : nullptr;
  if (form == nullptr) return;
  auto panel = std::make_unique<ui::Panel>(*form);
  panel->setName(kControlPrefix + std::to_string(ID()));
  panel->setBevel(false);
  // A colour value as stored (BackColourID is not consulted).
  panel->setColor(gfx::resolveColour(static_cast<gfx::Colour>(GetBackColours().BackgroundColour)));
  // A reference is kept because the unique_ptr is empty after the move into SetControl.
  ui::Panel& shown = *panel;
  SetControl(std::move(panel));
  if (TStandardWindow* window = TStandardWindow::OfForm(form)) window->AttachInput(shown);
  ApplyToControl();
  // Unlike the slider, no group is consulted; the screen is always visible as a container.
  GetState().ContainerVisible = true;
}

void TxVideoScreen::CreateControl(TStandardWindow& /*window*/) { SetupControl(); }

void TxVideoScreen::DestroyControl() {
  ReleaseFromClip();
  TxWindowedObject::DestroyControl();
}

void TxVideoScreen::ReleaseFromClip() {
  // Does nothing if there is no panel or project, or if the open multimedia object is not a
  // TxMultimediaObject.
  ui::Panel* panel = Panel();
  TxProject* project = Project();
  if (panel == nullptr || project == nullptr) return;
  if (auto* clip = dynamic_cast<TxMultimediaObject*>(project->Multimedia()))
    clip->ForgetDisplay(panel);
}

TxVideoScreenHelper::TxVideoScreenHelper()
    : TxWindowedObjectHelper(TxVideoScreen::kKind, TxVideoScreen::kTable) {
  AddFields();
}

void TxVideoScreenHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("Video screens");
  // An insertion position outside the pairs list appends the record instead.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{TxVideoScreen::kTable, 0});
}

void TxVideoScreenHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "video screens");
}

std::unique_ptr<VideoScreenKind> RegisterVideoScreenKind() {
  return std::make_unique<VideoScreenKind>();
}

}  // namespace kv
