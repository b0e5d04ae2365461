// Runs the kvplay program as a process, for what only a process shows: the
// exit status as the shell sees it, signals, standard output that cannot
// be written, a real window.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kv::test {

struct PlayerProcess {
  int status = -1;  // the exit status; 128 + N when a signal N killed it; -1 when not started
  std::chrono::milliseconds ran{0};
};

// Waits, without reaping it, until the process pid has ended or limit has
// passed; true when it ended. A caller kills one that did not, so that a
// run that does not end fails its test instead of hanging it.
inline bool WaitForEnd(pid_t pid, std::chrono::milliseconds limit) {
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == pid)
      return true;
    if (std::chrono::steady_clock::now() - started > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs the program with args, standard output into out_path and standard
// error into err_path. `while_running` is called with the process ID once
// it has started.
inline PlayerProcess RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& out_path, const std::string& err_path,
                                const std::function<void(pid_t)>& while_running = {},
                                const std::string& working_folder = {}) {
  PlayerProcess result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // A run without a script writes its snapshots into the working folder.
  if (!working_folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return result;
  if (while_running) while_running(pid);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return result;
  result.ran = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}

// Runs the program with standard error on a pseudo-terminal and standard
// output into out_path; `shown` is what the terminal was sent (its line
// ends come as "\r\n"). With columns the terminal is that wide; without,
// it does not say its width.
struct TerminalRun {
  PlayerProcess process;
  std::string shown;
};
inline TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& out_path, unsigned short columns = 0) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  if (columns > 0) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (ioctl(master, TIOCSWINSZ, &size) != 0) return run;
  }
  const std::string terminal = ptsname(master);
  // The terminal is drained while the program runs, so that it never waits
  // on a full buffer; it reads until the program's end has closed it.
  const int keep_open = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) run.shown.append(buffer, n);
  });
  run.process = RunProgram(program, args, out_path, terminal);
  close(keep_open);
  reader.join();
  close(master);
  return run;
}

// The widest of the updates a terminal line was sent: the bytes between
// each "\r" and the erase ("\x1b[K") after it.
inline std::size_t WidestUpdate(const std::string& shown) {
  std::size_t widest = 0;
  for (std::size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', at + 1)) {
    const std::size_t end = shown.find("\x1b[K", at);
    if (end == std::string::npos) break;
    widest = std::max(widest, end - at - 1);
  }
  return widest;
}

// Runs the player program.
inline PlayerProcess RunPlayer(const std::vector<std::string>& args, const std::string& out_path,
                               const std::string& err_path,
                               const std::function<void(pid_t)>& while_running = {}) {
  return RunProgram(KVPLAY_PLAYER_PATH, args, out_path, err_path, while_running);
}

inline std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kv::test
