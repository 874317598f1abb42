// The macro editor, macro files and the macro dialogs.
#include "shell/winmcr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/lst.h"
#include "base/windlg.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "core/strids.h"
#include "data/qrydlg.h"
#include "designer/tolbar.h"
#include "document/docobj.h"
#include "shell/mcrdef.h"
#include "shell/mcreng.h"
#include "shell/mcrfnc.h"
#include "shell/rptsesfn.h"
#include "shell/wincdl.h"
#include "shell/wincmd.h"
#include "shell/windlgut.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/dosname.h"
#include "win16/mdi.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/newfile.h"
#include "win16/window.h"
#include "win16/wsprintf.h"

namespace {

constexpr long MCRMAX = 65536;  // a macro file is smaller
constexpr int LSTMCR = 626, BTNEDT = 623, BTNNEW = 624, BTNDEL = 625, BTNRUN = 641;
// CheckRadioButton clears a whole range of ids, so RADSTR to RADDAT here and RESTXT to RESPRC on
// the next line must stay consecutive.
constexpr int EDTNAM = 627, EDTDSC = 628, EDTCNT = 629, LSTPRM = 630, RADSTR = 631, RADNUM = 632, RADDAT = 633;
constexpr int RESTXT = 636, RESNUM = 637, RESDAT = 638, RESPRC = 639, BTNOKE = 640;
constexpr uint16_t HLPDEF = 697;
constexpr unsigned CMD_RUNMCR = 54;  // the tool bar's Run

// Null when memory runs out, which callers must test. The macro comes back unlinked: addsesmcr
// puts it into a report's list, while one made with MCF_FIL is handed to an editor.
mcrdef* newmcr(appctx* app, uint16_t flg) {
  auto* m = crestrsiz<mcrdef>(app, STR_MCRDEF);
  if (m) m->flg = flg;
  return m;
}

rptses* edtses(win::HWND wnd) { return wndses(wnd); }

// The edit's text into the macro when it changed.
void updsrc(appctx* app, win::HWND wnd) {
  // RSF_CHANGED gates the copy and is left set here, so callers can still tell that a save is due.
  // The old source is freed after the new buffer is filled; when memory runs out the macro keeps
  // its former text.
  rptses* ses = edtses(wnd);
  mcredt* e = mcredtof(wnd);
  if (!ses || !e || !e->mcr || !(ses->rptflg & RSF_CHANGED)) return;
  int n = win::GetWindowTextLength(e->edt);
  auto* buf = static_cast<char*>(malsiz(app, uint32_t(n + 1)));
  if (!buf) return;
  win::GetWindowText(e->edt, buf, n + 1);
  fresiz(app, e->mcr->src);
  e->mcr->src = buf;
  e->mcr->flg &= ~MCF_CMP;  // compiled again at its next run
}

// The later of the last backslash and the last slash ends the folder part, so DOS names and native
// paths both work: "C:\MCR\a.mcr" and "/tmp/a.mcr" both give "a.mcr". A name with neither is shown
// whole.
void setcap(win::HWND wnd, const char* fil) {
  const char* b = std::strrchr(fil, '\\');
  const char* s = std::strrchr(fil, '/');
  if (s && (!b || s > b)) b = s;
  win::SetWindowText(wnd, b ? b + 1 : fil);
}

// Closing: a changed file macro asks whether to save it. 0 when the window stays.
int qrycls(appctx* app, win::HWND wnd) {
  rptses* ses = edtses(wnd);
  mcredt* e = mcredtof(wnd);
  // A window without a session or editor record has nothing to lose and may close.
  if (!ses || !e) return 1;
  if (!(ses->rptflg & RSF_CHANGED)) return 1;
  updsrc(app, wnd);
  if (!(e->mcr && (e->mcr->flg & MCF_FIL))) {
    // An embedded macro is saved with its report, so nothing is asked; the change is handed to the
    // owning report's session, which then counts as changed itself.
    if (rptses* own = getwndses(ses)) own->rptflg |= RSF_CHANGED;
    return 1;
  }
  // Holds 32 characters and the zero; a longer file name is cut, which affects the message text
  // alone.
  char nam[33] = "";
  if (e->fil)
    cpystrz(nam, e->fil, sizeof nam);
  else
    win::GetWindowText(wnd, nam, sizeof nam);
  int r = dspmsg(app, MSG_YNC, nullptr, S_MCRSAV, nam);
  if (r == win::IDCANCEL) return 0;
  if (r == win::IDYES) {
    // A new file is named first; a save cancelled or failed keeps the editor and its text.
    savasdlg(ses, 683);
    // savmcrfil clears the flag when the file is written, so a flag still set here means that no
    // save took place.
    if (ses->rptflg & RSF_CHANGED) return 0;
  }
  return 1;
}

// Save (683) and Save As (684): a file macro to its file, an embedded macro with the report
// it belongs to, whose window then bears the file's name.
void savedt(appctx* app, win::HWND wnd, unsigned id) {
  // Expects a window whose session and editor record exist; mcrcmd tests both before it calls.
  rptses* ses = edtses(wnd);
  mcredt* e = mcredtof(wnd);
  updsrc(app, wnd);
  if (e->mcr && (e->mcr->flg & MCF_FIL)) {
    savasdlg(ses, id);
    if (e->fil && !(ses->rptflg & RSF_CHANGED)) setcap(wnd, e->fil);
    return;
  }
  rptses* own = getwndses(ses);
  if (!own) return;
  // The macro's change is the report's; it is cleared only by a save that succeeded.
  if (ses->rptflg & RSF_CHANGED) own->rptflg |= RSF_CHANGED;
  // The owner is saved with the report's command numbers: 684 becomes 103 (Save As) and 683
  // becomes 102 (Save).
  const char* got = savasdlg(own, id == 684 ? 103 : 102);
  if (!(own->rptflg & RSF_CHANGED)) ses->rptflg &= ~RSF_CHANGED;
  if (got) {
    // The owner is made the active session just while the title is set; the editor's session must
    // be active again afterwards, since its window is still the one in use.
    app->wnd.actses = own;
    setrptttl(app, got);
    app->wnd.actses = ses;
  }
}

// Runs within window creation, where -1 makes the creation fail. The macro arrives through the
// lParam of the MDICREATESTRUCT. The session is made first, then both window slots are filled, and
// the edit control comes last, because its notifications already look up the session and the
// record through those slots.
int mcrcre(appctx* app, win::HWND wnd, const win::CREATESTRUCT* cs) {
  auto* mcs = cs ? static_cast<const win::MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
  auto* mcr = mcs ? reinterpret_cast<mcrdef*>(mcs->lParam) : nullptr;
  auto* e = malobj<mcredt>(app);
  if (!e) return -1;
  rptses* src = app->wnd.actses;
  rptses* ses = nullptr;
  // With a report active the editor works on a copy of that report's session, so it shares the
  // report's macro list; otherwise it gets a bare session of its own.
  if (src && src->wndknd == SES_RPT) {
    ses = cpyrptses(app, src, wnd, SES_MCR);
    if (ses) {
      // The copy must not pass for the report itself, so it starts with no preview window, query
      // window or file name.
      ses->prvwnd = ses->qrywnd = nullptr;
      // The copy refers to the same macro instance as the report, so one more use is counted;
      // mcrdst calls clsmcreng when the editor goes.
      if (ses->mcrins) ++ses->mcruse;
      ses->rptfil = nullptr;
    }
  } else {
    ses = malobj<rptses>(app);
    if (ses) {
      // The bare session has to be filled in by hand: the signature marks it as valid, and SES_MCR
      // keeps it from being taken for a report.
      ses->sig = RPTSES_SIG;
      ses->app = app;
      ses->wndknd = SES_MCR;
      ses->vwwnd = wnd;
    }
  }
  if (!ses) {
    fresiz(app, e);
    return -1;
  }
  e->mcr = mcr;
  // Slot 0 holds the session and the slot one pointer further holds the editor record; mcredtof
  // reads the second, and mcrdst clears both.
  win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(ses));
  win::SetWindowLongPtr(wnd, int(sizeof(void*)), reinterpret_cast<intptr_t>(e));
  app->wnd.actses = ses;
  // Created with no size; the WM_SIZE branch of mcrwndprc fits it to the window.
  e->edt = win::CreateWindow("EDIT", nullptr,
                             win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL | win::WS_HSCROLL | win::ES_MULTILINE |
                                 win::ES_AUTOVSCROLL | win::ES_AUTOHSCROLL,
                             0, 0, 0, 0, wnd, reinterpret_cast<win::HMENU>(intptr_t(IDC_MCREDT)), app->hinst, nullptr);
  if (!e->edt) return -1;
  // A limit of 0 asks the edit control for its largest text size in place of its default limit.
  win::SendMessage(e->edt, win::EM_LIMITTEXT, 0, 0);
  win::SetWindowText(e->edt, mcr && mcr->src ? mcr->src : "");
  ses->rptflg &= ~RSF_CHANGED;  // setting the text is no change
  win::SetFocus(e->edt);
  return 0;
}

