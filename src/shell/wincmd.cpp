// The menu-command dispatcher: the guards every command passes, then the command by number.
// A command the program has no action for says so (message S_NOTIMP).
#include "shell/wincmd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "designer/elmclp.h"
#include "designer/qukdat.h"
#include "document/coldef.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "document/qlwgen.h"
#include "document/txtobj.h"
#include "document/winclp.h"
#include "document/winopn.h"
#include "output/bckout.h"
#include "output/txtedt.h"
#include "output/vwmod.h"
#include "output/wintxt.h"
#include "shell/winmain.h"
#include "shell/winddeact.h"
#include "shell/windde.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "win16/clipboard.h"
#include "win16/controls.h"
#include "win16/gmem.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/msgbox.h"

namespace {

// Closes the report of a report or preview window: a report that runs is cancelled and
// closes once its run has ended.
void clsrptcmd(appctx* app, win::HWND wnd, unsigned id) {
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg & RSF_RUN) && (app->wnd.appflg & APF_RUN)) {
    cnlses(ses);
    win::PostMessage(wnd, win::WM_COMMAND, id, 0);
    return;
  }
  if (askrptsav(app) == win::IDCANCEL) return;
  if (ses && ses->rptwnd == wnd) frememout(app, 1);
  clsmdiwnd(app, wnd);
}

}  // namespace

win::LRESULT do_mnucmd(appctx* app, win::HWND wnd, win::UINT, unsigned id, win::LPARAM) {
  setststxt(app, nullptr, 1);
  setrptsesact(app);
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg & RSF_BUSY)) {
    win::MessageBeep(0);
    return 0;
  }
  if (id > 999) {
    rundbgcmd(app, id);
    return 0;
  }
  switch (id) {
    case 107:
    case 257:
    case 659:
      win::PostMessage(app->wnd.frmwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
      return 0;
    case CMD_CLOSE:
    case 255:
    case 658:
      clsrptcmd(app, wnd, id);
      return 0;
    case CMD_CLTHLP:
      shwclthlp(app);
      return 0;
    case CMD_CASCADE:
    case CMD_TILE:
    case CMD_CLSALL:
      // The frame's own commands, reached from a child window.
      win::SendMessage(app->wnd.frmwnd, win::WM_COMMAND, id, 0);
      return 0;
    case 303:
    case 304:
      consrvcmd(app, id == 304);
      return 0;
    case 801:
      runlogo(app);
      return 0;
    case 201:  // cut
    case 202:  // copy
      if (!cpysel(app)) {
        win::MessageBeep(0);
      } else if (id == 201) {
        delwrk(app, 0);
      }
      return 0;
    case 203:
      pstclp(app);
      return 0;
    case 204:
      delwrk(app, 0);
      return 0;
    case CMD_QUKDAT:
      if (ses) rundlg(app, "DBSIDXOPT", qukdatdlgprc, 0, CMD_QUKDAT);
      return 0;
    case CMD_NRMVW:
    case CMD_PAGVW:
      // The view is laid out again for the mode: the layout window's sections, or the
      // page a preview shows.
      if (!ses || ses->vwmod == (id == CMD_NRMVW ? 1 : 3)) return 0;
      setvwmod(app, id == CMD_NRMVW);
      if (ses->wndknd == SES_PRV)
        updprvpag(app);
      else
        updallsct(app);
      return 0;
    default:
      (void)wnd;
      dspnotimp(app);
      return 0;
  }
}

void delwrk(appctx* app, int flg) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->sellst) return;
  ses->rptflg |= RSF_CHANGED;
  while (docobj* nod = ses->sellst) {
    docobj* obj = nod->chd;
    uint8_t k = obj ? objknd(obj) : 0;
    if (k == OBJ_SCT) {
      if (flg && clrtxtobj(app, obj)) {
        delselobj(app, obj);
        continue;
      }
      int others = 0;
      for (docobj* s = ses->sctpar ? ses->sctpar->chd : nullptr; s; s = s->nxt)
        if (objsub(s) != SCT_BCK) ++others;
      if (others <= 1) {
        dspmsg(app, MSG_EXCL, nullptr, S_DELLSTSCT);
        break;
      }
      delobj(app, obj, 1);
      laysct(app, ses->docroot);
      docobj* s = ses->docroot->chd;
      while (s && objsub(s) == SCT_BCK) s = s->nxt;
      if (!s) {
        dspasrt(app, "delwrk", 1830, "wincmd");
        break;
      }
      settxtobjact(app, s);
      updtxtcur(app);
    } else if (k == OBJ_COL) {
      auto sty = static_cast<uint16_t>(obj->rct.lft);
      uint16_t col = objsub(obj);
      delselobj(app, obj);
      delcol(app, sty, col);
    } else if (k == OBJ_TXT) {
      deltxtsel(app, obj);
      delselobj(app, obj);
    } else if (obj) {
      delobj(app, obj, 1);
    } else {
      break;
    }
  }
  clrsel(app);
  setcurpgh(app, 1);
}

