// What the benchmarks that play a packed project through the project
// object share: the application on the headless backend, the utilities
// object and the store, the kinds of windows and pages, the runtime
// window's factory and a recording shell. A fixture declares its own kinds
// after it (their column lists write the project) and closes it first.
#pragma once

#include <memory>
#include <string>

#include "core/project.h"
#include "core/standard_window.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::bench {

struct OpenedProject {
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  TUtils utils;
  TxDb db;
  test::WindowAndPageKinds kinds;
  TStandardWindowFactory forms;
  test::RecordingShell shell;
  std::unique_ptr<TxProject> project;

  // Writes the project as file name beside an empty pack for page 1 and
  // opens it: its start window shows its first page. False when it did not
  // open.
  bool Open(const test::ProjectBuilder& builder, const std::string& name) {
    const std::string path = builder.WriteFile(name);
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    test::PackBuilder().WriteTo(folder, "1.kvp");
    shell.folder_url = folder;
    shell.local_folder = folder;
    project = std::make_unique<TxProject>(&shell, true, false);
    project->SetWindowFormFactory(&forms);
    if (!project->Open(path, true)) project.reset();
    return project != nullptr;
  }
  // Closes the windows and frees the project, while the kinds of its
  // objects are still registered.
  void Close() {
    if (project) project->CloseAllWindows();
    project.reset();
  }
};

}  // namespace kv::bench
