/*
 * Opens a target with the desktop's opener. OpenerArguments builds the argument vector, refusing
 * empty targets and ones that would begin with '-'. OpenWithDesktop then runs that vector through
 * posix_spawnp inside a forked child, and waits only for that child.
 */
#include "platform/os/opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/os/native_path.h"

extern char** environ;

namespace kv::os {
namespace {

bool IsAddress(std::string_view target) {
  for (std::string_view scheme : {"http:", "https:", "file:", "mailto:"}) {
    if (target.size() < scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(target[i])) == scheme[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> OpenerArguments(std::string_view target) {
  if (target.empty()) return {};
  std::string argument;
  if (IsAddress(target)) {
    argument = std::string(target);
  } else {
    std::error_code ec;
    // A relative path is made absolute against the current folder; when that fails the target is
    // refused.
    argument = std::filesystem::absolute(NativePath(target), ec).string();
    if (ec) return {};
  }
  if (argument.empty() || argument[0] == '-') return {};
  return {"xdg-open", argument};
}

bool OpenWithDesktop(std::string_view target) {
  const std::vector<std::string> args = OpenerArguments(target);
  if (args.empty()) return false;
  // The vector is built before the fork, so the child only spawns and exits.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The opener may wait for the program it starts: start it from a short-
  // lived child, so that it is adopted by the system and never left a zombie.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t opener = 0;
    const int rc = posix_spawnp(&opener, argv[0], nullptr, nullptr, argv.data(), environ);
    // _exit skips the exit handlers and stream flushing the child shares with the parent; its
    // status tells only whether the spawn succeeded.
    _exit(rc == 0 ? 0 : 1);
  }
  int status = 0;
  // The wait is retried when a signal interrupts it; the child ends right after spawning, so it is
  // short.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // False when the child was killed or posix_spawnp failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return true;
}

}  // namespace kv::os
