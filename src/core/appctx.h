// The application context: the one record every part of the program reaches, through the
// global pointer that getappctx returns. It is made zero-filled by the program entry and
// lives for the whole run. Each field belongs to the module that writes it; the flag words
// appflg and cmdflg are listed here bit by bit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/fntent.h"
#include "core/frtsta.h"
#include "core/lngpnt.h"
#include "core/lst.h"
#include "core/picsta.h"
#include "core/prssta.h"
#include "core/redsta.h"
#include "core/sctbnd.h"
#include "core/txtpos.h"
#include "core/wrtsta.h"
#include "win16/forward.h"

struct appctx;
struct rptses;
struct docobj;
struct dspinf;
struct pgh;
struct fmtpic;
struct engctx;
struct bkttbl;
struct filbuf;

// An entry of the named-picture table: the built-in picture and the code report files
// store for it.
struct fmtnament {
  fmtpic* nod = nullptr;
  const char* cod = nullptr;
};

// The client notification callback: type 1 error text, 2 event text; its data word; the
// text; the wait flag. Its result goes back to the caller of psterrtxt.
using ntfprc = int32_t (*)(uint16_t type, intptr_t data, const char* text, uint16_t wait);
inline constexpr uint16_t NTF_ERR = 1, NTF_EVT = 2;

// appflg: state flags.
enum : uint16_t {
  APF_NOPRT = 0x0001,      // the printer could not be opened
  APF_WIN310 = 0x0002,     // running on Windows 3.10
  APF_RUN = 0x0004,        // a report run is active
  APF_PASTE = 0x0008,      // the report reader inserts into the open report
  APF_FNTDRP = 0x0010,     // the tool bar's font-name list is dropped down
  APF_SIZDRP = 0x0020,     // the tool bar's size list is dropped down
  APF_CLSRUN = 0x0040,     // asked to close while a run was active
  APF_FNTMSG = 0x0080,     // "too many fonts" was shown
  APF_NOMSG = 0x0100,      // no one can answer: no boxes, no dialogs (no display, a DDE request)
  APF_SELFNT = 0x0200,     // "cannot select font" was shown
  APF_NODDE = 0x0400,      // new DDE conversations are refused
  APF_LOCKED = 0x0800,     // report files are read and written in locked form
  APF_SELTXT = 0x1000,     // "SelectTextFirst"
  APF_EXACTNAME = 0x2000,  // the TARN library's EXACTNAME option is "YES"
  APF_TIMER = 0x4000,      // the frame's 150 ms timer runs
  APF_SHOWQRY = 0x8000,    // "ShowQueryResults"
};

// cmdflg: command-line and batch flags.
enum : uint16_t {
  CMF_FILE = 0x0001,     // a report file was named on the command line
  CMF_PRINT = 0x0002,    // /P
  CMF_RTF = 0x0004,      // /R
  CMF_TEXT = 0x0008,     // /T
  CMF_QUIET = 0x0010,    // /Q
  CMF_VIEW = 0x0020,     // /V
  CMF_DDEOPN = 0x0040,   // a DDE client is opening a report
  CMF_MACRO = 0x0080,    // /M
  CMF_QL = 0x0200,       // /QL
  CMF_REFUSED = 0x0400,  // the command line named what the program cannot take: none of it is done
};

// The program's exit codes: a batch run (/P, /R, /T) ends with 0 only when its report
// opened and ran; a script never reads success from a failure.
enum : uint16_t {
  EXIT_OK = 0,
  EXIT_FAIL = 1,    // the report did not open, its run was refused, or the run failed
  EXIT_HANDED = 2,  // another copy runs: a batch command line was dropped
  EXIT_NODSP = 3,   // a preview was asked for with no display
};

// appopt: option word.
enum : uint16_t {
  APO_TOOLBAR = 0x0004,  // "ToolBar": the tool bar is shown
  APO_BACKUP = 0x0010,   // "BackupFiles": back-up copies on save
};

// ftrflg: feature word.
enum : uint16_t {
  APX_BKTTBL = 0x0001,  // the parameter dialog offers the BucketTable type
};

// The print job: the abort procedure, whether the start was refused or the job cut short,
// whether it started, and its printing context.
struct prtjob {
  win::BOOL (*abtprc)(win::HDC, int) = nullptr;
  uint16_t aborted = 0;
  uint16_t started = 0;
  win::HDC dc = nullptr;
};

