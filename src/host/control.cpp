#include "host/control.h"

#include <cctype>
#include <utility>

#include "store/paths.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

bool HasDrive(std::string_view text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

}  // namespace

TKvlDnld::TKvlDnld() : error_box_(ShowErrorBox) {}

TKvlDnld::~TKvlDnld() = default;

void TKvlDnld::SetLocationHref(std::string value) {
  LocationHref_ = std::move(value);
  HrefLabel_ = DecodeSpaces(LocationHref_);
}

StartOutcome TKvlDnld::SetStarted(bool value) {
  Started_ = value;
  return value ? Start() : StartOutcome::kNotStarted;
}

std::string TKvlDnld::FolderOfUrl(std::string_view text) {
  const std::size_t last = text.find_last_of("/\\");
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last + 1));
}

std::string TKvlDnld::ResolveLocation() const {
  if (KvqFileName_.empty()) return {};
  std::string location =
      IsRelativeUrl(KvqFileName_) ? FolderOfUrl(LocationHref_) + KvqFileName_ : KvqFileName_;
  if (StartsWithNoCase(location, "file:///")) {
    // "file:///c:/x" names the drive path "c:/x"; on this machine
    // "file:///home/x" names the rooted path "/home/x", so its root stays.
    const std::string_view rest = std::string_view(location).substr(8);
    location.erase(0, HasDrive(rest) ? 8 : 7);
  }
  return location;
}

StartOutcome TKvlDnld::Start() {
  if (Shell_) return StartOutcome::kBusy;
  const std::string location = ResolveLocation();
  LocalPath_ = UrlToPath(location);
  if (location.empty()) {
    if (error_box_) error_box_("Error opening file", "No filename specified");
    return StartOutcome::kNoFileName;
  }
  if (IsRemoteFolder(location)) return StartOutcome::kRemoteLocation;
  return Run(location);
}

StartOutcome TKvlDnld::Run(const std::string& path) {
  if (Shell_) return StartOutcome::kBusy;
  if (!shell_factory_) return StartOutcome::kNoShell;

  ShellReturnRecord return_record;
  ShellLaunch launch;
  launch.StartingValue = StartingValue_;
  launch.Location = DecodeSpaces(path);
  launch.FolderURL = FolderOfUrl(ResolveLocation());
  launch.LocalFolder = FolderOfUrl(LocalPath_);
  launch.StartingPage = StartingPage_;

  // The shell is freed however the modal run ends, exceptions included, so a
  // later start finds no run going on.
  struct ShellReset {
    std::unique_ptr<PlayerShell>& shell;
    ~ShellReset() { shell.reset(); }
  } reset{Shell_};

  Shell_ = shell_factory_->CreateShell(*this, launch, return_record);
  if (!Shell_) return StartOutcome::kNoShell;
  Shell_->ShowModal();
  ReturnValue_ = return_record.ID;
  return StartOutcome::kRan;
}

}  // namespace kv
