#include "host/control.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include "core/project.h"
#include "host/dialog_place.h"
#include "host/web_address.h"
#include "platform/gfx/colour.h"
#include "platform/net/download.h"
#include "platform/os/cache_folder.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/text/font.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/drawing.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "store/packed_file.h"
#include "store/paths.h"
#include "store/stream.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// The content version of the file at path when it is a packed project
// that opens to its first page (TxProject::OpensPacked); none otherwise.
std::optional<std::int32_t> ReadableProjectVersion(const std::string& path) {
  TxDb db;
  if (!db.LoadPackedFile(os::NativePath(path)).empty() || !TxProject::OpensPacked(db))
    return std::nullopt;
  // The version is the 32-bit integer at offset 27: a shorter file has none.
  if (db.File().Size() < 31) return std::nullopt;
  return TUtils::ReadInt32(db.File(), 27);
}

using Type = PropertyType;

// In declaration order.
constexpr std::array<PropertyInfo, 25> kProperties{{
    {"Visible", 1, Type::kBoolean, false},
    {"AutoScroll", 2, Type::kBoolean, false},
    {"AutoSize", 3, Type::kBoolean, false},
    {"AxBorderStyle", 4, Type::kBorderStyle, false},
    {"Caption", -518, Type::kText, false},
    {"Color", -501, Type::kColour, false},
    {"Font", -512, Type::kFont, false},
    {"KeyPreview", 5, Type::kBoolean, false},
    {"PixelsPerInch", 6, Type::kInteger, false},
    {"PrintScale", 7, Type::kPrintScale, false},
    {"Scaled", 8, Type::kBoolean, false},
    {"Active", 9, Type::kBoolean, true},
    {"DropTarget", 10, Type::kBoolean, false},
    {"HelpFile", 11, Type::kText, false},
    {"DoubleBuffered", 12, Type::kBoolean, false},
    {"Enabled", -514, Type::kBoolean, false},
    {"BiDiMode", 13, Type::kBiDiMode, false},
    {"Cursor", 14, Type::kSmallInteger, false},
    {"KvqFileName", 16, Type::kText, false},
    {"LocationHref", 15, Type::kText, false},
    {"Started", 17, Type::kBoolean, false},
    {"ReturnValue", 18, Type::kInteger, true},
    {"StartingValue", 20, Type::kInteger, false},
    {"KvqVersion", 21, Type::kInteger, false},
    {"StartingPage", 19, Type::kText, false},
}};

bool HasDrive(std::string_view text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// The range of an integer-valued type.
std::pair<std::int64_t, std::int64_t> RangeOf(PropertyType type) {
  switch (type) {
    case Type::kSmallInteger:
      return {-32768, 32767};
    case Type::kBorderStyle:
    case Type::kBiDiMode:
      return {0, 3};
    case Type::kPrintScale:
      return {0, 2};
    default:
      return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  }
}

bool IsIntegerType(PropertyType type) {
  return type != Type::kBoolean && type != Type::kText && type != Type::kFont;
}

// "<face>,<points>" with ",bold" and ",italic": a face, points 1 to 1000;
// none for any other text.
std::optional<text::FontSpec> FontOfText(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  text::FontSpec font;
  font.face = std::string(TrimSpace(text.substr(0, comma)));
  if (font.face.empty()) return std::nullopt;
  std::string_view rest = text.substr(comma + 1);
  const std::size_t next = rest.find(',');
  const std::optional<std::int32_t> points = ParseInt32(TrimSpace(rest.substr(0, next)));
  if (!points || *points < 1 || *points > 1000) return std::nullopt;
  font.size = *points;
  while (rest.find(',') != std::string_view::npos) {
    rest = rest.substr(rest.find(',') + 1);
    const std::string style = ToLower(TrimSpace(rest.substr(0, rest.find(','))));
    if (style == "bold")
      font.bold = true;
    else if (style == "italic")
      font.italic = true;
    else
      return std::nullopt;
  }
  return font;
}

}  // namespace

std::span<const PropertyInfo> ControlProperties() { return kProperties; }

const PropertyInfo* FindProperty(std::string_view name) {
  for (const PropertyInfo& p : kProperties)
    if (EqualsNoCase(p.name, name)) return &p;
  return nullptr;
}

