// Runs the program itself (build/src/kaldorun) as a process of its own, the way a shell, a
// second start or cron runs it: its arguments, this process's environment changed by `env`
// (NAME=value, or NAME alone to remove it), and with `errfile` its standard error into that
// file, standard input from /dev/null and a session of its own (no terminal), as cron
// starts a job. While a copy runs, this process pumps its own messages, so a copy running
// inside the test can answer a second one.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "support/runprog.h"

extern char** environ;

namespace kaldotest {

// The environment of a run with no display: the variables a display or a chosen Qt
// platform would be known by are removed.
inline const std::vector<std::string> nodisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Starts the program; its process id, or -1 when it could not be started.
inline pid_t startprog(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                       const std::string& errfile = "") {
  std::string exe = KALDO_BINARY_DIR "/src/kaldorun";
  std::vector<std::string> argv = {exe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> av;
  for (std::string& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  // The sanitizers are told about the system libraries' leaks as the test programs are.
  std::vector<std::string> ev;
  auto removed = [&](const std::string& e) {  // removed, or given anew
    for (const std::string& c : env)
      if (e.rfind(c.substr(0, c.find('=')) + "=", 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!removed(*e)) ev.push_back(*e);
  ev.push_back("LSAN_OPTIONS=suppressions=" KALDO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
  for (const std::string& c : env)
    if (c.find('=') != std::string::npos) ev.push_back(c);
  std::vector<char*> ep;
  for (std::string& e : ev) ep.push_back(e.data());
  ep.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t at;
  posix_spawn_file_actions_init(&fa);
  posix_spawnattr_init(&at);
  if (!errfile.empty()) {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
  }
  pid_t pid;
  int r = posix_spawn(&pid, exe.c_str(), &fa, &at, av.data(), ep.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  return r == 0 ? pid : -1;
}

// Waits for a started copy: its exit status, -2 when it did not start, -3 when it ended by
// a signal, -1 when it had to be stopped after `seconds`.
inline int waitprog(pid_t pid, int seconds = 20) {
  if (pid < 0) return -2;
  int status = 0;
  for (int i = 0; i < seconds * 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    pump();  // a first copy answers while the second one waits
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

inline int spawnprog(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     const std::string& errfile = "", int seconds = 20) {
  return waitprog(startprog(args, env, errfile), seconds);
}

}  // namespace kaldotest
