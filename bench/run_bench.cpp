// The main job over the large sample data: a grouped report of every sale by agent
// (bench/sales.kdf: sales joined to agents, the group header kept with its first row, five
// detail columns, the group footer with the agent's count and sums, page header and footer,
// a grand total) run by the program from its command line, to a text file (/T) and printed
// to the built-in PDF printer (/P), beside the floor: sqlite3 -tabs dumping the same query
// from the sample database, and a second floor: sqlite3 dumping it from the tables the program
// itself reads (the data files as its cache of data files holds them, without the sample
// database's indexes, so SQLite sorts the join as it does for the program). Each run is a
// child process. For each it prints, side by side,
// the wall time and its ratio to the floor, pages/s, the time to the first page (the first
// form feed or PDF page in the file the run writes beside its target, watched as it grows;
// for the floor its first row) and the child's peak resident size.
//
//   bench_run [ROWS...]     the sizes to run, 100000 and 1000000 when none are given
//
// It fails when a run fails or when the program needs more than 10% more memory at the
// largest size than at the smallest: the program streams the rows, so its memory does not
// grow with them.
//
// The data are made once in build/bench/run/<rows>/: the sample database (examples/
// mksampledb.sh --large, cut to the size) and its dBASE files in data/ (examples/
// mksampledata.sh), which the report reads from its working folder. The program runs with
// a settings folder and a cache folder of its own there and without a display (it chooses
// offscreen itself, as any batch run with no display does). The cache starts empty, so the
// first text run loads the data files as any first run does; the text run after it
// ("cached") and the PDF run read them from the cache of data files, as later runs do;
// "cached" must write the same text as the first.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string src = KALDO_SOURCE_DIR;
const std::string bin = KALDO_BINARY_DIR;
const std::string large = bin + "/bench/large.db";  // shared with bench_ovdb

// The report's query on the sample database's own tables.
const char* const floorsql =
    "select a.agent_id, a.first_name, a.last_name, s.sale_id, s.sale_date, s.property_id, s.sale_price, "
    "s.commission from agents a, sales s where s.agent_id = a.agent_id order by a.agent_id, s.sale_id";

// The same query on the tables the program reads: the data files as its cache of data files
// holds them (tables named c<id> in the cache's catalog, with the dBASE files' columns).
const char* const loadedsql =
    "select a.agent_id, a.first_name, a.last_name, s.sale_id, s.sale_date, s.prop_id, s.sale_price, "
    "s.commission from %s a, %s s where s.agent_id = a.agent_id order by a.agent_id, s.sale_id";

// A run still going after this many seconds is ended (a program waiting for someone).
const unsigned limit = 900;

using clk = std::chrono::steady_clock;
double since(clk::time_point t0) { return std::chrono::duration<double>(clk::now() - t0).count(); }

struct proc {
  int status = -1;      // the exit code, -1 when the child did not end normally
  bool killed = false;  // ended by the time limit
  double secs = 0;
  double first = 0;  // seconds to the first page (or row); 0 when not seen
  long rsskb = 0;    // the child's peak resident size
};

// True once the file being written shows its first page (or row).
using watcher = std::function<bool()>;

// Runs a program in a folder, its standard output into a file and its errors into another
// (or /dev/null), and waits, asking the watcher every 2 ms until it has seen the first page.
proc run(const std::vector<std::string>& argv, const fs::path& dir, const std::string& out, const std::string& err,
         const watcher& seen) {
  proc p;
  auto t0 = clk::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    alarm(limit);  // outlives the exec
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) return p;
  int st = 0;
  struct rusage u {};
  for (;;) {
    pid_t got = wait4(pid, &st, p.first ? 0 : WNOHANG, &u);
    if (got < 0) return p;
    if (got == pid) break;
    if (seen()) {
      p.first = since(t0);
    } else {
      usleep(2000);
    }
  }
  p.secs = since(t0);
  if (!p.first && seen()) p.first = p.secs;
  p.rsskb = u.ru_maxrss;
  p.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  p.killed = WIFSIGNALED(st) && WTERMSIG(st) == SIGALRM;
  return p;
}

bool sh(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Watches for a byte sequence in the files of a folder whose names begin with `prefix` (the
// file a run writes beside its target, or the target itself), reading only what is new.
struct grower {
  fs::path dir;
  std::string prefix, mark;
  std::string path;
  std::string tail;
  std::uintmax_t off = 0;
  bool operator()() {
    if (path.empty()) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) path = e.path().string();
      if (path.empty()) return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      path.clear();  // renamed into place: look again
      off = 0;
      tail.clear();
      return false;
    }
    in.seekg(std::streamoff(off));
    std::string got((std::istreambuf_iterator<char>(in)), {});
    off += got.size();
    tail += got;
    if (tail.find(mark) != std::string::npos) return true;
    if (tail.size() > mark.size()) tail.erase(0, tail.size() - mark.size());
    return false;
  }
};

