// The download dialog TDownload: a small modal dialog that fetches one file
// from the project's folder address into its local folder while it shows a
// progress bar: a page's resource pack, or a sound or video that a pack
// lists (from the folders "wav/" and "avi/" beside the project). Cancel
// closes the dialog but does not stop the transfer: the caller still waits
// for it, and its end sets the result.
//
// TDownloadFetcher is the ResourceFetcher that the player installs for a
// project from a web address: each fetch shows one dialog, centred on the
// current window, and a download that failed is said with its address and
// the reason (the server's answer, or why the transfer broke off).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "store/record_list.h"
#include "store/resource_fetch.h"

namespace kv {
namespace net {
class Download;
struct DownloadResult;
}  // namespace net
namespace ui {
class Button;
class Form;
class OutsideWork;
class ProgressBar;
class Timer;
}  // namespace ui

class TDownload {
 public:
  static constexpr int kClientWidth = 211;
  static constexpr int kClientHeight = 107;
  static constexpr int kStartDelayMs = 100;
  // Result's ID: not finished or cancelled, downloaded, failed.
  static constexpr std::int32_t kNotFinished = 0;
  static constexpr std::int32_t kDownloaded = 1;
  static constexpr std::int32_t kFailed = 2;

  // The dialog fetches folder_url + Subfolder + FileName into local_folder +
  // Subfolder + FileName; result (owned by the caller) receives the outcome.
  TDownload(std::string folder_url, std::string local_folder, RxRecord& result);
  ~TDownload();
  TDownload(const TDownload&) = delete;
  TDownload& operator=(const TDownload&) = delete;

  // Fields the caller fills before showing it.
  std::string URL;
  std::string LocalPath;
  std::string FileName;
  std::string Subfolder;  // "wav/", "avi/" or empty

  ui::Form& Form() { return *form_; }
  ui::ProgressBar& Progress() { return *progress_; }
  // Why the download failed, for people; empty unless the result is kFailed.
  const std::string& Problem() const { return problem_; }
  // Shows the dialog modally and returns when the download has ended. After
  // Cancel the wait goes on without the dialog, the other forms still
  // taking no input.
  void ShowModal();

  void FormShow();
  void StartTimer();
  void OnProgress(std::int64_t progress, std::int64_t maximum);
  void OnStopBinding(const net::DownloadResult& result);
  void CancelButtonClick();

 private:
  void WaitForTransfer();

  std::string folder_url_;
  std::string local_folder_;
  RxRecord& result_;
  std::unique_ptr<ui::Form> form_;
  ui::ProgressBar* progress_ = nullptr;
  ui::Button* cancel_ = nullptr;
  std::unique_ptr<ui::Timer> start_;
  // The modal run that waits for a transfer after Cancel: a form off the
  // desktop, up while the wait lasts.
  std::unique_ptr<ui::Form> cancelled_wait_;
  std::unique_ptr<ui::OutsideWork> waiting_;
  std::unique_ptr<net::Download> download_;
  std::string problem_;
};

class TDownloadFetcher : public ResourceFetcher {
 public:
  // say hears "<address>: <why>" for each download that failed (none: not said).
  explicit TDownloadFetcher(std::function<void(const std::string&)> say = {})
      : say_(std::move(say)) {}
  bool Fetch(const FetchRequest& request) override;

 private:
  std::function<void(const std::string&)> say_;
};

}  // namespace kv
