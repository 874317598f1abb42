// The DDE server: service "KALDORUN" with topic "System" and a topic named after the
// active report's file; its request items, the execute strings it hands to the interpreter
// (winddexe.h), the advise items "KALDOEVENTS" and "KALDOERRORS" that the notification
// callback feeds (winntf.h), and the memory output block that exports into memory, clipboard
// copies and automation replies are written to (output handle -1 of the writers).
//
// The server record `ddesrv` is made by strddesrv and hangs from the context until
// endddesrv; without it (start-up without DDE, a batch run with no display) every request
// of the program to the server does nothing. The callback `ddecllbck` is called by the DDE
// library only, from whatever message loop runs: requests and connect-time opens run their
// reports inside it, executes their synchronous runs.
//
// The memory block is one moveable global object that grows in steps of 4096 bytes; a zero
// always follows the bytes written, so the block can be handed over as a text.
#pragma once

#include <cstdint>

#include "core/lst.h"
#include "win16/ddeml.h"
#include "win16/forward.h"

struct appctx;
struct ddesrv;

// An item of a topic: its string handle, its request handler and its name. A handler gets
// the transaction's conversation, topic, item and clipboard format and the format's index
// in the server's table (0 text, 1 Rich Text Format); it gives a data handle or null.
struct ddereq {
  win::HCONV conv = nullptr;
  win::HSZ topic = nullptr;
  win::HSZ item = nullptr;
  win::UINT fmt = 0;
};
using ddehdl = win::HDDEDATA (*)(appctx* app, const ddereq& req, int fmtidx);
struct ddeitm {
  win::HSZ hsz = nullptr;
  ddehdl hdl = nullptr;
  const char* nam = nullptr;
};
// A topic: its handle (null while the report topic is empty), its items and its name.
struct ddetpc {
  win::HSZ hsz = nullptr;
  ddeitm* itm = nullptr;
  uint16_t cnt = 0;
  const char* nam = nullptr;
};

inline constexpr uint16_t DDESYSITM = 8, DDERPTITM = 3;

// The server record.
struct ddesrv {
  char* lstevt = nullptr;     // heap copy of the last event posted, null at start
  win::HSZ evtitm = nullptr;  // "KALDOEVENTS"
  win::HSZ erritm = nullptr;  // "KALDOERRORS"
  win::CONVCONTEXT ctx;       // the server's context: flags 0, code page 1004, security 0
  char* lsterr = nullptr;     // heap copy of the last error text, null at start
  win::HSZ svc = nullptr;     // "KALDORUN"
  win::DWORD inst = 0;        // the DDE library's instance
  char rpttpc[256] = {};      // the report topic's name; empty while no report is active
  win::UINT fmt[2] = {};      // format index 0: CF_TEXT; 1: "Rich Text Format"
  ddeitm sysitm[DDESYSITM] = {};
  ddeitm rptitm[DDERPTITM] = {};
  ddetpc tpc[2] = {};   // "System", the report topic
  uint32_t waitms = 0;  // the bound of section-event waits and ACTIVATE (0: none)
  uint16_t exedep = 0;  // 1 while an execute string is carried out
};

// The conversation record (structure type 35): its handle and its advise flags.
inline constexpr uint8_t STR_DDECNV = 35;
inline constexpr uint16_t CNV_EVTLNK = 0x0001;  // linked to "KALDOEVENTS"
inline constexpr uint16_t CNV_EVTPND = 0x0002;  // an event was posted that it has not taken
struct ddecnv : typrec {
  win::HCONV cnv = nullptr;
  uint16_t flg = 0;
};

// Starts the server (instance set-up): 1, or 0 when the DDE library cannot be started or the
// service name is held by another copy (start-up then goes on without DDE).
int strddesrv(appctx* app, win::HINSTANCE inst);
// Stops the server (the frame's destruction): every conversation ends, the name goes.
void endddesrv(appctx* app);
// The server's callback, called by the DDE library only.
win::DdeResult ddecllbck(win::UINT type, win::UINT fmt, win::HCONV conv, win::HSZ hsz1, win::HSZ hsz2,
                         win::HDDEDATA data, uintptr_t data1, uintptr_t data2);
// The record of a conversation, or null.
ddecnv* fndddecnv(appctx* app, win::HCONV conv);

// The report topic becomes the name (opening a report, activating one); clrddetpc empties it.
void setddetpc(appctx* app, const char* name);
void clrddetpc(appctx* app);

// The no-message bit of appflg while the server serves a client: set, and the state it had
// given back, so that a nested operation never turns boxes back on under a client.
uint16_t setnomsg(appctx* app);
void rstnomsg(appctx* app, uint16_t saved);

// Makes the block (4096 bytes) or grows it by 4096; its handle, or null when the memory is
// not there (a block that could not grow is dropped).
win::HGLOBAL grwmemout(appctx* app);
// Appends count bytes and a terminating zero; the count, or 0 when the block cannot grow
// (the block is then dropped).
uint32_t wrtmemout(appctx* app, const void* data, uint32_t count);
// Drops the block; with clr the report topic is emptied too (closing the active report).
void frememout(appctx* app, int clr = 0);
// Takes the block away from the context (for the clipboard, which then owns it); null when
// there is none.
win::HGLOBAL tkememout(appctx* app);
// A data handle holding the block's bytes and their zero, for the request's item and format.
win::HDDEDATA crememdat(appctx* app, const ddereq& req, int fmtidx);
