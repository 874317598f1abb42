// Report parameters: the run-time prompt and defaults, and the design dialogs.
#include "data/rptprm.h"

#include "base/windlg.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "engine/engcvt.h"
#include "engine/engutl.h"
#include "shell/windlgut.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace {

// Keeps a report's parameters as data objects marked DSF_PRM in the session's dathed list: colnum
// holds the number, colnam the prompt, dftprm the default and fml the current value. When a value
// is needed, getprmval runs prmdlgprc, which reads and checks the input with redprmdlg and stores
// it through putprmval. In design, rptprmcmd runs the list dialog, and its Edit and New buttons
// end it with their own id. Only then does the definition dialog open, where savdef writes the
// fields back, so the two dialogs are never open together.
constexpr uint16_t HLP_GETPRM = 221, HLP_RPTPRM = 219, HLP_DEFPRM = 220;
constexpr uint16_t PRMPICMAX = 79;  // characters of a parameter's picture

// GETPRM: the prompt text, the value, the short-date picture a date is typed in.
constexpr int GP_PRM = 487, GP_VAL = 499, GP_PIC = 500;
// RPTPRM: the list, its buttons, the selected parameter's prompt and datatype.
constexpr int RP_LST = 284, RP_EDT = 282, RP_NEW = 285, RP_DEL = 323, RP_PRM = 283, RP_TYP = 322;
// DEFPRM and DEFPRM2.
constexpr int DP_NAM = 485, DP_PRM = 486, DP_DFT = 547, DP_DSC = 620;
constexpr int DP_TXT = 464, DP_NUM = 465, DP_DAT = 484, DP_BKT = 536;
constexpr int DP_PIC = 307, DP_ONCE = 308, DP_TRIM = 305, DP_BLNK0 = 526;
constexpr int DP_PICCHR = 309;  // 309 to 318 append one picture character each
// A button's id minus DP_PICCHR is the index here, so the order must follow the ids.
constexpr char picchr[] = "+,.0-()$;#";

rptses* sesof(appctx* app) { return app->wnd.actses; }

// A prefix kept in the session goes before the one from the resources.
const char* prmpfx(appctx* app) {
  rptses* ses = sesof(app);
  return ses && ses->prmnam ? ses->prmnam : lodresstr(app, S_PRMNAM);
}

// The next free parameter name: the counter is raised until no variable has the name.
void nxtprmnam(appctx* app, char* nam, uint16_t size) {
  rptses* ses = sesof(app);
  // The counter moves at least once, so a name is never built from the current count. At 2, with
  // the name for 3 already taken, it stops at 4. The caller must have an active session.
  do {
    ++ses->prmcnt;
    fmtstr(nam, size, "%s%d", prmpfx(app), int(ses->prmcnt));
  } while (fnddatobj(app, nam));
}

// Objects without a data record are ruled out before the flag is read.
bool isprm(const docobj* o) { return o && o->dat && (datrec(o)->stsflg & DSF_PRM); }

// Replaces a heap text by a copy of txt (null for an empty one when empty is set). 1/0.
int settxt(appctx* app, char** at, const char* txt, bool empty) {
  char* c = nullptr;
  // The copy is made before the old text is freed, so when memory runs out the old text is still
  // in place.
  if (txt && (*txt || !empty) && !(c = dupstr(app, txt))) return 0;
  fresiz(app, *at);
  *at = c;
  return 1;
}

// ---- the parameter list ----

void fillst(appctx* app, win::HWND dlg) {
  win::HWND lb = win::GetDlgItem(dlg, RP_LST);
  win::SendMessage(lb, win::LB_RESETCONTENT, 0, 0);
  for (docobj* o = sesof(app) ? sesof(app)->dathed : nullptr; o; o = o->nxt) {
    if (!isprm(o)) continue;
    auto at = win::SendMessage(lb, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(datrec(o)->nam));
    // The line carries the object itself, so selprm needs no search by name.
    win::SendMessage(lb, win::LB_SETITEMDATA, win::WPARAM(at), reinterpret_cast<win::LPARAM>(o));
  }
}

