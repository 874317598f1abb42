// The parse tree, the semantic stack and the operand type checks of the formula parser,
// the semantic actions of the grammar's rules, and the entry points that parse a formula.
//
// The parse driver (engprs) calls one action at each reduction that has one; the actions
// build xprnod trees on the semantic stack and check the datatypes of operands as they go.
// An action returns 0 when it succeeded and nonzero when the formula is refused (it has
// shown its message), which the driver turns into result code 1304.
//
// Two modes run through every action: normal, and reading (the application's
// report-reading flag). While a report file is read, references to fields not yet defined
// are remembered in the undvar list instead of refused, queries are remembered by name, and
// no datatype check is made; every formula is parsed again in normal mode before a run.
//
// The semantic stack and the parse context are the program context's parse record (prssta,
// core/prssta.h): one formula is parsed at a time. After a successful nulxpr the root is the only node on the stack; the caller reads
// the tree and then frees it with frexprstk (which also frees what a failed parse left).
#pragma once

#include <cstdint>

struct appctx;
struct datobj;
struct docobj;
struct inp;
struct mcrdef;

// Node ops: what the translation into engine codes reads.
enum : uint8_t {
  OP_NUM = 1,  // number literal (leaf): val.dbl
  OP_FLD = 2,  // field reference (leaf): val.ptr = the variable object, or null
  OP_ADD = 11,
  OP_SUB = 12,
  OP_MUL = 13,
  OP_DIV = 14,
  OP_NEG = 15,
  OP_CNT = 16,
  OP_GRP = 18,  // group section by level, over a Number literal
  OP_RPT = 20,  // REPORT section (leaf)
  OP_RUNCNT = 21,
  OP_RUNSUM = 22,
  OP_SUM = 23,
  OP_DEFSCT = 24,  // default itemsection (leaf)
  OP_AVG = 25,
  OP_PAGNUM = 26,  // (leaf)
  OP_PCT = 27,
  OP_RNK = 28,
  OP_RND = 29,
  OP_STR = 32,  // string literal (leaf): val.ptr = its heap text
  OP_ABS = 33,
  OP_TIM = 34,  // SYSTEMTIME (leaf)
  OP_MAX = 35,
  OP_MIN = 36,
  OP_MOD = 37,
  OP_DAT = 38,  // SYSTEMDATE (leaf)
  OP_POW = 39,
  OP_EXT = 41,
  OP_LWR = 42,
  OP_LEN = 43,
  OP_SER = 44,
  OP_TRM = 45,
  OP_UPR = 46,
  OP_TRN = 47,
  OP_IF = 48,
  OP_AND = 49,
  OP_EQL = 50,
  OP_GEQ = 51,
  OP_GTR = 52,
  OP_LSS = 53,
  OP_NEQ = 54,
  OP_NOT = 55,
  OP_OR = 56,
  OP_LEQ = 59,
  OP_DEFDIG = 61,  // default digit (leaf)
  OP_BDY = 62,     // BODY section (leaf)
  OP_MAX2 = 63,
  OP_MIN2 = 64,
  OP_DTN = 65,
  OP_DTT = 66,
  OP_NTD = 67,
  OP_NTT = 68,
  OP_TTN = 69,
  OP_MON = 70,
  OP_DAY = 71,
  OP_YER = 72,
  OP_DEFPIC = 73,  // default format (leaf)
  OP_TTD = 74,
  OP_YMD = 75,
  OP_LOK = 78,
  OP_SQL = 79,
  OP_REP = 80,
  OP_UDF = 82,     // user-defined function call: mcr = the macro
  OP_UDFNAM = 83,  // function name (leaf, only during the parse): val.ptr = its heap text
  OP_FMTNUM = 85,
  OP_FMTDAT = 86,
  OP_BKT = 90,
  OP_PRP = 119,
  OP_QRY = 120,     // query (leaf): val.ptr = the query, null in reading mode
  OP_DEFEXC = 121,  // default exception value (leaf)
  OP_ISNUL = 123,
  OP_DEFCOL = 125,  // default matrix column (leaf)
  OP_CAS = 126,
  OP_CASVAL = 127,
  OP_ICAS = 128,
  OP_IIF = 129,
  OP_VAR = 130,
  OP_VARP = 131,
  OP_STD = 132,
  OP_STDP = 133,
  OP_SPLNUM = 134,
  OP_SPLMNY = 135,
  OP_LOG = 136,
  OP_ADDDAY = 137,
  OP_ADDWEK = 138,
  OP_ADDMON = 139,
  OP_ADDYER = 140,
  OP_EXP = 141,
  OP_PI = 142,  // (leaf)
  OP_QTR = 143,
  OP_SUBDAY = 144,
  OP_SUBWEK = 145,
  OP_SUBMON = 146,
  OP_SUBYER = 147,
  OP_DAYBET = 148,
  OP_DAYWEK = 149,
  OP_IN = 150,
  OP_MONBET = 151,
  OP_WEKBET = 152,
  OP_WEKMON = 153,
  OP_YERBET = 154,
  OP_TRML = 155,
  OP_DAYNAM = 156,
  OP_MONNAM = 157,
  OP_FV = 158,
  OP_PMT = 159,
  OP_PV = 160,
  OP_SWP = 161,
  OP_WRDCNT = 162,
  OP_WRD = 163,
  OP_STF = 164,
  OP_RUNDATTIM = 165,  // (leaf)
  OP_PRV = 166,
  OP_HAF = 167,
  OP_SYSDATTIM = 168,  // (leaf)
};

