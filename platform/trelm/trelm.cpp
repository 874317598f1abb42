// The macro engine's calls: instances and their handles, compiling, the runs with their
// error record, the engine's strings, and the value slots as Lua values.
//
// Every use of the Lua API that may allocate runs in a protected call (prot), so running out
// of memory is an error return and never the panic that ends the process. A run calls the
// macro under a message handler (msgh), which fills the error record from the Lua error:
// the line of the innermost Lua function, and the message without the "name:line:" prefix
// Lua puts before it. An instance closed while a run is in progress inside it (a built-in
// that closes the report) stays alive until that run has ended.
#include "trelm/trelm.h"

#include <cstdlib>
#include <memory>

#include "trelm/trlins.h"
#include "win16/ansi.h"

namespace trl {
namespace {

std::map<HTRL, std::unique_ptr<trlins>> inss;
HTRL lsthdl = 0;

void destroy(trlins* in) {
  // What a __gc of the macro runs on the way calls back nothing and closes nothing.
  in->clspnd = true;
  in->dsp = nullptr;
  in->prt = nullptr;
  ++in->depth;
  if (in->L) lua_close(in->L);
  for (char* s : in->strs) std::free(s);
  inss.erase(in->hdl);
}

bool eqnoc(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (win::AnsiUpperChar(*a) != win::AnsiUpperChar(*b)) return false;
  return *a == *b;
}

// "name:12: text" with the name of the chunk: the line and the text after the prefix.
bool cutpos(const char* msg, const char* src, int* line, const char** rest) {
  size_t n = std::strlen(src);
  if (std::strncmp(msg, src, n) != 0 || msg[n] != ':') return false;
  const char* p = msg + n + 1;
  int l = 0;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') l = l * 10 + (*p++ - '0');
  if (p[0] != ':' || p[1] != ' ') return false;
  *line = l;
  *rest = p + 2;
  return true;
}

// The message handler of a run: the error record from the error, or the stop.
int msgh(lua_State* L) {
  trlins* in = insof(L);
  if (in->stopped) {
    seterr(in, in->stplin, STPTXT);
    return 1;
  }
  const char* msg = lua_tostring(L, 1);
  std::string own;
  if (!msg) {
    own = std::string("(error object is a ") + luaL_typename(L, 1) + " value)";
    msg = own.c_str();
  }
  int line = 0;
  lua_Debug ar;
  for (int lev = 1; lua_getstack(L, lev, &ar); ++lev) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      line = ar.currentline;
      const char* rest;
      int at;
      if (cutpos(msg, ar.short_src, &at, &rest)) {
        line = at;
        msg = rest;
      }
      break;
    }
  }
  seterr(in, line, msg);
  return 1;
}

// The chunk name Lua reports positions with: the macro's name.
std::string chunkname(const char* name) { return std::string("=") + (name && *name ? name : "macro"); }

// The global function whose name equals `name` ignoring case onto the stack; false (and
// nothing pushed) when there is none.
bool pushglobal(lua_State* L, const char* name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) && eqnoc(lua_tostring(L, -2), name)) {
      lua_remove(L, -2);  // the key
      lua_remove(L, -2);  // the globals
      return true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return false;
}

// A function's result (on the stack top) into its slot: texts copied into an engine
// string; false after setting the error record when it has no slot type.
bool resval(trlins* in, lua_State* L, const char* name, int defline, mcrval* res) {
  mcrval v{};
  int t = lua_type(L, -1);
  if (t == LUA_TSTRING) {
    size_t len;
    const char* s = lua_tolstring(L, -1, &len);
    char* buf = alcstr(in->hdl, len + 1);
    if (!buf) luaL_error(L, "not enough memory");
    std::memcpy(buf, s, len);
    setmvstr(v, MVT_STRRES, buf, len, true);
  } else {
    argval(L, -1, v);
  }
  if (mvtyp(v) == MVT_NONE) {
    seterr(in, defline,
           t == LUA_TTABLE ? std::string(name) + " returned a table that is no date {day = d, sec = s}"
                           : std::string(name) + " returned a " + luaL_typename(L, -1) +
                                 " value; a function returns a number, a text or a date");
    return false;
  }
  *res = v;
  return true;
}