const PropertyInfo* FindProperty(int dispid) {
  for (const PropertyInfo& p : kProperties)
    if (p.dispid == dispid) return &p;
  return nullptr;
}

// ---- The control's form ----

class TKvlDnld::ControlForm {
 public:
  explicit ControlForm(TKvlDnld& control) {
    form.setName("KvlDnld");
    form.setClientSize(kFormWidth, kFormHeight);
    path_label = &Add<ui::Label>("PathLabel", {8, 72, 201, 17});
    href_label = &Add<ui::Label>("HrefLabel", {8, 96, 209, 17});
    kvl = &Add<ui::Button>("kvl", {32, 32, 65, 33});
    kvl->setText("kvl");
    kvl->onClick = [&control](ui::Control&) { control.kvlClick(); };
    close = &Add<ui::Button>("CloseButton", {120, 32, 65, 33});
    close->setText("Close");
    close->onClick = [&control](ui::Control&) { control.CloseButtonClick(); };
    progress = &Add<ui::ProgressBar>("Progress", {48, 120, 121, 17});
    status = &Add<ui::Label>("StatusPanel", {0, 144, 225, 17});
    form.onActivate = [&control](ui::Form&) { control.ActivateEvent(); };
    form.onDeactivate = [&control](ui::Form&) { control.DeactivateEvent(); };
    form.onClick = [&control](ui::Form&) { control.ClickEvent(); };
    form.onDoubleClick = [&control](ui::Form&) { control.DblClickEvent(); };
    form.onKeyPress = [&control](ui::Form&, char& key) { control.KeyPressEvent(key); };
    form.onPaint = [&control](ui::Form& f) {
      const ui::Rect client{0, 0, f.clientWidth(), f.clientHeight()};
      ui::fillRect(f.surface(), client, f.color());
      if (control.AxBorderStyle() == kBorderSunken) ui::sunkenEdge(f.surface(), client);
      if (control.AxBorderStyle() == kBorderRaised) ui::raisedEdge(f.surface(), client);
      control.PaintEvent();
    };
  }

  template <class T>
  T& Add(const char* name, ui::Rect bounds) {
    auto c = std::make_unique<T>(form);
    c->setName(name);
    c->setBounds(bounds);
    return form.own(std::move(c));
  }

  ui::Form form;
  ui::Label* path_label = nullptr;
  ui::Label* href_label = nullptr;
  ui::Button* kvl = nullptr;
  ui::Button* close = nullptr;
  ui::ProgressBar* progress = nullptr;
  ui::Label* status = nullptr;
};

// ---- The control ----

TKvlDnld::TKvlDnld() : PathLabel_(os::ProgramFile()), error_box_(ShowErrorBox) {}

TKvlDnld::~TKvlDnld() {
  if (form_) DestroyEvent();
}

void TKvlDnld::SetLocationHref(std::string value) {
  LocationHref_ = std::move(value);
  HrefLabel_ = DecodeSpaces(LocationHref_);
  ApplyToForm();
}

StartOutcome TKvlDnld::SetStarted(bool value) {
  Started_ = value;
  return value ? Start() : StartOutcome::kNotStarted;
}

PropertyValue TKvlDnld::GetProperty(const PropertyInfo& p) const {
  const FormProperties& f = form_properties_;
  const std::string_view name = p.name;
  if (name == "Visible") return f.Visible;
  if (name == "AutoScroll") return f.AutoScroll;
  if (name == "AutoSize") return f.AutoSize;
  if (name == "AxBorderStyle") return f.AxBorderStyle;
  if (name == "Caption") return f.Caption;
  if (name == "Color") return f.Color;
  if (name == "Font") return f.Font;
  if (name == "KeyPreview") return f.KeyPreview;
  if (name == "PixelsPerInch") return f.PixelsPerInch;
  if (name == "PrintScale") return f.PrintScale;
  if (name == "Scaled") return f.Scaled;
  if (name == "Active") return form_ != nullptr && form_->form.active();
  if (name == "DropTarget") return f.DropTarget;
  if (name == "HelpFile") return f.HelpFile;
  if (name == "DoubleBuffered") return f.DoubleBuffered;
  if (name == "Enabled") return f.Enabled;
  if (name == "BiDiMode") return f.BiDiMode;
  if (name == "Cursor") return f.Cursor;
  if (name == "KvqFileName") return KvqFileName_;
  if (name == "LocationHref") return LocationHref_;
  if (name == "Started") return Started_;
  if (name == "ReturnValue") return ReturnValue_;
  if (name == "StartingValue") return StartingValue_;
  if (name == "KvqVersion") return KvqVersion_;
  return StartingPage_;
}

