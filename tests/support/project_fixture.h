// Fixtures for the project object and its windows: a packed project written
// with the loaders' own column lists, a stand-in for the runtime window form
// (a real headless form that shows a page by loading its row), a form
// factory that makes them, a live stand-in the dispatcher can drive, and a
// recording stand-in for the player shell.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/page.h"
#include "core/project.h"
#include "core/window.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/text.h"
#include "support/loader_fixture.h"
#include "support/project_builder.h"

namespace kv::test {

// A fixed-width text from the packed file without its padding blanks.
inline std::string TrimmedText(const std::string& text) {
  return std::string(TrimTrailingBlanks(text));
}

// The table "project", the windows and the pages of a small project.
struct ProjectRows {
  NamedRow project{{"ID", std::int32_t{1}}, {"Name", "Demo"}, {"StartWindowID", std::int32_t{1}}};
  std::vector<NamedRow> windows;
  std::vector<NamedRow> pages;

  ProjectRows& Window(std::int32_t id, std::int32_t start_page, NamedRow more = {}) {
    more["ID"] = id;
    more["Name"] = "Window " + std::to_string(id);
    more["StartPageID"] = start_page;
    windows.push_back(std::move(more));
    return *this;
  }
  ProjectRows& Page(std::int32_t id, std::int32_t window, const std::string& name,
                    NamedRow more = {}) {
    more["ID"] = id;
    more["Name"] = name;
    more["WindowID"] = window;
    pages.push_back(std::move(more));
    return *this;
  }

  // The rows are written in ascending ID order, as the reader expects.
  ProjectBuilder Builder() const {
    ProjectBuilder b;
    auto sorted = [](std::vector<NamedRow> rows) {
      std::stable_sort(rows.begin(), rows.end(), [](const NamedRow& a, const NamedRow& b) {
        return a.at("ID").AsInt() < b.at("ID").AsInt();
      });
      return rows;
    };
    LxFieldRecord project_fields;
    TxProject::BuildFieldList(project_fields);
    AddRows(b, TxProject::kTable, project_fields, {project});
    TxWindowHelper windows_loader;
    AddKindRows(b, windows_loader, sorted(windows));
    TxPageHelper pages_loader;
    AddKindRows(b, pages_loader, sorted(pages));
    return b;
  }
};

// The runtime form's stand-in: shows a page by loading its row; closing
// tells the project, as the real form's close handler does.
class FakeWindowForm : public TxWindowForm {
 public:
  explicit FakeWindowForm(TxWindow& window, std::vector<std::string>* log)
      : window_id_(window.ID()), log_(log) {}

  ui::Form& PlatformForm() override { return form_; }
  bool ShowPage(std::int32_t page_id) override {
    if (log_) log_->push_back("show " + std::to_string(window_id_) + " " + std::to_string(page_id));
    if (page_id == close_on_page) {
      Close();  // as a form does when the page cannot be shown at all
      return false;
    }
    std::unique_ptr<TxEntity> page = TxPage::CreateByID(nullptr, page_id);
    page_.reset(static_cast<TxPage*>(page.release()));
    if (TxProject* project = Project()) project->NotePageShown(window_id_, page_id);
    return true;
  }
  TxPage* ShownPage() override { return page_.get(); }
  void Close() override {
    if (closed_) return;
    closed_ = true;
    if (log_) log_->push_back("close " + std::to_string(window_id_));
    form_.hide();
    if (TxProject* project = Project()) project->CloseWindow(window_id_);
  }
  void RequestClose() override { close_requested = true; }
  void SetPlayTimerEnabled(bool on) override { play_timer = on; }

  bool close_requested = false;
  bool play_timer = true;
  std::int32_t close_on_page = -1;

 private:
  std::int32_t window_id_;
  std::vector<std::string>* log_;
  ui::Form form_;
  std::unique_ptr<TxPage> page_;
  bool closed_ = false;
};

class FakeFormFactory : public TxWindowFormFactory {
 public:
  std::unique_ptr<TxWindowForm> CreateForm(TxWindow& window) override {
    auto form = std::make_unique<FakeWindowForm>(window, &log);
    form->close_on_page = close_on_page;
    return form;
  }
  std::vector<std::string> log;
  // Forms close themselves when asked to show this page.
  std::int32_t close_on_page = -1;
};

// The player shell's stand-in: records what the project asks of it.
class RecordingShell : public TxProjectShell {
 public:
  void StartCloseTimer() override { ++close_timer_starts; }
  void StartCloseWindowTimer() override { ++close_window_timer_starts; }
  void CloseShell() override { ++shell_closes; }
  std::string FolderURL() const override { return folder_url; }
  std::string LocalFolder() const override { return local_folder; }
  std::string StartingPage() const override { return starting_page; }
  std::int32_t StartingValue() const override { return starting_value; }
  void SetReturnValue(std::int32_t value) override { return_value = value; }

  int close_timer_starts = 0;
  int close_window_timer_starts = 0;
  int shell_closes = 0;
  std::string folder_url;
  std::string local_folder;
  std::string starting_page;
  std::int32_t starting_value = 0;
  std::int32_t return_value = 0;
};

// Writes the builder's file under the running test's name, opens it as the
// table store (packed) and reads the project row; the project's resources
// take folder as their local, project and saved-state folders (where packs
// and files beside the project lie). False when the file does not open.
inline bool OpenPackedProject(TxDb& db, TxProject& project, const ProjectBuilder& builder,
                              const std::string& folder) {
  const std::string file = builder.WriteFile(
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".kvq");
  db.SetPacked(true);
  if (!db.OpenPacked(file, file)) return false;
  project.ReadProjectRow();
  ResourceContext context = project.Resources()->Context();
  context.local_folder = context.project_path = context.project_path_hd = folder;
  project.Resources()->SetContext(context);
  return true;
}

// The loaders of windows and pages, registered for as long as they live.
struct WindowAndPageKinds {
  TxWindowHelper window_loader;
  KindRegistration window_registration{window_loader, TxWindow::Class()};
  TxPageHelper page_loader;
  KindRegistration page_registration{page_loader, TxPage::Class()};
};

// A form stand-in that the dispatcher can drive: always live, with no page
// objects of its own (no live page container).
class LiveFakeForm : public FakeWindowForm, public TxDispatchForm {
 public:
  using FakeWindowForm::FakeWindowForm;
  bool Live() const override { return true; }
  void SetLive(bool) override {}
  std::int32_t PageID() const override { return 0; }
  TxActive* Active() const override { return nullptr; }
  void RequestPage(std::int32_t) override {}
  void RequestRepaint() override {}
  std::int32_t LastDropID() const override { return 0; }
};

class LiveFakeFormFactory : public TxWindowFormFactory {
 public:
  std::unique_ptr<TxWindowForm> CreateForm(TxWindow& window) override {
    return std::make_unique<LiveFakeForm>(window, nullptr);
  }
};

}  // namespace kv::test