// A run: the function (a chunk, or the global of `name`), its arguments, under the message
// handler; with `res` its result into the slot.
int run(trlins* in, int ref, const char* name, const mcrval* args, uint16_t cnt, mcrval* res) {
  seterr(in, 0, "");
  rstrun(in);
  ++in->depth;
  int rc = TRX_OK;
  auto body = [&](lua_State* L) {
    lua_pushcfunction(L, msgh);
    int h = lua_gettop(L);
    if (ref != LUA_NOREF) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    } else if (!pushglobal(L, name)) {
      seterr(in, 0, std::string("no function named ") + name);
      rc = TRX_USRER;
      return;
    }
    lua_Debug ar;
    lua_pushvalue(L, -1);
    lua_getinfo(L, ">S", &ar);
    luaL_checkstack(L, cnt + 1, "too many arguments");
    for (uint16_t i = 0; i < cnt; ++i) pushval(L, args[i]);
    if (lua_pcall(L, cnt, res ? 1 : 0, h) != LUA_OK) {
      rc = TRX_USRER;
      return;
    }
    if (res && !resval(in, L, name ? name : "the macro", ar.linedefined, res)) rc = TRX_USRER;
  };
  int top = lua_gettop(in->L);
  int st = prot(in, body);
  lua_settop(in->L, top);
  --in->depth;
  if (st != LUA_OK) {
    seterr(in, 0, st == LUA_ERRMEM ? "not enough memory" : "the macro could not be called");
    rc = TRX_USRER;
  }
  return rc;
}

}  // namespace

trlins* fndins(HTRL h, bool closing) {
  auto it = inss.find(h);
  if (it == inss.end()) return nullptr;
  trlins* in = it->second.get();
  return !in->clspnd || closing ? in : nullptr;
}

void seterr(trlins* in, int line, const std::string& text) {
  in->errtxt = text;
  in->err.lin = uint16_t(line < 0 ? 0 : line > 0xFFFF ? 0xFFFF : line);
  in->err.txt = in->errtxt.c_str();
}

HTRL opneng(win::HWND owner, int mode) {
  if (mode != 1 || inss.size() >= 0xFFFF) return 0;
  do {
    ++lsthdl;
  } while (lsthdl == 0 || inss.count(lsthdl));
  auto in = std::make_unique<trlins>();
  in->hdl = lsthdl;
  in->owner = owner;
  in->L = luaL_newstate();
  if (!in->L) return 0;
  insof(in->L) = in.get();
  seterr(in.get(), 0, "");
  auto open = [&](lua_State*) { opnsbx(in.get()); };
  if (prot(in.get(), open) != LUA_OK) {
    lua_close(in->L);
    return 0;
  }
  trlins* p = in.get();
  inss.emplace(p->hdl, std::move(in));
  return p->hdl;
}

void setprt(HTRL ins, TRLPRNTPROC proc) {
  if (trlins* in = fndins(ins)) in->prt = proc;
}

HMCR cmpmcr(HTRL ins, const char* name, const char* src) {
  trlins* in = fndins(ins);
  if (!in || in->chunks.size() >= 0xFFFF) return 0;
  std::string nam = name ? name : "";
  for (auto it = in->chunks.begin(); it != in->chunks.end(); ++it) {
    if (eqnoc(it->second.nam.c_str(), nam.c_str())) {
      luaL_unref(in->L, LUA_REGISTRYINDEX, it->second.ref);
      if (in->cur == it->first) in->cur = 0;
      in->chunks.erase(it);
      break;
    }
  }
  do {
    ++in->lstmcr;
  } while (in->lstmcr == 0 || in->chunks.count(in->lstmcr));
  chunk c;
  c.nam = nam;
  seterr(in, 0, "");
  std::string cn = chunkname(name);
  auto load = [&](lua_State* L) {
    const char* s = src ? src : "";
    int st = luaL_loadbufferx(L, s, std::strlen(s), cn.c_str(), "t");
    if (st == LUA_OK) {
      c.ref = luaL_ref(L, LUA_REGISTRYINDEX);
      return;
    }
    c.sts = st == LUA_ERRMEM ? TCK_NOMEM : TCK_SYNTAX;
    int line = 0;
    const char* msg = lua_tostring(L, -1);
    const char* rest = msg ? msg : "";
    if (msg) cutpos(msg, cn.c_str() + 1, &line, &rest);
    seterr(in, line, rest);
    lua_pop(L, 1);
  };
  if (prot(in, load) != LUA_OK) return 0;
  in->chunks.emplace(in->lstmcr, std::move(c));
  return in->lstmcr;
}

int chkmcr(HTRL ins, HMCR mcr) {
  trlins* in = fndins(ins);
  if (!in) return TCK_BADHDL;
  auto it = in->chunks.find(mcr);
  if (it == in->chunks.end()) return TCK_BADHDL;
  if (it->second.sts == TCK_OK) in->cur = mcr;
  return it->second.sts;
}

int runtop(HTRL ins, int mode) {
  trlins* in = fndins(ins);
  if (!in || mode != 1) return TRX_BP;
  auto it = in->chunks.find(in->cur);
  if (it == in->chunks.end() || it->second.ref == LUA_NOREF) return TRX_BP;
  return run(in, it->second.ref, nullptr, nullptr, 0, nullptr);
}

