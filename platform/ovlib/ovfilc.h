// The cache of loaded data files: the tables the data-file back end (ovfile.cpp) loads are
// kept between runs in one SQLite database in the user's cache folder (rundir.h:
// $XDG_CACHE_HOME/kaldo/tables.db), so a file is read once and not once per run.
//
// A table is found by its key: the loader's version, the kind of file, the load options,
// the file's absolute path and its identity (device, inode, size and modification time to
// the nanosecond), with the same identity of its memo file. A file that differs in any of
// them is loaded anew; the entry of its old content goes out of use at the next write and
// is dropped ten minutes later, since a copy that found it a moment before may be just
// starting to read it.
//
// What holds:
//   - A connection attaches the cache as its schema "kc" and holds a shared lock on
//     tables.lock while it has it attached; the file is made or thrown away only under the
//     exclusive lock, so never while another copy has it open.
//   - The file is used only when it is ours: the user's own regular file, mode 0600, no
//     link, on a local file system (WAL and the locks do not reach across a network);
//     our application id and catalog version; journalled by WAL; its catalog passes
//     SQLite's quick check on attaching, and each table passes it before a connection
//     first reads it. A file that fails is thrown away (when no other copy has it open)
//     and the connection loads its files privately.
//   - One writer at a time: a load into the cache is one write transaction (BEGIN
//     IMMEDIATE) holding the catalog row and the whole table, so a table appears only when
//     completely loaded. A second copy waits for the writer (at most 30 s, and not past
//     the break test) and then finds the table there, or loads privately.
//   - A file modified less than two seconds before its load is not kept (the caller's
//     rule, ovfile.cpp): file systems stamp times with a coarse clock, and a file written
//     again at the same size within one tick would keep its key.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <set>
#include <string>

namespace ov {

// Raise it whenever a loader (ovfile.cpp, ovpdx.cpp) makes anything else of a file: the
// tables of older loaders then match no key.
inline constexpr int LODVER = 1;

// The key of a data file's table: kind, absolute paths of the file and its memo file ("" for
// none) and the load options; "" when the file is not there. *newest (when given) is the
// later modification time of the two files, in nanoseconds since 1970.
std::string filkey(char kind, const std::string& path, const std::string& memo, const std::string& opts,
                   long long* newest = nullptr);

class filcache {
 public:
  filcache() = default;
  filcache(const filcache&) = delete;
  filcache& operator=(const filcache&) = delete;
  // The connection must be closed before its cache: the lock outlives the attachment.
  ~filcache();

  // Attaches the cache to the connection; false (with a trace line saying why) when it
  // cannot be had, and the connection loads privately.
  bool open(sqlite3* db);
  bool on() const { return db_ != nullptr; }
  // The file of the cache, for the check whether a connection reads a file.
  const std::string& file() const { return path_; }

  // The table of a key in the cache, checked; "" when there is none.
  std::string find(const std::string& key);
  // Begins the write of a table, waiting while another copy writes; false: load privately.
  bool begin();
  // Within the write: the table of the key, either one another copy loaded meanwhile
  // (*had) or a new one to load now, recorded with what makes its key.
  std::string add(const std::string& key, char kind, const std::string& path, const std::string& memo,
                  const std::string& opts, bool* had);
  // Ends the write: entries of changed files go out of use, old ones are dropped, and the
  // new table appears. False when it could not be written (the write is undone).
  bool commit();
  void rollback();
  // Stops using the cache in this connection, throwing the file away when no other copy
  // has it open.
  void discard(const std::string& why);

  // The schema name a connection gives the cache.
  static constexpr const char* SCHEMA = "kc";

 private:
  std::string attach(bool fresh);
  bool exec(const std::string& sql);
  bool off(const std::string& why);
  void detach();
  bool relock(int how);
  void sweep();

  sqlite3* db_ = nullptr;   // while the cache is attached and in use
  sqlite3* con_ = nullptr;  // the connection it is attached to (stays when detaching fails)
  std::string path_;
  int lock_ = -1;
  std::set<long long> checked_;                    // tables that passed the check in this connection
  std::string bad_;                                // why the write found the cache damaged
  std::chrono::steady_clock::time_point waiting_;  // since when the writer waits
};

}  // namespace ov
