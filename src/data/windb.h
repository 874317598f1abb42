// The windb module: query records and the database-type table.
//
// Query records are the query definitions of a report (the report query and the queries
// of lookups, subreports and bucket tables). A query is an engine record of structure type
// 12, made through crestrtyp and freed through frestr, which frees its texts and its seven
// lists and unlinks it from the active session's query list.
//
// The database-type table: for each database type code a query can name, how it is shown,
// whether it needs a login, whether its tables are data files, its file extension and
// file-dialog filter, the labels of its four login fields, how many cursors may be open on
// it at once, and whether the database library rewrites names for it. Three columns change
// while the program runs: the open-cursor count, the type's shared connection handle and
// the mark that this handle is lent to a connection record.
//
// A second, read-only table names every type code report files have ever held, retired
// ones included. Every caller goes through the lookups below.
#pragma once

#include <cstdint>

#include "base/lst.h"
#include "win16/forward.h"

struct appctx;
struct con;
struct varblk;
struct xqtsql;
struct rptses;

// Query flags.
enum : uint16_t {
  QRF_HAND = 0x0001,    // SQL text written by hand
  QRF_SHOW = 0x0010,    // the query window shows result rows
  QRF_FAIL = 0x0020,    // execution failed
  QRF_NETTBL = 0x0040,  // used by the network-table dialog
  QRF_NEWRPT = 0x0080,  // made together with a new report
  QRF_LNKASK = 0x0200,  // the query's links are being asked for
  QRF_NOIDX = 0x0800,   // skips the index hook
};

struct inp {
  uint8_t typ = 12;
  inp* nxt = nullptr;   // next query of the session's query list
  uint16_t dbstyp = 0;  // database type
  char* nam = nullptr;  // unique in the report, compared ignoring case
  char* desc = nullptr;
  char* sql = nullptr;
  char* lgn[4] = {};  // the four login texts
  uint16_t tblcnt = 0;
  lst collst, tbllst, lnklst, srtlst;  // the query definition
  lst fldmap;                          // saved binding of report fields to result columns
  lst rowcac;                          // rows shown by the query window (the first the column names),
  uint16_t rowcol = 0;                 // their column count,
  uint8_t* rowtyp = nullptr;           // the datatype of each column (heap),
  uint16_t roweod = 0;                 // and 1 once the end of the data was read
  lst cndlst;                          // conditions
  uint16_t flg = 0;
  int32_t rowcnt = 0;  // rows fetched since the query was opened
  con* cnn = nullptr;
  uint16_t cur = 0;     // library cursor handle; 0 = none
  uint16_t usecnt = 0;  // report parts that use the query
  char dlm = 0;         // field delimiter of a Text database
  uint16_t hdrlin = 0;  // bit 0: the first line holds the column names
  int32_t rowlim = 0;   // rows to fetch at most; 0 or less = no limit
  uint16_t smpnum = 0, smprep = 0;
  double bktid = 0;          // bucket table of a type-50 query; 0 = not resolved
  void* bktrow = nullptr;    // current row of that table
  varblk* bktsrc = nullptr;  // the field block naming the bucket-table field
  uint16_t bktref = 0;       // the query holds a reference to its bucket table
  appctx* app = nullptr;
  uint16_t catcur = 0;    // catalog cursor of the table listing
  xqtsql* xqt = nullptr;  // what runs for the generated SQL text (frt.h), or null
};

// ---- the database-type table ----

struct dbstyp {
  uint16_t cod;       // type code; 0 ends the table
  uint16_t namid;     // display name (string-table text)
  uint16_t lgn;       // the type connects with login data
  uint16_t fil;       // each table is a data file
  const char* ext;    // default data-file extension, or null
  uint16_t fltid;     // file-dialog filter text, 0 = none
  uint16_t lblid[4];  // labels of the four login fields, 0 = field not used
  uint16_t qte;       // names that are not plain are backquoted in generated SQL
  uint8_t maxcur;     // cursors that may be open at once
  uint8_t opncur;     // cursors open now (run time)
  uint16_t shrhdl;    // the type's shared connection handle, 0 = none (run time)
  uint16_t own;       // one of the maker's own products: the library rewrites names
  uint16_t lnt;       // the shared handle is lent to a connection record (run time)
  const char* drv;    // driver code of the connect string, null when none
  uint16_t shrgen;    // raised whenever the shared handle changes (run time)
};

// The rows, in table order (the order of every list of database types); the last row has
// code 0.
extern dbstyp dbstbl[];

// Database types the program treats specially.
inline constexpr uint16_t DBS_SMP = 1;    // sample rows (no row in the table)
inline constexpr uint16_t DBS_TXT = 2;    // delimited text
inline constexpr uint16_t DBS_BTR = 15;   // Btrieve
inline constexpr uint16_t DBS_SQLB = 16;  // SQLBase
inline constexpr uint16_t DBS_NONE = 39;  // no database: one empty row
inline constexpr uint16_t DBS_BKT = 50;   // rows of a bucket table

