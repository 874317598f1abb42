// Programs of the build run as processes of their own: the arguments, this process's
// environment changed by `env` (NAME=value, or NAME alone to remove it), standard output and
// error into files, standard input from /dev/null, and with `session` a session of its own
// (no terminal, as cron starts a job). While the test waits for one, it may serve (a DDE
// server in its own loop answers the program).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace kaldotest {

struct proc {
  pid_t pid = -1;
  std::string out, err;  // the files of standard output and error
};

inline proc startproc(const std::string& exe, const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& tag, bool session = false) {
  proc p{-1, tag + ".out", tag + ".err"};
  std::vector<std::string> argv = {exe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> av;
  for (std::string& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  std::vector<std::string> ev;
  auto changed = [&](const std::string& e) {
    for (const std::string& c : env)
      if (e.rfind(c.substr(0, c.find('=')) + "=", 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!changed(*e)) ev.push_back(*e);
  // The sanitizers are told about the system libraries' leaks as the test programs are.
  ev.push_back("LSAN_OPTIONS=suppressions=" KALDO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
  for (const std::string& c : env)
    if (c.find('=') != std::string::npos) ev.push_back(c);
  std::vector<char*> ep;
  for (std::string& e : ev) ep.push_back(e.data());
  ep.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  if (session) posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (posix_spawn(&p.pid, exe.c_str(), &fa, &at, av.data(), ep.data()) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  return p;
}

// The exit status; -3 when a signal ended it, -1 when it had to be killed after `seconds`.
// `serve` runs between the looks (every millisecond or so).
inline int waitproc(proc& p, int seconds, const std::function<void()>& serve = nullptr) {
  if (p.pid < 0) return -2;
  int status = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
      p.pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }
    if (serve) serve();
    usleep(1000);
  }
  kill(p.pid, SIGKILL);
  waitpid(p.pid, &status, 0);
  p.pid = -1;
  return -1;
}

}  // namespace kaldotest