docobj* selprm(win::HWND dlg) {
  win::HWND lb = win::GetDlgItem(dlg, RP_LST);
  auto at = win::SendMessage(lb, win::LB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  return reinterpret_cast<docobj*>(win::SendMessage(lb, win::LB_GETITEMDATA, win::WPARAM(at), 0));
}

// The selection shown: its prompt and datatype; Delete only for a parameter nothing uses.
void shwsel(appctx* app, win::HWND dlg) {
  docobj* o = selprm(dlg);
  datobj* p = o ? datrec(o) : nullptr;
  win::EnableWindow(win::GetDlgItem(dlg, RP_EDT), p != nullptr);
  // Both checks must find no use: chkvbluse is asked about the variable and chkqryvbl about the
  // queries.
  win::EnableWindow(win::GetDlgItem(dlg, RP_DEL), p && !chkvbluse(app, p) && !chkqryvbl(app, p));
  win::SetDlgItemText(dlg, RP_PRM, p && p->colnam ? p->colnam : "");
  win::SetDlgItemText(dlg, RP_TYP, p ? getdattypnam(uint8_t(p->typ)) : "");
}

void selidx(appctx* app, win::HWND dlg, int at) {
  win::SendDlgItemMessage(dlg, RP_LST, win::LB_SETCURSEL, win::WPARAM(at), 0);
  shwsel(app, dlg);
}

// Deletes the selected parameter; those numbered above it move down by one.
void delprm(appctx* app, win::HWND dlg) {
  docobj* o = selprm(dlg);
  rptses* ses = sesof(app);
  if (!o || !ses) return;
  // The line index and the parameter's number are read first, because the object is gone after
  // freobjtre.
  auto at = win::SendDlgItemMessage(dlg, RP_LST, win::LB_GETCURSEL, 0, 0);
  uint16_t num = datrec(o)->colnum;
  unlobj(app, o);
  freobjtre(app, o, 0);
  ses->rptflg |= RSF_CHANGED;
  if (ses->prmcnt) --ses->prmcnt;
  for (docobj* v = ses->dathed; v; v = v->nxt) {
    datobj* d = isprm(v) ? datrec(v) : nullptr;
    if (!d || d->colnum <= num) continue;
    // The name stays the one its number gave it: formulas and SQL texts name it.
    fmtstr(d->nam, sizeof d->nam, "%s%d", prmpfx(app), int(d->colnum));
    --d->colnum;
  }
  fillst(app, dlg);
  auto cnt = win::SendDlgItemMessage(dlg, RP_LST, win::LB_GETCOUNT, 0, 0);
  if (cnt > 0)
    selidx(app, dlg, at > 0 ? int(at - 1) : 0);
  else
    shwsel(app, dlg);
  if (ses->vwwnd) win::InvalidateRect(ses->vwwnd, nullptr, win::TRUE);
  // The Delete button that was pressed may just have been disabled by shwsel, so the focus moves
  // to a button that still works.
  win::SetFocus(win::GetDlgItem(dlg, win::IDCANCEL));
}

const char* defprmtpl(appctx* app) { return (app->ftrflg & APX_BKTTBL) ? "DEFPRM2" : "DEFPRM"; }

// ---- the parameter definition ----

void inidef(appctx* app, win::HWND dlg, datobj* p) {
  // Which of the two templates is running shows in whether it has this button, so the template's
  // name is not needed here.
  bool bkt = win::GetDlgItem(dlg, DP_BKT) != nullptr;
  win::SendDlgItemMessage(dlg, DP_PRM, win::EM_LIMITTEXT, PRMVALMAX, 0);
  filfmtlst(app, dlg, DP_PIC);
  if (!p) {
    char nam[64];
    rptses* ses = sesof(app);
    uint16_t was = ses->prmcnt;
    nxtprmnam(app, nam, sizeof nam);
    ses->prmcnt = was;  // the name is taken only on OK
    win::SetDlgItemText(dlg, DP_NAM, nam);
    win::SetDlgItemText(dlg, DP_PRM, lodresstr(app, S_PRMPMT));
    win::CheckRadioButton(dlg, DP_TXT, DP_BKT, DP_TXT);
    return;
  }
  win::SetDlgItemText(dlg, DP_NAM, p->nam);
  win::SetDlgItemText(dlg, DP_PRM, p->colnam ? p->colnam : "");
  win::SetDlgItemText(dlg, DP_DFT, p->dftprm ? p->dftprm : "");
  win::SetDlgItemText(dlg, DP_DSC, p->desc ? p->desc : "");
  // Whatever is neither text nor date, nor a DT_BKT that has its button, is shown as a number.
  int rad = p->typ == DT_TXT ? DP_TXT : p->typ == DT_DAT ? DP_DAT : (p->typ == DT_BKT && bkt) ? DP_BKT : DP_NUM;
  win::CheckRadioButton(dlg, DP_TXT, DP_BKT, rad);
  win::SetDlgItemText(dlg, DP_PIC, p->pic);
  win::CheckDlgButton(dlg, DP_ONCE, (p->kndflg & DKF_ONCE) ? 1 : 0);
  win::CheckDlgButton(dlg, DP_TRIM, (p->kndflg & DKF_TRIM) ? 1 : 0);
  win::CheckDlgButton(dlg, DP_BLNK0, (p->kndflg & DKF_BLNK0) ? 1 : 0);
}

// OK: the parameter (a new one is made now) takes what the dialog shows. 1, or 0 when
// memory runs out.
int savdef(appctx* app, win::HWND dlg, datobj** at) {
  rptses* ses = sesof(app);
  ses->rptflg |= RSF_CHANGED;
  bool bkt = win::GetDlgItem(dlg, DP_BKT) != nullptr;
  // The number button is never asked: number is what remains when none of the others is checked.
  uint16_t typ = win::IsDlgButtonChecked(dlg, DP_TXT)          ? DT_TXT
                 : win::IsDlgButtonChecked(dlg, DP_DAT)        ? DT_DAT
                 : bkt && win::IsDlgButtonChecked(dlg, DP_BKT) ? DT_BKT
                                                               : DT_NUM;
  datobj* p = *at;
  char txt[PRMVALMAX + 1];
  if (p) {
    fresiz(app, p->colnam);
    // Nulled because settxt frees whatever it finds there further down; the old pointer would be
    // freed a second time.
    p->colnam = nullptr;
    p->typ = typ;
    fresiz(app, p->desc);
    p->desc = nullptr;
    char pic[PRMPICMAX + 1];
    win::GetDlgItemText(dlg, DP_PIC, pic, sizeof pic);
    cpystrz(p->pic, pic, sizeof p->pic);
    // A picture typed by hand is handed to addfmtpic, an empty one is not.
    if (*pic) addfmtpic(app, pic);
    uint8_t opt = 0;
    if (win::IsDlgButtonChecked(dlg, DP_ONCE)) opt |= DKF_ONCE;
    if (win::IsDlgButtonChecked(dlg, DP_TRIM)) opt |= DKF_TRIM;
    if (win::IsDlgButtonChecked(dlg, DP_BLNK0)) opt |= DKF_BLNK0;
    // Only the three options the dialog shows are replaced; the other bits of kndflg stay.
    p->kndflg = uint8_t((p->kndflg & ~(DKF_ONCE | DKF_TRIM | DKF_BLNK0)) | opt);
  } else {
    char nam[sizeof p->nam];
    win::GetDlgItemText(dlg, DP_NAM, nam, sizeof nam);
    // A new date parameter starts with the picture from S_PICSD; other types start without one.
    docobj* o = credatobj(app, nam, 0, typ == DT_DAT ? lodresstr(app, S_PICSD) : nullptr, nullptr, 0, 0, typ, nullptr);
    if (!o) return 0;
    p = datrec(o);
    p->stsflg |= DSF_PRM;
    // Raised only once the object exists, so a failed creation uses up no number.
    p->colnum = ++ses->prmcnt;
    *at = p;
  }
  win::GetDlgItemText(dlg, DP_PRM, txt, sizeof txt);
  // An emptied prompt is stored as an empty text, not as null, unlike the default and the
  // description.
  if (!settxt(app, &p->colnam, txt, false)) return 0;
  p->stsflg &= ~DSF_ASK;
  win::GetDlgItemText(dlg, DP_DFT, txt, sizeof txt);
  if (*txt) {
    if (!settxt(app, &p->dftprm, txt, true)) return 0;
    // The default is offered the next time the value is asked for.
    fresiz(app, p->fml);
    p->fml = nullptr;
  }
  win::GetDlgItemText(dlg, DP_DSC, txt, sizeof txt);
  return settxt(app, &p->desc, txt, true);
}

int rundef(appctx* app, datobj** prm) {
  return rundlg(app, defprmtpl(app), defprmdlgprc, reinterpret_cast<win::LPARAM>(prm), HLP_DEFPRM);
}

}  // namespace