// Undoes mcrcre. An embedded macro is left alone because the report's list still holds it.
void mcrdst(appctx* app, win::HWND wnd) {
  rptses* ses = edtses(wnd);
  mcredt* e = mcredtof(wnd);
  if (e) {
    // A file macro belongs to its editor.
    if (e->mcr && (e->mcr->flg & MCF_FIL)) frerec(app, e->mcr);
    fresiz(app, e->fil);
    fresiz(app, e);
  }
  // Cleared so that a message arriving later finds neither a session nor a record instead of freed
  // memory.
  win::SetWindowLongPtr(wnd, int(sizeof(void*)), 0);
  win::SetWindowLongPtr(wnd, 0, 0);
  if (ses) {
    // The macro instance is let go while the session that refers to it still exists; the session
    // is freed after that.
    if (ses->mcrins) clsmcreng(ses);
    fresiz(app, ses);
  }
  // The session just freed must not stay the active one. WM_RPTEND is posted, so the frame handles
  // it after this destruction has finished.
  app->wnd.actses = nullptr;
  win::PostMessage(app->wnd.frmwnd, WM_RPTEND, 0, 0);
}

void mcract(appctx* app, win::HWND wnd, bool on) {
  wndsys& w = app->wnd;
  if (on) {
    // No menu of the runtime belongs to the editor: the frame keeps its own.
    w.actses = edtses(wnd);
    w.actknd = ACT_MCR;
    settolset(app, app->tolcnt, app->toltbl, app->frmtol, app->btnlst[BTN_MCR], app->frmbmp, app->tolprc, app->toldat);
  } else {
    // Leaving the editor brings its text into the macro, so a run or a report save started from
    // another window uses the current text.
    updsrc(app, wnd);
    w.actknd = ACT_NONE;
  }
  win::InvalidateRect(w.tolbar, nullptr, win::TRUE);
}