// One parse-tree node on the guarded heap. Its operands follow it in the same block: room
// for max(opdcnt, 1) of them (xpropd).
struct xprnod {
  uint8_t op = 0;
  union {
    double dbl;
    void* ptr;
  } val = {0.0};
  uint8_t dattyp = 0;     // a value datatype; Unknown when the node is made
  mcrdef* mcr = nullptr;  // the macro of a user-defined function call
  uint8_t opdcnt = 0;
};
inline xprnod** xpropd(xprnod* n) { return reinterpret_cast<xprnod**>(n + 1); }
inline xprnod* const* xpropd(const xprnod* n) { return reinterpret_cast<xprnod* const*>(n + 1); }

// The reference lists a report variable keeps of what its formula uses, newest first.
struct vblref {
  vblref* nxt = nullptr;
  datobj* vbl = nullptr;  // the referenced variable
};
struct qryref {
  qryref* nxt = nullptr;
  inp* qry = nullptr;   // normal mode: the query (its use count raised by one)
  char* nam = nullptr;  // reading mode: a heap copy of the query's name
};
// A reference to a field not yet defined while a report file is read.
struct undvar {
  undvar* nxt = nullptr;
  datobj* own = nullptr;  // the variable whose formula names it, or null
  char* nam = nullptr;    // heap copy of the name
};

// Bits of a variable's state flags (datobj::stsflg) that the parse sets.
enum : uint16_t {
  DTS_OPR = 0x0001,     // the formula has operators or functions
  DTS_PAGNUM = 0x0002,  // the formula uses PAGENUMBER
};

// Runs semantic action `act` (numbered from 1 as the generated tables number them); 0 when
// it succeeded. Only the parse driver calls it.
int runsemact(int act);

// Nodes and the stack. All return 0 for success and nonzero for failure.
int crenod(uint8_t op, uint8_t opdcnt, xprnod** out);
int pshlef(uint8_t op, uint8_t opdcnt);
int bldbin(uint8_t op);
int bldnar(uint8_t op);
int bldun(uint8_t op);
void cpytyp(const xprnod* from, xprnod* to);

// Type checks of the node on top of the stack; they pass in reading mode.
int chkopdtyp(int opd, unsigned ordid, int dattyp, unsigned typnamid, int code);
int chkopdnottyp(int opd, unsigned ordid, int dattyp, unsigned typnamid, int code);
int msgdifftyp(int code);

// Check families: each builds its node, then checks it in normal mode.
int bldaddsub(uint8_t op, int code);
int bldnumbin(uint8_t op, int code);
int bldsambin(uint8_t op, int code);
int bldagg(uint8_t op, int code);
int bldtxtbin(uint8_t op, int code);
int blddatuny(uint8_t op, int code);
int bldnumuny(uint8_t op, int code);
int bldtxtuny(uint8_t op, int code);
int bldnum5(uint8_t op, int code);
int blddatari(uint8_t op, int code, int add);

// Trees and lists.
void frexpr(xprnod* node);
void frexprstk();
int addvblref(datobj* own, datobj* vbl);                // 1, or 0 when out of memory
int addqryref(datobj* own, inp* qry, const char* nam);  // 1 or 0
void frevbldep(datobj* vbl);
int reffld(const char* name, int dbsfld);  // 0 for success, as an action
void freundvar();
void dmpundvar();

// Entry points.
// Parses a text into a tree (the root stays on the semantic stack); 1 and the root, or 0.
int nulxpr(appctx* app, const char* text, datobj* own, xprnod** root, int32_t* erroff, int* rslcod);
// Checks a variable's formula and rebuilds its reference lists; the tree is not kept.
int prsxpr(appctx* app, const char* text, datobj* own, int32_t* erroff, int* rslcod);
// Resolves every undvar entry after a whole report file was read; 1 when all were found.
int pxe(appctx* app);
