// The report's macro functions as formulas see them, and macros run with prompted
// parameters.
//
// A formula calls a function macro with its evaluated arguments: report values become
// macro values (cvtvalmcr), the macro runs in the report's engine instance (runmcr), and its
// result comes back as a value of the datatype the macro declares (Text, Number or Date). A
// macro run from a macro window first asks for each parameter in the prompt "getprm"; the
// typed texts become its arguments (cvtprmmcr).
//
// Report day numbers count from 1 January of the year 1 (1721426) and macro days from
// 1899-12-30: the report's day is the macro's + MCRDAY0, the time of day a fraction.
#include "shell/mcrfnc.h"

#include <cmath>
#include <cstring>

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/rptprm.h"
#include "engine/engcvt.h"
#include "engine/engexe.h"
#include "engine/engutl.h"
#include "shell/mcreng.h"
#include "shell/windlgut.h"
#include "shell/winmdi.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace {

// Macro day 36526 (1 January 2000) is report day 2415019 + 36526 = 2451545.
constexpr double MCRDAY0 = 2415019;
constexpr uint16_t HLP_GETPRM = 221;

// A block of n value slots (at least one), zero-filled; null when memory ran out.
trl::mcrval* alcvals(appctx* app, uint16_t n) {
  // A macro without parameters still gets one slot, so a null return means only that memory ran
  // out. The caller frees the block with fresiz.
  return static_cast<trl::mcrval*>(malsiz(app, uint16_t(sizeof(trl::mcrval) * (n ? n : 1))));
}

// A function's result slot into the report value by the macro's declared type.
int resval(appctx* app, const mcrdef* mcr, trl::HTRL ins, trl::mcrval& slot, val* res) {
  // The slot's own type must fit the type the macro declares. A text in the slot belongs to the
  // engine instance and has to be released on every way out, refusals included.
  uint8_t typ = trl::mvtyp(slot);
  bool ok = false;
  switch (mcr->restyp) {
    case DT_TXT:
      if (typ == trl::MVT_STRRES) {
        const char* s = trl::mvstr(slot) ? trl::mvstr(slot) : "";
        size_t n = std::strlen(s);
        // A text beyond TXTMAX is refused whole, not cut, and reported with the out-of-memory
        // message.
        if (n > size_t(TXTMAX)) {
          dspnomem(app);
          trl::relstr(ins, const_cast<char*>(trl::mvstr(slot)));
          return 0;
        }
        auto* t = static_cast<char*>(malsiz(app, uint16_t(n + 1)));
        if (t) {
          std::memcpy(t, s, n);
          // The old value goes only once the new block exists, so a failed allocation leaves res
          // as it was.
          frevaldat(app, res);
          res->itm.dattyp = DT_TXT;
          res->itm.txt.ptr = t;
          res->itm.txt.len = int32_t(n);
        }
        trl::relstr(ins, const_cast<char*>(trl::mvstr(slot)));
        if (!t) return 0;
        ok = true;
      }
      break;
    case DT_NUM: {
      double d = 0;
      ok = true;
      // Unlike the text and date cases, a result of the wrong type also replaces res here: it
      // becomes the number 0 before the call fails.
      frevaldat(app, res);
      switch (typ) {
        case trl::MVT_CHAR:
          d = int8_t(slot.b[0]);
          break;
        case trl::MVT_SHORT:
          d = int16_t(slot.b[0] | (slot.b[1] << 8));
          break;
        case trl::MVT_LONG:
          d = trl::mvlng(slot);
          break;
        case trl::MVT_UCHAR:
          d = slot.b[0];
          break;
        case trl::MVT_USHORT:
          d = uint16_t(slot.b[0] | (slot.b[1] << 8));
          break;
        case trl::MVT_ULONG:
          d = uint32_t(trl::mvlng(slot));
          break;
        case trl::MVT_FLOAT:
          d = trl::mvflt(slot);
          break;
        case trl::MVT_DOUBLE:
          d = trl::mvdbl(slot);
          break;
        default:
          ok = false;
          break;
      }
      res->itm.dattyp = DT_NUM;
      res->itm.dbl = ok ? d : 0;
      break;
    }
    // Every declared type other than Text and Number is taken as Date.
    default:
      if (typ == trl::MVT_DATE) {
        frevaldat(app, res);
        res->itm.dattyp = DT_DAT;
        // Macro day 36526 with 43200 seconds gives 2451545.5, noon of that day.
        res->itm.dbl = trl::mvlng(slot) + MCRDAY0 + trl::mvsec(slot) / 86400.0;
        ok = true;
      }
      break;
  }
  // A text returned where a number or date was declared is not used but still has to be released;
  // the text case has already released its own.
  if (typ == trl::MVT_STRRES && mcr->restyp != DT_TXT) trl::relstr(ins, const_cast<char*>(trl::mvstr(slot)));
  if (!ok) {
    dspmsg(app, MSG_EXCL, nullptr, S_MCRTYP, mcr->nam ? mcr->nam : "");
    return 0;
  }
  // The value may have been null before, and the flag would hide the new result.
  res->itm.flg &= ~ITF_NUL;
  return 1;
}

}  // namespace