// The active child kind (wndsys.actknd).
enum : uint16_t {
  ACT_NONE = 0,
  ACT_RPT = 1,  // a report (its layout window)
  ACT_QRY = 2,  // a query window
  ACT_PRV = 3,  // a preview window
  ACT_MCR = 4,  // a macro editor
};

// wndsys.clsrun: the close-all command was given while a run was active.
inline constexpr uint16_t CLS_ALL = 0x0002;

struct tolbtn;
struct toldef;

// The window part of the context: the frame and its fixed children, the menus, the metrics
// of the frame's display font and the tool bar, the active session and the state flags.
struct wndsys {
  win::HWND frmwnd = nullptr;   // the frame window
  win::HWND mdiclt = nullptr;   // the MDI client
  win::HWND tolbar = nullptr;   // the tool bar
  win::HWND stsbar = nullptr;   // the status bar
  win::HMENU inimnu = nullptr;  // "inimnu", the menu while no report is active
  win::HMENU dsgmnu = nullptr;  // the designer's menus, never loaded by the runtime
  win::HMENU qrydsgmnu = nullptr;
  win::HMENU vwmnu = nullptr;     // "vw_mnu", while a report, preview or query window is active
  win::HMENU vwwinmnu = nullptr;  // its Window pop-up, which the MDI client fills
  rptses* actses = nullptr;       // the active report session
  uint32_t sesfre = 0;            // sessions freed so far: a saved session pointer may be stale
  uint16_t appflg = 0;
  uint16_t clsrun = 0;              // CLS_ALL
  uint16_t actknd = 0;              // ACT_*
  uint16_t prvsiz = 0;              // size type of the preview's last WM_SIZE
  uint16_t qrysiz = 0;              // size type of the query window's last WM_SIZE
  tolbtn* curbtn = nullptr;         // the button list the tool bar shows
  uint16_t untcnt = 0;              // untitled-report counter
  uint16_t chrwid = 0;              // average character width of the frame's display font
  uint16_t chrhgt = 0;              // its height plus external leading
  uint16_t chrwid4 = 0;             // four average character widths
  uint16_t stshgt = 0;              // status-bar height, pixels
  uint16_t tolhgt = 0;              // tool-bar height (28)
  uint16_t btnwid = 0, btnhgt = 0;  // tool-bar button size (26 × 22)
  uint16_t boxhgt = 0;              // height of the tool bar's font boxes
  uint16_t sctbarwid = 0;           // width of a report's section bar, pixels
  uint16_t cltwid = 0, clthgt = 0;  // the frame's client size
  uint16_t displn = 0, disbit = 0;  // PLANES and BITSPIXEL of the frame's display
  // The drawing objects made with the frame: a 5-pixel black pen, a dotted black pen, a
  // dotted pen of the active caption's colour, the light 1-pixel pen, the button-shadow
  // pen; the halftone pattern brush, the active caption's brush, the checkerboard brush,
  // the button-face brush and the window brush.
  win::HPEN pen[5] = {};
  win::HBRUSH brs[5] = {};
  win::HWND fntbox = nullptr, sizbox = nullptr;  // the tool bar's font boxes
  win::WNDPROC boxprc = nullptr;                 // their edit fields' own procedure
  win::HWND clsbtn = nullptr, runbtn = nullptr;  // the tool bar's "Close" and "Run"
  uint16_t mono = 0, ega = 0;                    // 2-colour screen; 350-line screen
  win::HBITMAP tolbmp = nullptr;                 // the button strip the tool bar draws from
  engctx* runctx = nullptr;                      // the run context of the running report
  // A run's progress text (setstsrun): the tick of the status text's last drawing, and 1
  // while a text waits for the status bar's timer to be drawn.
  uint32_t stsdrw = 0;
  uint16_t stspnd = 0;
};

// A tool handler of the layout window: (context, layout window, message, wParam, lParam);
// 0 when it did not handle the message.
using tolhdl = int16_t (*)(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);

