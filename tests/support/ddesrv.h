// A DDE server for the tests of the DDE library and of the command-line client: a service
// registered in this thread's message loop whose callback writes each transaction as a line
// ("CONNECT System KDTEST", "EXECUTE [ok]", "ADVACK EVT" ...) and answers through the
// test's function where it gives an answer, else by the defaults in `callback`. Clients talk
// to it from threads or processes of their own while this thread serves.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win16/ddeml.h"
#include "win16/message.h"
#include "win16/rundir.h"

namespace kaldotest {

// Dispatches what waits in the queue, without blocking.
inline void ddepump() {
  win::MSG m;
  while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    win::TranslateMessage(&m);
    win::DispatchMessage(&m);
  }
}

// Serves until the predicate holds, `seconds` at most.
inline void serveuntil(const std::function<bool()>& pred, int seconds = 5) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!pred() && std::chrono::steady_clock::now() < end) {
    ddepump();
    usleep(1000);
  }
}

// Runs a client in a thread of its own while this thread serves (20 seconds at most); false
// when it had not ended by then.
inline bool withclient(const std::function<void()>& body) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    body();
    done = true;
  });
  serveuntil([&] { return done.load(); }, 20);
  t.join();
  return done;
}

struct ddesrv {
  using answerfn =
      std::function<std::optional<win::DdeResult>(win::UINT type, win::HCONV conv, const std::string& arg)>;

  static inline ddesrv* cur = nullptr;
  win::DWORD inst = 0;
  win::HSZ svc = nullptr;
  std::string name;
  std::vector<std::string> seen;
  answerfn answer;

  explicit ddesrv(const char* service) : name(service) {
    cur = this;
    win::DdeInitialize(&inst, callback, win::APPCLASS_STANDARD | win::CBF_FAIL_POKES, 0);
    svc = win::DdeCreateStringHandle(inst, service, win::CP_WINANSI);
    registered = win::DdeNameService(inst, svc, nullptr, win::DNS_REGISTER) != nullptr;
  }
  ~ddesrv() {
    win::DdeNameService(inst, nullptr, nullptr, win::DNS_UNREGISTER);
    win::DdeFreeStringHandle(inst, svc);
    win::DdeUninitialize(inst);
    cur = nullptr;
  }
  bool registered = false;

  std::string sock() const {
    std::string up = name;
    for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
    return win::runfolder() + "/" + up + ".sock";
  }
  size_t count(const std::string& line) const { return size_t(std::count(seen.begin(), seen.end(), line)); }
  // Pushes every link of the item on topic System.
  void post(const char* item) {
    win::HSZ t = win::DdeCreateStringHandle(inst, "System", win::CP_WINANSI);
    win::HSZ i = win::DdeCreateStringHandle(inst, item, win::CP_WINANSI);
    win::DdePostAdvise(inst, t, i);
    win::DdeFreeStringHandle(inst, t);
    win::DdeFreeStringHandle(inst, i);
  }

  static std::string text(win::HSZ h) {
    char buf[256] = "";
    win::DdeQueryString(cur->inst, h, buf, sizeof buf, win::CP_WINANSI);
    return buf;
  }
  static win::HDDEDATA data(const std::string& bytes, win::UINT fmt = 1) {
    return win::DdeCreateDataHandle(cur->inst, bytes.c_str(), win::DWORD(bytes.size() + 1), 0, nullptr, fmt, 0);
  }

  // Defaults: connects to System only; a request answers "reply"; an execute is
  // acknowledged but "[busy]" and "[no]"; links only to EVT; a push carries "event".
  static win::DdeResult callback(win::UINT type, win::UINT fmt, win::HCONV conv, win::HSZ a, win::HSZ b,
                                 win::HDDEDATA d, uintptr_t d1, uintptr_t) {
    ddesrv* s = cur;
    if (!s) return 0;
    std::string line, arg;
    switch (type) {
      case win::XTYP_CONNECT:
        arg = text(a);
        line = "CONNECT " + arg + " " + text(b) + (d1 ? " ctx" : "");
        break;
      case win::XTYP_CONNECT_CONFIRM:
        line = "CONFIRM " + text(a);
        break;
      case win::XTYP_DISCONNECT:
        line = "DISCONNECT";
        break;
      case win::XTYP_REQUEST:
        arg = text(b);
        line = "REQUEST " + arg + (fmt == 1 ? " text" : " rtf");
        break;
      case win::XTYP_EXECUTE: {
        win::DWORD n = 0;
        win::BYTE* p = win::DdeAccessData(d, &n);
        arg = std::string(reinterpret_cast<const char*>(p), n ? n - 1 : 0);
        line = "EXECUTE " + arg;
        break;
      }
      case win::XTYP_ADVSTART:
        arg = text(b);
        line = "ADVSTART " + arg;
        break;
      case win::XTYP_ADVSTOP:
        line = "ADVSTOP " + text(b);
        break;
      case win::XTYP_ADVREQ:
        arg = text(b);
        line = "ADVREQ " + arg;
        break;
      case win::XTYP_ADVACK:
        line = "ADVACK " + text(b);
        break;
      default:
        line = "other";
        break;
    }
    s->seen.push_back(line);
    if (std::optional<win::DdeResult> r = s->answer ? s->answer(type, conv, arg) : std::nullopt) return *r;
    switch (type) {
      case win::XTYP_CONNECT:
        return arg == "System" ? win::TRUE : win::FALSE;
      case win::XTYP_REQUEST:
        return data("reply", fmt);
      case win::XTYP_EXECUTE:
        return arg == "[busy]" ? win::DDE_FBUSY : arg == "[no]" ? win::DDE_FNOTPROCESSED : win::DDE_FACK;
      case win::XTYP_ADVSTART:
        return arg == "EVT" ? win::TRUE : win::FALSE;
      case win::XTYP_ADVREQ:
        return data("event");
      default:
        return 0;
    }
  }
};

}  // namespace kaldotest