// Selects line n (from 1) of the edit's text, up to its carriage return.
void selline(win::HWND edt, const char* src, int n) {
  // Counts carriage returns up to line n. With "a\r\nb" and n = 2 the loop stops at offset 2, the
  // line feed there is skipped, and the selection starts at 3, on "b". When n is past the last
  // line the scan stops at the final zero.
  int at = 0, line = 1;
  for (; src[at] && line < n; ++at)
    if (src[at] == '\r') ++line;
  if (src[at] == '\n') ++at;
  const char* cr = std::strchr(src + at, '\r');
  int end = cr ? int(cr - src) : 0x7FFF;
  win::SendMessage(edt, win::EM_SETSEL, win::WPARAM(at), win::LPARAM(end));
}

void runedt(appctx* app, win::HWND wnd) {
  mcredt* e = mcredtof(wnd);
  if (!e || !e->mcr) return;
  // The text on screen is taken over first, so the run uses what the user sees even when it has
  // not been saved.
  updsrc(app, wnd);
  trl::trlerr err{};
  int r = runmcrprm(app, e->mcr, &err);
  // Result 2 comes with a line number in err; that line is selected to show where the macro
  // failed.
  if (r == 2 && win::IsWindow(e->edt) && e->mcr->src) selline(e->edt, e->mcr->src, err.lin);
  if (app->cmdflg & CMF_MACRO) {
    win::DestroyWindow(app->wnd.frmwnd);
  } else if (win::IsWindow(wnd) && e->mcr->flg & MCF_FIL) {
    win::SendMessage(app->wnd.mdiclt, win::WM_MDIDESTROY, reinterpret_cast<win::WPARAM>(wnd), 0);
  }
}

// The report's macro of that name (ignoring case), but `skip`.
mcrdef* fndmcr(rptses* ses, const char* nam, const mcrdef* skip) {
  // Macros without a name are passed over. skip lets defok check a new name against the others
  // without meeting the macro being renamed.
  for (auto* m = ses->mcrhed; m; m = static_cast<mcrdef*>(m->nxt))
    if (m != skip && m->nam && cmpstri(m->nam, nam) == 0) return m;
  return nullptr;
}

// The list box holds names and no pointers, so the macro is found again by its text. This relies
// on names being unique regardless of case, which defok enforces for names entered there. Null
// when nothing is selected.
mcrdef* selmcr(rptses* ses, win::HWND dlg) {
  char nam[64] = "";
  auto i = win::SendDlgItemMessage(dlg, LSTMCR, win::LB_GETCURSEL, 0, 0);
  if (i < 0) return nullptr;
  win::SendDlgItemMessage(dlg, LSTMCR, win::LB_GETTEXT, win::WPARAM(i), reinterpret_cast<win::LPARAM>(nam));
  return fndmcr(ses, nam, nullptr);
}

