// File operations on stored-form paths (see native_path.h): each converts
// its path with NativePath first. None throws; failures answer false or
// nullopt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::os {

// True when a regular file exists at the path.
bool FileExists(std::string_view path);

// What a regular file looks like from outside (links followed): its size,
// the times of its last change of content and of state, and the file it
// is, so that a file written anew or replaced by another shows as changed.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file at the path from one look; nullopt when
// there is none.
std::optional<FileStamp> StampOfFile(std::string_view path);

// What stands at the path when it is something other than a regular file
// (links followed): "a folder, not a file", "not a regular file (a pipe,
// socket or device)", or for a symbolic link that leads to no file "a
// symbolic link in a loop (it leads back to itself)" or "a symbolic link to
// nothing (what it names is not there)"; empty for a regular file and where
// nothing is. Only looked at, never opened: a pipe does not block.
std::string NotARegularFile(std::string_view path);

// The whole file, or nullopt when it cannot be opened or read, or is
// larger than max_bytes.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path,
                                                       std::uint64_t max_bytes = 1ull << 31);

// Creates the folder and its parents when missing; true when it exists
// afterwards.
bool MakeFolders(std::string_view folder);
// The same, answering why the folder does not exist afterwards in the
// system's words ("Not a directory", "Permission denied"); empty when it
// does.
std::string MakeFoldersProblem(std::string_view folder);

// Writes bytes to a temporary file beside path and renames it over path, so
// the old file stays whole when any step fails. Creates the folder of path
// when make_folder is set.
bool ReplaceFile(std::string_view path, const void* data, std::size_t size,
                 bool make_folder = false);
// The same at a native path, without making folders; with sync false the
// bytes are not flushed to the disk before the rename (as a plain write
// would not be), for large files written often.
bool ReplaceNativeFile(const std::string& native_path, const void* data, std::size_t size,
                       bool sync);

// Removes the regular file at the path; false when there is none or it
// cannot be removed.
bool RemoveFile(std::string_view path);

// True when a folder exists at the path.
bool FolderExists(std::string_view folder);

// The names of the folders inside folder, sorted, without those whose name
// begins with "."; empty when it cannot be read.
std::vector<std::string> ListFolders(std::string_view folder);

// The file of the running program (native path); empty when unknown.
std::string ProgramFile();

// Copies the file at from to to (through ReplaceFile, creating the folder).
bool CopyFileReplacing(std::string_view from, std::string_view to);

// Why the file or folder at the path cannot be opened for reading, in the
// system's words ("No such file or directory", "Permission denied"); empty
// when it can.
std::string OpenProblem(std::string_view path);

// Why the path gives no regular file to read: the system's reason when it
// cannot be opened (OpenProblem), else what stands there instead
// (NotARegularFile: a folder, a pipe); empty for a regular file that opens.
std::string ReadProblem(std::string_view path);

// Why no file can be written at the path: its folder is missing, is no
// folder or may not be written in, in the system's words ("No such file or
// directory", "Not a directory", "Permission denied"); empty when it can.
// Only looked at: nothing is made.
std::string WriteProblem(std::string_view path);

// Why a write failed that set errno to error: the system's words, or
// "cannot be written" when it set none (0).
std::string WriteFailure(int error);

}  // namespace kv::os
