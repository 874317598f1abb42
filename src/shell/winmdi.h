// The program's windows: the window classes, the frame (the MDI frame with its menu bar,
// tool bar, status bar and MDI client), the frame's private messages, the active session
// that follows the active MDI child (winmdi.cpp), and the report and preview windows
// (winmdirpt.cpp). The run driver the frame calls for a run is shell/winmdirun.h.
//
// Window long 0 of every program window holds a pointer: the application context for the
// frame, the tool bar and the status bar; a report session for the report, preview, query
// and macro-editor windows.
#pragma once

#include <cstdint>

#include "core/appctx.h"
#include "win16/forward.h"

struct mcrdef;
struct rptses;

// The frame's private messages: run a report (lParam the main report's output record);
// install a menu (wParam) with its Window pop-up (lParam); a report window ended; refresh
// the printing offset; open a macro editor for the macro record in lParam.
inline constexpr win::UINT WM_RUNRPT = 0x7008, WM_SETMNU = 0x74B0, WM_RPTEND = 0x74B1, WM_UPDOFF = 0x74B3,
                           WM_OPNMCR = 0x74B4;
// The report window still needs its query dialog.
inline constexpr win::UINT WM_QRYDLG = 0x700B;

// Commands the frame handles itself.
inline constexpr unsigned CMD_CASCADE = 190, CMD_TILE = 191, CMD_CLSALL = 193;
// Exit, close the report, and the help entry a client added to the menus.
inline constexpr unsigned CMD_EXIT = 107, CMD_CLOSE = 108, CMD_CLTHLP = 806;
inline constexpr unsigned CMD_NXTPAG = 850;  // the preview's next page
inline constexpr unsigned MDIFSTCHD = 5000;  // id of the first MDI child, in the Window menu

// Notes the screen's colour depth and height, registers the program's window classes and
// loads the two menus; 0 when a class cannot be registered.
int regwndcls(appctx* app, win::HINSTANCE inst);
// Makes the frame with its MDI client, tool bar and status bar; 0 without a frame.
int crefrmwnd(appctx* app, wndsys* wnd, int strscr);
win::LRESULT frmwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The frame's own handling: nonzero when it handled the message (the result in *out),
// 0 when the default frame processing follows.
int prcfrmmsg(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp, win::LRESULT* out);
// Places the status bar at the bottom, the tool bar (when shown) at the top and the MDI
// client between them.
void updfrmlay(appctx* app);
// Installs a window kind's tool set on the tool bar.
void settolset(appctx* app, uint16_t cnt, toldef* tbl, uint16_t cur, tolbtn* lst, win::HBITMAP strip, tolcbk prc,
               intptr_t dat);
// Lays a button list out on the bar; the x after its last button.
int laybtnlst(appctx* app, tolbtn* lst);
// The button strip of the tool table: the up and down frames, then every entry's face.
win::HBITMAP mkbtnstp(appctx* app);
void clsfrmwnd(appctx* app);
// Cancels the run of the active session's report, when it has one (a window that closes,
// the same internal error repeated in a run: the context's asrtfail).
void cnlrun(appctx* app);
// The program-wide resources the frame holds: its drawing objects, the recent-file names,
// the button strips, the printer's names, DEVMODE and information context, the fonts, the
// display-picture lists, the menus (except `cur`, which goes with its window). The frame's
// destruction releases them, and so does the end of a start-up that never made a frame.
void frefrmres(appctx* app, win::HMENU cur);
// Destroys the class icons and the tool cursors (the frame's destruction).
void dstclsicn(appctx* app);
// The program's classes go when it ends (its windows are gone by then).
void unrwndcls(appctx* app);

// Makes the active MDI child's session the active session, when the child is one of the
// program's windows with a valid record; otherwise nothing changes.
void setrptsesact(appctx* app);
// Gives the focus to the active MDI child, when there is one.
void setactfoc(appctx* app);
// A macro editor for the macro record (an MDI child), or 0.
win::HWND cremcrwnd(appctx* app, mcrdef* mcr);
// The active MDI child, or 0.
win::HWND mdiact(appctx* app);
// Cancels a session's run: the engine stops at its next step, a waiting preview goes on.
void cnlses(rptses* ses);
// A window trace line (TRC_Y) whose format takes the session's segment and offset.
void trcses(appctx* app, const char* fmt, const rptses* ses);

// ---- report and preview windows ----

// Every open report has a hidden report window (class "QLWReport", a zero-size child of the
// MDI client) holding the report's own session; its preview is an MDI child ("QLWViewer")
// holding a copy. Closing the preview closes the report; closing either while the report
// runs cancels the run and closes once it has ended.

// A report window for the named report (null: an untitled one); 0 when its session could
// not be made.
win::HWND crerptwnd(appctx* app, const char* name);
// Puts the session's insertion point back after other reports were opened (subreports):
// its edited section's text is the edited text again with the saved insertion point, the
// text cursor made anew and the paragraph there current.
void rstrptpos(rptses* ses);
// An MDI child of the class with its creation parameter (the source session of a preview or
// query window, the macro record of a macro editor); with keep the child active before
// stays active. The new window, or 0.
win::HWND mdicre(appctx* app, const char* cls, const char* title, void* prm, win::DWORD style, int keep);
// The preview window of a report, showing the source session's run.
win::HWND creprvwnd(const char* title, rptses* src);
win::LRESULT rptwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
win::LRESULT prvwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// A window of the view menu activated: the frame is asked for "vw_mnu" with its Window
// pop-up, the accelerator table named is loaded (absent tables leave none), the session is
// made active and the child kind set.
void actvwmnu(appctx* app, rptses* ses, const char* acl, uint16_t knd);
// A new untitled report window whose session is made active, with display updates on and
// the margins of the settings (the right edge the page width less the right margin); null,
// with no window left, when it cannot be made.
rptses* crenewrpt(appctx* app);
// The preview's scrolling keys (Home, End, Page Up and Down, the arrows) as the scroll
// messages they stand for, sent to the window; the query window shares them.
void prvkeyscr(win::HWND wnd, int vk);
// Whether a changed report is saved before it closes: the runtime never asks (IDYES).
int askrptsav(appctx* app);

// A command deferred while a run is active: posted when the run has ended.
struct dfrcmd {
  dfrcmd* nxt = nullptr;
  win::HWND wnd = nullptr;
  win::UINT msg = 0;
  win::WPARAM wp = 0;
  win::LPARAM lp = 0;
};
// Appends a deferred command; null (the command dropped) without memory.
dfrcmd* adddfrcmd(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// Posts every deferred command in order and frees the queue.
void pstdfrcmd(appctx* app);