// "edtmcr" Delete: a macro an editor shows stays (a beep); another is unlinked and freed,
// and the session forgets it when it was the current one.
void delmcr(appctx* app, rptses* ses, win::HWND dlg) {
  mcrdef* m = selmcr(ses, dlg);
  auto i = win::SendDlgItemMessage(dlg, LSTMCR, win::LB_GETCURSEL, 0, 0);
  if (!m) return;
  // An open editor's record points at the macro, so freeing it now would leave that window with a
  // dead pointer.
  if (fndmcredt(app, m)) {
    win::MessageBeep(0);
    return;
  }
  // Without a predecessor the macro is the head, so the session's head moves on to the next one,
  // or to null for the last macro.
  if (m->prv)
    m->prv->nxt = m->nxt;
  else
    ses->mcrhed = static_cast<mcrdef*>(m->nxt);
  if (m->nxt) m->nxt->prv = m->prv;
  m->nxt = m->prv = nullptr;
  if (ses->curmcr == m) ses->curmcr = nullptr;
  if (rptses* own = getwndses(ses)) {
    // The owner keeps its own copy of the list head; unless it is updated, deleting the first
    // macro would leave it pointing at freed memory.
    own->mcrhed = ses->mcrhed;
    if (own->curmcr == m) own->curmcr = nullptr;
    own->rptflg |= RSF_CHANGED;
  }
  frerec(app, m);
  win::SendDlgItemMessage(dlg, LSTMCR, win::LB_DELETESTRING, win::WPARAM(i), 0);
  auto n = win::SendDlgItemMessage(dlg, LSTMCR, win::LB_GETCOUNT, 0, 0);
  // The entry before the deleted one is selected: deleting index 2 selects 1, deleting 0 selects
  // the new 0. With an empty list Edit is disabled, as when the dialog opens empty.
  if (n > 0)
    win::SendDlgItemMessage(dlg, LSTMCR, win::LB_SETCURSEL, win::WPARAM(i > 0 ? i - 1 : 0), 0);
  else
    win::EnableWindow(win::GetDlgItem(dlg, BTNEDT), win::FALSE);
}

// "defmcr" OK: the macro named, described and given its parameters; 0 keeps the dialog.
int defok(appctx* app, win::HWND dlg) {
  rptses* ses = rptown(app->wnd.actses);
  if (!ses) return 0;
  // Null for a new macro; WM_INITDIALOG of defmcrdlgprc stored the pointer.
  auto* m = reinterpret_cast<mcrdef*>(win::GetWindowLongPtr(dlg, win::DWLP_USER));
  char nam[33] = "";
  win::GetDlgItemText(dlg, EDTNAM, nam, sizeof nam);
  // An unchanged name, or one changed just in case, skips the checks; a new or different one must
  // pass chknam and be unused in the report.
  if (!m || !m->nam || cmpstri(m->nam, nam) != 0) {
    bool bad = !chknam(app, nam);
    if (!bad && fndmcr(ses, nam, m)) {
      dspmsg(app, MSG_EXCL, nullptr, S_FLDDUP, nam);
      bad = true;
    }
    if (bad) {
      win::SetFocus(win::GetDlgItem(dlg, EDTNAM));
      return 0;
    }
  }
  ses->rptflg |= RSF_CHANGED;
  // EndDialog marks the dialog as finished but its controls live until the dialog procedure
  // returns, so the reads below still work.
  win::EndDialog(dlg, 1);
  if (!m) {
    m = newmcr(app, 0);
    // The dialog has already been ended, so even without memory the answer is 1.
    if (!m) return 1;
    addsesmcr(ses, m);
  }
  fresiz(app, m->nam);
  m->nam = dupstr(app, nam);
  char dsc[256] = "";
  win::GetDlgItemText(dlg, EDTDSC, dsc, sizeof dsc);
  fresiz(app, m->desc);
  m->desc = dupstr(app, dsc);
  bool prc = win::IsDlgButtonChecked(dlg, RESPRC);
  // MCF_FNC marks a macro that returns a value. Its result type is 1 for RESTXT, 8 for RESNUM and
  // 10 for RESDAT; with RESPRC the flag is cleared and restyp keeps its former value.
  m->flg = prc ? uint16_t(m->flg & ~MCF_FNC) : uint16_t(m->flg | MCF_FNC);
  if (!prc) m->restyp = win::IsDlgButtonChecked(dlg, RESTXT) ? 1 : win::IsDlgButtonChecked(dlg, RESNUM) ? 8 : 10;
  // The parameters are rebuilt from the list box, whose item data carries each type; idx counts
  // from 1. prmcnt grows with each record added, so it matches the list even when memory runs out
  // halfway.
  frelst(app, &m->prmlst);
  auto n = win::SendDlgItemMessage(dlg, LSTPRM, win::LB_GETCOUNT, 0, 0);
  m->prmcnt = 0;
  for (int i = 0; i < n; ++i) {
    auto* p = crestrsiz<mcrprm>(app, STR_MCRPRM);
    if (!p) break;
    p->valtyp = uint8_t(win::SendDlgItemMessage(dlg, LSTPRM, win::LB_GETITEMDATA, win::WPARAM(i), 0));
    p->idx = uint16_t(i + 1);
    inslsttal(&m->prmlst, p);
    ++m->prmcnt;
  }
  // Only a macro without text gets the skeleton. An existing source is kept, so a changed name or
  // parameter count does not alter its function line.
  if (!m->src) {
    std::string skl = mcrskl(m->nam ? m->nam : "", m->prmcnt);
    m->src = dupstr(app, skl.c_str());
  }
  // OK opens the editor as OK-and-edit does.
  ses->curmcr = m;
  // Posted rather than sent, so the dialog is gone before the editor window opens.
  win::PostMessage(app->wnd.frmwnd, WM_OPNMCR, 0, reinterpret_cast<win::LPARAM>(m));
  return 1;
}