// An entry of the designer's tool table (the working copy the context keeps).
struct toldef {
  uint16_t id = 0;             // tool id; 1 is the selection tool
  uint16_t sts = 0;            // 0 up, 1 down, 2 unavailable, 3 mixed
  uint16_t crsid = 0;          // cursor resource while the tool is current
  tolhdl hdl = nullptr;        // tool handler of the layout window; null for command tools
  win::HCURSOR crs = nullptr;  // the loaded cursor
  uint16_t cmd = 0;            // menu command of a command tool
  uint16_t tgl = 0;            // 1: a two-state switch
  uint16_t ststxt = 0;         // status text while current
  uint16_t hlptxt = 0;         // status text while pressed
  uint32_t drwtim = 0;         // tick of its last drawing by settolbtn (0: none yet)
};

// A button of a tool-bar list: the tool it stands for, its row and group, and its place
// (set by the frame's layout). A list ends with an item whose tool id is 0.
struct tolbtn {
  uint16_t id = 0;
  uint16_t row = 0;
  uint16_t grp = 0;
  uint16_t x = 0, y = 0;
};
// The button lists per window kind (appctx.btnlst).
enum : uint16_t { BTN_DSG = 0, BTN_PRV = 1, BTN_FRM = 2, BTN_QRY = 3, BTN_MCR = 4, BTN_LISTS = 5 };

// The tool bar's notification callback: (its data, code, table index, table); codes 1
// select, 2 deselect, 4 clear the status text, 5 show the help text.
using tolcbk = void (*)(intptr_t data, uint16_t code, uint16_t idx, toldef* tbl);

// The memory output block for DDE replies, clipboard copies and exports into memory: its
// global block, its size, the bytes free and used (a zero always follows them) and the
// 4096-byte steps taken. The counts are 32-bit, so an output beyond 64 KB cannot wrap them.
struct memout {
  win::HGLOBAL hdl = nullptr;
  uint32_t siz = 0, fre = 0, usd = 0;
  uint16_t stp = 0;
};

// An entry of the report writer's face table: a heap copy of the face name (null = free)
// and a byte the writer keeps with it. A face's number in a written file is its index.
struct wrtfntent {
  char* nam = nullptr;
  uint8_t flg = 0;
};

struct clthlp;
struct dfrcmd;
struct ddesrv;

// The text-editing state: the edited text, its insertion point and anchor, the text
// cursor, and the element being dragged.
struct txtedt {
  uint16_t fntboxidx = 0;       // font-table index shown in the tool bar's font box
  docobj* seltxtobj = nullptr;  // text object whose text is being selected
  lngpnt bgnpnt{}, curpnt{};    // where the selection or drag began, and its last point
  txtpos selpos[3];             // selection start and its two ends in text order
  uint16_t sellin[3] = {};
  lngpnt endpnt[2] = {};
  lngrct txtrct{};            // the edited text object's rectangle (relative to its section)
  lngrct sctrct{};            // the edited section's rectangle (page coordinates)
  dspinf* dsp = nullptr;      // display lines of the edited text (the text object's own)
  pgh* fstpgh = nullptr;      // first paragraph of the edited text
  txtpos anchor;              // where the selection or the last edit started
  txtpos inspos;              // the insertion point
  lngpnt crspnt{};            // the text cursor (top of the character cell)
  uint16_t crshgt = 0;        // its height; 0 forces the cursor to be re-created
  txtpos savpos;              // the saved insertion point,
  docobj* savobj = nullptr;   // and the section it belongs to
  docobj* drgobj = nullptr;   // the dragged section or text
  lngpnt drgbgn{}, drgend{};  // the drag's start and end points
  uint16_t drghdl = 0;        // the sizing handle being dragged (0-7)
  win::HDC drgdc = nullptr;   // the drag's off-screen image (a memory context), when it keeps one
  uint16_t shwcoldef = 0;     // table style last shown on the ruler (-1 at start)
  uint16_t shwaln = 0;        // alignment last shown on the tool bar (-1 at start)
};

