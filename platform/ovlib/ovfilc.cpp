// The cache of loaded data files (see ovfilc.h).
#include "ovlib/ovfilc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#include "ovlib/ovdbint.h"
#include "win16/ansi.h"
#include "win16/rundir.h"

namespace ov {

namespace {

// The file's marks: "KALD" as the application id, and the version of the catalog's layout.
constexpr int APPID = 0x4B414C44;
constexpr int CATVER = 1;

// Out of use for this long, a table is dropped.
constexpr long long GRACE = 600;
// The longest a copy waits for the writer of the cache, and for the lock to make it.
constexpr auto WRTWAIT = std::chrono::seconds(30);
constexpr auto SHRWAIT = std::chrono::seconds(2);
constexpr auto EXCWAIT = std::chrono::milliseconds(250);

const char* const CATALOG =
    "CREATE TABLE kc.files (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL UNIQUE, kind TEXT NOT NULL, "
    "path TEXT NOT NULL, memo TEXT NOT NULL, opts TEXT NOT NULL, gone INTEGER NOT NULL DEFAULT 0)";

std::string stamp(const struct stat& s) {
  return std::to_string(s.st_dev) + " " + std::to_string(s.st_ino) + " " + std::to_string(s.st_size) + " " +
         std::to_string((long long)s.st_mtim.tv_sec) + "." + std::to_string(s.st_mtim.tv_nsec);
}

long long nanos(const struct stat& s) { return (long long)s.st_mtim.tv_sec * 1000000000 + s.st_mtim.tv_nsec; }

std::string tblname(long long id) { return "c" + std::to_string(id); }

// Whether a folder lies on a network file system: WAL's shared memory and the locks do
// not reach the other machines there, so copies on two machines could break the file.
bool netfolder(const std::string& dir) {
  struct statfs fs;
  if (statfs(dir.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (sshfs and the like)
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
      return true;
    default:
      return false;
  }
}

void trace(const std::string& line) {
  if (dbtrcon()) dbtrc("  " + win::fromutf8(line));
}

// A statement of ours with text values bound in order: SQLITE_ROW (its first row's first
// column in *out), SQLITE_DONE, or the error.
int query(sqlite3* db, const std::string& sql, const std::vector<std::string>& vals, std::string* out = nullptr) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) return sqlite3_finalize(st), rc;
  for (size_t i = 0; i < vals.size(); i++)
    sqlite3_bind_text(st, int(i) + 1, vals[i].c_str(), int(vals[i].size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (out) *out = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(st);
  return rc;
}

// A statement that must give a row; its first column in *out.
bool value(sqlite3* db, const std::string& sql, std::string* out) { return query(db, sql, {}, out) == SQLITE_ROW; }

// SQLite's quick check of a table of the cache: "" when it passes, else its first finding.
std::string checktbl(sqlite3* db, const std::string& table) {
  sqlite3_stmt* st = nullptr;
  std::string r = "it cannot be checked";
  if (sqlite3_prepare_v2(db, ("PRAGMA kc.quick_check(" + table + ")").c_str(), -1, &st, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      std::string line = t ? reinterpret_cast<const char*>(t) : "";
      if (line == "ok") r.clear();
      if (line == "ok" || line.rfind("***", 0) != 0) break;  // "*** in database kc ***" heads the findings
    }
    if (rc == SQLITE_ROW && r != "") r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (rc != SQLITE_ROW) r = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  return r;
}

// A statement that must run to its end.
bool done(sqlite3* db, const std::string& sql, const std::vector<std::string>& vals) {
  return query(db, sql, vals) == SQLITE_DONE;
}

}  // namespace

std::string filkey(char kind, const std::string& path, const std::string& memo, const std::string& opts,
                   long long* newest) {
  struct stat sb, mb;
  if (stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return "";
  std::string key = "v" + std::to_string(LODVER) + " " + kind + " " + stamp(sb);
  long long m = nanos(sb);
  if (!memo.empty()) {
    if (stat(memo.c_str(), &mb) == 0 && S_ISREG(mb.st_mode)) {
      key += " memo " + stamp(mb);
      m = std::max(m, nanos(mb));
    } else {
      key += " no memo";
    }
  }
  if (newest) *newest = m;
  return key + "\n" + opts + "\n" + path + "\n" + memo;
}

filcache::~filcache() {
  if (lock_ >= 0) ::close(lock_);
}

bool filcache::off(const std::string& why) {
  trace("no cache of data files: " + why + "; they load privately");
  detach();
  if (lock_ >= 0 && !con_) ::close(lock_), lock_ = -1;
  db_ = nullptr;
  return false;
}

bool filcache::relock(int how) {
  auto until = std::chrono::steady_clock::now() + (how == LOCK_SH ? SHRWAIT : EXCWAIT);
  while (::flock(lock_, how | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= until || dbbrk()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool filcache::exec(const std::string& sql) {
  return sqlite3_exec(con_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void filcache::detach() {
  if (con_ && exec("DETACH DATABASE kc")) con_ = nullptr;
}

std::string filcache::attach(bool fresh) {
  struct stat st;
  if (::lstat(path_.c_str(), &st) != 0) return "there is no cache file";
  if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) || st.st_nlink != 1)
    return path_ + " is not the cache's own file";
  sqlite3* db = db_;
  if (!done(db, "ATTACH DATABASE ?1 AS kc", {path_})) return sqlite3_errmsg(db);
  con_ = db;
  std::string why;
  std::string v;
  if (fresh && !(exec("PRAGMA kc.journal_mode = WAL") && exec("PRAGMA kc.application_id = " + std::to_string(APPID)) &&
                 exec("PRAGMA kc.user_version = " + std::to_string(CATVER)) && exec(CATALOG)))
    why = sqlite3_errmsg(db);
  else if (!value(db, "PRAGMA kc.application_id", &v))
    why = sqlite3_errmsg(db);
  else if (v != std::to_string(APPID))
    why = "it is not a cache of data files";
  else if (!value(db, "PRAGMA kc.user_version", &v) || v != std::to_string(CATVER))
    why = "its catalog is of another version";
  else if (!value(db, "PRAGMA kc.journal_mode", &v) || v != "wal")
    why = "it is not journalled by WAL";
  else if (!(v = checktbl(db, "files")).empty())
    why = "its catalog fails the check: " + v;
  if (why.empty()) {
    exec("PRAGMA kc.synchronous = NORMAL");
    return "";
  }
  detach();
  return why;
}

bool filcache::open(sqlite3* db) {
  std::string why;
  std::string dir = win::cachefolder(&why);
  if (dir.empty()) return off(why);
  if (netfolder(dir)) return off(dir + " is on a network file system");
  path_ = dir + "/tables.db";
  std::string lock = dir + "/tables.lock";
  lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat st;
  if (lock_ < 0 || fstat(lock_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return off(lock + " is not the cache's own lock file");
  db_ = db;
  // The writer waits for another copy's write; the break test ends the wait.
  sqlite3_busy_handler(
      db,
      [](void* me, int n) {
        auto& since = static_cast<filcache*>(me)->waiting_;
        if (n == 0) since = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - since > WRTWAIT || dbbrk()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
      },
      this);
  // Twice: a copy that cannot have the exclusive lock may have lost it to another making
  // the file just now.
  for (int round = 0; round < 2; round++) {
    if (!relock(LOCK_SH)) return off("another copy is making the cache");
    bool missing = ::lstat(path_.c_str(), &st) != 0;
    why = missing ? "" : attach(false);
    if (!missing && why.empty()) return true;
    // Made, or thrown away and made again, while no other copy has it open.
    if (!relock(LOCK_EX)) {
      if (!missing) why = path_ + " is not used: " + why;
      continue;
    }
    if (::lstat(path_.c_str(), &st) == 0 && attach(false).empty()) return relock(LOCK_SH) || off("the lock is lost");
    if (!missing) trace("the cache " + path_ + " is thrown away: " + why);
    for (const char* end : {"", "-wal", "-shm", "-journal"}) ::unlink((path_ + end).c_str());
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return off(path_ + " cannot be made");
    ::close(fd);
    why = attach(true);
    if (!why.empty()) return off(path_ + " cannot be made: " + why);
    return relock(LOCK_SH) || off("the lock is lost");
  }
  return off(why.empty() ? "another copy holds the lock" : why);
}

std::string filcache::find(const std::string& key) {
  if (!db_) return "";
  std::string id;
  int rc = query(db_, "SELECT id FROM kc.files WHERE key = ?1 AND gone = 0", {key}, &id);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) discard(std::string("its catalog cannot be read: ") + sqlite3_errmsg(db_));
    return "";
  }
  long long n = std::stoll(id);
  std::string name = tblname(n), v;
  if (!checked_.count(n)) {
    if (!(v = checktbl(db_, name)).empty()) {
      discard("its table " + name + " fails the check: " + v);
      return "";
    }
    checked_.insert(n);
  }
  return name;
}

bool filcache::begin() {
  if (!db_) return false;
  if (exec("BEGIN IMMEDIATE")) return true;
  trace(std::string("the cache cannot be written now (") + sqlite3_errmsg(db_) + ")");
  return false;
}

std::string filcache::add(const std::string& key, char kind, const std::string& path, const std::string& memo,
                          const std::string& opts, bool* had) {
  std::string id;
  int rc = query(db_, "SELECT id FROM kc.files WHERE key = ?1", {key}, &id);
  *had = rc == SQLITE_ROW;
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return "";
  if (*had) {
    // Loaded by another copy while this one waited, or out of use and back.
    long long n = std::stoll(id);
    std::string v;
    if (!checked_.count(n) && !(v = checktbl(db_, tblname(n))).empty()) {
      bad_ = "its table " + tblname(n) + " fails the check: " + v;
      return "";
    }
    checked_.insert(n);
    if (!done(db_, "UPDATE kc.files SET gone = 0 WHERE id = ?1", {id})) return "";
    return tblname(n);
  }
  if (!done(db_, "INSERT INTO kc.files (key, kind, path, memo, opts) VALUES (?1, ?2, ?3, ?4, ?5)",
            {key, std::string(1, kind), path, memo, opts}))
    return "";
  long long n = sqlite3_last_insert_rowid(db_);
  checked_.insert(n);
  return tblname(n);
}

void filcache::sweep() {
  long long now = time(nullptr);
  std::vector<std::string> changed, old;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT id, key, kind, path, memo, opts, gone FROM kc.files", -1, &st, nullptr) ==
      SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto col = [&](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
      };
      long long gone = sqlite3_column_int64(st, 6);
      std::string kind = col(2);
      if (!gone && filkey(kind.empty() ? '?' : kind[0], col(3), col(4), col(5)) != col(1))
        changed.push_back(col(0));
      else if (gone && gone < now - GRACE)
        old.push_back(col(0));
    }
  sqlite3_finalize(st);
  for (const std::string& id : changed)
    done(db_, "UPDATE kc.files SET gone = ?2 WHERE id = ?1", {id, std::to_string(now)});
  // A table this connection still reads cannot be dropped: it stays for a later sweep.
  for (const std::string& id : old)
    if (exec("DROP TABLE IF EXISTS kc." + tblname(std::stoll(id))))
      done(db_, "DELETE FROM kc.files WHERE id = ?1", {id});
}

bool filcache::commit() {
  sweep();
  if (exec("COMMIT")) return true;
  trace(std::string("the cache cannot be written (") + sqlite3_errmsg(db_) + ")");
  rollback();
  return false;
}

void filcache::rollback() {
  exec("ROLLBACK");
  if (!bad_.empty()) discard(std::exchange(bad_, ""));
}

void filcache::discard(const std::string& why) {
  if (!db_) return;
  trace("the cache " + path_ + " is not used: " + why);
  db_ = nullptr;
  checked_.clear();
  detach();
  if (con_) return;  // still attached: the lock stays with the connection
  if (::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
    for (const char* end : {"", "-wal", "-shm", "-journal"}) ::unlink((path_ + end).c_str());
    trace("the cache " + path_ + " is thrown away");
  }
  ::close(lock_);
  lock_ = -1;
}

}  // namespace ov