// Shows the selected parameter's type on the radio buttons: 1 is RADSTR, 8 is RADNUM, and other
// values show as RADDAT.
void prmsel(win::HWND dlg) {
  auto i = win::SendDlgItemMessage(dlg, LSTPRM, win::LB_GETCURSEL, 0, 0);
  if (i < 0) return;
  auto t = win::SendDlgItemMessage(dlg, LSTPRM, win::LB_GETITEMDATA, win::WPARAM(i), 0);
  win::CheckRadioButton(dlg, RADSTR, RADDAT, t == 1 ? RADSTR : t == 8 ? RADNUM : RADDAT);
}

}  // namespace

// Appends at the end, so the list keeps the order in which macros were added. mcr must not be in a
// list already: its own nxt is left as it is.
void addsesmcr(rptses* ses, mcrdef* mcr) {
  typrec* last = ses->mcrhed;
  while (last && last->nxt) last = last->nxt;
  if (last) {
    last->nxt = mcr;
    mcr->prv = last;
  } else {
    ses->mcrhed = mcr;
  }
}

// For "Sum" and 2 the result is "function Sum(mp1, mp2)", an empty line and "end"; with 0 the
// parentheses stay empty. Lines end in carriage return and line feed because a multiline edit
// control breaks lines at that pair, and selline counts the returns.
std::string mcrskl(const char* nam, unsigned prmcnt) {
  std::string s = "function ";
  s += nam;
  s += '(';
  for (unsigned k = 1; k <= prmcnt; ++k) {
    if (k > 1) s += ", ";
    s += "mp" + std::to_string(k);
  }
  s += ")\r\n\r\nend";
  return s;
}

// The class is compared before the slot is read, because in a window of another class the same
// extra bytes could mean something else or not exist. Null also for an editor whose slot is not
// filled yet or is already cleared.
mcredt* mcredtof(win::HWND wnd) {
  char cls[32];
  if (!win::IsWindow(wnd) || !win::GetClassName(wnd, cls, sizeof cls) || cmpstri(cls, "QLWMacroEditor") != 0)
    return nullptr;
  return reinterpret_cast<mcredt*>(win::GetWindowLongPtr(wnd, int(sizeof(void*))));
}

