// Libraries of built-ins: the table a program installs (its layout in trelm.h), read with
// every field checked against the table's size, each entry made a global Lua function that
// packs its arguments into value slots and calls the program's dispatch callback, each
// constant a global.
#include <string>
#include <vector>

#include "trelm/trlins.h"

namespace trl {
namespace {

// Reads the table's fields within its size; `ok` turns false at the first field that does
// not fit.
struct rdr {
  const uint8_t* p;
  size_t n;
  size_t pos = 0;
  bool ok = true;

  bool has(size_t k) {
    ok = ok && n - pos >= k && pos <= n;
    return ok;
  }
  uint8_t u8() { return has(1) ? p[pos++] : 0; }
  uint16_t u16() {
    if (!has(2)) return 0;
    uint16_t v = uint16_t(p[pos] | (p[pos + 1] << 8));
    pos += 2;
    return v;
  }
  std::string bytes(size_t k) {
    if (!has(k)) return {};
    std::string s(reinterpret_cast<const char*>(p + pos), k);
    pos += k;
    return s;
  }
  std::string str() {
    size_t e = pos;
    while (e < n && p[e]) ++e;
    if (e >= n) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p + pos), e - pos);
    pos = e + 1;
    return s;
  }
};

struct bif {
  std::string nam;
  uint8_t knd;
  uint16_t idx;
};

struct cst {
  std::string nam;
  uint8_t typ;
  std::string val;  // the value's bytes as stored
};

// A built-in: upvalues 1 its index, 2 its kind (0 function, 1 procedure).
int bifcall(lua_State* L) {
  trlins* in = insof(L);
  auto idx = uint16_t(lua_tointeger(L, lua_upvalueindex(1)));
  bool fnc = lua_tointeger(L, lua_upvalueindex(2)) == 0;
  int n = lua_gettop(L);
  if (n > 0xFFFF) luaL_error(L, "too many arguments");
  std::vector<mcrval> stk;
  try {
    stk.resize(size_t(n) + 1);
  } catch (...) {
    luaL_error(L, "not enough memory");
  }
  for (int i = 0; i < n; ++i) argval(L, i + 1, stk[size_t(i)]);
  if (!in->dsp) luaL_error(L, "the macro engine is closing");
  mcrval res{};
  in->steps = 0;
  char* err = in->dsp(in->hdl, stk.data() + n, idx, uint16_t(n), 0, fnc ? &res : nullptr);
  if (err) {
    lua_pushstring(L, err);
    relstr(in->hdl, err);
    return lua_error(L);
  }
  if (!fnc || mvtyp(res) == MVT_NONE) return 0;
  pushval(L, res);
  if ((mvtyp(res) == MVT_STRRES || mvtyp(res) == MVT_STRARG) && mvown(res))
    relstr(in->hdl, const_cast<char*>(mvstr(res)));
  return 1;
}

}  // namespace

int inslib(HTRL ins, const char* name, const void* table, size_t size, TRELMDISPATCHPROC proc) {
  trlins* in = fndins(ins);
  if (!in) return 2;
  if (!table || !proc) return 1;
  rdr r{static_cast<const uint8_t*>(table), size};
  std::vector<bif> bifs;
  std::vector<cst> csts;
  for (uint16_t i = 0, cnt = r.u16(); r.ok && i < cnt; ++i) {
    bif b;
    b.nam = r.str();
    b.knd = r.u8();
    b.idx = r.u16();
    r.u16();
    r.u16();  // the argument count: each built-in checks its own
    r.u16();
    r.str();  // the prototype, for macro authors
    if (b.nam.empty() || b.knd > 1) r.ok = false;
    bifs.push_back(std::move(b));
  }
  for (uint16_t i = 0, cnt = r.u16(); r.ok && i < cnt; ++i) {
    cst c;
    c.typ = r.u8();
    switch (c.typ) {
      case MVT_LONG:
        c.val = r.bytes(4);
        break;
      case MVT_DOUBLE:
        c.val = r.bytes(8);
        break;
      case MVT_STRRES:
        c.val = r.bytes(r.u16());
        break;
      default:
        r.ok = false;
        break;
    }
    c.nam = r.str();
    if (c.nam.empty()) r.ok = false;
    csts.push_back(std::move(c));
  }
  if (!r.ok) return 1;
  auto put = [&](lua_State* L) {
    for (const bif& b : bifs) {
      lua_pushinteger(L, b.idx);
      lua_pushinteger(L, b.knd);
      lua_pushcclosure(L, bifcall, 2);
      lua_setglobal(L, b.nam.c_str());
    }
    for (const cst& c : csts) {
      mcrval v{};
      std::memcpy(v.b, c.val.data(), c.typ == MVT_STRRES ? 0 : c.val.size());
      if (c.typ == MVT_LONG)
        lua_pushinteger(L, mvlng(v));
      else if (c.typ == MVT_DOUBLE)
        lua_pushnumber(L, mvdbl(v));
      else
        lua_pushlstring(L, c.val.data(), c.val.size());
      lua_setglobal(L, c.nam.c_str());
    }
  };
  if (prot(in, put) != LUA_OK) return 1;
  in->dsp = proc;
  (void)name;  // the built-ins are globals of their own; the library's name is not needed
  return 0;
}

}  // namespace trl
