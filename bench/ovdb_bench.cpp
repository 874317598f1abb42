// Reading a large result through the database calls, on each back end: rows per second and
// how much the process grows while it reads (the goal: flat in the row count, since both
// Debian ODBC drivers would otherwise hold the whole result).
//
// The data: the large sample database (a million sales rows, examples/mksampledb.sh
// --large), made once in the build folder; through ODBC the same file for SQLite, and for
// PostgreSQL the same rows in a throwaway server (tests/ovlib/pgserver.sh).
//
// Beside them the sample report's query on the dBASE files of 100,000 sales rows that
// bench_run makes (build/bench/run/100000/data): loaded privately each time, loaded into an
// empty cache of data files, and read from the cache as a second run does.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"
#include "win16/profile.h"

namespace {

using namespace ov;

const std::string dbpath = KALDO_BINARY_DIR "/bench/large.db";
const std::string pgstate = KALDO_BINARY_DIR "/bench/pgstate";

long maxrsskb() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

bool havedb() {
  if (std::filesystem::exists(dbpath)) return true;
  std::string cmd = std::string(KALDO_SOURCE_DIR "/examples/mksampledb.sh --large ") + dbpath + " >/dev/null";
  return std::system(cmd.c_str()) == 0;
}

std::string pgsocket() {
  std::ifstream in(pgstate);
  std::string dir;
  if (!(in >> dir) || dir == "SKIP:") return "";
  return dir;
}

void readall(benchmark::State& state, const std::string& constr) {
  HDBC h = dbcon(constr.c_str());
  if (!h) {
    state.SkipWithError(geterr() ? geterr() : "no connection");
    return;
  }
  long before = maxrsskb();
  long rows = 0;
  for (auto _ : state) {
    HCUR c = dbexe(h, "select sale_id, listing_id, agent_id, sale_date, sale_price, commission from sales");
    if (!c) {
      state.SkipWithError(geterr());
      break;
    }
    double v;
    while (dbfet(c) == OVS_OK) {
      for (int16_t k = 1; k <= 6; k++) dbgetdbl(c, k, &v);
      rows++;
    }
    dbcls(c);
  }
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["grew_MB"] = double(maxrsskb() - before) / 1024;
  dbdis(h);
}

void BM_read_sqlite(benchmark::State& state) {
  if (!havedb()) return state.SkipWithError("the large sample database cannot be made");
  readall(state, "DRV=OVVLP;DB={" + dbpath + "};UID=;PWD=");
}

void BM_read_sqliteodbc(benchmark::State& state) {
  if (!havedb()) return state.SkipWithError("the large sample database cannot be made");
  win::WritePrivateProfileString("ODBC", "SS", ("DRIVER={SQLite3};Database=" + dbpath).c_str(), "kaldo.ini");
  readall(state, "DRV=OVSS;UID=;PWD=");
}

void BM_read_postgres(benchmark::State& state) {
  std::string sock = pgsocket();
  if (sock.empty()) {
    std::string cmd = KALDO_SOURCE_DIR "/tests/ovlib/pgserver.sh start " + pgstate;
    std::system(cmd.c_str());
    sock = pgsocket();
    if (sock.empty()) return state.SkipWithError("no PostgreSQL server");
    win::WritePrivateProfileString("ODBC", "ORA", ("DRIVER={PostgreSQL Unicode};Servername=" + sock).c_str(),
                                   "kaldo.ini");
    win::WritePrivateProfileString("ODBC", "ORA.SRVR", "Database", "kaldo.ini");
    HDBC h = dbcon("DRV=OVORA;SRVR=postgres;UID=postgres;PWD=x");
    HCUR c = h ? dbexe(h,
                       "CREATE TABLE sales AS SELECT n AS sale_id, n % 2500 AS listing_id, n % 12 AS agent_id, "
                       "DATE '2019-01-01' + (n % 2000) AS sale_date, (100000 + n % 900000)::numeric(12,2) AS "
                       "sale_price, (3000 + n % 27000)::numeric(12,2) AS commission FROM generate_series(1, 1000000) n")
               : 0;
    if (c) dbcls(c);
    if (h) dbdis(h);
  }
  win::WritePrivateProfileString("ODBC", "ORA", ("DRIVER={PostgreSQL Unicode};Servername=" + sock).c_str(),
                                 "kaldo.ini");
  win::WritePrivateProfileString("ODBC", "ORA.SRVR", "Database", "kaldo.ini");
  readall(state, "DRV=OVORA;SRVR=postgres;UID=postgres;PWD=x");
}

// The sample report's query (examples/listing.kdf) on its dBASE files, each iteration a
// connection of its own as each run of the program has; the cache folder as `cache` says.
const std::string dbfdir = KALDO_BINARY_DIR "/bench/run/100000";
enum class cachemode { none, cold, warm };

void dbfquery(benchmark::State& state, cachemode mode) {
  if (!std::filesystem::exists(dbfdir + "/data/SALES.DBF"))
    return state.SkipWithError("no sample data files: run bench_run first");
  std::string cache = KALDO_BINARY_DIR "/bench/cache";
  std::filesystem::remove_all(cache);
  std::filesystem::create_directories(cache + "/kaldo");
  // A cache folder that others may enter is refused: every load is private.
  std::filesystem::permissions(
      cache + "/kaldo", mode == cachemode::none ? std::filesystem::perms::all : std::filesystem::perms::owner_all);
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  std::filesystem::current_path(dbfdir);
  auto once = [&]() {
    HDBC h = dbcon("DRV=OVDBF");
    HCUR c = h ? dbexe(h,
                       "select a.OFFICE, a.LAST_NAME, s.SALE_DATE, s.SALE_PRICE, s.COMMISSION from data\\AGENTS.DBF a, "
                       "data\\SALES.DBF s where s.AGENT_ID = a.AGENT_ID order by a.OFFICE, a.LAST_NAME, s.SALE_DATE")
               : 0;
    long rows = 0;
    double v;
    while (c && dbfet(c) == OVS_OK) {
      dbgetdbl(c, 4, &v);
      rows++;
    }
    if (!c) state.SkipWithError(geterr());
    if (c) dbcls(c);
    if (h) dbdis(h);
    return rows;
  };
  if (mode == cachemode::warm) once();
  long rows = 0;
  for (auto _ : state) {
    if (mode == cachemode::cold) {
      state.PauseTiming();
      std::filesystem::remove_all(cache + "/kaldo/tables.db");
      state.ResumeTiming();
    }
    rows += once();
  }
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

void BM_dbf_private(benchmark::State& state) { dbfquery(state, cachemode::none); }
void BM_dbf_cold(benchmark::State& state) { dbfquery(state, cachemode::cold); }
void BM_dbf_cached(benchmark::State& state) { dbfquery(state, cachemode::warm); }

BENCHMARK(BM_read_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_read_sqliteodbc)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_read_postgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_dbf_private)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_dbf_cold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_dbf_cached)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // The program's settings folder of this run: the ODBC mapping goes there.
  std::string home = KALDO_BINARY_DIR "/bench/home";
  std::filesystem::create_directories(home);
  setenv("KALDO_HOME", home.c_str(), 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::string cmd = KALDO_SOURCE_DIR "/tests/ovlib/pgserver.sh stop " + pgstate;
  std::system(cmd.c_str());
  return 0;
}