// The row of a code, or -1 after the internal error "gti".
int gti(appctx* app, uint16_t cod);
// The same without a message: -1 when the code has no row.
int fnddbsidx(appctx* app, uint16_t cod);
int chkdbslgn(appctx* app, uint16_t cod);
// 1 when the code has no row or its row is file based.
int chkdbsfil(appctx* app, uint16_t cod);
const char* getdbsext(appctx* app, uint16_t cod);
// A new heap buffer with the file-dialog filter (text, 0, pattern, 0, 0), or null.
char* getdbsflt(appctx* app, uint16_t cod);
int chkdbsqte(appctx* app, uint16_t cod);
// The display name in the shared string buffer, valid until the next load.
const char* loddbsnam(appctx* app, uint16_t cod);
// A heap copy of the display name from the table of every code ever written;
// "Unknown Database Type" for another code; null when the copy fails.
char* getdbsnam(appctx* app, uint16_t cod);
int rsvdbscur(appctx* app, uint16_t cod);
int chkdbscur(appctx* app, uint16_t cod);
void reldbscur(appctx* app, uint16_t cod);
int chksqlbas(appctx* app, uint16_t cod);
int chkdbsown(appctx* app, uint16_t cod);
// Writes the row's display name as the DBSource setting (not for the Bucket Table row).
void savdbssrc(appctx* app, int idx);
// The shutdown hook of the database layer, called by the frame as it closes, before the
// shared connections are dropped: it does nothing.
void trmwindb(appctx* app);

// ---- the types' shared connections ----

// Sets a type's shared handle (0 drops it and its lent mark); the slot's generation goes
// up, so connection records that took the old handle know it is gone.
void setdbshdl(appctx* app, int idx, uint16_t hdl);
// The type's shared handle, after the login dialog when it has none; 0 when there is none.
uint16_t getdbscon(appctx* app, uint16_t typ);
// Drops the type's shared handle (if any) and connects anew into it (DATABASE.CONNECT).
int condbstyp(appctx* app, uint16_t typ, char* const lgn[4]);
// Disconnects and clears one type's shared handle; 0 only for a code without row.
int drpdbscon(appctx* app, uint16_t typ);
// Disconnects every type's shared handle (the frame's end).
int disalldbs(appctx* app);
// The table's run-time columns as they are at start: every shared handle disconnected, no
// cursor counted open, no handle lent (tests call it between cases).
void rstdbstbl(appctx* app);
int disdbshdl(appctx* app, uint16_t hdl);

// ---- query records ----

// A heap copy of "QUERY" and the first number from 1 that no query of the active session
// uses as its name (compared ignoring case); null when memory runs out.
char* makqrynam(appctx* app);
// 1 when no query of the session but its current one has the name; else message S_QRYDUP
// (with the dialog disabled meanwhile) and 0.
int chkqrynam(rptses* ses, win::HWND dlg, const char* nam);
// A new query of the same owner with a copy of the name and the contents; 0 on failure.
inp* qrydup(inp* src);
// Copies a query's contents into another.
int qrycpy(inp* dst, inp* src);
// Frees a chain of queries along their next links.
void freqrylst(inp* first);
// Fills a list box with the session's query names (item data: the query), but those of
// type 39, and selects the report query.
void filqrylst(rptses* ses, win::HWND dlg, int ctl);
// A Text-database query without delimiter takes the Delimiter and Headers settings.
void getqrytxtopt(inp* q);

// ---- logins ----

// 1 when the query's database type can be used now: a type without login, or one whose
// shared connection exists (made by the login dialog, which dsplogdlg shows).
int chkqrylgn(inp* qry);
// Shows the login dialog for a type that has no shared connection (LOGPWD when its third
// field is the password, else LOG); 1 when the type has one afterwards.
int dsplogdlg(appctx* app, uint16_t typ);
// The login dialog: the fields the type uses, labelled by its row and filled from the
// settings (never the password); OK remembers them, but the password, and connects the
// type's shared connection; the dialog ends with 1 whether or not that worked.
win::LRESULT logdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// Frees the slot's text and stores a heap copy of the control's (at most 119 characters).
void getdlgstr(appctx* app, win::HWND dlg, int ctl, char** slot);
// Fills a list box with the names of the database types (item data: the row index), in
// table order: only those needing a login, only those connected, as asked; the Bucket
// Table type only while bucket tables are in use. The DBSource setting's type is
// selected, else the first.
int filtyplst(appctx* app, win::HWND dlg, int ctl, int lgnonly, int cononly);
// Connect to and Disconnect from a database server (template CONSRVTYP, list box 644).
win::LRESULT consrvdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
win::LRESULT dissrvdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The menu commands Connect (dis 0) and Disconnect (dis 1): the dialog, and after a
// connection the status text "Connected to Database".
void consrvcmd(appctx* app, int dis);

// The index hook run before a generated query is opened or its rows are loaded: it does
// nothing and gives 0.
int prpqryidx(inp* qry);

// ---- data sources and field bindings ----

// The dialogs a new query's data source is chosen in, which a higher layer registers at
// start-up (null: not there, the choice fails): a data file of a file-based type (the path
// chosen, or null when cancelled), a bucket table for a query of type 50, the tables of a
// server database. Each of the last two gives 1 when the user chose.
struct qrysrcdlg {
  const char* (*dbsfil)(appctx* app, const char* defext, const char* flt) = nullptr;
  int (*bkttbl)(inp* q) = nullptr;
  int (*nettbl)(inp* q) = nullptr;
};
extern qrysrcdlg qrysrchook;
// Gives a query of the type row `row` its data source: a query that has an SQL text keeps
// it (1, no dialog); otherwise the type's dialog is asked (a chosen data file becomes the
// query's table with all its columns) and the SQL text is generated. 1, or 0 when no source
// was chosen.
int pckqrysrc(inp* q, int row);

// The question about a report field that no result column feeds (BADMAP), which the
// designer registers: 100 edit the query, 101 go on, 102 map the fields, 2 cancelled.
extern int (*badmaphook)(appctx* app);
// The field-mapping dialog the question's answer 102 opens, which the designer registers
// (null: not there).
extern int (*mapfldhook)(appctx* app);
// Looks for the first database field of the active report that no column feeds and that
// is not mapped to nothing, and asks about it.
void chkfldmap(appctx* app);
