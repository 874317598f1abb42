// Inside the macro engine: the record of an instance (its Lua state, its compiled chunks,
// the callbacks, the error record and the state of the run), which the engine's files
// share, and the conversions between value slots and Lua values.
#pragma once

#include <lua.hpp>

#include <map>
#include <set>
#include <string>

#include "trelm/trelm.h"

namespace trl {

// A compiled chunk: the name it was compiled under, its function in the registry (none
// when the source did not compile) and its check result.
struct chunk {
  std::string nam;
  int ref = LUA_NOREF;
  int sts = TCK_OK;
};

struct trlins {
  HTRL hdl = 0;
  win::HWND owner = nullptr;
  lua_State* L = nullptr;
  TRLPRNTPROC prt = nullptr;
  TRELMDISPATCHPROC dsp = nullptr;
  std::map<HMCR, chunk> chunks;
  HMCR lstmcr = 0;  // the last handle given
  HMCR cur = 0;     // the chunk ordinal 20 runs
  trlerr err{};
  std::string errtxt;
  std::set<char*> strs;  // the buffers alcstr gave and no one released yet

  // The run: the step limit and the steps since the run began or the last built-in call,
  // the stop (once set, every further instruction raises it again), the line it stopped at
  // and when Escape was last looked for.
  uint32_t lim = TRLSTEPS;
  uint64_t steps = 0;
  bool stopped = false;
  int stplin = 0;
  uint32_t escchk = 0;
  int depth = 0;        // runs in progress inside the instance
  bool clspnd = false;  // closed during a run: the last run's end closes it
};

// The instance a Lua state (or one of its coroutines) belongs to.
inline trlins*& insof(lua_State* L) { return *static_cast<trlins**>(lua_getextraspace(L)); }

// A live instance; one closed during its run only for the calls that finish the run.
trlins* fndins(HTRL h, bool closing = false);

// Runs f(L) in a protected call; the Lua status (LUA_OK when it went through).
template <class F>
int prot(trlins* in, F& f) {
  lua_State* L = in->L;
  if (!lua_checkstack(L, 3)) return LUA_ERRMEM;
  lua_pushcfunction(
      L, +[](lua_State* L) -> int {
        (*static_cast<F*>(lua_touserdata(L, 1)))(L);
        return 0;
      });
  lua_pushlightuserdata(L, &f);
  int st = lua_pcall(L, 1, 0, 0);
  if (st != LUA_OK) lua_pop(L, 1);
  return st;
}

// Sets the error record.
void seterr(trlins* in, int line, const std::string& text);

// The sandbox: the libraries a macro may use, print to the print callback, the count hook.
void opnsbx(trlins* in);
// Every how many instructions the count hook runs.
inline constexpr int HOOKSTEP = 1000;
// The hook back to its normal pace, the step count and the stop cleared.
void rstrun(trlins* in);
// The text of the stop.
inline constexpr const char* STPTXT = "Macro stopped";

// A slot onto the Lua stack (types outside 1-11 give nil).
void pushval(lua_State* L, const mcrval& v);
// Lua value `idx` into a slot as an argument: texts as string arguments that point into
// the Lua string (valid while it stays on the stack). A value of no slot type gives
// MVT_NONE (a table without whole-number fields day and sec is none).
void argval(lua_State* L, int idx, mcrval& v);

}  // namespace trl