PropertyError TKvlDnld::SetProperty(const PropertyInfo& p, const PropertyValue& value) {
  if (p.read_only) return PropertyError::kReadOnly;
  const std::string_view name = p.name;
  FormProperties& f = form_properties_;
  if (p.type == Type::kBoolean) {
    const bool* on = std::get_if<bool>(&value);
    if (on == nullptr) return PropertyError::kWrongType;
    if (name == "Started") {
      SetStarted(*on);
      return PropertyError::kNone;
    }
    bool* field = name == "Visible"          ? &f.Visible
                  : name == "AutoScroll"     ? &f.AutoScroll
                  : name == "AutoSize"       ? &f.AutoSize
                  : name == "KeyPreview"     ? &f.KeyPreview
                  : name == "Scaled"         ? &f.Scaled
                  : name == "DropTarget"     ? &f.DropTarget
                  : name == "DoubleBuffered" ? &f.DoubleBuffered
                                             : &f.Enabled;
    *field = *on;
  } else if (IsIntegerType(p.type)) {
    const std::int32_t* number = std::get_if<std::int32_t>(&value);
    if (number == nullptr) return PropertyError::kWrongType;
    const auto [low, high] = RangeOf(p.type);
    if (*number < low || *number > high) return PropertyError::kOutOfRange;
    if (name == "KvqVersion") {
      KvqVersion_ = *number;
    } else if (name == "StartingValue") {
      StartingValue_ = *number;
    } else {
      std::int32_t* field = name == "AxBorderStyle"   ? &f.AxBorderStyle
                            : name == "Color"         ? &f.Color
                            : name == "PixelsPerInch" ? &f.PixelsPerInch
                            : name == "PrintScale"    ? &f.PrintScale
                            : name == "BiDiMode"      ? &f.BiDiMode
                                                      : &f.Cursor;
      *field = *number;
    }
  } else {
    const std::string* text = std::get_if<std::string>(&value);
    if (text == nullptr) return PropertyError::kWrongType;
    if (p.type == Type::kFont && !FontOfText(*text)) return PropertyError::kOutOfRange;
    if (name == "KvqFileName")
      SetKvqFileName(*text);
    else if (name == "LocationHref")
      SetLocationHref(*text);
    else if (name == "StartingPage")
      SetStartingPage(*text);
    else if (name == "Caption")
      f.Caption = *text;
    else if (name == "Font")
      f.Font = *text;
    else
      f.HelpFile = *text;
  }
  ApplyToForm();
  return PropertyError::kNone;
}

// ---- Events: each reaches the sink when the host has connected one ----

void TKvlDnld::Fire(int dispid, std::int16_t* key) {
  if (EventSink_ != nullptr) EventSink_->Fire(dispid, key);
}

void TKvlDnld::ActivateEvent() { Fire(KvlDnldEvents::kOnActivate); }
void TKvlDnld::ClickEvent() { Fire(KvlDnldEvents::kOnClick); }
void TKvlDnld::CreateEvent() { Fire(KvlDnldEvents::kOnCreate); }
void TKvlDnld::DblClickEvent() { Fire(KvlDnldEvents::kOnDblClick); }
void TKvlDnld::DeactivateEvent() { Fire(KvlDnldEvents::kOnDeactivate); }
void TKvlDnld::DestroyEvent() { Fire(KvlDnldEvents::kOnDestroy); }
void TKvlDnld::PaintEvent() { Fire(KvlDnldEvents::kOnPaint); }

void TKvlDnld::KeyPressEvent(char& key) {
  std::int16_t value = static_cast<unsigned char>(key);
  Fire(KvlDnldEvents::kOnKeyPress, &value);
  key = static_cast<char>(value & 0xFF);
}