// Walks the MDI client's children; windows that are not editors give a null record and are passed
// over.
win::HWND fndmcredt(appctx* app, const mcrdef* mcr) {
  for (win::HWND c = win::GetWindow(app->wnd.mdiclt, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
    if (mcredt* e = mcredtof(c); e && e->mcr == mcr) return c;
  return nullptr;
}

mcrdef* redmcrfil(appctx* app, const char* name) {
  mcrdef* m = newmcr(app, MCF_FIL);
  // Without a name the macro is returned with no source: this is how a new, untitled file macro
  // starts.
  if (!m || !name) return m;
  int fd = ::open(win::dosname(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    dspmsg(app, MSG_EXCL, nullptr, S_MCROPN, name);
    frerec(app, m);
    return nullptr;
  }
  struct stat st {};
  // 65535 bytes are still accepted, 65536 are refused.
  if (::fstat(fd, &st) != 0 || st.st_size >= MCRMAX) {
    dspmsg(app, MSG_EXCL, nullptr, S_MCRBIG);
  } else {
    // The text and its terminator: a file of 65535 bytes takes 65536, beyond malsiz's reach.
    auto len = uint32_t(st.st_size);
    auto* buf = static_cast<char*>(malary(app, len + 1, 1));
    if (buf) {
      uint32_t got = 0;
      // A read may deliver less than asked for, so it is repeated until len bytes are in. An error
      // or an early end of file leaves got short, and the partial text is dropped.
      while (got < len) {
        ssize_t n = ::read(fd, buf + got, len - got);
        if (n <= 0) break;
        got += uint32_t(n);
      }
      if (got < len) {
        dspmsg(app, MSG_EXCL, nullptr, S_MCRRED, name);
        fresiz(app, buf);
      } else {
        // An empty file gets here too: len is 0, the loop is skipped and the source becomes an
        // empty string, which is not null and so counts as read.
        buf[len] = 0;
        m->src = buf;
      }
    }
  }
  ::close(fd);
  // A null source is the common sign of failure for the size, memory and read cases above.
  if (!m->src) {
    frerec(app, m);
    return nullptr;
  }
  return m;
}

win::HWND cremcredt(appctx* app, mcrdef* mcr) {
  char ttl[64];
  if (mcr && mcr->nam)
    cpystrz(ttl, mcr->nam, sizeof ttl);
  else
    win::wsprintfn(ttl, sizeof ttl, lodresstr2(app, S_MCRTTL), int(++app->mcrcnt));
  return mdicre(app, "QLWMacroEditor", ttl, mcr, 0, 0);
}

win::HWND opnmcrdlg(appctx* app, int run) {
  uint16_t len = 0;
  char* flt = makfilflt(app, nullptr, S_MCRFLT, &len);
  char ttl[16];
  const char* got = getopnfil(app, nullptr, "mcr", flt, nullptr, ttl, sizeof ttl, 0, nullptr, 681);
  fresiz(app, flt);
  if (!got) return nullptr;
  // The name is copied out before the open, so later use of the shared buffer app->cdlfil cannot
  // change it.
  char path[sizeof app->cdlfil];
  cpystrz(path, got, sizeof path);
  win::HWND wnd = opnmcrfil(app, path);
  // Posted, so the editor is complete and this function has returned before the macro runs; the
  // run may close the window.
  if (wnd && run) win::PostMessage(wnd, win::WM_COMMAND, CMD_RUNMCR, 0);
  return wnd;
}

win::HWND opnmcrfil(appctx* app, const char* name) {
  mcrdef* m = redmcrfil(app, name);
  if (!m) return nullptr;
  win::HWND wnd = cremcredt(app, m);
  if (!wnd) {
    frerec(app, m);
    return nullptr;
  }
  // Without a name the record's fil stays null and the numbered title remains. With one, fil is
  // the name that savedt and qrycls later show.
  if (name) {
    if (mcredt* e = mcredtof(wnd)) e->fil = dupstr(app, name);
    setcap(wnd, name);
  }
  return wnd;
}

int savmcrfil(appctx* app, win::HWND wnd, const char* name) {
  mcredt* e = mcredtof(wnd);
  rptses* ses = edtses(wnd);
  if (!e || !e->mcr || !name) return 0;
  // Brings the macro up to date with the edit control, since the file is written from e->mcr->src.
  updsrc(app, wnd);
  char sts[300];
  fmtstr(sts, sizeof sts, lodresstr2(app, S_SAVFIL), name);
  setststxt(app, sts, 1);
  win::NewFile nf;
  if (!win::OpenNewFile(name, &nf, false)) {
    setststxt(app, nullptr, 1);
    dspmsg(app, MSG_EXCL, nullptr, S_MCROPN, name);
    return 0;
  }
  const char* src = e->mcr->src ? e->mcr->src : "";
  if (!win::WriteAll(nf.fd, src) || !win::CommitNewFile(&nf)) {
    // Also reached after a failed commit, so the descriptor is tested before the new file is
    // discarded.
    if (nf.fd >= 0) win::DiscardNewFile(&nf);
    setststxt(app, nullptr, 1);
    dspmsg(app, MSG_EXCL, nullptr, S_MCRWRT, name);
    return 0;
  }
  setststxt(app, nullptr, 1);
  // Clearing the flag is how qrycls and savedt learn that the save succeeded; the failure paths
  // above leave it set.
  if (ses) ses->rptflg &= ~RSF_CHANGED;
  return 1;
}

win::LRESULT mcrcmd(win::HWND wnd, unsigned id, unsigned code) {
  appctx* app = getappctx();
  mcredt* e = mcredtof(wnd);
  rptses* ses = edtses(wnd);
  if (!e || !ses) return 0;
  if (id == IDC_MCREDT) {
    // This notification is what marks typing as a change; without it updsrc would not copy the
    // text and closing would not ask.
    if (code == win::EN_CHANGE) ses->rptflg |= RSF_CHANGED;
    if (code == win::EN_ERRSPACE || code == win::EN_MAXTEXT) dspmsg(app, MSG_EXCL, nullptr, S_MCRBIG);
    return 0;
  }
  // Several actions answer to two ids, such as 102 and 683 for Save; both lead to the same call.
  switch (id) {
    case CMD_RUNMCR:
    case 695:
      runedt(app, wnd);
      return 1;
    case 100:
    case 680:
      opnmcrfil(app, nullptr);
      return 0;
    case 101:
    case 681:
      opnmcrdlg(app, 0);
      return 0;
    case 102:
    case 683:
      savedt(app, wnd, 683);
      return 0;
    case 684:
      savedt(app, wnd, 684);
      return 0;
    case 201:
    case 687:
      win::SendMessage(e->edt, win::WM_CUT, 0, 0);
      return 0;
    case 202:
    case 688:
      win::SendMessage(e->edt, win::WM_COPY, 0, 0);
      return 0;
    case 203:
    case 689:
      win::SendMessage(e->edt, win::WM_PASTE, 0, 0);
      return 0;
    case 690:
      // Replacing the selection with an empty string deletes it and leaves the clipboard
      // untouched, unlike Cut.
      win::SendMessage(e->edt, win::EM_REPLACESEL, 0, reinterpret_cast<win::LPARAM>(""));
      return 0;
    case 682:
      // The question is asked here because WM_MDIDESTROY destroys the window without sending
      // WM_CLOSE, where it is asked otherwise.
      if (qrycls(app, wnd))
        win::SendMessage(app->wnd.mdiclt, win::WM_MDIDESTROY, reinterpret_cast<win::WPARAM>(wnd), 0);
      return 0;
    case 107:
    case 800:
    case 801:
    case 802:
    case 803:
      return do_mnucmd(app, wnd, win::WM_COMMAND, id, 0);
    default:
      if (id >= 1000) return do_mnucmd(app, wnd, win::WM_COMMAND, id, 0);
      return 0;
  }
}

win::LRESULT mcrwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_CREATE:
      return mcrcre(app, wnd, reinterpret_cast<const win::CREATESTRUCT*>(lp));
    case win::WM_SIZE:
      if (mcredt* e = mcredtof(wnd))
        win::MoveWindow(e->edt, 5, 0, int(win::LOWORD(win::DWORD(lp))) - 5, win::HIWORD(win::DWORD(lp)), win::TRUE);
      break;
    case win::WM_SETFOCUS:
      if (mcredt* e = mcredtof(wnd)) win::SetFocus(e->edt);
      return 0;
    case win::WM_MDIACTIVATE:
      // Both the window losing and the one gaining activation get this message; lp names the one
      // being activated.
      mcract(app, wnd, reinterpret_cast<win::HWND>(lp) == wnd);
      break;
    case win::WM_CLOSE:
      // Returning 0 keeps the window; otherwise the default procedure goes on to close it.
      if (!qrycls(app, wnd)) return 0;
      break;
    case win::WM_QUERYENDSESSION:
      return qrycls(app, wnd);
    case win::WM_DESTROY:
      mcrdst(app, wnd);
      return 0;
    case win::WM_COMMAND:
      // The editor's session becomes the active one before the command runs, since functions
      // called from there work on the active session.
      if (rptses* ses = edtses(wnd)) app->wnd.actses = ses;
      return mcrcmd(wnd, win::LOWORD(wp), win::HIWORD(wp));
    default:
      break;
  }
  return win::DefMDIChildProc(wnd, msg, wp, lp);
}

// Fits the list to the count and keeps the types already set. From 3 to 5 it adds mp4 and mp5 with
// type 8; from 3 to 2 it deletes index 2, the last entry. A negative count is taken as 0.
void sizprmlst(win::HWND dlg, int cnt) {
  if (cnt < 0) cnt = 0;
  auto n = int(win::SendDlgItemMessage(dlg, LSTPRM, win::LB_GETCOUNT, 0, 0));
  while (n > cnt) win::SendDlgItemMessage(dlg, LSTPRM, win::LB_DELETESTRING, win::WPARAM(--n), 0);
  while (n < cnt) {
    char t[16];
    win::wsprintfn(t, sizeof t, "mp%d", n + 1);
    auto i = win::SendDlgItemMessage(dlg, LSTPRM, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(t));
    win::SendDlgItemMessage(dlg, LSTPRM, win::LB_SETITEMDATA, win::WPARAM(i), 8);
    ++n;
  }
  // With no entry selected the radio buttons would have nothing to act on, so the first is
  // selected and its type shown.
  if (n && win::SendDlgItemMessage(dlg, LSTPRM, win::LB_GETCURSEL, 0, 0) < 0) {
    win::SendDlgItemMessage(dlg, LSTPRM, win::LB_SETCURSEL, 0, 0);
    prmsel(dlg);
  }
}

win::LRESULT edtmcrdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  rptses* ses = rptown(app->wnd.actses);
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      for (auto* m = ses ? ses->mcrhed : nullptr; m; m = static_cast<mcrdef*>(m->nxt))
        if (m->nam) win::SendDlgItemMessage(dlg, LSTMCR, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(m->nam));
      if (win::SendDlgItemMessage(dlg, LSTMCR, win::LB_GETCOUNT, 0, 0) > 0)
        win::SendDlgItemMessage(dlg, LSTMCR, win::LB_SETCURSEL, 0, 0);
      else
        win::EnableWindow(win::GetDlgItem(dlg, BTNEDT), win::FALSE);
      return win::TRUE;
    case win::WM_COMMAND:
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case BTNEDT: {
          // The selection is read while the dialog is still open; ending comes next, even when
          // nothing was selected.
          mcrdef* m = ses ? selmcr(ses, dlg) : nullptr;
          win::EndDialog(dlg, BTNEDT);
          if (!m) return win::TRUE;
          ses->curmcr = m;
          rundlg(app, "defmcr", defmcrdlgprc, reinterpret_cast<win::LPARAM>(m), HLPDEF);
          return win::TRUE;
        }
        case BTNNEW:
          win::EndDialog(dlg, BTNNEW);
          // The 0 passed as the parameter tells defmcrdlgprc that there is no macro yet; defok
          // then creates one.
          rundlg(app, "defmcr", defmcrdlgprc, 0, HLPDEF);
          return win::TRUE;
        case BTNDEL:
          if (ses) delmcr(app, ses, dlg);
          return win::TRUE;
        case BTNRUN: {
          mcrdef* m = ses ? selmcr(ses, dlg) : nullptr;
          win::EndDialog(dlg, BTNRUN);
          if (!m) return win::TRUE;
          ses->curmcr = m;
          runmcrprm(app, m, nullptr);
          return win::TRUE;
        }
        case win::IDCANCEL:
          win::EndDialog(dlg, 2);
          return win::TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}