mcrdef* fndmcr(appctx* app, const char* name) { return fndsesmcr(app ? app->wnd.actses : nullptr, name, 0); }

// A procedure of the same name does not count: the search passes it and goes on to a later
// function.
int chkudfnam(appctx* app, const char* name) {
  return fndsesmcr(app ? app->wnd.actses : nullptr, name, MCF_FNC) != nullptr;
}

// Returns 0 for a null value, with the slot cleared, so that the caller can leave the argument
// out.
int cvtvalmcr(const val* v, trl::mcrval* out) {
  *out = {};
  if (!v || isnul(v->itm)) return 0;
  switch (v->itm.dattyp) {
    case DT_TXT: {
      int32_t n = v->itm.txt.ptr ? v->itm.txt.len : 0;
      // A missing text pointer or a negative length crosses as an empty text.
      trl::setmvstr(*out, trl::MVT_STRARG, v->itm.txt.ptr ? v->itm.txt.ptr : "", size_t(n < 0 ? 0 : n));
      break;
    }
    case DT_NUM:
      trl::setmvdbl(*out, v->itm.dbl);
      break;
    case DT_DAT:
      // The time of day is dropped: 2451545.75 becomes macro day 36526 with 0 seconds.
      trl::setmvdat(*out, int32_t(std::floor(v->itm.dbl) - MCRDAY0), 0);
      break;
    // Whole numbers and logicals cross as longs, so a count reaches the macro as a number.
    case DT_INT:
      trl::setmvlng(*out, v->itm.lng);
      break;
    case DT_BOL:
      trl::setmvlng(*out, v->itm.bol ? 1 : 0);
      break;
    default:
      break;
  }
  return 1;
}

// Returns 0 with the slot cleared when the typed text does not read as the number or date the
// parameter wants.
int cvtprmmcr(appctx* app, const mcrprm* prm, trl::mcrval* out) {
  *out = {};
  const char* txt = prm->val ? prm->val : "";
  double d = 0;
  switch (prm->valtyp) {
    case DT_NUM:
      if (!wctd(app, txt, "", &d)) return 0;
      trl::setmvdbl(*out, d);
      return 1;
    case DT_DAT: {
      char pic[100];
      // The typed date is read by the short date picture fetched at this moment.
      shtdatpic(pic, sizeof pic);
      if (!wctd(app, txt, getfmtcod(app, pic), &d)) return 0;
      trl::setmvdat(*out, int32_t(std::floor(d) - MCRDAY0), 0);
      return 1;
    }
    // Any other type passes as a text; a parameter never filled in gives an empty one.
    default:
      trl::setmvstr(*out, trl::MVT_STRRES, txt, std::strlen(txt));
      return 1;
  }
}

// On success res holds the result of a function; a procedure leaves it untouched. Too few
// arguments are refused before anything runs.
int runudf(appctx* app, uint16_t cnt, val** args, val* res, mcrdef* mcr) {
  if (!mcr) return 0;
  if (cnt < mcr->prmcnt) {
    dspmsg(app, MSG_EXCL, nullptr, S_MCRARG, static_cast<int>(cnt), mcr->nam ? mcr->nam : "",
           static_cast<int>(mcr->prmcnt));
    return 0;
  }
  // Arguments beyond the macro's parameters are left out.
  trl::mcrval* vals = alcvals(app, mcr->prmcnt);
  if (!vals) return 0;
  uint16_t n = 0;
  // A null argument takes no slot and the next value moves up: 5, null, 7 reach the macro as two
  // arguments, 5 and 7. So n, not prmcnt, is the count handed on.
  for (uint16_t i = 0; i < mcr->prmcnt; ++i)
    if (cvtvalmcr(args[i], &vals[n])) ++n;
  bool fnc = mcr->flg & MCF_FNC;
  trl::mcrval slot{};
  trl::HTRL ins = 0;
  int r = runmcr(app, mcr, vals, n, fnc ? &slot : nullptr, nullptr, &ins);
  int ok = r == trl::TRX_OK || r == trl::TRX_EOF;
  // The instance that ran the macro is needed here to release a text result. A result of the wrong
  // type turns a good run into a failure.
  if (ok && fnc) ok = resval(app, mcr, ins, slot, res);
  fresiz(app, vals);
  return ok;
}