struct appctx {
  uint16_t trclognum = 0;  // the number in the trace-log name "KALDOR%d.log"
  uint16_t trcfre = 0;     // 1: the log's next opening takes the lowest number no file has
  wndsys wnd;
  uint16_t cmdflg = 0;
  // 1: a batch run of the command line with no display (winmain). It is a copy of its own,
  // and the login dialog is answered by its default button with the values it shows.
  uint16_t nodspbat = 0;
  char* cmdfil = nullptr;  // the file of /R, /T or /M
  // The printer switches /O, /Z and /S (-1 when not given): they act on the first session as
  // they are read, and again on the report the command line opens.
  int16_t cmdori = -1, cmdsiz = -1, cmdsrc = -1;
  win::HINSTANCE hinst = nullptr;
  uint16_t hlpid = 0;         // help id of the current dialog, message or menu item
  uint16_t hlpmod = 0;        // 1 after F1 on a menu item: the next command shows help
  win::HACCEL acl = nullptr;  // the accelerator table the message loop translates with

  // The frame's other state (winmdi): the grey-text colour, the registered clipboard
  // formats and common-dialog message, the element clipboard, the stay-open count of a
  // /P run with its printer context, the macro-editor counter.
  win::COLORREF gryclr = 0;
  uint16_t cfint = 0, cfrtf = 0;  // "QLW internal format", "Rich Text Format"
  uint16_t fnokmsg = 0;           // "commdlg_FileNameOK"
  void* elmclp = nullptr;         // the element clipboard (designer/elmclp.h): its first node
  uint64_t clpnon = 0;            // the nonce of its clipboard item, 0 when none
  int16_t stycnt = 0;
  win::HDC stydc = nullptr;
  uint16_t mcrcnt = 0;
  uint16_t extcod = 0;  // the program's exit code (EXIT_*), the final WM_QUIT's wParam
  uint16_t inloop = 0;  // 1 once the message loop runs: start-up and the command line are done
  uint16_t inibit = 0;  // settings bits (bit 1: set by the settings reader)

  // The tool tables and the tool bar: the working copy of the table (both pointers name
  // it), the button lists per window kind, the button procedure with its data, the frame's
  // button strip and the tool current while no report is active.
  tolbtn* btnlst[BTN_LISTS] = {};
  tolcbk tolprc = nullptr;
  intptr_t toldat = 0;
  toldef* toltbl2 = nullptr;
  win::HBITMAP frmbmp = nullptr;
  uint16_t frmtol = 0;

  // The DDE server: its record (null while it does not run), the conversation list, the
  // memory output block for replies, the help entry a client added.
  ddesrv* dde = nullptr;
  lst ddecnv;
  memout mem;
  clthlp* hlpent = nullptr;
  // 1: the program runs with no display (winmain): no one can answer a box or a dialog, and
  // a preview never waits for its next page. It lasts; APF_NOMSG is the state of a request.
  uint16_t nodsp = 0;
  // 1: a report file was named on the command line (CMF_FILE is cleared once it opened);
  // DDE connections to other reports' topics are refused.
  uint16_t cmdrpt = 0;

  // Dialogs: the busy cursor (the cursor it replaced and the nesting count), the dialog
  // nesting stack, the file name of the open and save dialogs, the commands deferred while
  // a run is active.
  win::HCURSOR savcur = nullptr;
  uint16_t bsycnt = 0;
  uint16_t dlgnstcnt = 0;
  uint16_t dlgnst[10] = {};
  char cdlfil[256] = {};
  dfrcmd* dfrhed = nullptr;

  // Settings (winini).
  uint16_t appopt = 0;          // option word (APO_*)
  uint16_t ftrflg = 0;          // feature word (APX_*)
  char* rcnfil[4] = {};         // recent report files, most recent first (heap copies)
  char* ininam = nullptr;       // the settings file name, a heap copy of "kaldo.ini"
  char decsep = 0, thosep = 0;  // decimal and thousands separators from WIN.INI [intl]

  // Display pictures (winutl3).
  fmtpic* fmtblt = nullptr;  // the built-in pictures, in text-number order
  fmtpic* fmtusr = nullptr;  // pictures added while the program runs
  fmtnament fmtnam[7];       // the named pictures
  uint16_t fmtnamcnt = 0;
  char fmtlast[64] = {};    // the picture text getfmtcod was last asked for (when it fits)
  int16_t fmtlastnam = -2;  // its named picture's index, -1 none, -2 nothing remembered

  // Screen metrics.
  uint16_t scrlpx = 0, scrlpy = 0;  // LOGPIXELSX and LOGPIXELSY of the screen