// A date is read by the picture it was typed in and written again in the one from prmdatpic, so
// stored dates share one form whatever the user's setting. For other types pic is not used and the
// text is copied as it is. The old value is freed only when the new one is ready, so a failure
// returns 0 and changes nothing.
int putprmval(appctx* app, datobj* prm, const char* txt, const char* pic) {
  char* val = nullptr;
  if (prm->typ == DT_DAT) {
    double d = 0;
    char out[100];
    prmdatpic(out, sizeof out);
    if (!cvtstrdat(app, txt ? txt : "", pic, &d) || !cvtdatstr(app, d, out, &val)) return 0;
  } else if (!(val = dupstr(app, txt ? txt : ""))) {
    return 0;
  }
  fresiz(app, prm->fml);
  prm->fml = val;
  return 1;
}

int getprmval(appctx* app, datobj* prm) {
  // With no boxes allowed the value is filled in without asking: the lowest date, an empty text,
  // or "0" for other types.
  if (noboxes(app)) {
    char dat[100];
    if (prm->typ == DT_DAT) {
      // 1 January of year 1, in the form the value is read back in.
      prmdatpic(dat, sizeof dat);
      char* txt = nullptr;
      if (!cvtdatstr(app, DATMIN, dat, &txt)) return 0;
      fresiz(app, prm->fml);
      prm->fml = txt;
      return 1;
    }
    return putprmval(app, prm, prm->typ == DT_TXT ? "" : "0", nullptr);
  }
  win::HWND foc = win::GetFocus();
  // The active session is put back after the dialog in case it changed while the dialog ran. The
  // window that had the focus may be gone by then, hence the test with IsWindow.
  rptses* act = app->wnd.actses;
  int r = rundlg(app, "getprm", prmdlgprc, reinterpret_cast<win::LPARAM>(prm), HLP_GETPRM);
  app->wnd.actses = act;
  if (foc && win::IsWindow(foc)) win::SetFocus(foc);
  return r == win::IDOK;
}

