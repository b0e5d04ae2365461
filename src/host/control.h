// The control that a host program drives: it holds where the project file is
// and the options of a run as properties, resolves the location, downloads a
// project from a web address into the download cache (unless a recent
// enough copy is there), runs the player shell modally and, when the project
// has ended, publishes the project's return value. The whole run happens
// inside the one call that starts it.
//
// Every property has its name and dispatch number (ControlProperties), so a
// host can set and get it either way (the embedding interface, kvplay.h,
// does). The events of the control's own small form reach the host through
// the event sink it connects.
//
// The player shell is reached through PlayerShellFactory, so the control
// never names the shell's class: the host program installs the factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kv {

namespace net {
struct DownloadRequest;
struct DownloadResult;
}  // namespace net
struct WebAddress;
class TKvlDnld;

// The record through which the shell hands back the project's return value:
// the project writes the value into ID (0 when it sets none).
struct ShellReturnRecord {
  std::string Name;
  std::int32_t ID = 0;
};

// What the control gives the player shell for one run.
struct ShellLaunch {
  std::int32_t StartingValue = 0;
  std::string Location;     // the project file to open, each %20 shown as a blank
  std::string FolderURL;    // the folder that page packs and media files are fetched from
  std::string LocalFolder;  // the folder where fetched files are stored
  std::string StartingPage;
  // The project file when it is a body this run fetched that does not open
  // as a project: the shell removes it before the run's first box (the open
  // says its fault in one), so that a run ended while that box is up leaves
  // nothing behind. Empty for every other run: a file the user named stays.
  std::string DamagedBody;
};

// The player shell as the control sees it: created for one run, shown
// modally (the project runs to its end inside ShowModal), then freed.
class PlayerShell {
 public:
  virtual ~PlayerShell() = default;
  virtual void ShowModal() = 0;
};

class PlayerShellFactory {
 public:
  virtual ~PlayerShellFactory() = default;
  // A new shell for one run; `return_record` outlives the shell.
  virtual std::unique_ptr<PlayerShell> CreateShell(TKvlDnld& owner, const ShellLaunch& launch,
                                                   ShellReturnRecord& return_record) = 0;
};

// How a start ended, for the host program.
enum class StartOutcome {
  kRan,             // the shell ran and has returned; ReturnValue holds the result
  kNoFileName,      // no location: the "Error opening file" box was shown
  kBusy,            // a download or a run is going on; nothing was done
  kDownloadFailed,  // the project could not be downloaded: its box was shown
  kNoShell,         // no player shell is installed; nothing ran
  kNotStarted,      // Started was set false: nothing to do
};

// ---- Properties ----

// The value of a property: Boolean, 32-bit integer (small integers,
// enumerations and colours too) or text (the font too).
using PropertyValue = std::variant<bool, std::int32_t, std::string>;

enum class PropertyType {
  kBoolean,
  kInteger,       // 32-bit
  kSmallInteger,  // 16-bit
  kText,
  kColour,       // 0x00BBGGRR, or a system colour (top bit set)
  kFont,         // text: "<face>,<points>" with ",bold" and ",italic" as they apply
  kBorderStyle,  // afbNone 0, afbSingle 1, afbSunken 2, afbRaised 3
  kPrintScale,   // poNone 0, poProportional 1, poPrintToFit 2
  kBiDiMode,     // bdLeftToRight 0 .. bdRightToLeftReadingOnly 3
};

struct PropertyInfo {
  const char* name;
  int dispid;
  PropertyType type;
  bool read_only;
};

// Every property in declaration order.
std::span<const PropertyInfo> ControlProperties();
// By name (any letter case) or by dispatch number; null when none.
const PropertyInfo* FindProperty(std::string_view name);
const PropertyInfo* FindProperty(int dispid);

// Why setting a property failed.
enum class PropertyError { kNone, kReadOnly, kWrongType, kOutOfRange };

// ---- Events ----

// The host's event sink. Each event has its dispatch number.
class KvlDnldEvents {
 public:
  static constexpr int kOnActivate = 1;
  static constexpr int kOnClick = 2;
  static constexpr int kOnCreate = 3;
  static constexpr int kOnDblClick = 4;
  static constexpr int kOnDestroy = 5;
  static constexpr int kOnDeactivate = 6;
  static constexpr int kOnKeyPress = 10;
  static constexpr int kOnPaint = 15;

  virtual ~KvlDnldEvents() = default;
  // key is set only for OnKeyPress: the key character, which the sink may
  // change (its low byte becomes the key).
  virtual void Fire(int dispid, std::int16_t* key) = 0;
};

// Sees the project file's download as the control's form shows it: each
// step of its progress (the bytes so far, the announced size or -1, the
// status text), then its end, before the project runs or the box of a
// failed download comes.
class DownloadObserver {
 public:
  virtual ~DownloadObserver() = default;
  virtual void Progress(std::int64_t received, std::int64_t total, const std::string& status) = 0;
  virtual void Ended() = 0;
};