void filudflst(appctx* app, win::HWND dlg, int id) {
  rptses* ses = app->wnd.actses;
  win::HWND lb = win::GetDlgItem(dlg, id);
  if (!ses || !lb) return;
  win::SendMessage(lb, win::WM_SETREDRAW, win::FALSE, 0);
  for (mcrdef* m = ses->mcrhed; m; m = static_cast<mcrdef*>(m->nxt)) {
    if (!(m->flg & MCF_FNC) || !m->nam) continue;
    char ent[300];
    int len = win::wsprintf(ent, "%s(", m->nam);
    // Types are added only below 290 characters: at most 289, plus 7 for ",double", plus the
    // closing parenthesis make 297, which fits the 300 with the end zero.
    for (typrec* r = m->prmlst.hed; r && len < int(sizeof ent) - 10; r = r->nxt) {
      uint8_t t = static_cast<mcrprm*>(r)->valtyp;
      len += win::wsprintfn(ent + len, sizeof ent - size_t(len), "%s%s", r == m->prmlst.hed ? "" : ",",
                            t == DT_NUM   ? "double"
                            : t == DT_DAT ? "date"
                                          : "string");
    }
    cpystrz(ent + len, ")", uint16_t(sizeof ent - size_t(len)));
    auto at = win::SendMessage(lb, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(ent));
    // The index comes from the add itself, as a sorted list may place the entry anywhere. Macro 3
    // is stored as 0x0003FFFF.
    win::SendMessage(lb, win::LB_SETITEMDATA, win::WPARAM(at), win::LPARAM((uint32_t(m->id) << 16) | 0xFFFF));
  }
  win::SendMessage(lb, win::WM_SETREDRAW, win::TRUE, 0);
}

int runmcrprm(appctx* app, mcrdef* mcr, trl::trlerr* errcpy) {
  if (!mcr || !mcr->src) return -1;
  // The prompt writes each text into the parameter record itself. Cancelling one ends the call
  // before the macro runs, but texts already entered stay.
  for (typrec* r = mcr->prmlst.hed; r; r = r->nxt)
    if (rundlg(app, "getprm", getprmdlg, reinterpret_cast<win::LPARAM>(r), HLP_GETPRM) != win::IDOK) return -1;
  trl::mcrval* vals = alcvals(app, mcr->prmcnt);
  if (!vals) return -1;
  uint16_t n = 0;
  // Each parameter keeps its place, even when its text does not convert and the slot stays
  // cleared. The bound on n keeps the writes inside the block.
  for (typrec* r = mcr->prmlst.hed; r && n < mcr->prmcnt; r = r->nxt)
    cvtprmmcr(app, static_cast<mcrprm*>(r), &vals[n++]);
  trl::mcrval slot{};
  // A request already standing before the run is left for whoever is to carry it out; only one
  // made during this run is handled below.
  bool closeall = app->wnd.clsrun & CLS_ALL;
  trl::HTRL ins = 0;
  int r = runmcr(app, mcr, vals, n, (mcr->flg & MCF_FNC) ? &slot : nullptr, errcpy, &ins);
  // The function's value is not used here, but a text it owns must still be released.
  if (trl::mvown(slot)) trl::relstr(ins, const_cast<char*>(trl::mvstr(slot)));
  fresiz(app, vals);
  // WindowCloseAll asked during the run: everything closes now that it has returned.
  if (!closeall && (app->wnd.clsrun & CLS_ALL)) {
    // Cleared before the send, which returns only after the command has been handled, so the
    // request is not still standing meanwhile.
    app->wnd.clsrun &= ~CLS_ALL;
    win::SendMessage(app->wnd.frmwnd, win::WM_COMMAND, CMD_CLSALL, 0);
  }
  return r;
}

win::LRESULT getprmdlg(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      auto* prm = reinterpret_cast<mcrprm*>(lp);
      // Kept with the dialog because later messages do not carry the parameter; OK reads it back.
      win::SetWindowLongPtr(dlg, win::DWLP_USER, lp);
      char nam[16];
      win::wsprintf(nam, "mp%d:", prm ? int(prm->idx) : 0);
      iniprmdlg(dlg, nam, prm ? prm->val : nullptr, prm ? prm->valtyp : uint8_t(DT_TXT));
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      auto* prm = reinterpret_cast<mcrprm*>(win::GetWindowLongPtr(dlg, win::DWLP_USER));
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDOK: {
          char txt[PRMVALMAX + 1], pic[100];
          uint8_t typ = prm && (prm->valtyp == DT_NUM || prm->valtyp == DT_DAT) ? prm->valtyp : uint8_t(DT_TXT);
          // When the input is not accepted the prompt stays open.
          if (!redprmdlg(app, dlg, typ, txt, pic)) return win::TRUE;
          // The copy is made before the old value is freed, so running out of memory keeps the old
          // text and ends as a cancel, which also stops the macro run.
          char* copy = dupstr(app, txt);
          if (!copy) {
            win::EndDialog(dlg, win::IDCANCEL);
            return win::TRUE;
          }
          if (prm) {
            fresiz(app, prm->val);
            prm->val = copy;
          } else {
            fresiz(app, copy);
          }
          win::EndDialog(dlg, win::IDOK);
          return win::TRUE;
        }
        case win::IDCANCEL:
          win::EndDialog(dlg, win::IDCANCEL);
          return win::TRUE;
      }
      break;
    }
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