// ---- Locations ----

std::string TKvlDnld::FolderOfUrl(std::string_view text) {
  const std::size_t last = text.find_last_of("/\\");
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last + 1));
}

std::string TKvlDnld::ResolveLocation() const {
  if (KvqFileName_.empty()) return {};
  const bool relative = IsRelativeUrl(KvqFileName_) && !IsRemoteFolder(KvqFileName_);
  std::string location = relative ? FolderOfUrl(LocationHref_) + KvqFileName_ : KvqFileName_;
  if (StartsWithNoCase(location, "file://")) {
    // "file:///c:/x" names the drive path "c:/x"; "file:///home/x" the rooted
    // path "/home/x" of this machine; "file://localhost/x" is "/x", and a
    // file address with another host names a share ("//host/x").
    std::string_view rest = std::string_view(location).substr(7);
    if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    if (!rest.empty() && rest[0] == '/') {
      if (HasDrive(rest.substr(1))) rest.remove_prefix(1);
      location = std::string(rest);
    } else {
      location = "//" + std::string(rest);
    }
  }
  // A folder (an unpacked project) is its own folder of packs and media,
  // however it was written.
  return FolderLocation(std::move(location));
}

// ---- Starting ----

StartOutcome TKvlDnld::Start() {
  if (Running()) return StartOutcome::kBusy;
  const std::string location = ResolveLocation();
  LocalPath_ = UrlToPath(location);
  if (location.empty()) {
    ShowBox("Error opening file", "No filename specified", true);
    return StartOutcome::kNoFileName;
  }
  // Without a player nothing is fetched either.
  if (!shell_factory_) return StartOutcome::kNoShell;
  if (IsRemoteFolder(location)) return Download(location);
  return Run(location);
}

StartOutcome TKvlDnld::Download(const std::string& address) {
  if (Running()) return StartOutcome::kBusy;
  download_problem_.clear();
  const std::optional<WebAddress> web = ParseWebAddress(address);
  if (!web || CachePathOf(*web, {}).empty()) {
    LocalPath_.clear();
    ShowBox("Error opening file", "No filename specified", true);
    return StartOutcome::kNoFileName;
  }
  remote_folder_ = web->folder;
  // The project's folder in the download cache, with the media folders in
  // it: when one is not the user's own, this is said, and a folder of the
  // run's own stands in for the cache until the run ends.
  const os::CacheFolder cache(CacheFolderOf(*web, {}), {"wav", "avi"});
  if (say_ && !cache.Problem().empty()) say_(cache.Problem());
  if (cache.Path().empty()) {
    // The line above said why.
    LocalPath_.clear();
    download_problem_ = "no folder to download into";
    return OnStopBinding(kBindFailed);
  }
  LocalPath_ = CachePathOf(*web, cache.Top());
  if (os::FileExists(LocalPath_) && CachedVersionOk()) return RunProject(LocalPath_, true);

  downloading_ = true;
  const bool shown = ShowFormForDownload();
  // The transfer takes the address with what it cannot carry escaped; the
  // progress and the cache keep the address as the host gave it.
  const net::DownloadRequest request{EscapeForTransfer(web->fetch_url, AddressPart::kAddress),
                                     LocalPath_};
  const net::DownloadResult result = Fetch(request, web->fetch_url);
  downloading_ = false;
  // The progress is over before the project runs or the failure's box comes.
  if (shown) form_->form.hide();
  if (download_observer_ != nullptr) download_observer_->Ended();
  std::uint32_t code = 0;
  if (result.status == net::DownloadStatus::kHttpError && result.http_status > 1)
    code = static_cast<std::uint32_t>(result.http_status);
  else if (result.status != net::DownloadStatus::kDone)
    code = kBindFailed;
  if (code != 0) {
    // Why is said before the box, which says only the number.
    download_problem_ = result.message;
    if (say_) say_(DownloadFailure());
  }
  // The program is ending: nothing to say in a box.
  if (result.status == net::DownloadStatus::kCancelled) return StartOutcome::kDownloadFailed;
  // A body that is no packed project whose tables open (a server's page
  // sent with status 200, a file cut short, garbage after a right signature
  // and size, a table list that leads to no table or to a damaged header)
  // is reported by the project's open; it is not kept as the cached copy,
  // so the next start asks the server again. The run removes it before its
  // first box, and what is left of it goes when the run has ended.
  damaged_body_ = code == 0 && !ReadableProjectVersion(LocalPath_);
  const StartOutcome outcome = OnStopBinding(code);
  if (damaged_body_) os::CacheFolder::RemoveFile(LocalPath_);
  damaged_body_ = false;
  return outcome;
}

