// kaldodde: drives the program's automation server from the shell. One run is one
// conversation with service KALDORUN: it connects (topic System unless --topic names
// another), does one thing, and says by its exit code how it went.
//
//   exec STRING     the execute string; it links KALDOERRORS first, so that the last error
//                   text pushed during the command can be printed when the command fails
//   request ITEM    the item's data, as text or as Rich Text Format, bytes unchanged
//   listen [ITEM]   every push of the advise item (KALDOEVENTS) as a line, until interrupted
//   topics          the service's topics, one a line
//
// Texts travel in Windows-1252: an argument with no exact form there is refused, and the
// lines printed for people (pushes, error texts) are turned back into the locale's UTF-8.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ddecli.h"
#include "win16/ansi.h"

namespace {

constexpr const char* SERVICE = "KALDORUN";
constexpr const char* RTFFMT = "Rich Text Format";

// Exit codes.
enum { XOK = 0, XFAIL = 1, XBUSY = 2, XNOSRV = 3 };

const char* const usage = R"(usage: kaldodde [--topic T] [--wait S] [--rtf] COMMAND [ARGUMENT]

Talks to the automation server of kaldorun (service KALDORUN) on this user's runtime
folder. A kaldorun started with no display, no report file and none of /M /P /R /T is
such a server; it ends on [FILE.EXIT] or SIGTERM.

Commands:
  exec STRING     executes the string, e.g. '[FILE.OPEN("report.kdf")]'; when it fails,
                  the last error text the server posted is printed on stderr
  request ITEM    writes the item's data to stdout unchanged (text, or Rich Text Format
                  with --rtf or when the item ends in /RTF): Topics, SysItems, Formats,
                  Help, KALDOERRORS, ALL, ALL/TEXT, ALL/RTF, PAGE m[:n][/TEXT|/RTF]
  listen [ITEM]   prints each push of the advise item (default KALDOEVENTS) as
                  ITEM<TAB>text on a line of its own, until interrupted
  topics          lists the server's topics, one a line

Options:
  --topic T       the topic to talk to (default System); a report file's name opens
                  and runs that report when it is not the active one
  --wait S        seconds to wait for the server's socket (default 10)
  --rtf           asks for the request's data in Rich Text Format
  --help          this text

Exit codes: 0 done (acknowledged, data given), 1 failed (not processed, no data, or a
wrong command line), 2 the server is busy (a report is running), 3 no server answers.

A report run from a shell script:

  #!/bin/sh
  kaldorun &                          # with no display: the automation server
  kaldodde listen > events.log &      # Report.Opened, Report.Complete, ...
  kaldodde exec '[FILE.OPEN("/srv/reports/sales.kdf")]' || exit 1
  kaldodde exec '[EXPORT.WAIT("/srv/out/sales.txt",TEXT)]' || exit 1
  kaldodde request 'PAGE 1:2/RTF' > first-pages.rtf
  kaldodde exec '[FILE.EXIT]'
)";

int fail(const char* what, const std::string& arg = {}) {
  std::fprintf(stderr, "kaldodde: %s%s\n", what, arg.c_str());
  return XFAIL;
}

// An argument in Windows-1252; false when it has no exact form there.
bool towin(const char* utf8, std::string* out) {
  *out = win::fromutf8(utf8);
  return win::toutf8(*out) == utf8;
}

// A text the server sent, as far as its zero, for a line a person reads.
std::string shown(const std::string& data) {
  std::string t = data.substr(0, data.find('\0'));
  for (char& c : t)
    if (c == '\r' || c == '\n') c = ' ';
  return win::toutf8(t);
}

bool endswithi(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t k = 0; k < n; ++k)
    if (win::AnsiUpperChar(s[s.size() - n + k]) != win::AnsiUpperChar(tail[k])) return false;
  return true;
}

struct options {
  std::string topic = "System";
  int wait = 10;
  bool rtf = false;
  std::string cmd;
  std::vector<std::string> args;
};

int openconv(kaldodde::ddecli& c, const options& o) {
  if (!c.open(kaldodde::sockpath(SERVICE), o.wait * 1000)) {
    std::fprintf(stderr, "kaldodde: no server answers (no kaldorun serves %s on this user's runtime folder)\n",
                 SERVICE);
    return XNOSRV;
  }
  if (!c.connect(SERVICE, o.topic)) {
    std::fprintf(stderr, "kaldodde: the server refused the conversation on topic %s\n", win::toutf8(o.topic).c_str());
    return XNOSRV;
  }
  return XOK;
}

