#include "core/standard_window.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/dragging.h"
#include "core/layered_object.h"
#include "core/page.h"
#include "core/page_object.h"
#include "core/page_sequence.h"
#include "core/project.h"
#include "core/visible_object.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/colour.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/list_box.h"
#include "store/resource.h"
#include "store/utils.h"

namespace kv {
namespace {

constexpr int kEventIntervalMs = 1;
constexpr int kPaintIntervalMs = 1;
constexpr int kPlayIntervalMs = 40;
constexpr int kDropIntervalMs = 100;

// The runtime forms that exist, for OfForm.
std::vector<TStandardWindow*>& Forms() {
  static std::vector<TStandardWindow*> forms;
  return forms;
}

}  // namespace

TStandardWindow::TStandardWindow(TxWindow& window)
    : window_id_(window.ID()),
      event_timer_(&form_, "EventTimer", kEventIntervalMs),
      play_timer_(&form_, "PlayTimer", kPlayIntervalMs),
      paint_timer_(&form_, "PaintTimer", kPaintIntervalMs),
      drop_timer_(&form_, "DropTimer", kDropIntervalMs) {
  const RxWindowSize& size = window.GetSize();
  window_width_ = size.Width;
  window_height_ = size.Height;
  Forms().push_back(this);
  FormCreate();
}

TStandardWindow::~TStandardWindow() {
  auto& forms = Forms();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  input_.reset();
  // The effects refer to the page's objects: they go first.
  for (ui::Timer* t : {&event_timer_, &play_timer_, &paint_timer_, &drop_timer_})
    t->setEnabled(false);
  StopAllEffects();
  active_.reset();
}

TStandardWindow* TStandardWindow::OfForm(const ui::Form* form) {
  if (form == nullptr) return nullptr;
  for (TStandardWindow* w : Forms())
    if (&w->form_ == form) return w;
  return nullptr;
}

void TStandardWindow::FormCreate() {
  // The input installs the form's key hook over whatever hook it found; the
  // loop's hook stack takes removals in any order, so forms may close in any
  // order without leaving a closed form's hook in force.
  active_ = std::make_unique<TxActive>(*this);
  event_ = std::make_unique<TxEvent>();
  input_ = std::make_unique<WindowInput>(*this);
  pending_page_ = 0;
  pending_close_ = false;
  live_ = false;

  form_.setCaption(kDefaultCaption);
  form_.setBorder(ui::BorderStyle::Single);
  // Closing the window from the desktop works while a box is up over it.
  form_.setClosesOverModal(true);
  form_.setClientSize(kClientWidth, kClientHeight);
  form_.setColor(gfx::resolveColour(gfx::systemColour(gfx::sys::kButtonFace)));
  form_.setTag(window_id_);
  back_buffer_.resize(kClientWidth, kClientHeight);

  form_.onActivate = [this](ui::Form&) { FormActivate(); };
  form_.onDeactivate = [this](ui::Form&) { FormDeactivate(); };
  form_.onClick = [this](ui::Form&) {
    if (input_) input_->FormClick();
  };
  form_.onMouseMove = [this](ui::Form&, ui::ShiftState s, int x, int y) {
    if (input_) input_->FormMouseMove(s, x, y);
  };
  form_.onKeyDown = [this](ui::Form&, int& key, ui::ShiftState s) {
    if (input_) input_->FormKeyDown(key, s);
  };
  form_.onKeyUp = [this](ui::Form&, int& key, ui::ShiftState s) {
    if (input_) input_->FormKeyUp(key, s);
  };
  form_.onPaint = [this](ui::Form&) { FormPaint(); };
  form_.onCloseQuery = [this](ui::Form&, bool& can_close) { FormCloseQuery(can_close); };
  form_.onClose = [this](ui::Form&) { FormClose(); };

  event_timer_.setOnTick([this](ui::Timer&) { EventTimerTimer(); });
  paint_timer_.setOnTick([this](ui::Timer&) { PaintTimerTimer(); });
  play_timer_.setOnTick([this](ui::Timer&) { PlayTimerTimer(); });
  drop_timer_.setOnTick([this](ui::Timer&) { DropTimerTimer(); });
  for (ui::Timer* t : {&event_timer_, &play_timer_, &paint_timer_, &drop_timer_})
    t->setEnabled(false);
}

// ---- Showing a page ----

bool TStandardWindow::ShowPage(std::int32_t page_id) {
  if (closed_) return false;
  if (building_) {
    // A page asked for while one is being built waits until the build returns.
    RequestPage(page_id);
    return false;
  }
  TxProject* project = Project();

  // The page's pack first: without it nothing changes.
  TxResource* resources = project != nullptr ? project->Resources() : nullptr;
  if (resources != nullptr && !resources->LoadPagePack(page_id)) {
    // The box keeps its short text; the error line (standard error) says
    // where the pack was looked for and, when no file there can be read, why.
    const std::string pack = resources->PagePackPath(page_id);
    std::string missing =
        "Page " + std::to_string(page_id) + ": cannot load its page pack " + os::NativePath(pack);
    if (const std::string why = os::ReadProblem(pack); !why.empty()) missing += ": " + why;
    if (page_id_ == 0) {
      LogError(missing);
      ShowErrorBox(form_.caption(), kNoPackText);
      live_ = false;
      if (project != nullptr) project->CloseProject();
    } else {
      // The shown page stays, and takes input again: no box, but the line
      // says so.
      LogError(missing + "; page " + std::to_string(page_id_) + " stays");
      KeepShownPage();
    }
    return false;
  }

  // A fresh error list for the new page.
  if (TUtils* utils = Utils()) utils->ClearErrors();
  if (!sequences_loaded_) LoadSequences();

  // The old page's input state, effects, list boxes, clip and page object go.
  ForgetPageInput();
  back_buffer_.resize(form_.clientWidth(), form_.clientHeight());
  StopAllEffects();
  if (ClipIsOurs() && project != nullptr) project->CloseMultimedia();
  play_timer_.setEnabled(false);
  list_boxes_.clear();
  last_drop_id_ = 0;
  drag_set_id_ = 0;
  page_.reset();

  // A page without a row: the window shows no page and takes no input until
  // another page is shown; the old page's objects stay where they are.
  std::unique_ptr<TxEntity> loaded =
      TxEntity::Exists(kKindPage, page_id) ? TxPage::CreateByID(nullptr, page_id) : nullptr;
  auto* new_page = dynamic_cast<TxPage*>(loaded.get());
  if (new_page == nullptr || new_page->GetID() == 0) {
    page_id_ = 0;
    live_ = false;
    ShowErrorBox(kCorruptCaption, kCorruptText);
    return false;
  }
  page_.reset(static_cast<TxPage*>(loaded.release()));
  page_id_ = page_id;

  if (project != nullptr) project->AddVisited(page_id);
  SetSequenceCurrent(page_->GetPageSeqID(), page_id);

  // The build pumps events: closes and page requests that arrive
  // meanwhile wait (Building()).
  building_ = true;
  active_->LoadPage(page_id);
  building_ = false;

  live_ = true;
  if (input_) input_->BuildTabList();
  DrawListBoxes();

  if (ui::Application* app = ui::Application::instance()) app->trace().page(window_id_, page_id);
  if (project != nullptr) project->NotePageShown(window_id_, page_id);
  // The start action; the dispatcher schedules the full repaint.
  RunFormAction(page_->GetStartAction());
  return true;
}

void TStandardWindow::KeepShownPage() {
  // Its tab list and tab position are untouched; only the hot object went.
  live_ = true;
}

void TStandardWindow::RequestPage(std::int32_t page_id) {
  pending_page_ = page_id;
  event_timer_.setEnabled(true);
}

void TStandardWindow::RunFormAction(const RxActionRef& action) {
  if (event_) event_->RunAction(action);
}

void TStandardWindow::ForgetHotObject(TxEntity& object) {
  if (input_) input_->ForgetHotObject(object);
}

// ---- Page sequences ----

void TStandardWindow::LoadSequences() {
  LxList sequences;
  TxPageSequenceHelper::ListForWindow(sequences, window_id_);
  for (const std::unique_ptr<RxRecord>& s : sequences)
    sequence_cursors_.Add(RxSequenceCursor{s->ID, TxPageSequenceHelper::FirstPage(s->ID)});
  sequences_loaded_ = true;
}

void TStandardWindow::SetSequenceCurrent(std::int32_t sequence_id, std::int32_t page_id) {
  for (const std::unique_ptr<RxSequenceCursor>& cursor : sequence_cursors_) {
    if (cursor->SequenceID != sequence_id) continue;
    cursor->CurrentPage = page_id;
    return;
  }
}

std::int32_t TStandardWindow::SequencePage(std::int32_t sequence_id, int mode) const {
  std::int32_t current = 0;
  for (const std::unique_ptr<RxSequenceCursor>& cursor : sequence_cursors_) {
    if (cursor->SequenceID != sequence_id) continue;
    current = cursor->CurrentPage;
    break;
  }
  using H = TxPageSequenceHelper;
  switch (mode) {
    case H::kFirst:
      return H::FirstPage(sequence_id);
    case H::kPrevious:
      return H::PreviousPage(sequence_id, current);
    case H::kCurrent:
      return current;
    case H::kNext:
      return H::NextPage(sequence_id, current);
    case H::kLast:
      return H::LastPage(sequence_id);
    default:
      return 0;
  }
}

std::int32_t TStandardWindow::ShownPageSeqID() const {
  return page_ != nullptr ? page_->GetPageSeqID() : 0;
}

void TStandardWindow::ForgetPageInput() {
  if (input_) input_->PageClearing();
}

void TStandardWindow::ClearHot() {
  if (input_) input_->ClearHot();
}

bool TStandardWindow::ClipIsOurs() const {
  TxProject* project = Project();
  TxOpenMultimedia* clip = project != nullptr ? project->Multimedia() : nullptr;
  if (clip == nullptr || page_id_ == 0) return false;
  if (auto* glue = dynamic_cast<TxMultimediaGlue*>(clip)) return glue->ClipPageID() == page_id_;
  return active_ != nullptr && active_->FindItem(kKindMultimedia, clip->ItemID()) != nullptr;
}

// ---- Timers ----

bool TStandardWindow::PageHeld() const {
  if (building_) return true;
  TxProject* project = Project();
  return project != nullptr && project->NestedRun();
}

void TStandardWindow::EventTimerTimer() {
  // A tick while the page is held (a build, or a box over a handler) comes
  // again after it: the timer stays on.
  if (closed_ || PageHeld()) return;
  ui::ScreenCursorOverride hourglass(ui::kCursorHourglass);
  event_timer_.setEnabled(false);
  if (pending_page_ > 0) {
    live_ = false;
    ClearHot();
    ShowPage(pending_page_);
    // Cleared only after the show: a page that the new page's start action
    // asks for is dropped, so a page that resets itself on start, or two
    // pages that go to each other, are shown once and the window settles.
    pending_page_ = 0;
  }
  // A close asked for with the page change, or by the new page's start
  // action, happens at this same tick, after the page is shown.
  if (pending_close_ && !closed_) {
    ClearHot();
    live_ = false;
    Close();  // the form is freed later, by the project's deferred slot
  }
}

void TStandardWindow::PaintTimerTimer() {
  paint_timer_.setEnabled(false);
  if (active_ == nullptr) return;
  active_->InvalidateAll();
  FormPaint();
  StartQueuedTransitions();
}

void TStandardWindow::PlayTimerTimer() {
  play_timer_.setEnabled(false);
  TxProject* project = Project();
  if (project == nullptr) return;
  auto* glue = dynamic_cast<TxMultimediaGlue*>(project->Multimedia());
  // Only the window that shows the clip's item pulses it.
  if (glue == nullptr || !ClipIsOurs()) return;
  const bool pulsed = glue->TimerPulse();
  // The pulse's action may have closed or replaced the clip.
  auto* now = dynamic_cast<TxMultimediaGlue*>(project->Multimedia());
  if (pulsed && now != nullptr && now->Playing()) play_timer_.setEnabled(true);
}

void TStandardWindow::SetPendingDrop(const RxActionRef& action) {
  pending_drops_.push_back(PendingDropAction{action, Now() + kDropIntervalMs});
  if (pending_drops_.size() == 1) {
    drop_timer_.setInterval(kDropIntervalMs);
    drop_timer_.setEnabled(true);
  }
}

void TStandardWindow::DropTimerTimer() {
  drop_timer_.setEnabled(false);
  if (pending_drops_.empty()) return;
  const RxActionRef action = pending_drops_.front().Action;
  pending_drops_.pop_front();
  if (!pending_drops_.empty()) {
    // The next drop's action waits for the rest of its own 100 ms.
    const std::int64_t wait = pending_drops_.front().Due - Now();
    drop_timer_.setInterval(static_cast<int>(std::clamp<std::int64_t>(wait, 1, kDropIntervalMs)));
    drop_timer_.setEnabled(true);
  }
  RunFormAction(action);
}

// ---- Activation and closing ----

void TStandardWindow::FormActivate() {
  if (closed_) return;
  TxProject* project = Project();
  if (project != nullptr) {
    TxWindow* current = project->CurrentWindow();
    if (current == nullptr || current->ID() != window_id_) {
      if (project->ModalCount() > 0) {
        // A modal window keeps the focus.
        if (current != nullptr && current->Form() != nullptr)
          current->Form()->PlatformForm().activate();
        if (ui::Application* app = ui::Application::instance()) app->beep();
        return;
      }
      project->OpenWindow(window_id_, false);
    }
    if (ClipIsOurs()) {
      if (auto* glue = dynamic_cast<TxMultimediaGlue*>(project->Multimedia())) glue->Resume();
    }
  }
  if (active_ != nullptr) active_->InvalidateAll();
  if (page_ != nullptr) RunFormAction(page_->GetReturnAction());
}

void TStandardWindow::FormDeactivate() {
  if (TxProject* project = Project()) {
    if (auto* glue = dynamic_cast<TxMultimediaGlue*>(project->Multimedia())) glue->Suspend();
  }
  // The hover highlight goes at once; the hot object stays hot, so the
  // highlight comes back with the next hover.
  if (live_ && input_ != nullptr) {
    if (TxLayeredObject* hot = input_->HotObject()) hot->HighlightOff(true);
  }
}

void TStandardWindow::FormCloseQuery(bool& can_close) {
  TxProject* project = Project();
  const bool start = project != nullptr && window_id_ == project->GetStartWindowID();
  // Closing the start window asks the project to close, which frees nothing
  // now: its close timer closes the windows.
  if (start && !building_ && !project->Closing()) {
    live_ = false;
    can_close = false;
    project->CloseProject();
    return;
  }
  if (PageHeld()) {
    // The page may be on the stack: the close waits for it.
    can_close = false;
    pending_close_ = true;
    event_timer_.setEnabled(true);
    return;
  }
  if (start) live_ = false;
}

void TStandardWindow::Close() {
  if (closed_) return;
  if (PageHeld()) {
    pending_close_ = true;
    event_timer_.setEnabled(true);
    return;
  }
  // The platform form closes only when shown; otherwise the handler runs here.
  if (form_.visible() && form_.close()) return;
  if (!closed_) {
    form_.hide();
    FormClose();
  }
}

void TStandardWindow::RequestClose() {
  pending_close_ = true;
  event_timer_.setEnabled(true);
}

void TStandardWindow::FormClose() {
  if (closed_) return;
  closed_ = true;
  // The input goes first: it reinstates the key hook the form found.
  input_.reset();
  for (ui::Timer* t : {&event_timer_, &play_timer_, &paint_timer_, &drop_timer_})
    t->setEnabled(false);
  live_ = false;
  TxProject* project = Project();
  if (ClipIsOurs() && project != nullptr) project->CloseMultimedia();

  StopAllEffects();
  pending_drops_.clear();
  active_.reset();
  event_.reset();
  page_.reset();
  page_id_ = 0;
  background_image_ = nullptr;
  back_buffer_ = gfx::Bitmap();
  transition_bitmap_ = gfx::Bitmap();

  // The project takes the form into its deferred slot and frees it later.
  if (project != nullptr) project->CloseWindow(window_id_);
}

// ---- Painting ----

void TStandardWindow::FormPaint() {
  gfx::Bitmap& surface = form_.surface();
  if (surface.empty() || back_buffer_.empty()) return;
  gfx::Canvas canvas(surface);
  canvas.draw(0, 0, back_buffer_);
  form_.recompose();
}

void TStandardWindow::BlitRect(const gfx::Rect& rect) {
  gfx::Bitmap& surface = form_.surface();
  if (surface.empty() || back_buffer_.empty()) return;
  gfx::Canvas canvas(surface);
  canvas.copyRect(rect, back_buffer_, rect);
  form_.recompose();
}

void TStandardWindow::ObjectBuilt(KindCode kind, TxEntity& object) {
  if (auto* page_object = dynamic_cast<TxObject*>(&object)) {
    page_object->SetWindow(this);
    // The items without a visible control get theirs from the window (a
    // multimedia item its media player); visible kinds made theirs already.
    if (dynamic_cast<TxVisibleObject*>(page_object) == nullptr) page_object->CreateControl(*this);
  }
  if (kind == kKindListBox) {
    if (auto* visible = dynamic_cast<TxVisibleObject*>(&object))
      if (visible->Control() != nullptr) RegisterListBox(*visible->Control());
  }
  // Sliders that follow a clip move with it; a slider of a page sequence
  // shows the square of the window's current page of it.
  if (auto* slider = dynamic_cast<TxSliderBinding*>(&object)) {
    if (slider->TargetMultimediaID() != 0) RegisterSlider(*slider);
  }
  if (auto* squares = dynamic_cast<TxSequenceSlider*>(&object)) {
    const std::int32_t sequence = squares->SliderSequenceID();
    squares->SetCurrentSegment(sequence > 0 ? TxPageSequenceHelper::PagePosition(*this, sequence)
                                            : 0);
  }
}

void TStandardWindow::PageClearing() {
  // The page's objects are about to go: nothing may refer to them.
  list_boxes_.clear();
  StopAllEffects();
  ForgetPageInput();
  background_image_ = nullptr;
}

// ---- Input ----

void TStandardWindow::RegisterListBox(ui::Control& list) { list_boxes_.push_back(list.name()); }

void TStandardWindow::DrawListBoxes() {
  // Owner-drawn entries measure and draw only while the window is live.
  // One walk over the form's controls finds the first control of each name
  // (as a search by name would), not one walk per list box.
  if (list_boxes_.empty()) return;
  std::unordered_map<std::string_view, ui::Control*> first;
  for (const std::string& name : list_boxes_) first.emplace(name, nullptr);
  std::size_t missing = first.size();
  const std::function<void(const ui::Container&)> walk = [&](const ui::Container& container) {
    for (ui::Control* child : container.children()) {
      if (missing == 0) return;
      const auto it = first.find(child->name());
      if (it != first.end() && it->second == nullptr) {
        it->second = child;
        --missing;
      }
      walk(*child);
    }
  };
  walk(form_);
  for (const std::string& name : list_boxes_)
    if (auto* list = dynamic_cast<ui::ListBox*>(first[name])) list->remeasure();
}

void TStandardWindow::AttachInput(ui::Control& control) {
  if (input_) input_->AttachControl(control);
}

void TStandardWindow::AttachMouseInput(ui::Control& control) {
  if (input_) input_->AttachMouse(control);
}

// ---- Factory ----

std::unique_ptr<TxWindowForm> TStandardWindowFactory::CreateForm(TxWindow& window) {
  return std::make_unique<TStandardWindow>(window);
}

}  // namespace kv