win::LRESULT defmcrdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      ctrdlgwnd(dlg);
      auto* m = reinterpret_cast<mcrdef*>(lp);
      // Kept with the dialog for defok, which runs in a later message and has no other way to know
      // the macro.
      win::SetWindowLongPtr(dlg, win::DWLP_USER, lp);
      // Matches the 33-byte name buffer in defok: 32 characters and the zero.
      win::SendDlgItemMessage(dlg, EDTNAM, win::EM_LIMITTEXT, 32, 0);
      // Stands for a new macro and for one without MCF_FNC.
      int res = RESPRC;
      if (m) {
        win::SetDlgItemText(dlg, EDTNAM, m->nam ? m->nam : "");
        win::SetDlgItemText(dlg, EDTDSC, m->desc ? m->desc : "");
        win::SetDlgItemInt(dlg, EDTCNT, m->prmcnt, win::FALSE);
        for (auto* p = static_cast<mcrprm*>(m->prmlst.hed); p; p = static_cast<mcrprm*>(p->nxt)) {
          char t[16];
          win::wsprintfn(t, sizeof t, "mp%d", int(p->idx));
          auto i = win::SendDlgItemMessage(dlg, LSTPRM, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(t));
          win::SendDlgItemMessage(dlg, LSTPRM, win::LB_SETITEMDATA, win::WPARAM(i), p->valtyp);
        }
        if (m->flg & MCF_FNC) res = m->restyp == 1 ? RESTXT : m->restyp == 8 ? RESNUM : RESDAT;
        if (m->prmcnt) {
          win::SendDlgItemMessage(dlg, LSTPRM, win::LB_SETCURSEL, 0, 0);
          prmsel(dlg);
        }
      }
      win::CheckRadioButton(dlg, RESTXT, RESPRC, res);
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      unsigned code = win::HIWORD(static_cast<win::DWORD>(wp));
      switch (id) {
        case LSTPRM:
          if (code == win::LBN_SELCHANGE) prmsel(dlg);
          return win::TRUE;
        case RADSTR:
        case RADNUM:
        case RADDAT: {
          auto i = win::SendDlgItemMessage(dlg, LSTPRM, win::LB_GETCURSEL, 0, 0);
          // The type is stored as the selected entry's item data and reaches the macro when defok
          // reads the list; Cancel therefore leaves the macro unchanged.
          if (i >= 0)
            win::SendDlgItemMessage(dlg, LSTPRM, win::LB_SETITEMDATA, win::WPARAM(i),
                                    id == RADSTR   ? 1
                                    : id == RADNUM ? 8
                                                   : 10);
          return win::TRUE;
        }
        case EDTCNT:
          // Applied when the field loses the focus, so half-typed numbers do not resize the list.
          if (code == win::EN_KILLFOCUS) sizprmlst(dlg, int(win::GetDlgItemInt(dlg, EDTCNT, nullptr, win::FALSE)));
          return win::TRUE;
        case win::IDOK:
        case BTNOKE:
          // Enter presses OK without moving the focus, so the count may not have been applied yet.
          // An entry that is not a number reads as 0 and empties the list.
          sizprmlst(dlg, int(win::GetDlgItemInt(dlg, EDTCNT, nullptr, win::FALSE)));
          // Its result is not needed: defok ends the dialog itself when the name is accepted, and
          // otherwise it stays open.
          defok(app, dlg);
          return win::TRUE;
        case win::IDCANCEL:
          win::EndDialog(dlg, 2);
          return win::TRUE;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