  // The printer (winprt): the selected printer's names (0 while WIN.INI's default printer
  // is used) and default device mode, and the printer's resolution.
  win::HGLOBAL hdevnam = nullptr;  // DEVNAMES
  win::HGLOBAL hdevmod = nullptr;  // DEVMODE
  uint16_t prtlpx = 0, prtlpy = 0;
  win::HDC hic = nullptr;  // the printer information context, with one SaveDC on it
  prtjob job;              // the print job

  // The tool table (designer).
  toldef* toltbl = nullptr;
  uint16_t tolcnt = 0;
  uint16_t curtol = 0;         // index of the current tool
  win::HWND fntbox = nullptr;  // the tool bar's font-name box
  win::HWND sizbox = nullptr;  // the tool bar's point-size box

  // The document and text editing.
  uint16_t curfnt = 0;    // font-table index in use for new text (the typing font)
  uint16_t curclr = 0;    // colour index in use for new text
  fntent fnttbl[FNTMAX];  // the font table (winfnt)
  uint16_t fntcnt = 0;
  prtfntlst prtfnt;          // the printer's faces
  wrtfntent wrtfnt[FNTMAX];  // the report writer's face table (winsav)
  sctbnd bnd;                // the section band table of the design view
  txtedt edt;
  uint16_t rdgrpt = 0;  // 1 while a report file is read

  // The /X arguments of the command line: values of the report parameters, in order (heap
  // copies, in an array sized by the count; cmdlin: addxarg, frexarg).
  uint16_t xargcnt = 0;
  char** xarglst = nullptr;
  lst tmpfil;             // temporary files this process made (namnod records)
  filbuf* fbf = nullptr;  // the write buffer of the one file whose writes are held (winutl3)

  // Allocation limits: the /A number, the /N flag and the allocation counter; and how often
  // memory ran out (a batch run that ran out of memory fails, whatever it went on to do).
  int32_t alcnum = 0;
  uint16_t alcrep = 0;
  uint32_t alccnt = 0;
  uint32_t nomemcnt = 0;

  // Client notifications: the last error or result text (a heap copy), the flag set when
  // an error text is stored, and the callback with its data.
  char* lstres = nullptr;
  uint16_t lstresflg = 0;
  ntfprc ntfcbk = nullptr;
  intptr_t ntfdat = 0;

  // Macros: the engine instance running a macro, 0 while none runs (shell/mcreng).
  uint16_t mcrrun = 0;

  FILE* trclog = nullptr;  // the open trace-log stream
  uint32_t trclen = 0;     // bytes written to it since it was opened
  uint16_t trccut = 0;     // 1 once it reached its limit: nothing more is written
  char trcend = '\n';      // the last character written

  // Internal errors of the current run, each module and line with its count (asrtcnt,
  // base/winmsg), and what fails the run when one of them repeats too often (the run
  // driver's, null when nothing is to be done).
  struct asrtrep {
    const char* mod = nullptr;
    int line = 0;
    uint16_t cnt = 0;
  };
  asrtrep asrttbl[16];
  uint16_t asrtnum = 0;
  void (*asrtfail)(appctx* app) = nullptr;

  // The running report's run context, null when no report runs (messages read its row
  // counter).
  engctx* runctx = nullptr;
  // Bucket tables: the id counter (each new table takes the counter plus 1) and the list.
  double bktidcnt = 0;
  bkttbl* bkthed = nullptr;
  // The open reports the bucket-table source dialog offers, collected from the report
  // windows.
  rptses* bktses[100] = {};
  uint16_t bktsescnt = 0;

  // The working state of the modules that keep one between calls: one report is read, one
  // formula parsed and one file written at a time.
  redsta red;  // the report-file reader (winopn)
  wrtsta wrt;  // the report-file writer and the RTF export's picture lines (winsav, winrtf)
  frtsta frt;  // the fetch layer and the login dialog (frt, windb)
  prssta prs;  // the formula parser and the field being compiled (engprs, engllr, engxpr)
  picsta pic;  // the picture filters, the DIBs they made and the picture palette (picimp)
};

// The context's global pointer; set by the program entry before anything else runs.
extern appctx* gappctx;

// The window argument is not consulted: there is one context per program.
appctx* getappctx(win::HWND wnd = nullptr);