// n counts from 0 and over parameters only, because isprm is tested before n is lowered. For n = 1
// the first parameter lowers it to 0 and the second is returned; past the last one the result is
// null.
datobj* getprmvar(rptses* ses, uint16_t n) {
  for (docobj* o = ses ? ses->dathed : nullptr; o; o = o->nxt)
    if (isprm(o) && n-- == 0) return datrec(o);
  return nullptr;
}

// The parameter is made complete before the dialog opens, so savdef finds an existing object and
// only updates it. Cancelling, or a failure to save, unlinks and frees the object and lowers the
// counter again.
datobj* crerptprm(appctx* app, uint16_t typ) {
  rptses* ses = sesof(app);
  if (!ses) return nullptr;
  char nam[64];
  nxtprmnam(app, nam, sizeof nam);
  docobj* o = credatobj(app, nam, 0, typ == DT_DAT ? lodresstr(app, S_PICSD) : nullptr, nullptr, 0, 0, typ, nullptr);
  if (!o) return nullptr;
  datobj* p = datrec(o);
  p->stsflg |= DSF_PRM;
  p->colnum = ses->prmcnt;
  // The dialog runs only when the standard prompt could be stored, so it has a text to show.
  if (!settxt(app, &p->colnam, lodresstr(app, S_PRMPMT), false) || rundef(app, &p) != win::IDOK) {
    unlobj(app, o);
    freobjtre(app, o, 0);
    --ses->prmcnt;
    return nullptr;
  }
  return p;
}

int rptprmcmd(appctx* app) {
  // Filled by the list dialog when it ends with Edit; it stays null when no parameter was
  // selected.
  docobj* cur = nullptr;
  int r = rundlg(app, "rptprm", rptprmdlgprc, reinterpret_cast<win::LPARAM>(&cur), HLP_RPTPRM);
  if (r == RP_EDT && cur) {
    datobj* p = datrec(cur);
    return rundef(app, &p) == win::IDOK;
  }
  // A new parameter starts as text; its type can be changed in the definition dialog that follows.
  if (r == RP_NEW) return crerptprm(app, DT_TXT) != nullptr;
  return 0;
}

// Takes the user's short date form, or m/d/yy when none is set.
void shtdatpic(char* buf, int size) { win::GetProfileString("intl", "sShortDate", "m/d/yy", buf, size); }

void iniprmdlg(win::HWND dlg, const char* prompt, const char* val, uint8_t typ) {
  win::SendDlgItemMessage(dlg, GP_VAL, win::EM_LIMITTEXT, PRMVALMAX, 0);
  win::SetDlgItemText(dlg, GP_VAL, val ? val : "");
  // The picture field is filled for dates only, and redprmdlg reads it back for dates only.
  if (typ == DT_DAT) {
    char pic[100];
    shtdatpic(pic, sizeof pic);
    win::SetDlgItemText(dlg, GP_PIC, pic);
  }
  win::SetDlgItemText(dlg, GP_PRM, prompt ? prompt : "");
  ctrdlgwnd(dlg);
}

// txt must have room for PRMVALMAX + 1 characters and pic for 100. When cct turns the input down,
// the focus returns to the value and 0 tells the caller to keep the dialog open.
int redprmdlg(appctx* app, win::HWND dlg, uint8_t typ, char* txt, char* pic) {
  win::GetDlgItemText(dlg, GP_VAL, txt, PRMVALMAX + 1);
  *pic = 0;
  if (typ == DT_DAT) win::GetDlgItemText(dlg, GP_PIC, pic, 100);
  if (cct(app, typ, txt, pic)) return 1;
  win::SetFocus(win::GetDlgItem(dlg, GP_VAL));
  return 0;
}