int exec(kaldodde::ddecli& c, const std::string& text) {
  win::DdeFrame a;
  std::string lasterr;
  auto onpush = [&](const win::DdeFrame& p) {
    if (p.str[0] == "KALDOERRORS") lasterr = p.str[2];
  };
  // The error item is linked first; on a report's topic it is not offered, and the command
  // goes on without it.
  c.ask(win::DDEOP_ADVSTART, {"KALDOERRORS"}, &a, -1, onpush);
  if (!c.ask(win::DDEOP_EXECUTE, {text}, &a, -1, onpush)) return fail("the server ended the conversation");
  if (a.op == win::DDEOP_ACK) return XOK;
  if (a.op == win::DDEOP_BUSY) {
    std::fprintf(stderr, "kaldodde: the server is busy\n");
    return XBUSY;
  }
  std::string why = shown(lasterr);
  std::fprintf(stderr, "kaldodde: not processed%s%s\n", why.empty() ? "" : ": ", why.c_str());
  return XFAIL;
}

int request(kaldodde::ddecli& c, const std::string& item, bool rtf) {
  win::DdeFrame a;
  std::string fmt = rtf || endswithi(item, "/RTF") ? RTFFMT : win::DDEFMT_TEXT;
  if (!c.ask(win::DDEOP_REQUEST, {item, fmt}, &a)) return fail("the server ended the conversation");
  if (a.op != win::DDEOP_DATA) return fail("no data for ", win::toutf8(item));
  const std::string& data = a.str[1];
  size_t n = data.find('\0');  // a text ends at its zero
  if (n == std::string::npos) n = data.size();
  return std::fwrite(data.data(), 1, n, stdout) == n && std::fflush(stdout) == 0 ? XOK : XFAIL;
}

int listen(kaldodde::ddecli& c, const std::string& item) {
  win::DdeFrame a;
  if (!c.ask(win::DDEOP_ADVSTART, {item}, &a) || a.op != win::DDEOP_ACK)
    return fail("the server offers no advise item ", win::toutf8(item));
  for (;;) {
    win::DdeFrame f;
    if (!c.get(&f, -1)) return c.closed() ? XOK : fail("the server sent what is no frame");
    if (f.op == win::DDEOP_TERMINATE) return XOK;
    if (f.op != win::DDEOP_ADVISE) continue;
    std::printf("%s\t%s\n", win::toutf8(f.str[0]).c_str(), shown(f.str[2]).c_str());
    std::fflush(stdout);
    c.ack(f);
  }
}

int topics(const options& o) {
  kaldodde::ddecli c;
  if (!c.open(kaldodde::sockpath(SERVICE), o.wait * 1000)) {
    std::fprintf(stderr, "kaldodde: no server answers (no kaldorun serves %s on this user's runtime folder)\n",
                 SERVICE);
    return XNOSRV;
  }
  win::DdeFrame a;
  if (!c.ask(win::DDEOP_WILDCONNECT, {SERVICE, ""}, &a) || a.op != win::DDEOP_TOPICS) return XNOSRV;
  for (size_t k = 1; k < a.str.size(); k += 2) std::printf("%s\n", win::toutf8(a.str[k]).c_str());
  return XOK;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return XOK;
    }
    if ((a == "--topic" || a == "--wait") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--wait") {
        char* end = nullptr;
        long s = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end || s < 0 || s > 86400) return fail("--wait takes a number of seconds: ", v);
        o.wait = int(s);
      } else if (!towin(v.c_str(), &o.topic) || o.topic.empty()) {
        return fail("the topic has no Windows-1252 form: ", v);
      }
    } else if (a == "--rtf") {
      o.rtf = true;
    } else if (a.size() > 1 && a[0] == '-' && o.cmd.empty()) {
      std::fputs(usage, stderr);
      return fail("unknown option ", a);
    } else if (o.cmd.empty()) {
      o.cmd = a;
    } else {
      std::string w;
      if (!towin(argv[i], &w)) return fail("the argument has no Windows-1252 form: ", a);
      o.args.push_back(w);
    }
  }
  size_t want = o.cmd == "exec" || o.cmd == "request" ? 1 : 0;
  size_t most = o.cmd == "listen" ? 1 : want;
  if ((o.cmd != "exec" && o.cmd != "request" && o.cmd != "listen" && o.cmd != "topics") || o.args.size() < want ||
      o.args.size() > most) {
    std::fputs(usage, stderr);
    return XFAIL;
  }
  if (o.cmd == "topics") return topics(o);
  kaldodde::ddecli c;
  if (int r = openconv(c, o)) return r;
  if (o.cmd == "exec") return exec(c, o.args[0]);
  if (o.cmd == "request") return request(c, o.args[0], o.rtf);
  return listen(c, o.args.empty() ? std::string("KALDOEVENTS") : o.args[0]);
}