net::DownloadResult TKvlDnld::Fetch(const net::DownloadRequest& request, const std::string& shown) {
  const net::ProgressFunction progress = [this, status = shown](const net::DownloadProgress& p) {
    OnProgress(p.received, p.total, status);
  };
  ui::Application* app = ui::Application::instance();
  // Without a loop to wait in, the download blocks and reports on this thread.
  if (app == nullptr) return net::DownloadToFile(request, progress);

  std::optional<net::DownloadResult> result;
  ui::OutsideWork waiting;
  net::Download download(request,
                         [app](std::function<void()> work) { app->post(std::move(work)); });
  download.setOnProgress(progress);
  download.setOnDone([&result](const net::DownloadResult& r) { result = r; });
  download.start();
  app->runUntil([&result] { return result.has_value(); });
  if (result) return *result;
  net::DownloadResult stopped;  // the application quit first
  stopped.status = net::DownloadStatus::kCancelled;
  stopped.message = "the download was stopped";
  return stopped;
}

bool TKvlDnld::ShowFormForDownload() {
  if (ui::Application::instance() == nullptr || !form_properties_.Visible) return false;
  MakeForm();
  if (form_->form.visible()) return false;
  CentreOn(form_->form, nullptr);
  form_->form.show();
  return true;
}

bool TKvlDnld::CachedVersionOk() const {
  const std::optional<std::int32_t> version = ReadableProjectVersion(LocalPath_);
  return version && *version >= KvqVersion_;
}

void TKvlDnld::OnProgress(std::int64_t progress, std::int64_t maximum,
                          const std::string& status_text) {
  ProgressMax_ = std::max<std::int64_t>(maximum, 0);
  ProgressPosition_ = std::clamp<std::int64_t>(progress, 0, ProgressMax_);
  Status_ = status_text;
  ApplyToForm();
  if (download_observer_ != nullptr) download_observer_->Progress(progress, maximum, status_text);
}

StartOutcome TKvlDnld::OnStopBinding(std::uint32_t result) {
  if (result <= 1) return RunProject(LocalPath_, true);
  ShowBox(std::to_string(result), "hRes < 0", false);
  return StartOutcome::kDownloadFailed;
}

std::string TKvlDnld::PlayedFile(const std::string& location) { return DecodeSpaces(location); }

StartOutcome TKvlDnld::Run(const std::string& path) { return RunProject(path, false); }

StartOutcome TKvlDnld::RunProject(const std::string& path, bool remote) {
  if (Shell_) return StartOutcome::kBusy;
  if (!shell_factory_) return StartOutcome::kNoShell;

  ShellReturnRecord return_record;
  ShellLaunch launch;
  launch.StartingValue = StartingValue_;
  // A downloaded project's local name was decoded once when it was made:
  // it is opened as it is.
  launch.Location = remote ? path : PlayedFile(path);
  launch.FolderURL = remote ? remote_folder_ : FolderOfUrl(ResolveLocation());
  launch.LocalFolder = FolderOfUrl(LocalPath_);
  launch.StartingPage = StartingPage_;
  if (remote && damaged_body_) launch.DamagedBody = path;

  // The shell is freed however the modal run ends, exceptions included, so a
  // later start finds no run going on.
  struct ShellReset {
    TKvlDnld& control;
    ~ShellReset() {
      control.Shell_.reset();
      if (control.form_ && control.form_->form.visible()) control.form_->form.activate();
    }
  } reset{*this};

  Shell_ = shell_factory_->CreateShell(*this, launch, return_record);
  if (!Shell_) return StartOutcome::kNoShell;
  Shell_->ShowModal();
  ReturnValue_ = return_record.ID;
  return StartOutcome::kRan;
}

