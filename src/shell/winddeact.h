// The automation actions: what a DDE client (execute strings, winddexe.h) and a macro (its
// built-ins) may ask of the program. Each takes the context first and plain arguments,
// returns 1 for success and 0 for failure, and posts its own failures as error texts
// (psterrfmt), so that the client reads them on "KALDOERRORS". Most work on the report of
// the active session; one that changes the document works on the report window's own
// session record and gives the active pointer back when it ends.
#pragma once

#include <cstdint>

struct appctx;

// The help entry a client put into the menus (SET.HELP): whether it is there, its menu
// text and help file (heap copies) and the help context.
struct clthlp {
  uint16_t sts = 0;  // 1: the entry is in the menus
  char* mnu = nullptr;
  char* fil = nullptr;
  uint16_t ctx = 0;
};

// The largest page number (held in 32 bits; a larger one is refused, never cut).
inline constexpr uint32_t DDEPAGMAX = 0x7FFFFFFF;

int chkrptopn(appctx* app);
// A file the server is to read for a client: 1 unless the name is an existing file that is
// no regular file (a pipe or a device would block the program's one thread; posted as
// "Unable to open file").
int chkrptfile(appctx* app, const char* name);

int actdde(appctx* app, const char* caption);
int hidapp(appctx* app);
int maxapp(appctx* app);
int minapp(appctx* app);
int rstapp(appctx* app);
int movapp(appctx* app, int x, int y);
int sizapp(appctx* app, int cx, int cy);
int setrptqry(appctx* app, const char* name);
int setqrysql(appctx* app, int16_t clttyp, const char* sql);
int dismin(appctx* app, int enabled);
int disopn(appctx* app, int enabled);
// Exports the report to a file (format 1 text, 0 RTF); exprptwt waits for the whole run.
int exprpt(appctx* app, const char* file, uint16_t fmt);
int exprptwt(appctx* app, const char* file, uint16_t fmt);
int clsrptdde(appctx* app);
int extapp(appctx* app);
// FILE.NEW: a report made from a query of the client's database type, in a style (0-4).
int newrptdde(appctx* app, int16_t clttyp, int16_t sty, int16_t lbl, const char* name, const char* sql);
int opnrptdde(appctx* app, const char* file, int qry);
int prvrpt(appctx* app);
int prvrptwt(appctx* app);
int prtrptdde(appctx* app, uint32_t fst, uint32_t lst, int16_t copies);
// The copies of the active report's printer settings: the count when above 1, else 1.
int setprtcop(appctx* app, int copies);
int savrptas(appctx* app, const char* file);
int setprmdde(appctx* app, int16_t num, const char* value);
int settitdde(appctx* app, const char* title);
// SET.HELP; with no menu text the client's entry is removed.
int sethlpdde(appctx* app, const char* mnu, const char* fil, const char* ctx);
int setntfdde(appctx* app, const char* sct, const char* fld);
int setexcdde(appctx* app, const char* flag);
int setoridde(appctx* app, int ori);
int setsizdde(appctx* app, int code);
int setsrcdde(appctx* app, int bin);
int selprtdde(appctx* app, const char* dev, const char* port);
int clsallwnd(appctx* app);
int maxwnd(appctx* app);
int minwnd(appctx* app);
int setqukdat(appctx* app, int flag);
// A negative count fails without a message.
int setmaxrow(appctx* app, int32_t count);
int setdirdde(appctx* app, const char* path, const char* drive);
int condbsdde(appctx* app, int16_t clttyp, const char* const txt[4]);
// The database-type map of the clients: the internal type of a client's type, or -1 (after
// message 1623 when the type has no row).
int mapddetyp(appctx* app, int16_t clttyp);

// The client's help entry: into the menus, out of them, its texts freed; the menu command
// that shows its help.
void insclthlp(appctx* app, clthlp* h);
void remclthlp(appctx* app, clthlp* h);
void freclthlp(appctx* app, clthlp* h);
void shwclthlp(appctx* app);