// ---- The control ----

class TKvlDnld {
 public:
  // Shows a message box (caption, text). By default the box goes through the
  // utilities' box operation (standard error when no utilities object
  // exists yet, as before a run); with an application running, the box is
  // also shown on screen (and traced).
  using ErrorBoxFn = std::function<void(const std::string& caption, const std::string& text)>;
  // Says a line to people (standard error, in the program).
  using SayFn = std::function<void(const std::string& line)>;

  // The control's form: caption, client size.
  static constexpr int kFormWidth = 234;
  static constexpr int kFormHeight = 187;
  // A download's result as the binding reports it: 0 done; the HTTP status
  // when the server answered with an error; kBindFailed for any other failure.
  static constexpr std::uint32_t kBindFailed = 2;

  TKvlDnld();
  TKvlDnld(const TKvlDnld&) = delete;
  TKvlDnld& operator=(const TKvlDnld&) = delete;
  ~TKvlDnld();

  // ---- The control's own properties ----
  const std::string& GetKvqFileName() const { return KvqFileName_; }
  void SetKvqFileName(std::string value) { KvqFileName_ = std::move(value); }
  std::int32_t GetKvqVersion() const { return KvqVersion_; }
  void SetKvqVersion(std::int32_t value) { KvqVersion_ = value; }
  const std::string& GetLocationHref() const { return LocationHref_; }
  // Stores the address and shows it in the href label with each %20 as a blank.
  void SetLocationHref(std::string value);
  bool GetStarted() const { return Started_; }
  // Stores the value; true starts a run (Start). Started is never reset.
  StartOutcome SetStarted(bool value);
  std::int32_t GetReturnValue() const { return ReturnValue_; }
  std::int32_t GetStartingValue() const { return StartingValue_; }
  void SetStartingValue(std::int32_t value) { StartingValue_ = value; }
  const std::string& GetStartingPage() const { return StartingPage_; }
  void SetStartingPage(std::string value) { StartingPage_ = std::move(value); }

  // ---- Every property by its description ----
  PropertyValue GetProperty(const PropertyInfo& property) const;
  // Setting Started true starts a run, as SetStarted does.
  PropertyError SetProperty(const PropertyInfo& property, const PropertyValue& value);

  // ---- Events ----
  // Not owned; none disconnects.
  void EventSinkChanged(KvlDnldEvents* sink) { EventSink_ = sink; }
  void ActivateEvent();
  void ClickEvent();
  void CreateEvent();
  void DblClickEvent();
  void DeactivateEvent();
  void DestroyEvent();
  void KeyPressEvent(char& key);
  void PaintEvent();

  // ---- State ----
  // AxBorderStyle, with its values.
  static constexpr std::int32_t kBorderSingle = 1;
  static constexpr std::int32_t kBorderSunken = 2;
  static constexpr std::int32_t kBorderRaised = 3;
  // BiDiMode, with its values (bdRightToLeftNoAlign 2 and
  // bdRightToLeftReadingOnly 3 read right to left as well).
  static constexpr std::int32_t kBiDiLeftToRight = 0;
  static constexpr std::int32_t kBiDiRightToLeft = 1;
  // The depth of a sunken or raised edge, in pixels.
  static constexpr int kEdgeWidth = 2;
  std::int32_t AxBorderStyle() const { return form_properties_.AxBorderStyle; }
  // The local file of the project, as the last start resolved it.
  const std::string& LocalPath() const { return LocalPath_; }
  // The texts of the href label, the path label and the status panel, and
  // the progress bar's maximum and position.
  const std::string& HrefLabelText() const { return HrefLabel_; }
  const std::string& PathLabelText() const { return PathLabel_; }
  const std::string& StatusText() const { return Status_; }
  std::int64_t ProgressMaximum() const { return ProgressMax_; }
  std::int64_t ProgressPosition() const { return ProgressPosition_; }
  // True while a download or a run is going on.
  bool Running() const { return Shell_ != nullptr || downloading_; }
  // What went wrong with the last download, for people; empty when nothing.
  const std::string& DownloadProblem() const { return download_problem_; }
  // The address of the last download that failed and why: "<address>: <why>".
  std::string DownloadFailure() const { return ResolveLocation() + ": " + download_problem_; }

  void SetShellFactory(PlayerShellFactory* factory) { shell_factory_ = factory; }
  // Not owned; none: nobody but the form sees the download.
  void SetDownloadObserver(DownloadObserver* observer) { download_observer_ = observer; }
  void SetErrorBox(ErrorBoxFn box) { error_box_ = std::move(box); }
  // Said through it (none: nothing is said): a folder of the download cache
  // that is not used, once a download; a download that failed or was
  // stopped, as DownloadFailure, before the box of a failed one comes.
  void SetSay(SayFn say) { say_ = std::move(say); }

