#include "host/download_dialog.h"

#include "host/dialog_place.h"
#include "host/web_address.h"
#include "platform/net/download.h"
#include "platform/os/cache_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "store/paths.h"

namespace kv {

TDownload::TDownload(std::string folder_url, std::string local_folder, RxRecord& result)
    : folder_url_(std::move(folder_url)), local_folder_(std::move(local_folder)), result_(result) {
  form_ = std::make_unique<ui::Form>();
  form_->setName("Download");
  form_->setCaption("Downloading page ...");
  form_->setClientSize(kClientWidth, kClientHeight);
  // It needs nothing from the user: a headless run lets its clock run on to
  // the dialog's timer.
  form_->setSelfDriven(true);
  auto progress = std::make_unique<ui::ProgressBar>(*form_);
  progress->setName("Progress");
  progress->setBounds({16, 24, 177, 17});
  progress->setRange(0, 100);
  progress_ = &form_->own(std::move(progress));
  auto cancel = std::make_unique<ui::Button>(*form_);
  cancel->setName("CancelButton");
  cancel->setText("Cancel");
  cancel->setBounds({72, 64, 65, 33});
  cancel->onClick = [this](ui::Control&) { CancelButtonClick(); };
  cancel_ = &form_->own(std::move(cancel));
  start_ = std::make_unique<ui::Timer>(form_.get(), "Start", kStartDelayMs);
  start_->setOnTick([this](ui::Timer&) { StartTimer(); });
}

TDownload::~TDownload() {
  // A transfer still going on (the application quit, a stop request closed
  // the wait) is cancelled, which deletes its part; the worker is waited
  // for, and nothing it posted runs afterwards.
  download_.reset();
  waiting_.reset();
  start_.reset();
  cancelled_wait_.reset();
  form_.reset();
}

void TDownload::ShowModal() {
  FormShow();
  form_->showModal();
  // Closed from the desktop with its transfer going on: as after Cancel.
  WaitForTransfer();
}

void TDownload::WaitForTransfer() {
  if (!waiting_ || cancelled_wait_) return;
  // The caller waits for the transfer's end as it did under the dialog: in
  // a modal run of a form off the desktop, so that the other forms still
  // take no input; the end sets the result and ends the run.
  cancelled_wait_ = std::make_unique<ui::Form>();
  cancelled_wait_->setName("DownloadWait");
  cancelled_wait_->setOnDesktop(false);
  cancelled_wait_->setBorder(ui::BorderStyle::None);
  cancelled_wait_->setClientSize(0, 0);
  cancelled_wait_->setSelfDriven(true);
  cancelled_wait_->showModal();
}

void TDownload::FormShow() {
  // A folder of the download cache is made for the user alone, and one that
  // is not the user's own is not written in: the transfer fails and says so.
  os::CacheFolder::Open(local_folder_ + UrlToPath(Subfolder), true);
  URL = folder_url_ + Subfolder + FileName;
  LocalPath = local_folder_ + UrlToPath(Subfolder) + FileName;
  start_->setEnabled(true);
}

void TDownload::StartTimer() {
  start_->setEnabled(false);
  ui::Application* app = ui::Application::instance();
  if (app == nullptr) return;
  waiting_ = std::make_unique<ui::OutsideWork>();
  // The folder address is joined as given; the transfer takes it with what
  // it cannot carry escaped, and the file's name with every character
  // naming the file ("#" and "?" too).
  const std::string address = EscapeForTransfer(folder_url_ + Subfolder, AddressPart::kAddress) +
                              EscapeForTransfer(FileName, AddressPart::kFileName);
  download_ = std::make_unique<net::Download>(
      net::DownloadRequest{address, LocalPath},
      [app](std::function<void()> work) { app->post(std::move(work)); });
  download_->setOnProgress(
      [this](const net::DownloadProgress& p) { OnProgress(p.received, p.total); });
  download_->setOnDone([this](const net::DownloadResult& r) { OnStopBinding(r); });
  download_->start();
}

void TDownload::OnProgress(std::int64_t progress, std::int64_t maximum) {
  progress_->setRange(0, maximum);
  progress_->setPosition(progress);
}

void TDownload::OnStopBinding(const net::DownloadResult& result) {
  waiting_.reset();
  // A cancelled download leaves the result as it was.
  if (result.status != net::DownloadStatus::kCancelled)
    result_.ID = result.status == net::DownloadStatus::kDone ? kDownloaded : kFailed;
  if (result_.ID == kFailed) problem_ = result.message;
  form_->close();
  if (cancelled_wait_) cancelled_wait_->close();
}

void TDownload::CancelButtonClick() {
  form_->close();
  // The wait runs inside the dialog's own run, so the window below gets the
  // activation back once, when the transfer has ended.
  WaitForTransfer();
}

bool TDownloadFetcher::Fetch(const FetchRequest& request) {
  if (ui::Application::instance() == nullptr) return false;
  RxRecord result{"", TDownload::kNotFinished};
  TDownload dialog(request.source_folder, request.local_folder, result);
  dialog.FileName = request.file_name;
  dialog.Subfolder = request.subfolder;
  dialog.Form().setCaption(request.caption);
  CentreOn(dialog.Form(), CurrentWindowForm());
  dialog.ShowModal();
  if (result.ID == TDownload::kFailed && say_) say_(dialog.URL + ": " + dialog.Problem());
  return result.ID == TDownload::kDownloaded;
}

}  // namespace kv
