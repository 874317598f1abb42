// The sandbox a macro runs in, and the watch over a run.
//
// The state opens only the libraries a macro may use, as a whitelist: what is not put in
// is not there, so a forbidden call meets a nil and fails as any call of a nil does. load
// takes text chunks only (a binary one is a run-time error), and print hands its line to the
// print callback.
//
// The count hook runs every HOOKSTEP instructions of every coroutine of the state: it adds
// them to the run's steps (a built-in call sets them back to 0), looks for Escape about
// every ESCMS milliseconds, and stops the run when the steps pass the limit or Escape was
// pressed. A stopped run raises its stop at every further instruction, so a pcall of the
// macro's own cannot catch it for good.
#include <cstring>

#include "trelm/trlins.h"
#include "win16/message.h"

namespace trl {
namespace {

constexpr uint32_t ESCMS = 100;

// Escape in the queue (the first key waiting) or held down.
bool escape() {
  win::MSG m;
  if (win::PeekMessage(&m, nullptr, win::WM_KEYDOWN, win::WM_KEYDOWN, win::PM_NOREMOVE) && m.wParam == win::VK_ESCAPE) {
    win::PeekMessage(&m, nullptr, win::WM_KEYDOWN, win::WM_KEYDOWN, win::PM_REMOVE);
    return true;
  }
  return win::GetKeyState(win::VK_ESCAPE) < 0;
}

void cnthook(lua_State* L, lua_Debug* ar) {
  trlins* in = insof(L);
  if (!in->stopped) {
    int every = lua_gethookcount(L);
    in->steps += uint64_t(every);
    // A coroutine that ran during an earlier stop goes back to the normal pace.
    if (every != HOOKSTEP) lua_sethook(L, cnthook, LUA_MASKCOUNT, HOOKSTEP);
    bool stop = in->lim && in->steps >= in->lim;
    if (!stop) {
      uint32_t now = win::GetTickCount();
      if (now - in->escchk >= ESCMS) {
        in->escchk = now;
        stop = escape();
      }
    }
    if (!stop) return;
    in->stopped = true;
    lua_getinfo(L, "l", ar);
    in->stplin = ar->currentline;
  }
  lua_sethook(L, cnthook, LUA_MASKCOUNT, 1);
  lua_pushstring(L, STPTXT);
  lua_error(L);
}

// print: the values as the standard print writes them, to the print callback.
int sbxprint(lua_State* L) {
  trlins* in = insof(L);
  int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_addchar(&b, '\n');
  luaL_pushresult(&b);
  if (in->prt) in->prt(in->hdl, lua_tostring(L, -1));
  return 0;
}

// load for text chunks: the library's load (upvalue 1) with mode "t"; a binary chunk is an
// error, not a nil result the macro could pass over.
int sbxload(lua_State* L) {
  int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  if (n >= 2)
    lua_pushvalue(L, 2);
  else
    lua_pushnil(L);
  lua_pushliteral(L, "t");
  int args = 3;
  if (n >= 4) {
    lua_pushvalue(L, 4);
    args = 4;
  }
  lua_call(L, args, 2);
  if (lua_isnil(L, -2)) {
    const char* msg = lua_tostring(L, -1);
    if (msg && std::strstr(msg, "binary chunk")) lua_error(L);
  }
  return 2;
}

void openlib(lua_State* L, const char* name, lua_CFunction open) {
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

// The globals to take away from the base library.
constexpr const char* NOBASE[] = {"dofile", "loadfile", "collectgarbage"};
// What os keeps.
constexpr const char* OSKEEP[] = {"time", "clock", "date", "difftime"};

}  // namespace

void opnsbx(trlins* in) {
  lua_State* L = in->L;
  openlib(L, LUA_GNAME, luaopen_base);
  openlib(L, LUA_STRLIBNAME, luaopen_string);
  openlib(L, LUA_TABLIBNAME, luaopen_table);
  openlib(L, LUA_MATHLIBNAME, luaopen_math);
  openlib(L, LUA_UTF8LIBNAME, luaopen_utf8);
  openlib(L, LUA_COLIBNAME, luaopen_coroutine);
  for (const char* n : NOBASE) {
    lua_pushnil(L);
    lua_setglobal(L, n);
  }
  // string.dump, from the one string table (strings' metatable reaches it as well).
  lua_getglobal(L, LUA_STRLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);
  // os: a table of its own with the four calls; the library's table stays out of reach.
  luaL_requiref(L, LUA_OSLIBNAME, luaopen_os, 0);
  lua_createtable(L, 0, 4);
  for (const char* n : OSKEEP) {
    lua_getfield(L, -2, n);
    lua_setfield(L, -2, n);
  }
  lua_setglobal(L, LUA_OSLIBNAME);
  lua_pop(L, 1);
  lua_getglobal(L, "load");
  lua_pushcclosure(L, sbxload, 1);
  lua_setglobal(L, "load");
  lua_pushcfunction(L, sbxprint);
  lua_setglobal(L, "print");
  lua_sethook(L, cnthook, LUA_MASKCOUNT, HOOKSTEP);
}

void rstrun(trlins* in) {
  lua_sethook(in->L, cnthook, LUA_MASKCOUNT, HOOKSTEP);
  in->steps = 0;
  in->stopped = false;
  in->stplin = 0;
  in->escchk = win::GetTickCount();
}

}  // namespace trl