  // The text up to and including its last "/" or "\"; empty when it has neither.
  static std::string FolderOfUrl(std::string_view text);
  // KvqFileName taken relative to the folder of LocationHref when it is
  // relative (not rooted, no drive, no scheme of http, https or file); a
  // "file:" address becomes the local path it names, and a local folder
  // ends in a separator. Empty when KvqFileName is.
  std::string ResolveLocation() const;

  // The file that a run of the local location opens: each %20 in it is a
  // blank.
  static std::string PlayedFile(const std::string& location);

  // Resolves the location and runs the project, downloading it first when
  // it is an http or https address (the control's button does the same).
  // Does nothing while a download or a run is going on.
  StartOutcome Start();
  // Runs the project at the local `path` in a new player shell and, when it
  // has ended, takes its return value.
  StartOutcome Run(const std::string& path);
  // Downloads the project at the address into the download cache, unless
  // the cache holds a copy that CachedVersionOk accepts, then runs it. A
  // cache folder that is not the user's own (os::CacheFolder) is said, and
  // the run downloads into a folder of its own, removed when it ends.
  StartOutcome Download(const std::string& address);
  // The copy at LocalPath is a packed project that opens with every table
  // its table list names readable, and its content version is at least
  // KvqVersion.
  bool CachedVersionOk() const;
  // The download's progress: the bar takes maximum and progress, the status
  // panel the text. While the project file downloads, the control's form
  // shows it: a form that is not up is shown for the download's time.
  void OnProgress(std::int64_t progress, std::int64_t maximum, const std::string& status_text);
  // The download's end: a result of 0 or 1 runs the project; any other shows
  // the box with the result as its caption and "hRes < 0".
  StartOutcome OnStopBinding(std::uint32_t result);

  // ---- The control's form ----
  // Shows the form (the "kvl" and "Close" buttons, progress bar, status
  // panel) and runs the loop until it closes or the application quits.
  // With Visible false the form is made but neither shown nor activated,
  // and the call returns at once. Needs a running application; false
  // without one.
  bool ShowForm();
  void kvlClick();
  void CloseButtonClick();
  // The form, when it has been made (it is made by ShowForm).
  class ControlForm;
  ControlForm* Form() const { return form_.get(); }

 private:
  StartOutcome RunProject(const std::string& path, bool remote);
  // Fetches the request; the progress shows `shown` as its status text.
  net::DownloadResult Fetch(const net::DownloadRequest& request, const std::string& shown);
  // Shows the form for a download when it is not up and may be; true when
  // it did.
  bool ShowFormForDownload();
  void ShowBox(const std::string& caption, const std::string& text, bool error_icon);
  void Fire(int dispid, std::int16_t* key = nullptr);
  void MakeForm();
  void ApplyToForm();

  // Fields of the control.
  KvlDnldEvents* EventSink_ = nullptr;
  std::string KvqFileName_;
  std::int32_t KvqVersion_ = 0;
  std::string LocationHref_;
  bool Started_ = false;
  std::int32_t ReturnValue_ = 0;
  std::int32_t StartingValue_ = 0;
  std::string StartingPage_;
  std::string LocalPath_;
  std::unique_ptr<PlayerShell> Shell_;

  // The form's properties.
  struct FormProperties {
    bool Visible = true;
    bool AutoScroll = false;
    bool AutoSize = false;
    std::int32_t AxBorderStyle = 0;  // afbNone
    std::string Caption = "KvlDnld";
    std::int32_t Color = static_cast<std::int32_t>(0x8000000F);  // the button face
    std::string Font = "MS Sans Serif,8";
    bool KeyPreview = false;
    std::int32_t PixelsPerInch = 96;
    std::int32_t PrintScale = 1;  // poProportional
    bool Scaled = true;
    bool DropTarget = false;
    std::string HelpFile;
    bool DoubleBuffered = false;
    bool Enabled = true;
    std::int32_t BiDiMode = 0;
    std::int32_t Cursor = 0;
  } form_properties_;

  std::string HrefLabel_;
  std::string PathLabel_;
  std::string Status_;
  std::int64_t ProgressMax_ = 100;
  std::int64_t ProgressPosition_ = 0;
  std::string remote_folder_;  // the folder address of a downloaded project
  std::string download_problem_;
  bool downloading_ = false;
  bool damaged_body_ = false;        // the body just fetched does not open as a project
  bool hidden_ = false;              // the form was hidden by Visible
  std::int32_t painted_border_ = 0;  // the AxBorderStyle the form's picture shows
  std::unique_ptr<ControlForm> form_;
  PlayerShellFactory* shell_factory_ = nullptr;
  DownloadObserver* download_observer_ = nullptr;
  ErrorBoxFn error_box_;
  SayFn say_;
};

}  // namespace kv
