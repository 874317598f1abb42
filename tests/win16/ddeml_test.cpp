// The DDE library's server side over its sockets: a conversation from connect to end, the
// name service, the peer check, and connections that break the protocol or go mid-request.
// The server runs in this thread's message loop; each client talks from a thread of its
// own through the client end of the command-line client.
#include "win16/ddeml.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ddecli.h"
#include "support/ddesrv.h"
#include "win16/ddewire.h"
#include "win16/rundir.h"

using namespace win;
using kaldodde::ddecli;
using kaldotest::serveuntil;
using kaldotest::withclient;
using Server = kaldotest::ddesrv;

namespace {

std::string sock() { return runfolder() + "/KDTEST.sock"; }

void client(const std::function<void()>& body) { EXPECT_TRUE(withclient(body)); }

DdeFrame ask(ddecli& c, uint8_t op, std::vector<std::string> str, std::vector<std::string>* pushes = nullptr) {
  DdeFrame a;
  EXPECT_TRUE(c.ask(op, std::move(str), &a, 5000, [&](const DdeFrame& p) {
    if (pushes) pushes->push_back(p.str[0] + "=" + p.str[2]);
  })) << int(op);
  return a;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(Ddeml, AConversationFromConnectToItsEnd) {
  Server s("KDTEST");
  HCONV last = nullptr;
  bool acked = false;
  s.answer = [&](UINT type, HCONV conv, const std::string& arg) -> std::optional<DdeResult> {
    if (type == XTYP_CONNECT_CONFIRM) last = conv;
    if (type == XTYP_ADVACK) acked = true;
    if (type == XTYP_EXECUTE && arg == "[post]") {
      s.post("evt");
    }
    if (type == XTYP_EXECUTE && arg == "[bye]") DdeDisconnect(last);
    if (type == XTYP_REQUEST && arg == "acked") return Server::data(acked ? "yes" : "no");
    return std::nullopt;
  };
  std::vector<std::string> pushes;
  client([&] {
    ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    EXPECT_FALSE(c.connect("KDTEST", "Other"));
    EXPECT_FALSE(c.connect("ELSEWHERE", "System"));  // another service's name: not asked
    ASSERT_TRUE(c.connect("kdtest", "System"));
    DdeFrame r = ask(c, DDEOP_REQUEST, {"Topics", "CF_TEXT"});
    EXPECT_EQ(r.op, DDEOP_DATA);
    EXPECT_EQ(r.str, (std::vector<std::string>{"CF_TEXT", std::string("reply\0", 6)}));
    EXPECT_EQ(ask(c, DDEOP_EXECUTE, {"[ok]"}).op, DDEOP_ACK);
    EXPECT_EQ(ask(c, DDEOP_EXECUTE, {"[busy]"}).op, DDEOP_BUSY);
    EXPECT_EQ(ask(c, DDEOP_EXECUTE, {"[no]"}).op, DDEOP_NOTPROCESSED);
    EXPECT_EQ(ask(c, DDEOP_POKE, {"X", "CF_TEXT", "data"}).op, DDEOP_NOTPROCESSED);
    EXPECT_EQ(ask(c, DDEOP_ADVSTART, {"nope"}).op, DDEOP_NOTPROCESSED);
    EXPECT_EQ(ask(c, DDEOP_ADVSTART, {"EVT"}).op, DDEOP_ACK);
    // The push comes before the answer of the execute that posted it, and is acknowledged.
    EXPECT_EQ(ask(c, DDEOP_EXECUTE, {"[post]"}, &pushes).op, DDEOP_ACK);
    EXPECT_EQ(ask(c, DDEOP_REQUEST, {"acked", "CF_TEXT"}).str[1], std::string("yes\0", 4));
    EXPECT_EQ(ask(c, DDEOP_ADVSTOP, {"evt"}).op, DDEOP_ACK);
    EXPECT_EQ(ask(c, DDEOP_ADVSTOP, {"evt"}).op, DDEOP_NOTPROCESSED);
    // The server ends the conversation: TERMINATE, then the connection closes.
    DdeFrame a;
    EXPECT_FALSE(c.ask(DDEOP_EXECUTE, {"[bye]"}, &a, 5000));
    EXPECT_TRUE(c.closed());
  });
  EXPECT_EQ(pushes, std::vector<std::string>{std::string("EVT=event\0", 10)});
  // A client that goes is told as XTYP_DISCONNECT.
  client([&] {
    ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    ASSERT_TRUE(c.connect("KDTEST", "System"));
  });
  serveuntil([&] { return s.seen.back() == "DISCONNECT"; });
  const std::vector<std::string> want = {
      "CONNECT Other KDTEST", "CONNECT System KDTEST",
      "CONFIRM System",       "REQUEST Topics text",
      "EXECUTE [ok]",         "EXECUTE [busy]",
      "EXECUTE [no]",         "ADVSTART nope",
      "ADVSTART EVT",         "EXECUTE [post]",
      "ADVREQ EVT",           "ADVACK EVT",
      "REQUEST acked text",   "ADVSTOP EVT",
      "EXECUTE [bye]",        "CONNECT System KDTEST",
      "CONFIRM System",       "DISCONNECT",
  };
  EXPECT_EQ(s.seen, want);
}

TEST(Ddeml, ANameIsServedOnceAndAStaleSocketIsReplaced) {
  // A socket file that no one listens on any more, as a copy that was killed leaves it.
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock().c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
  }
  {
    Server s("KDTEST");
    EXPECT_TRUE(s.registered);
    struct stat st;
    ASSERT_EQ(stat(sock().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    ASSERT_EQ(stat(runfolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second registration of the name fails while the first holds it.
    DWORD other = 0;
    ASSERT_EQ(DdeInitialize(&other, Server::callback, 0, 0), DMLERR_NO_ERROR);
    HSZ name = DdeCreateStringHandle(other, "kdtest", CP_WINANSI);
    EXPECT_EQ(DdeNameService(other, name, nullptr, DNS_REGISTER), nullptr);
    EXPECT_EQ(DdeGetLastError(other), DMLERR_BUSY);
    DdeUninitialize(other);
    client([&] {
      ddecli c;
      ASSERT_TRUE(c.open(sock(), 2000));
      EXPECT_TRUE(c.connect("KDTEST", "System"));
    });
  }
  struct stat st;
  EXPECT_NE(stat(sock().c_str(), &st), 0);  // unregistering removes the socket
}

TEST(Ddeml, BrokenFramesAndAClientGoneMidRequestLeaveTheServerServing) {
  Server s("KDTEST");
  std::vector<std::string> order;
  s.answer = [&](UINT type, HCONV, const std::string& arg) -> std::optional<DdeResult> {
    if (type == XTYP_CONNECT) return TRUE;
    if (type == XTYP_DISCONNECT) order.push_back("disconnect");
    if (type == XTYP_EXECUTE && arg == "[slow]") {
      // A long command: the loop it pumps hears that its client went.
      order.push_back("slow");
      serveuntil([&] { return !order.empty() && order.back() == "disconnect"; });
      order.push_back("slow done");
    }
    return std::nullopt;
  };
  auto word = [](uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  };
  struct broken {
    const char* what;
    bool connect;
    std::string bytes;
  };
  DdeFrame conn;
  conn.op = DDEOP_CONNECT;
  conn.str = {"KDTEST", "System"};
  conn.num.assign(6, 0);
  DdeFrame req;
  req.op = DDEOP_REQUEST;
  req.str = {"Topics", "CF_TEXT"};
  DdeFrame ack;
  ack.op = DDEOP_ACK;
  const std::vector<broken> cases = {
      {"16 MiB + 1", true, word(DDEFRMMAX + 1)},
      {"unknown operation", true, word(5) + char(0x42) + word(1)},
      {"text past the frame", true, word(9) + char(DDEOP_EXECUTE) + word(1) + word(1000)},
      {"a question before the connect", false, ddeencode(req)},
      {"a second connect", true, ddeencode(conn)},
      {"what only a server sends", true, ddeencode(ack)},
  };
  for (const broken& b : cases) {
    client([&] {
      ddecli c;
      ASSERT_TRUE(c.open(sock(), 2000));
      if (b.connect) {
        ASSERT_TRUE(c.connect("KDTEST", "System"));
      }
      ASSERT_TRUE(c.putbytes(b.bytes));
      DdeFrame f;
      EXPECT_FALSE(c.get(&f, 5000)) << b.what;
      EXPECT_TRUE(c.closed()) << b.what;
    });
  }
  // Each broken connection that had been opened was told as ended.
  serveuntil([&] { return order.size() == 5; });
  EXPECT_EQ(order, std::vector<std::string>(5, "disconnect"));
  order.clear();
  // A client that sends a long command and goes before its answer.
  client([&] {
    ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    ASSERT_TRUE(c.connect("KDTEST", "System"));
    DdeFrame x;
    x.op = DDEOP_EXECUTE;
    x.seq = 7;
    x.str = {"[slow]"};
    ASSERT_TRUE(c.put(x));
    c.close();
  });
  serveuntil([&] { return contains(order, "slow done"); });
  EXPECT_EQ(order, (std::vector<std::string>{"slow", "disconnect", "slow done"}));
  // The next client is served as ever.
  client([&] {
    ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    ASSERT_TRUE(c.connect("KDTEST", "System"));
    EXPECT_EQ(ask(c, DDEOP_EXECUTE, {"[ok]"}).op, DDEOP_ACK);
  });
}

TEST(Ddeml, AnotherUsersConnectionIsClosedUnanswered) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  Server s("KDTEST");
  DdeFrame conn;
  conn.op = DDEOP_CONNECT;
  conn.seq = 1;
  conn.str = {"KDTEST", "System"};
  conn.num.assign(6, 0);
  const std::string bytes = ddeencode(conn);
  const std::string path = sock();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Another user as the peer credentials show it, who may still pass the 0700 folder: the
    // file-system user stays root.
    if (seteuid(65534) != 0) _exit(10);
    setfsuid(0);
    if (int(setfsuid(uid_t(-1))) != 0 || geteuid() != 65534) _exit(11);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(12);
    if (write(fd, bytes.data(), bytes.size()) < 0) {
      // The server may close before the question is written: that is the refusal too.
    }
    char buf[64];
    ssize_t n = read(fd, buf, sizeof buf);
    _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 13);
  }
  int status = 0;
  serveuntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(s.seen.empty());  // the callback never heard of it
  client([&] {
    ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    EXPECT_TRUE(c.connect("KDTEST", "System"));
  });
}

// The server writes what the socket takes and the rest as the client reads on.
TEST(Ddeml, AReplyLargerThanTheSocketTakesAtOnceArrivesWhole) {
  Server s("KDTEST");
  std::string big(6u << 20, 'x');
  for (size_t k = 0; k < big.size(); k += 4096) big[k] = char('a' + (k / 4096) % 26);
  s.answer = [&](UINT type, HCONV, const std::string&) -> std::optional<DdeResult> {
    if (type == XTYP_REQUEST) return DdeCreateDataHandle(s.inst, big.data(), DWORD(big.size()), 0, nullptr, 1, 0);
    return std::nullopt;
  };
  client([&] {
    ddecli c;
    ASSERT_TRUE(c.open(sock(), 2000));
    ASSERT_TRUE(c.connect("KDTEST", "System"));
    DdeFrame r = ask(c, DDEOP_REQUEST, {"ALL/TEXT", "CF_TEXT"});
    ASSERT_EQ(r.op, DDEOP_DATA);
    EXPECT_TRUE(r.str[1] == big);
  });
}
