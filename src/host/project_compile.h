// Compiling an unpacked project (a folder of tables, one file per table
// tag) into one packed project file that the player opens: the project
// row, the resources, the page sequences and every kind's tables, each row
// of a kind loaded through its data class (inherited columns resolved,
// defaults applied), then the file header and the table list.
//
// The player's singletons are made for the compile and freed after it, so
// it runs where no player shell runs (kvpack, tests, benchmarks).
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal_line.h"
#include "store/compile_progress.h"

namespace kv {

enum class CompileOutcome {
  kCompiled,
  kNoFolder,  // the folder does not exist or cannot be read
  // The output is something other than a regular file (a folder, a device,
  // a pipe), one of the folder's table or memo files, another file that is
  // no packed project file, or cannot be written: nothing is written.
  kBadOutput,
  // No project table, a table file that cannot be read whole, a value the
  // format cannot hold, or the file was not written.
  kFailed,
};

struct CompileReport {
  CompileOutcome outcome = CompileOutcome::kFailed;
  std::string problem;  // what went wrong, for the user
  // Each table file that could not be read whole: "<file> cannot be read: <why>".
  std::vector<std::string> damaged;
  // Each table file a project plays from (its windows, its pages) that is
  // missing; it reads as empty, and the compile still succeeds: "<file> is
  // missing: it reads as empty".
  std::vector<std::string> missing;
};

// Why out may not be written by the compile of folder: it exists and is no
// regular file, it is one of the folder's table or memo files (the same
// file, whatever name it is given by), it holds something that is no packed
// project file (an empty file holds nothing), or its folder cannot be
// written in ("<out>: <the system's reason>"). Empty when it may.
std::string CompileOutputProblem(const std::string& folder, const std::string& out);

// Compiles folder into the packed file out. Every table must be read whole:
// a damaged table file fails the compile, so no project is written without
// rows of it. An out that CompileOutputProblem refuses is not touched. The
// file is written beside out and renamed into place, so a
// failed compile leaves an older out as it was.
CompileReport CompileUnpackedProject(const std::string& folder, const std::string& out,
                                     CompileProgress& progress);

// A progress display that says each line on a stream as it is added or
// replaced (the counter is not said).
class StreamCompileProgress : public CompileProgress {
 public:
  explicit StreamCompileProgress(std::ostream& out) : out_(out) {}
  int AddLine(const std::string& text) override;
  void SetLine(int index, const std::string& text) override;
  void SetCounter(const std::string& text) override { counter_ = text; }
  const std::string& Counter() const { return counter_; }

 private:
  std::ostream& out_;
  int lines_ = 0;
  std::string counter_;
};

// A progress display of one line of a terminal, kept up to date: each
// line's text as it is added or replaced, and the counter after it while
// there is one. Finish ends the line.
class TerminalCompileProgress : public CompileProgress {
 public:
  // columns: the terminal's width (none: not known).
  explicit TerminalCompileProgress(std::ostream& out, TerminalLine::ColumnsFn columns = {})
      : terminal_(out, std::move(columns)) {}
  ~TerminalCompileProgress() override { Finish(); }
  TerminalCompileProgress(const TerminalCompileProgress&) = delete;
  TerminalCompileProgress& operator=(const TerminalCompileProgress&) = delete;

  int AddLine(const std::string& text) override;
  void SetLine(int index, const std::string& text) override;
  void SetCounter(const std::string& text) override;
  void Finish();

 private:
  void Show();
  TerminalLine terminal_;
  int lines_ = 0;
  std::string line_;
  std::string counter_;
};

}  // namespace kv
