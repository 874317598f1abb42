// The DDE management library over Unix-domain sockets.
//
// Qt's socket notifiers read what arrives into each conversation's frame reader and post
// the instance as an event source of the queue (postsource); the source's procedure, run by
// DispatchMessage, serves one frame of each conversation per pass and posts itself again
// while frames wait. Everything that calls the callback runs there or in DdePostAdvise.
// Objects the callback may end (an instance, a conversation) are only marked while a pass
// uses them and are deleted when the last use ends.
#include "win16/ddeml.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "win16/ansi.h"
#include "win16/clipboard.h"
#include "win16/ddewire.h"
#include "win16/rundir.h"
#include "win16/wndobj.h"

namespace win {

struct Instance;

struct DdeString {
  Instance* in = nullptr;
  std::string text;
  std::string key;  // upper case: the same text in any case is one handle
  int refs = 0;
};

struct DdeData {
  std::vector<BYTE> bytes;
  HSZ item = nullptr;
  UINT fmt = 0;
};

struct DdeConv {
  struct Link {
    HSZ item = nullptr;
    uint32_t push = 0;  // the number of its last push, 0 before the first
    bool acked = true;
  };
  Instance* in = nullptr;
  HSZ service = nullptr;  // the service whose socket it came in on
  int fd = -1;
  QSocketNotifier* rd = nullptr;  // reading, and writing while the socket holds back
  QSocketNotifier* wr = nullptr;
  DdeReader reader;
  std::deque<DdeFrame> frames;  // read, not yet served
  std::string out;              // written, not yet taken by the socket (from outpos on)
  size_t outpos = 0;
  HSZ topic = nullptr;  // once connected
  bool connected = false;
  bool confirmed = false;  // the callback heard XTYP_CONNECT_CONFIRM
  bool closed = false;     // the connection is gone
  bool told = false;       // the callback heard of its end (or needs not)
  int uses = 0;            // transactions of it in the callback
  uint32_t pushes = 0;
  std::vector<Link> links;
};

struct Service {
  HSZ name = nullptr;
  std::string sock;
  int lockfd = -1;
  int fd = -1;
  QSocketNotifier* n = nullptr;
};

struct Instance {
  DWORD id = 0;
  PFNCALLBACK cb = nullptr;
  DWORD cmd = 0;
  UINT err = DMLERR_NO_ERROR;
  std::map<std::string, DdeString*> strs;
  std::vector<std::unique_ptr<Service>> svcs;
  std::vector<DdeConv*> convs;
  bool posted = false;
  bool dead = false;
  int uses = 0;
};

namespace {

std::vector<Instance*> instances;
DWORD nextinst = 1;
std::unordered_set<const void*> live;  // every live string, data and conversation handle

// A push the client never takes is not held for ever: past this the connection ends.
constexpr size_t OUTMAX = 64u << 20;
// What one notification reads at most, so one busy client does not hold the others up.
constexpr size_t READMAX = 1u << 20;

Instance* instof(DWORD id) {
  for (Instance* in : instances)
    if (in->id == id && !in->dead) return in;
  return nullptr;
}

template <class T>
T* livep(T* p) {
  return p && live.count(p) ? p : nullptr;
}

std::string upper(std::string s) {
  for (char& c : s) c = AnsiUpperChar(c);
  return s;
}

HSZ mkstr(Instance* in, const std::string& text) {
  std::string key = upper(text);
  auto it = in->strs.find(key);
  if (it != in->strs.end()) {
    ++it->second->refs;
    return it->second;
  }
  auto* s = new DdeString;
  s->in = in;
  s->text = text;
  s->key = key;
  s->refs = 1;
  in->strs[key] = s;
  live.insert(s);
  return s;
}

void unref(HSZ s) {
  if (!livep(s) || --s->refs > 0) return;
  s->in->strs.erase(s->key);
  live.erase(s);
  delete s;
}

HDDEDATA mkdata(const void* src, size_t n, HSZ item, UINT fmt) {
  auto* d = new DdeData;
  d->bytes.resize(n);
  if (src && n) std::memcpy(d->bytes.data(), src, n);
  d->item = item;
  d->fmt = fmt;
  live.insert(d);
  return d;
}

void fredata(HDDEDATA d) {
  if (!livep(d)) return;
  live.erase(d);
  delete d;
}

// Format numbers travel as names: CF_TEXT by its own, a registered format by its name.
std::string fmtname(UINT fmt) {
  if (fmt == CF_TEXT) return DDEFMT_TEXT;
  char buf[256];
  int n = GetClipboardFormatName(fmt, buf, sizeof buf);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

UINT fmtnumber(const std::string& name) {
  if (name == DDEFMT_TEXT) return CF_TEXT;
  return name.empty() ? 0 : RegisterClipboardFormat(name.c_str());
}

void source(uintptr_t id);

void post(Instance* in) {
  if (in->posted || in->dead) return;
  in->posted = true;
  postsource(source, in->id);
}

// ---- the sockets ----

// A notifier goes once Qt is done with it: it may be the one whose signal runs now.
void unnotify(QSocketNotifier*& n) {
  if (!n) return;
  n->setEnabled(false);
  n->deleteLater();
  n = nullptr;
}

// The connection is gone. What the client asked before it went is still served (the answers
// go nowhere) unless `drop`: a broken stream loses everything.
void endconn(DdeConv* c, bool drop = true) {
  if (drop) c->frames.clear();
  if (c->fd < 0) return;
  unnotify(c->rd);
  unnotify(c->wr);
  ::close(c->fd);
  c->fd = -1;
  c->closed = true;
  c->out.clear();
  c->outpos = 0;
  post(c->in);
}

void flush(DdeConv* c) {
  while (c->fd >= 0 && c->outpos < c->out.size()) {
    ssize_t n = ::send(c->fd, c->out.data() + c->outpos, c->out.size() - c->outpos, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c->outpos += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (c->out.size() - c->outpos > OUTMAX)
        endconn(c);
      else if (c->wr)
        c->wr->setEnabled(true);
      return;
    } else {
      endconn(c);
      return;
    }
  }
  c->out.clear();
  c->outpos = 0;
  if (c->wr) c->wr->setEnabled(false);
}

void answer(DdeConv* c, uint8_t op, uint32_t seq, std::vector<std::string> str = {}) {
  if (c->closed) return;
  DdeFrame f;
  f.op = op;
  f.seq = seq;
  f.str = std::move(str);
  std::string bytes = ddeencode(f);
  if (bytes.empty()) {
    // Too large for a frame: the question gets no data instead.
    f.op = DDEOP_NOTPROCESSED;
    f.str.clear();
    bytes = ddeencode(f);
  }
  if (c->outpos > (1u << 20)) {  // what the socket took goes before the buffer grows
    c->out.erase(0, c->outpos);
    c->outpos = 0;
  }
  c->out += bytes;
  flush(c);
}

void readable(DdeConv* c) {
  char buf[65536];
  size_t total = 0;
  while (c->fd >= 0 && total < READMAX) {
    ssize_t n = ::recv(c->fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      total += size_t(n);
      if (!c->reader.feed(buf, size_t(n))) {
        endconn(c);  // a malformed frame ends the connection
        return;
      }
      DdeFrame f;
      bool any = false;
      while (c->reader.next(&f)) {
        c->frames.push_back(std::move(f));
        any = true;
      }
      if (any) post(c->in);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      endconn(c, n != 0);  // the client went (after its questions, or with an error)
      return;
    }
  }
}

bool peerisuser(int fd) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

void accepting(Instance* in, Service* svc) {
  for (;;) {
    int fd = ::accept4(svc->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (!peerisuser(fd)) {
      ::close(fd);  // another user: nothing of it is read or answered
      continue;
    }
    auto* c = new DdeConv;
    c->in = in;
    c->service = svc->name;
    ++svc->name->refs;
    c->fd = fd;
    live.insert(c);
    in->convs.push_back(c);
    c->rd = watchsocket(fd, false);
    QObject::connect(c->rd, &QSocketNotifier::activated, [c] { readable(c); });
    c->wr = watchsocket(fd, true);
    c->wr->setEnabled(false);
    QObject::connect(c->wr, &QSocketNotifier::activated, [c] { flush(c); });
  }
}

void closesvc(Service* s) {
  unnotify(s->n);
  if (s->fd >= 0) {
    ::close(s->fd);
    ::unlink(s->sock.c_str());
  }
  if (s->lockfd >= 0) ::close(s->lockfd);
  s->fd = s->lockfd = -1;
  unref(s->name);
}

// ---- the conversations ----

// The callback; whoever calls it holds a use of the instance, so that an instance the
// callback ends stays until that use ends.
DdeResult call(Instance* in, UINT type, UINT fmt, HCONV conv, HSZ a, HSZ b, HDDEDATA data, uintptr_t d1, uintptr_t d2) {
  if (!in->cb || in->dead) return {};
  return in->cb(type, fmt, conv, a, b, data, d1, d2);
}

void destroy(Instance* in) {
  for (auto& [key, s] : in->strs) {
    live.erase(s);
    delete s;
  }
  instances.erase(std::remove(instances.begin(), instances.end(), in), instances.end());
  delete in;
}

void release(Instance* in) {
  if (--in->uses == 0 && in->dead) destroy(in);
}

// A data handle the callback gave back, taken: its bytes, and the handle freed.
bool takedata(HDDEDATA h, std::string* out) {
  if (!livep(h)) return false;
  out->assign(reinterpret_cast<const char*>(h->bytes.data()), h->bytes.size());
  fredata(h);
  return true;
}

void freeconv(DdeConv* c) {
  endconn(c);
  for (DdeConv::Link& l : c->links) unref(l.item);
  c->links.clear();
  unref(c->topic);
  unref(c->service);
  c->topic = c->service = nullptr;
  live.erase(c);
  delete c;
}

// The conversation leaves its instance; it goes once no transaction of it is in the callback.
void dropconv(DdeConv* c) {
  Instance* in = c->in;
  in->convs.erase(std::remove(in->convs.begin(), in->convs.end(), c), in->convs.end());
  endconn(c);
  c->told = true;
  if (c->uses == 0) freeconv(c);
}

bool ctxof(const DdeFrame& f, CONVCONTEXT* ctx) {
  if (!f.num[0]) return false;
  ctx->wFlags = f.num[1];
  ctx->wCountryID = f.num[2];
  ctx->iCodePage = int(int32_t(f.num[3]));
  ctx->dwLangID = f.num[4];
  ctx->dwSecurity = f.num[5];
  return true;
}

bool sameservice(const DdeConv* c, const std::string& name) { return name.empty() || upper(name) == c->service->key; }

void connect(DdeConv* c, const DdeFrame& f) {
  Instance* in = c->in;
  if (!sameservice(c, f.str[0])) {
    answer(c, DDEOP_NOTPROCESSED, f.seq);
    return;
  }
  HSZ topic = mkstr(in, f.str[1]);
  CONVCONTEXT ctx;
  bool given = ctxof(f, &ctx);
  DdeResult r =
      call(in, XTYP_CONNECT, 0, nullptr, topic, c->service, nullptr, given ? reinterpret_cast<uintptr_t>(&ctx) : 0, 0);
  if (!r.flags || c->closed) {
    unref(topic);
    answer(c, DDEOP_NOTPROCESSED, f.seq);
    return;
  }
  c->topic = topic;
  c->connected = true;
  answer(c, DDEOP_ACK, f.seq);
  c->confirmed = true;
  call(in, XTYP_CONNECT_CONFIRM, 0, c, topic, c->service, nullptr, 0, 0);
}

void wildconnect(DdeConv* c, const DdeFrame& f) {
  Instance* in = c->in;
  std::vector<std::string> pairs;
  if (sameservice(c, f.str[0])) {
    HSZ topic = f.str[1].empty() ? nullptr : mkstr(in, f.str[1]);
    CONVCONTEXT ctx;
    bool given = ctxof(f, &ctx);
    DdeResult r = call(in, XTYP_WILDCONNECT, 0, nullptr, topic, f.str[0].empty() ? nullptr : c->service, nullptr,
                       given ? reinterpret_cast<uintptr_t>(&ctx) : 0, 0);
    std::string bytes;
    if (takedata(r.data, &bytes)) {
      for (size_t k = 0; k + sizeof(HSZPAIR) <= bytes.size(); k += sizeof(HSZPAIR)) {
        HSZPAIR p;
        std::memcpy(&p, bytes.data() + k, sizeof p);
        if (!p.hszSvc && !p.hszTopic) break;
        if (!livep(p.hszSvc) || !livep(p.hszTopic)) continue;
        pairs.push_back(p.hszSvc->text);
        pairs.push_back(p.hszTopic->text);
      }
    }
    unref(topic);
  }
  answer(c, DDEOP_TOPICS, f.seq, std::move(pairs));
}

DdeConv::Link* linkof(DdeConv* c, HSZ item) {
  for (DdeConv::Link& l : c->links)
    if (l.item == item) return &l;
  return nullptr;
}

void transact(DdeConv* c, const DdeFrame& f) {
  Instance* in = c->in;
  switch (f.op) {
    case DDEOP_REQUEST: {
      HSZ item = mkstr(in, f.str[0]);
      UINT fmt = fmtnumber(f.str[1]);
      DdeResult r = call(in, XTYP_REQUEST, fmt, c, c->topic, item, nullptr, 0, 0);
      std::string bytes;
      if (takedata(r.data, &bytes))
        answer(c, DDEOP_DATA, f.seq, {f.str[1], std::move(bytes)});
      else
        answer(c, DDEOP_NOTPROCESSED, f.seq);
      unref(item);
      return;
    }
    case DDEOP_EXECUTE: {
      // The command arrives with the zero a text carries.
      HDDEDATA d = mkdata(f.str[0].c_str(), f.str[0].size() + 1, nullptr, 0);
      DdeResult r = call(in, XTYP_EXECUTE, 0, c, c->topic, nullptr, d, 0, 0);
      fredata(d);
      answer(c, r.flags & DDE_FACK ? DDEOP_ACK : r.flags & DDE_FBUSY ? DDEOP_BUSY : DDEOP_NOTPROCESSED, f.seq);
      return;
    }
    case DDEOP_POKE: {
      if (in->cmd & CBF_FAIL_POKES) {
        answer(c, DDEOP_NOTPROCESSED, f.seq);
        return;
      }
      HSZ item = mkstr(in, f.str[0]);
      HDDEDATA d = mkdata(f.str[2].data(), f.str[2].size(), item, fmtnumber(f.str[1]));
      DdeResult r = call(in, XTYP_POKE, d->fmt, c, c->topic, item, d, 0, 0);
      fredata(d);
      unref(item);
      answer(c, r.flags & DDE_FACK ? DDEOP_ACK : r.flags & DDE_FBUSY ? DDEOP_BUSY : DDEOP_NOTPROCESSED, f.seq);
      return;
    }
    case DDEOP_ADVSTART: {
      HSZ item = mkstr(in, f.str[0]);
      if (linkof(c, item)) {
        unref(item);
        answer(c, DDEOP_ACK, f.seq);
        return;
      }
      DdeResult r = call(in, XTYP_ADVSTART, CF_TEXT, c, c->topic, item, nullptr, 0, 0);
      if (r.flags && !c->closed) {
        c->links.push_back(DdeConv::Link{item});
        answer(c, DDEOP_ACK, f.seq);
      } else {
        unref(item);
        answer(c, DDEOP_NOTPROCESSED, f.seq);
      }
      return;
    }
    case DDEOP_ADVSTOP: {
      HSZ item = mkstr(in, f.str[0]);
      DdeConv::Link* l = linkof(c, item);
      if (l) {
        c->links.erase(c->links.begin() + (l - c->links.data()));
        call(in, XTYP_ADVSTOP, CF_TEXT, c, c->topic, item, nullptr, 0, 0);
        unref(item);  // the link's hold
      }
      answer(c, l ? DDEOP_ACK : DDEOP_NOTPROCESSED, f.seq);
      unref(item);
      return;
    }
    case DDEOP_ADVACK:
      for (DdeConv::Link& l : c->links)
        if (l.push == f.seq && !l.acked) {
          l.acked = true;
          HSZ item = l.item;
          ++item->refs;
          call(in, XTYP_ADVACK, CF_TEXT, c, c->topic, item, nullptr, 0, 0);
          unref(item);
          return;
        }
      return;
    default:
      endconn(c);  // a client does not send what only a server sends
      return;
  }
}

void serve(DdeConv* c, const DdeFrame& f) {
  bool opening = f.op == DDEOP_CONNECT || f.op == DDEOP_WILDCONNECT;
  if (c->connected == opening) {
    endconn(c);  // a question out of its turn
    return;
  }
  if (f.op == DDEOP_CONNECT)
    connect(c, f);
  else if (f.op == DDEOP_WILDCONNECT)
    wildconnect(c, f);
  else
    transact(c, f);
}

// One pass of the instance's source does one piece of work: it tells the callback that a
// conversation ended (once its last questions are served), or it serves the next frame of
// a conversation, taking the conversations in turn. It posts itself again before the work,
// so that a loop the callback pumps meanwhile goes on with the rest.
void source(uintptr_t id) {
  Instance* in = nullptr;
  for (Instance* i : instances)
    if (i->id == DWORD(id)) in = i;
  if (!in || in->dead) return;
  in->posted = false;
  DdeConv* tell = nullptr;
  DdeConv* next = nullptr;
  for (DdeConv* c : in->convs) {
    if (c->closed && !c->told && c->frames.empty() && !tell) tell = c;
    if (!c->frames.empty() && !next) next = c;
  }
  if (!tell && !next) return;
  post(in);
  ++in->uses;
  if (tell) {
    tell->told = true;
    if (tell->confirmed) call(in, XTYP_DISCONNECT, 0, tell, nullptr, nullptr, nullptr, 0, 0);
    if (livep(tell)) dropconv(tell);
  } else {
    // Its turn is taken: it goes behind the others.
    in->convs.erase(std::remove(in->convs.begin(), in->convs.end(), next), in->convs.end());
    in->convs.push_back(next);
    DdeFrame f = std::move(next->frames.front());
    next->frames.pop_front();
    ++next->uses;
    serve(next, f);
    --next->uses;
    if (next->told && next->uses == 0) freeconv(next);
  }
  release(in);
}

}  // namespace

// ---- instances ----

UINT DdeInitialize(DWORD* inst, PFNCALLBACK cb, DWORD cmd, DWORD) {
  if (!inst || *inst || !cb) return DMLERR_INVALIDPARAMETER;
  qtstart();
  auto* in = new Instance;
  in->id = nextinst++;
  in->cb = cb;
  in->cmd = cmd;
  instances.push_back(in);
  *inst = in->id;
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD id) {
  Instance* in = instof(id);
  if (!in) return FALSE;
  std::vector<DdeConv*> now = in->convs;
  for (DdeConv* c : now) DdeDisconnect(c);
  for (auto& s : in->svcs) closesvc(s.get());
  in->svcs.clear();
  in->dead = true;
  in->cb = nullptr;
  if (in->uses == 0) destroy(in);
  return TRUE;
}

UINT DdeGetLastError(DWORD id) {
  Instance* in = instof(id);
  if (!in) return DMLERR_DLL_USAGE;
  UINT e = in->err;
  in->err = DMLERR_NO_ERROR;
  return e;
}

// ---- string handles ----

HSZ DdeCreateStringHandle(DWORD id, const char* text, int) {
  Instance* in = instof(id);
  if (!in || !text) return nullptr;
  return mkstr(in, text);
}

BOOL DdeFreeStringHandle(DWORD id, HSZ s) {
  if (!instof(id) || !livep(s)) return FALSE;
  unref(s);
  return TRUE;
}

BOOL DdeKeepStringHandle(DWORD id, HSZ s) {
  if (!instof(id) || !livep(s)) return FALSE;
  ++s->refs;
  return TRUE;
}

DWORD DdeQueryString(DWORD, HSZ s, char* buf, DWORD size, int) {
  if (!livep(s)) return 0;
  if (!buf) return DWORD(s->text.size());
  if (!size) return 0;
  DWORD n = std::min<DWORD>(DWORD(s->text.size()), size - 1);
  std::memcpy(buf, s->text.data(), n);
  buf[n] = 0;
  return n;
}

int DdeCmpStringHandles(HSZ a, HSZ b) {
  std::string ka = livep(a) ? a->key : std::string(), kb = livep(b) ? b->key : std::string();
  return ka == kb ? 0 : ka < kb ? -1 : 1;
}

// ---- the name service ----

HDDEDATA DdeNameService(DWORD id, HSZ service, HSZ, UINT cmd) {
  static DdeData ok;  // the handle that says "done"
  Instance* in = instof(id);
  if (!in) return nullptr;
  if (cmd & DNS_UNREGISTER) {
    bool any = false;
    for (auto it = in->svcs.begin(); it != in->svcs.end();) {
      if (!service || (livep(service) && (*it)->name->key == service->key)) {
        closesvc(it->get());
        it = in->svcs.erase(it);
        any = true;
      } else {
        ++it;
      }
    }
    return any ? &ok : nullptr;
  }
  if (!(cmd & DNS_REGISTER) || !livep(service)) {
    in->err = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  std::string name = toutf8(service->key);
  std::string dir = runfolder();
  sockaddr_un addr{};
  std::string sock = dir + "/" + name + ".sock";
  if (dir.empty() || name.empty() || name.find('/') != std::string::npos || name[0] == '.' ||
      sock.size() >= sizeof addr.sun_path) {
    in->err = DMLERR_SYS_ERROR;
    return nullptr;
  }
  auto s = std::make_unique<Service>();
  s->sock = sock;
  s->lockfd = ::open((dir + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (s->lockfd < 0 || ::flock(s->lockfd, LOCK_EX | LOCK_NB) != 0) {
    if (s->lockfd >= 0) ::close(s->lockfd);
    in->err = DMLERR_BUSY;  // a live copy serves the name
    return nullptr;
  }
  ::unlink(sock.c_str());  // left by a copy that ended without closing it
  s->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  if (s->fd < 0 || ::bind(s->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(sock.c_str(), 0600) != 0 || ::listen(s->fd, 16) != 0) {
    if (s->fd >= 0) ::close(s->fd);
    ::unlink(sock.c_str());
    ::close(s->lockfd);
    in->err = DMLERR_SYS_ERROR;
    return nullptr;
  }
  s->name = service;
  ++service->refs;
  Service* raw = s.get();
  s->n = watchsocket(s->fd, false);
  QObject::connect(s->n, &QSocketNotifier::activated, [in, raw] { accepting(in, raw); });
  in->svcs.push_back(std::move(s));
  return &ok;
}

// ---- data handles ----

HDDEDATA DdeCreateDataHandle(DWORD id, const void* src, DWORD size, DWORD offset, HSZ item, UINT fmt, UINT) {
  if (!instof(id)) return nullptr;
  return mkdata(src ? static_cast<const BYTE*>(src) + offset : nullptr, size, livep(item), fmt);
}

BYTE* DdeAccessData(HDDEDATA d, DWORD* size) {
  if (!livep(d)) return nullptr;
  if (size) *size = DWORD(d->bytes.size());
  static BYTE none = 0;
  return d->bytes.empty() ? &none : d->bytes.data();
}

BOOL DdeUnaccessData(HDDEDATA d) { return livep(d) ? TRUE : FALSE; }

DWORD DdeGetData(HDDEDATA d, void* dst, DWORD max, DWORD offset) {
  if (!livep(d) || offset > d->bytes.size()) return 0;
  DWORD n = DWORD(d->bytes.size() - offset);
  if (!dst) return n;
  n = std::min(n, max);
  std::memcpy(dst, d->bytes.data() + offset, n);
  return n;
}

BOOL DdeFreeDataHandle(HDDEDATA d) {
  if (!livep(d)) return FALSE;
  fredata(d);
  return TRUE;
}

// ---- links and conversations ----

BOOL DdePostAdvise(DWORD id, HSZ topic, HSZ item) {
  Instance* in = instof(id);
  if (!in) return FALSE;
  struct due {
    DdeConv* c;
    HSZ item;
  };
  std::vector<due> todo;
  for (DdeConv* c : in->convs) {
    if (c->closed || !c->connected || (topic && DdeCmpStringHandles(c->topic, topic) != 0)) continue;
    for (DdeConv::Link& l : c->links)
      if (!item || DdeCmpStringHandles(l.item, item) == 0) todo.push_back({c, l.item});
  }
  ++in->uses;
  uintptr_t left = todo.size();
  for (const due& d : todo) {
    --left;
    if (!livep(d.c) || d.c->closed || in->dead) continue;
    DdeConv::Link* l = linkof(d.c, d.item);
    if (!l) continue;
    ++d.c->uses;
    HSZ it = l->item;
    ++it->refs;
    DdeResult r = call(in, XTYP_ADVREQ, CF_TEXT, d.c, d.c->topic, it, nullptr, left, 0);
    std::string bytes;
    if (takedata(r.data, &bytes) && (l = linkof(d.c, it)) && !d.c->closed) {
      l->push = ++d.c->pushes;
      l->acked = false;
      answer(d.c, DDEOP_ADVISE, l->push, {it->text, fmtname(CF_TEXT), std::move(bytes)});
    }
    unref(it);
    --d.c->uses;
    if (d.c->told && d.c->uses == 0) freeconv(d.c);
  }
  release(in);
  return TRUE;
}

BOOL DdeDisconnect(HCONV c) {
  if (!livep(c) || c->told) return FALSE;
  if (c->connected) answer(c, DDEOP_TERMINATE, 0);
  dropconv(c);
  return TRUE;
}

}  // namespace win