win::LRESULT prmdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      auto* p = reinterpret_cast<datobj*>(lp);
      // The parameter arrives only with WM_INITDIALOG, so it is kept with the window for the later
      // commands.
      win::SetWindowLongPtr(dlg, win::DWLP_USER, lp);
      // A value given before is offered first, the default only when there is none.
      iniprmdlg(dlg, p->colnam, p->fml ? p->fml : p->dftprm, uint8_t(p->typ));
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      auto* p = reinterpret_cast<datobj*>(win::GetWindowLongPtr(dlg, win::DWLP_USER));
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDOK: {
          char txt[PRMVALMAX + 1], pic[100];
          // Types other than date and text are checked as numbers.
          uint8_t typ = p->typ == DT_DAT ? DT_DAT : p->typ == DT_TXT ? DT_TXT : DT_NUM;
          // Rejected input leaves the dialog open. Accepted input that cannot be stored ends it as
          // a cancel, so getprmval returns 0.
          if (redprmdlg(app, dlg, typ, txt, pic))
            win::EndDialog(dlg, putprmval(app, p, txt, pic) ? win::IDOK : win::IDCANCEL);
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

win::LRESULT rptprmdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      win::SetWindowLongPtr(dlg, win::DWLP_USER, lp);
      fillst(app, dlg);
      if (win::SendDlgItemMessage(dlg, RP_LST, win::LB_GETCOUNT, 0, 0) > 0)
        selidx(app, dlg, 0);
      else
        shwsel(app, dlg);
      ctrdlgwnd(dlg);
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      auto* cur = reinterpret_cast<docobj**>(win::GetWindowLongPtr(dlg, win::DWLP_USER));
      int id = win::LOWORD(static_cast<win::DWORD>(wp));
      int code = win::HIWORD(static_cast<win::DWORD>(wp));
      switch (id) {
        case RP_LST:
          if (code == win::LBN_SELCHANGE) shwsel(app, dlg);
          // A double click on a selected line goes on to Edit; the list's other notifications end
          // here.
          if (code != win::LBN_DBLCLK || !selprm(dlg)) return win::TRUE;
          [[fallthrough]];
        case RP_EDT:
          // Written before the dialog ends: the variable belongs to rptprmcmd, which reads it as
          // soon as rundlg returns.
          if (cur) *cur = selprm(dlg);
          win::EndDialog(dlg, RP_EDT);
          return win::TRUE;
        case RP_NEW:
          win::EndDialog(dlg, RP_NEW);
          return win::TRUE;
        case RP_DEL:
          // Deleting keeps the dialog open, so several parameters can be removed in one visit.
          delprm(app, dlg);
          return win::TRUE;
        case win::IDCANCEL:
          win::EndDialog(dlg, win::IDCANCEL);
          return win::TRUE;
      }
      break;
    }
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}

win::LRESULT defprmdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      win::SetWindowLongPtr(dlg, win::DWLP_USER, lp);
      auto* at = reinterpret_cast<datobj**>(lp);
      inidef(app, dlg, at ? *at : nullptr);
      ctrdlgwnd(dlg);
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      auto* at = reinterpret_cast<datobj**>(win::GetWindowLongPtr(dlg, win::DWLP_USER));
      int id = win::LOWORD(static_cast<win::DWORD>(wp));
      // sizeof counts the terminator, so one is taken off: 11 - 1 = 10 characters, ids 309 to 318.
      // Id 312 gives index 3, the character 0.
      if (id >= DP_PICCHR && id < DP_PICCHR + int(sizeof picchr) - 1) {
        // At most 79 characters are read back, so the 81 bytes have room for the added character
        // and the terminator.
        char pic[PRMPICMAX + 2];
        win::GetDlgItemText(dlg, DP_PIC, pic, PRMPICMAX + 1);
        char add[2] = {picchr[id - DP_PICCHR], 0};
        catstrz(pic, add, sizeof pic);
        win::SetDlgItemText(dlg, DP_PIC, pic);
        return win::TRUE;
      }
      switch (id) {
        case win::IDOK: {
          // Without a caller's pointer savdef still needs a place for the result; holding null, it
          // makes savdef create a parameter.
          datobj* none = nullptr;
          int ok = savdef(app, dlg, at ? at : &none);
          // A failed save looks like a cancel to the caller, which is how crerptprm comes to
          // discard its object.
          win::EndDialog(dlg, ok ? win::IDOK : win::IDCANCEL);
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
