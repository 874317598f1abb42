// The window-system services every part uses around long operations and dialogs: running a
// modal dialog by template name with its help id and the nesting stack, the nested busy
// cursor, the status-bar text and progress bar, a bounded message pump, help, the tool
// buttons' states, the 3-D frame, the font boxes, the report title.
//
// The status bar keeps the text it shows as a heap copy in its window long GWLP_STSTXT, which
// setststxt writes and the status bar's window (designer/stsbar.h) paints and frees.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct rptses;

inline constexpr int GWLP_STSTXT = 0;  // the status bar's window long of its text

// Runs the dialog of the program's resources by template name, owned by the MDI client,
// with the help id and text S_DLGHLP on the status bar; 2 (Cancel) at once while message
// boxes and dialogs are suppressed. The dialog's result.
int rundlg(appctx* app, const char* tmpl, win::DLGPROC proc, win::LPARAM param, uint16_t hlpid);
// The busy cursor: show 1 adds a level (the hourglass), show 0 takes one away; the cursor
// of before comes back when the last level ends.
void shobsy(appctx* app, int show);
// Shows a text in the status bar (a heap copy is kept; the same pointer again is not copied
// again); null clears it and erases.
// With no display the text is only kept.
void setststxt(appctx* app, const char* text, int erase);
// A run's progress text (the page being made or printed, a section's print message), kept
// like setststxt's at once; drawn at most every STSRUNMS milliseconds, a text held back
// drawn by the status bar's timer STSTMR (so the last one always shows).
inline constexpr unsigned STSRUNMS = 30;
inline constexpr unsigned STSTMR = 1;
void setstsrun(appctx* app, const char* text);
// A blue progress bar of `percent` in the status bar, with "%d%%" from its middle.
void drwprgbar(appctx* app, int percent);
// Takes and dispatches at most 10 waiting messages, then puts back the active session.
void pmpmsg(appctx* app);
// One step of a run's message pump, between the sections it places: takes one waiting
// message and hands it to the dialog `dlg` (0: none) when it is the dialog's, else to the
// MDI client's window keys, the frame's accelerators or its window; 0 when none waited.
// The system menu's Close is not carried out but posted again, for after the run: 2.
int pmprunstp(appctx* app, win::HWND dlg);
// The same for the preview's page wait, without a dialog: a Close command, and WM_CLOSE to
// the preview window `prv`, are posted again too (2).
int pmpprvstp(appctx* app, win::HWND prv);
// The tool bar around the busy state of a previewed run: its Close button is greyed while
// the run is busy (leave 0); when the run leaves it (1), the clicks the bar got meanwhile
// are handled first.
void settolrun(appctx* app, int leave);
// The tool bar's Close button says "Close" (S_CLS) again, after a run.
void clstxt(appctx* app);
// Help on "kaldo.hlp": the command with the id + 10000 (HELP_QUIT and HELP_INDEX ignore
// it), when the frame window exists.
void dsphlp(appctx* app, win::UINT cmd, int32_t id);
// Enables (1) or greys (0) a command of the frame's menu.
void enamnuitm(appctx* app, uint16_t id, int enable);
// Selects the system font back into the context and releases it.
void reldc(win::HWND wnd, win::HDC dc);
// The tool table's entries by tool id: the state (0 up, 1 down, 2 unavailable, 3 mixed),
// with the button drawn again; settolbtn gives the entry's index, or the entry count when
// no entry has the id; gettolbtn gives 2 for an id no entry has.
int settolbtn(appctx* app, uint16_t id, uint16_t state);
uint16_t gettolbtn(appctx* app, uint16_t id);
// A one-pixel 3-D frame between two corners (logical units): raised, the right and bottom
// edges in the shadow colour and the top and left in white; sunken, the other way round
// with a dark line along the left and top.
void drw3dfrm(appctx* app, win::HDC dc, win::POINT first, win::POINT second, int raised);
// Shows a face in the tool bar's font box and a size ("%2d") in its size box.
void updfntbox(appctx* app, const char* face, int points);

// The report's title: its file name after the last folder separator, else the report
// window's text (at most 12 characters), else empty. At most len characters and a zero
// at position len: the buffer holds len + 1 bytes.
void getrpttit(char* out, uint16_t len, const rptses* ses);