int cpysel(appctx* app) {
  // Pictures, lines and rectangles travel through the element clipboard.
  rptses* ses = app->wnd.actses;
  if (docobj* fst = ses && ses->sellst ? ses->sellst->chd : nullptr) {
    uint8_t k = objknd(fst);
    if (k == OBJ_BMP || k == OBJ_LIN || k == OBJ_RCT) return cpyelmsel(app);
  }
  if (!wrtclptxt(app)) return 0;
  win::HGLOBAL blk = tkememout(app);
  if (!win::OpenClipboard(app->wnd.frmwnd)) {
    win::GlobalFree(blk);
    return 0;
  }
  win::EmptyClipboard();
  if (!win::SetClipboardData(app->cfrtf, blk)) win::GlobalFree(blk);
  win::CloseClipboard();
  return 1;
}

namespace {

// 1 when the saved insertion point still lies in the section's text: the paste may have
// deleted or joined the block it named.
bool savposlive(appctx* app) {
  const txtpos& p = app->edt.savpos;
  docobj* txt = app->edt.savobj ? gettxtobj(app, app->edt.savobj) : nullptr;
  auto* td = txt ? static_cast<txtdat*>(txt->dat) : nullptr;
  for (pgh* g = td ? td->fstpgh : nullptr; g; g = nxtpgh(g))
    for (blk* b = g->fstblk; b; b = nxtblk(b))
      if (b == p.blk) return !istxtblk(b) || p.off <= astxt(b)->len;
  return false;
}

// The report text of the clipboard read in at the insertion point.
void pstrtf(appctx* app, rptses* ses, win::HGLOBAL h) {
  auto* txt = static_cast<char*>(win::GlobalLock(h));
  if (!txt) return;
  size_t len = ::strnlen(txt, std::min<size_t>(win::GlobalSize(h), 0xFFFF));
  redbuf buf{txt, static_cast<uint16_t>(len), 0};
  app->wnd.appflg |= APF_PASTE;
  ses->rptflg |= RSF_NOUPD;
  shobsy(app, 1);
  // A read of its own: the reader's state and face names start afresh and go with it.
  rstredsta(app);
  int bad = 0;
  prsrptrtf(app, -1, &buf, &bad);
  frefactbl(app);
  app->wnd.appflg &= ~APF_PASTE;
  win::GlobalUnlock(h);
  if (ses->rptflg & RSF_CTRCOL) ctrcoldef(app, ses);
  ses->rptflg &= ~RSF_NOUPD;
  shobsy(app, 0);
}

// Plain text of another program typed at the insertion point, tabs as blanks.
void psttxt(appctx* app, win::HGLOBAL h) {
  auto* txt = static_cast<const char*>(win::GlobalLock(h));
  if (!txt) return;
  std::string s(txt, ::strnlen(txt, win::GlobalSize(h)));
  win::GlobalUnlock(h);
  std::replace(s.begin(), s.end(), '\t', ' ');
  typtxt(app, s.c_str(), app->curfnt);
}

}  // namespace

void pstclp(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses || !win::OpenClipboard(app->wnd.frmwnd)) return;
  bool done = false;
  // The element list of this running copy, else (another copy's, or a stale item) the text
  // formats.
  win::HGLOBAL elm = win::IsClipboardFormatAvailable(app->cfint) ? win::GetClipboardData(app->cfint) : nullptr;
  if (elm && pstelmblk(app, elm)) {
    done = true;
  } else if (elm) {
    win::MessageBeep(0);
  }
  if (done) {
  } else if (win::HGLOBAL h =
                 win::IsClipboardFormatAvailable(app->cfrtf) ? win::GetClipboardData(app->cfrtf) : nullptr) {
    if (ses->sellst) delwrk(app, 1);
    savtxtpos(app);
    pstrtf(app, ses, h);
    done = true;
  } else if (win::HGLOBAL t =
                 win::IsClipboardFormatAvailable(win::CF_TEXT) ? win::GetClipboardData(win::CF_TEXT) : nullptr) {
    savtxtpos(app);
    psttxt(app, t);
    done = true;
  } else {
    win::MessageBeep(0);
  }
  win::CloseClipboard();
  if (!done) return;
  if (ses->edtobj) updobjtxt(app, ses->edtobj);
  if (savposlive(app)) rsttxtpos(app);
  setcurpgh(app, 1);
}