void TKvlDnld::ShowBox(const std::string& caption, const std::string& text, bool error_icon) {
  if (error_box_) error_box_(caption, text);
  if (ui::Application::instance() != nullptr)
    ui::showMessageBox(caption, text, error_icon ? ui::BoxIcon::Error : ui::BoxIcon::None);
}

// ---- The form ----

void TKvlDnld::MakeForm() {
  if (form_ || ui::Application::instance() == nullptr) return;
  form_ = std::make_unique<ControlForm>(*this);
  ApplyToForm();
  CreateEvent();
}

void TKvlDnld::ApplyToForm() {
  if (!form_) return;
  const FormProperties& f = form_properties_;
  ui::Form& form = form_->form;
  form.setCaption(f.Caption);
  const std::uint32_t colour = gfx::resolveColour(static_cast<gfx::Colour>(f.Color));
  if (colour != form.color()) {
    form.setColor(colour);
    form.invalidate();
  }
  form.setKeyPreview(f.KeyPreview);
  // The form's font and cursor are its controls' too.
  const text::FontSpec font = FontOfText(f.Font).value_or(ui::dialogFont());
  for (ui::Label* label : {form_->path_label, form_->href_label, form_->status}) {
    label->setColor(colour);
    label->setFont(font);
  }
  for (ui::Button* button : {form_->kvl, form_->close}) button->setFont(font);
  // BiDiMode is the form's reading order, its controls' too: right to left
  // in every mode but bdLeftToRight, with the labels' alignment turned to
  // the right only in bdRightToLeft. (The modes without the alignment differ
  // only in where scroll bars stand; the form has none.)
  const ui::Reading reading{f.BiDiMode != kBiDiLeftToRight, f.BiDiMode == kBiDiRightToLeft};
  for (ui::Label* label : {form_->path_label, form_->href_label, form_->status})
    label->setReading(reading);
  for (ui::Button* button : {form_->kvl, form_->close}) button->setReading(reading);
  form.setCursor(f.Cursor);
  // A single border is the platform's; sunken and raised are two-tone edges that the form paints
  // along the inside of its picture, without the platform's border.
  const ui::BorderStyle border =
      f.AxBorderStyle == kBorderSingle ? ui::BorderStyle::Single : ui::BorderStyle::None;
  if (border != form.border()) form.setBorder(border);
  if (f.AxBorderStyle != painted_border_) {
    painted_border_ = f.AxBorderStyle;
    form.invalidate();
  }
  // The edge is the form's frame: the controls sit inside it, as they sit
  // inside a border, so none of them covers it (auto size included).
  form.setEdge(f.AxBorderStyle == kBorderSunken || f.AxBorderStyle == kBorderRaised ? kEdgeWidth
                                                                                    : 0);
  form.setAutoScroll(f.AutoScroll);
  form.setAutoSize(f.AutoSize);
  form_->path_label->setText(PathLabel_);
  form_->href_label->setText(HrefLabel_);
  form_->status->setText(Status_);
  form_->progress->setRange(0, ProgressMax_);
  form_->progress->setPosition(ProgressPosition_);
  // Enabled is the form's: a disabled form takes no click or key at all.
  form.setEnabled(f.Enabled);
  // Visible hides the form; set back to true, it shows the form it hid.
  if (form.visible() && !f.Visible) {
    form.hide();
    hidden_ = true;
  } else if (f.Visible && hidden_) {
    hidden_ = false;
    form.show();
  }
}

bool TKvlDnld::ShowForm() {
  ui::Application* app = ui::Application::instance();
  if (app == nullptr) return false;
  MakeForm();
  CentreOn(form_->form, nullptr);
  // Visible false keeps the form hidden, also when it was set before the
  // form was made: nothing shows and nothing is activated, and setting
  // Visible true shows it.
  if (!form_properties_.Visible) {
    hidden_ = true;
    return true;
  }
  app->runModal(form_->form);
  return true;
}

void TKvlDnld::kvlClick() { Start(); }

void TKvlDnld::CloseButtonClick() {
  if (form_) form_->form.close();
}

}  // namespace kv