// The folder of one size, with its database and data files; empty when they cannot be made.
fs::path data(long rows) {
  fs::path dir = bin + "/bench/run/" + std::to_string(rows);
  if (fs::exists(dir / "ready")) return dir;
  if (!fs::exists(large) && !sh(src + "/examples/mksampledb.sh --large " + large + " >/dev/null")) return {};
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  fs::copy_file(large, dir / "sample.db");
  std::string db = (dir / "sample.db").string();
  if (!sh("sqlite3 " + db + " 'DELETE FROM sales WHERE sale_id > " + std::to_string(rows) + "; VACUUM;'")) return {};
  if (!sh("SQLITE2DBF=" + bin + "/tools/sqlite2dbf/sqlite2dbf " + src + "/examples/mksampledata.sh " + db + " " +
          (dir / "data").string() + " >/dev/null"))
    return {};
  std::ofstream(dir / "ready") << "made by bench_run\n";
  // A data file changed in the last two seconds is loaded privately, not into the cache:
  // the first run must find them older, as a user's files are.
  sleep(3);
  return dir;
}

// The pages of a PDF file, by pdfinfo; 0 when it cannot be read.
long pdfpages(const fs::path& f) {
  std::string out = (f.parent_path() / "pdfinfo.txt").string();
  if (!sh("pdfinfo '" + f.string() + "' >" + out + " 2>/dev/null")) return 0;
  std::string t = slurp(out);
  auto at = t.find("Pages:");
  return at == std::string::npos ? 0 : std::atol(t.c_str() + at + 6);
}

struct result {
  const char* what;  // also the name of the run's error log in its folder
  long rows;
  proc p;
  long pages = 0;            // 0: not counted
  std::uintmax_t bytes = 0;  // the output's size
  bool ok = false;
};

void print(const result& r, const result& floor) {
  std::printf("%-22s %8.2f s %7.1fx", r.what, r.p.secs, floor.p.secs > 0 ? r.p.secs / floor.p.secs : 0);
  if (r.pages)
    std::printf(" %9.0f", r.p.secs ? r.pages / r.p.secs : 0);
  else
    std::printf(" %9s", "-");
  if (r.p.first)
    std::printf(" %8.3f s", r.p.first);
  else
    std::printf(" %10s", "-");
  std::printf(" %7.1f MB %8.1f MB", r.p.rsskb / 1024.0, r.bytes / 1048576.0);
  if (r.p.killed)
    std::printf("  FAILED: still running after %u s", limit);
  else if (!r.ok)
    std::printf("  FAILED: exit code %d%s (%s.log)", r.p.status, r.p.status == 0 ? ", no output" : "", r.what);
  std::printf("\n");
}

std::uintmax_t filesize(const fs::path& f) {
  std::error_code ec;
  auto n = fs::file_size(f, ec);
  return ec ? 0 : n;
}