int runprc(HTRL ins, const char* name, int mode, const mcrval* args, uint16_t cnt, int flags, mcrval* res) {
  trlins* in = fndins(ins);
  if (!in || !name || mode != 1 || flags != 0 || (cnt && !args)) return TRX_BP;
  return run(in, LUA_NOREF, name, args, cnt, nullptr);
}

int runfnc(HTRL ins, const char* name, int mode, const mcrval* args, uint16_t cnt, int flags, mcrval* res) {
  trlins* in = fndins(ins);
  if (!in || !name || mode != 1 || flags != 0 || (cnt && !args) || !res) return TRX_BP;
  *res = {};
  return run(in, LUA_NOREF, name, args, cnt, res);
}

const trlerr* geterr(HTRL ins) {
  trlins* in = fndins(ins, true);
  return in ? &in->err : nullptr;
}

void endrun(HTRL ins) {
  trlins* in = fndins(ins, true);
  if (!in) return;
  rstrun(in);
  if (in->clspnd && in->depth == 0) destroy(in);
}

char* alcstr(HTRL ins, size_t size) {
  trlins* in = fndins(ins, true);
  if (!in) return nullptr;
  auto* s = static_cast<char*>(std::calloc(size ? size : 1, 1));
  if (!s) return nullptr;
  try {
    in->strs.insert(s);
  } catch (...) {
    std::free(s);
    return nullptr;
  }
  return s;
}

void relstr(HTRL ins, char* text) {
  trlins* in = fndins(ins, true);
  if (!in || !text) return;
  auto it = in->strs.find(text);
  if (it == in->strs.end()) return;
  in->strs.erase(it);
  std::free(text);
}

void clseng(HTRL ins) {
  trlins* in = fndins(ins, true);
  if (!in) return;
  if (in->depth > 0) {
    in->clspnd = true;
    return;
  }
  destroy(in);
}

void setlim(HTRL ins, uint32_t steps) {
  if (trlins* in = fndins(ins)) in->lim = steps;
}

// ---- value slots as Lua values ----

void pushval(lua_State* L, const mcrval& v) {
  switch (mvtyp(v)) {
    case MVT_CHAR:
      lua_pushinteger(L, int8_t(v.b[0]));
      break;
    case MVT_SHORT:
      lua_pushinteger(L, int16_t(v.b[0] | (v.b[1] << 8)));
      break;
    case MVT_LONG:
      lua_pushinteger(L, mvlng(v));
      break;
    case MVT_UCHAR:
      lua_pushinteger(L, v.b[0]);
      break;
    case MVT_USHORT:
      lua_pushinteger(L, uint16_t(v.b[0] | (v.b[1] << 8)));
      break;
    case MVT_ULONG:
      lua_pushinteger(L, uint32_t(mvlng(v)));
      break;
    case MVT_FLOAT:
      lua_pushnumber(L, mvflt(v));
      break;
    case MVT_DOUBLE:
      lua_pushnumber(L, mvdbl(v));
      break;
    case MVT_DATE:
      lua_createtable(L, 0, 2);
      lua_pushinteger(L, mvlng(v));
      lua_setfield(L, -2, "day");
      lua_pushinteger(L, mvsec(v));
      lua_setfield(L, -2, "sec");
      break;
    case MVT_STRRES:
      lua_pushstring(L, mvstr(v) ? mvstr(v) : "");
      break;
    case MVT_STRARG:
      if (mvstr(v))
        lua_pushlstring(L, mvstr(v), mvlen(v));
      else
        lua_pushliteral(L, "");
      break;
    default:
      lua_pushnil(L);
      break;
  }
}

void argval(lua_State* L, int idx, mcrval& v) {
  v = {};
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) {
        lua_Integer i = lua_tointeger(L, idx);
        if (i >= INT32_MIN && i <= INT32_MAX)
          setmvlng(v, int32_t(i));
        else
          setmvdbl(v, double(i));
      } else {
        setmvdbl(v, lua_tonumber(L, idx));
      }
      break;
    case LUA_TSTRING: {
      size_t len;
      const char* s = lua_tolstring(L, idx, &len);
      setmvstr(v, MVT_STRARG, s, len);
      break;
    }
    case LUA_TTABLE: {
      idx = lua_absindex(L, idx);
      lua_Integer dat[2];
      bool ok = true;
      const char* keys[2] = {"day", "sec"};
      for (int i = 0; i < 2; ++i) {
        lua_pushstring(L, keys[i]);
        lua_rawget(L, idx);
        int isnum = 0;
        dat[i] = lua_tointegerx(L, -1, &isnum);
        ok = ok && isnum && dat[i] >= INT32_MIN && dat[i] <= INT32_MAX;
        lua_pop(L, 1);
      }
      if (ok) setmvdat(v, int32_t(dat[0]), int32_t(dat[1]));
      break;
    }
    default:
      break;
  }
}

}  // namespace trl
