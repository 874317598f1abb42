// What the macro tests share: macros of a given source, result type and parameter types
// added to a session (in a fixture's program context, freed with the session's engine at
// the end, or in a report the running program opened); a run of a function macro with its
// value as text.
#pragma once

#include <string>
#include <vector>

#include "base/winstr.h"
#include "document/docobj.h"
#include "engine/engutl.h"
#include "shell/mcrdef.h"
#include "shell/mcreng.h"
#include "support/apptest.h"

namespace kaldotest {

// A macro of the session: a function when `restyp` is given (1 Text, 8 Number, 10 Date),
// with parameters of the types (1 string, 8 double, 10 date); with no name a macro file's.
inline mcrdef* addmcr(appctx* app, rptses* ses, const char* name, const char* src, uint16_t restyp = 0,
                      std::vector<uint8_t> prms = {}) {
  auto* m = crestrsiz<mcrdef>(app, STR_MCRDEF);
  m->nam = name ? dupstr(app, name) : nullptr;
  m->src = dupstr(app, src);
  m->restyp = restyp;
  if (restyp) m->flg |= MCF_FNC;
  if (!name) m->flg |= MCF_FIL;
  for (uint8_t t : prms) {
    auto* p = crestrsiz<mcrprm>(app, STR_MCRPRM);
    p->valtyp = t;
    p->idx = ++m->prmcnt;
    inslsttal(&m->prmlst, p);
  }
  lst l{ses->mcrhed, nullptr};
  for (typrec* r = ses->mcrhed; r; r = r->nxt) l.tal = r;
  inslsttal(&l, m);
  ses->mcrhed = static_cast<mcrdef*>(l.hed);
  return m;
}

// Runs a function macro of the active report without arguments; its result as "long 7",
// "string abc", or the run's result code as "result 2".
inline std::string fncres(appctx* app, mcrdef* m) {
  trl::mcrval res{};
  trl::HTRL ins = 0;
  int r = runmcr(app, m, nullptr, 0, &res, nullptr, &ins);
  if (r != trl::TRX_OK) return "result " + std::to_string(r);
  std::string out;
  switch (trl::mvtyp(res)) {
    case trl::MVT_LONG:
      out = "long " + std::to_string(trl::mvlng(res));
      break;
    case trl::MVT_STRRES:
      out = std::string("string ") + trl::mvstr(res);
      break;
    default:
      out = "type " + std::to_string(trl::mvtyp(res));
      break;
  }
  if (trl::mvown(res)) trl::relstr(ins, const_cast<char*>(trl::mvstr(res)));
  return out;
}

class McrTest : public AppTest {
 protected:
  void TearDown() override {
    clsmcreng(ses);
    while (mcrdef* m = ses->mcrhed) {
      ses->mcrhed = static_cast<mcrdef*>(m->nxt);
      frerec(app, m);
    }
  }
  mcrdef* addmcr(const char* name, const char* src, uint16_t restyp = 0, std::vector<uint8_t> prms = {}) {
    return kaldotest::addmcr(app, ses, name, src, restyp, std::move(prms));
  }
  std::string fnc(mcrdef* m) { return fncres(app, m); }
  // The texts of the boxes shown, then cleared.
  std::vector<std::string> shown() {
    std::vector<std::string> v;
    for (const auto& b : t_.boxes()) v.push_back(b.text);
    t_.boxes().clear();
    return v;
  }
};

}  // namespace kaldotest
