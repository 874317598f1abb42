// The main job over the large sample data: the grouped sample report (examples/listing.kdf:
// every sale by office and agent, with totals) run by the program from its command line, to
// a text file (/T) and printed to the built-in PDF printer (/P), beside the floor: sqlite3
// -tabs dumping the same query from the sample database. Each run is a child process; for
// each it prints wall time, rows/s, pages/s and the child's peak resident size.
//
// It runs at two sizes of the data, 100,000 and 1,000,000 sales rows, and fails when a run
// fails or when the larger run of the program needs more than 10% more memory than the
// smaller one: the program streams the rows, so its memory does not grow with them.
//
// The data are made once in build/bench/run/<rows>/: the sample database (examples/
// mksampledb.sh --large, cut to the size) and its dBASE files in data/ (examples/
// mksampledata.sh), which the report reads from its working folder. The program runs with
// a settings folder and a cache folder of its own there and without a display. The cache
// starts empty, so the first text run loads the data files as any first run does; the
// text run after it ("cached") and the PDF run read them from the cache of data files, as
// later runs do; "cached" must write the same text as the first.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    "select a.office, a.last_name, s.sale_date, s.sale_price, s.commission from agents a, sales s "
    "where s.agent_id = a.agent_id order by a.office, a.last_name, s.sale_date";

// A run still going after this many seconds is ended (a program waiting for someone).
const unsigned limit = 900;

struct proc {
  int status = -1;      // the exit code, -1 when the child did not end normally
  bool killed = false;  // ended by the time limit
  double secs = 0;
  long rsskb = 0;  // the child's peak resident size
};

// Runs a program in a folder, its standard output into a file and its errors into another
// (or /dev/null), and waits.
proc run(const std::vector<std::string>& argv, const fs::path& dir, const std::string& out = "/dev/null",
         const std::string& err = "/dev/null") {
  proc p;
  auto t0 = std::chrono::steady_clock::now();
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
  if (wait4(pid, &st, 0, &u) < 0) return p;
  p.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
  long pages = 0;  // 0: not counted
  bool ok = false;
};

void print(const result& r) {
  std::printf("%-6s %8ld rows: %7.2f s, %9.0f rows/s, ", r.what, r.rows, r.p.secs, r.p.secs ? r.rows / r.p.secs : 0);
  if (r.pages)
    std::printf("%6ld pages, %7.1f pages/s, ", r.pages, r.p.secs ? r.pages / r.p.secs : 0);
  else
    std::printf("%28s", "");
  std::printf("peak resident %7ld KB", r.p.rsskb);
  if (r.p.killed)
    std::printf("  FAILED: still running after %u s", limit);
  else if (!r.ok)
    std::printf("  FAILED: exit code %d%s (%s.log)", r.p.status, r.p.status == 0 ? ", no output" : "", r.what);
  std::printf("\n");
}

// The program's runs of the report in the folder: to text and to PDF.
void runs(const fs::path& dir, long rows, std::vector<result>& out) {
  const std::string prog = bin + "/src/kaldorun";
  setenv("KALDO_HOME", (dir / "home").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  fs::remove_all(dir / "cache");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  fs::copy_file(src + "/examples/listing.kdf", dir / "listing.kdf", fs::copy_options::overwrite_existing);

  fs::remove(dir / "listing.txt");
  result t{"text", rows,
           run({prog, "/T", "listing.txt", "listing.kdf"}, dir, "/dev/null", (dir / "text.log").string())};
  if (t.p.status == 0 && fs::exists(dir / "listing.txt")) {
    std::string s = slurp(dir / "listing.txt");
    t.pages = 1;
    for (char c : s) t.pages += c == '\f';
    t.ok = true;
    fs::copy_file(dir / "listing.txt", dir / "listing.txt.first", fs::copy_options::overwrite_existing);
  }
  out.push_back(t);

  fs::remove(dir / "listing.txt");
  result c{"cached", rows,
           run({prog, "/T", "listing.txt", "listing.kdf"}, dir, "/dev/null", (dir / "cached.log").string())};
  c.pages = t.pages;
  c.ok = c.p.status == 0 && slurp(dir / "listing.txt") == slurp(dir / "listing.txt.first");
  out.push_back(c);

  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pdf") fs::remove(e.path());
  result p{"pdf", rows, run({prog, "/P", "listing.kdf"}, dir, "/dev/null", (dir / "pdf.log").string())};
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pdf") p.pages = pdfpages(e.path());
  p.ok = p.p.status == 0 && p.pages > 0;
  out.push_back(p);
}

}  // namespace

int main() {
  const long sizes[] = {100000, 1000000};
  std::vector<result> all;
  bool ok = true;
  for (long n : sizes) {
    fs::path dir = data(n);
    if (dir.empty()) {
      std::printf("the sample data of %ld rows could not be made\n", n);
      return 1;
    }
    // The floor: the same rows dumped by sqlite3; its lines are the report's rows.
    result f{"floor", 0, run({"sqlite3", "-tabs", "sample.db", floorsql}, dir, (dir / "floor.tsv").string())};
    std::string rows = slurp(dir / "floor.tsv");
    for (char c : rows) f.rows += c == '\n';
    f.ok = f.p.status == 0;
    all.push_back(f);
    runs(dir, f.rows, all);
  }
  for (const auto& r : all) {
    print(r);
    ok = ok && r.ok;
  }
  // The program's memory at the two sizes, run by run.
  size_t per = all.size() / 2;
  bool flat = true;
  for (size_t i = 1; i < per; ++i) {
    const result &a = all[i], &b = all[per + i];
    if (!a.ok || !b.ok) continue;
    bool f = b.p.rsskb <= a.p.rsskb * 11 / 10;
    std::printf("%s: memory %s as the rows grow tenfold (%ld KB -> %ld KB)\n", a.what, f ? "stays flat" : "GROWS",
                a.p.rsskb, b.p.rsskb);
    flat = flat && f;
  }
  if (!ok) std::printf("a run failed: see FAILED above\n");
  return ok && flat ? 0 : 1;
}