// The cache's table of a data file of the folder, by its catalog; empty when it has none.
std::string cachedtable(const fs::path& dir, const std::string& file) {
  fs::path out = dir / "table.txt";
  std::string db = (dir / "cache" / "kaldo" / "tables.db").string();
  std::string q = "select 'c' || id from files where gone = 0 and path = '" + (dir / "data" / file).string() + "'";
  if (!sh("sqlite3 -readonly '" + db + "' \"" + q + "\" >'" + out.string() + "' 2>/dev/null")) return "";
  std::string t = slurp(out);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// The floor and the program's runs of the report in the folder: to text and to PDF.
std::vector<result> runs(const fs::path& dir) {
  std::vector<result> out;
  // The floor: the same rows dumped by sqlite3; its lines are the report's rows.
  fs::remove(dir / "floor.tsv");  // the watcher must not see an earlier run's rows
  result f{"sqlite3 -tabs (floor)", 0,
           run({"sqlite3", "-tabs", "sample.db", floorsql}, dir, (dir / "floor.tsv").string(), "/dev/null",
               grower{dir, "floor.tsv", "\n"})};
  std::string rows = slurp(dir / "floor.tsv");
  for (char c : rows) f.rows += c == '\n';
  f.bytes = rows.size();
  f.ok = f.p.status == 0 && f.rows > 0;
  out.push_back(f);

  const std::string prog = bin + "/src/kaldorun";
  setenv("KALDO_HOME", (dir / "home").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  fs::remove_all(dir / "cache");
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  fs::copy_file(src + "/bench/sales.kdf", dir / "sales.kdf", fs::copy_options::overwrite_existing);

  fs::remove(dir / "sales.txt");
  result t{"kaldorun /T", f.rows,
           run({prog, "/T", "sales.txt", "sales.kdf"}, dir, "/dev/null", (dir / "text.log").string(),
               grower{dir, ".sales.txt.", "\f"})};
  if (t.p.status == 0 && fs::exists(dir / "sales.txt")) {
    std::string s = slurp(dir / "sales.txt");
    t.pages = 1;
    for (char c : s) t.pages += c == '\f';
    t.bytes = s.size();
    t.ok = true;
    fs::copy_file(dir / "sales.txt", dir / "sales.txt.first", fs::copy_options::overwrite_existing);
  }
  out.push_back(t);

  // The second floor: sqlite3 dumping the query from the tables the first run loaded.
  result l{"sqlite3, loaded tables", f.rows, {}};
  std::string ta = cachedtable(dir, "AGENTS.DBF"), ts = cachedtable(dir, "SALES.DBF");
  if (!ta.empty() && !ts.empty()) {
    char sql[512];
    std::snprintf(sql, sizeof sql, loadedsql, ta.c_str(), ts.c_str());
    fs::remove(dir / "loaded.tsv");
    l.p = run({"sqlite3", "-tabs", "-readonly", (dir / "cache" / "kaldo" / "tables.db").string(), sql}, dir,
              (dir / "loaded.tsv").string(), "/dev/null", grower{dir, "loaded.tsv", "\n"});
    std::string got = slurp(dir / "loaded.tsv");
    long n = 0;
    for (char c : got) n += c == '\n';
    l.bytes = got.size();
    l.ok = l.p.status == 0 && n == f.rows;
  }
  out.insert(out.begin() + 1, l);

  fs::remove(dir / "sales.txt");
  result c{"kaldorun /T (cached)", f.rows,
           run({prog, "/T", "sales.txt", "sales.kdf"}, dir, "/dev/null", (dir / "cached.log").string(),
               grower{dir, ".sales.txt.", "\f"})};
  c.pages = t.pages;
  c.bytes = filesize(dir / "sales.txt");
  c.ok = c.p.status == 0 && t.ok && slurp(dir / "sales.txt") == slurp(dir / "sales.txt.first");
  out.push_back(c);

  fs::remove(dir / "sales.pdf");
  result p{"kaldorun /P (cached)", f.rows,
           run({prog, "/P", "sales.kdf"}, dir, "/dev/null", (dir / "pdf.log").string(),
               grower{dir, ".sales.pdf.", "/Type /Page /Parent"})};
  if (fs::exists(dir / "sales.pdf")) {
    p.pages = pdfpages(dir / "sales.pdf");
    p.bytes = filesize(dir / "sales.pdf");
  }
  p.ok = p.p.status == 0 && p.pages > 0;
  out.push_back(p);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  std::vector<std::vector<result>> all;
  bool ok = true;
  for (long n : sizes) {
    if (n <= 0) {
      std::printf("usage: bench_run [ROWS...]\n");
      return 2;
    }
    fs::path dir = data(n);
    if (dir.empty()) {
      std::printf("the sample data of %ld rows could not be made\n", n);
      return 1;
    }
    all.push_back(runs(dir));
    const std::vector<result>& rs = all.back();
    const result &fl = rs[0], &lo = rs[1], &tx = rs[2], &cc = rs[3], &pd = rs[4];
    std::printf("\n%ld rows, %ld pages%s\n", fl.rows, tx.pages, tx.pages != pd.pages ? " (text)" : "");
    std::printf("%-22s %10s %8s %9s %10s %10s %11s\n", "", "wall", "x floor", "pages/s", "1st page", "peak", "output");
    for (const auto& r : rs) {
      print(r, rs[0]);
      ok = ok && r.ok;
    }
    if (fl.p.first && cc.p.first)
      std::printf("first text page (cached) %.0f ms after the floor's first row\n", (cc.p.first - fl.p.first) * 1000);
    if (lo.ok && lo.p.secs > 0) {
      std::printf("against the loaded tables: /T (cached) %.1fx, /P %.1fx", cc.p.secs / lo.p.secs,
                  pd.p.secs / lo.p.secs);
      if (lo.p.first && cc.p.first)
        std::printf(", first text page %.0f ms after their first row", (cc.p.first - lo.p.first) * 1000);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  // The program's memory at the smallest and the largest size, run by run.
  bool flat = true;
  if (all.size() > 1) {
    const auto &a = all.front(), &b = all.back();
    for (size_t i = 1; i < a.size(); ++i) {
      if (!a[i].ok || !b[i].ok) continue;
      bool f = b[i].p.rsskb <= a[i].p.rsskb * 11 / 10;
      std::printf("%s: memory %s from %ld to %ld rows (%ld KB -> %ld KB)\n", a[i].what, f ? "stays flat" : "GROWS",
                  a[i].rows, b[i].rows, a[i].p.rsskb, b[i].p.rsskb);
      flat = flat && f;
    }
  }
  if (!ok) std::printf("a run failed: see FAILED above\n");
  return ok && flat ? 0 : 1;
}
