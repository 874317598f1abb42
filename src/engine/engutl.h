// The engine's records and utilities: every run-time record of the report engine, the one
// routine that creates a record by structure type and the one that frees any record by
// switching on its first byte, the release passes that free the values a run no longer
// needs, the engine codes with their trace names, the trace dumps of engine records, the
// rounding of doubles and the sort of pointer arrays by datatype.
//
// Every engine record is a plain zero-filled block of the guarded heap whose first byte is
// its structure type. A record owns what its comments say it owns; frestr frees that too.
// Values and section instances are reference-counted: a section instance that a value
// still holds is only marked "free pending" and goes when its last holding value goes.
// Blocks and texts of the engine are overwritten with 0xFF before they are freed, so a
// stale pointer shows itself at once.
#pragma once

#include <cstdint>

#include "base/lst.h"

struct appctx;
struct wndsys;
struct docobj;
struct datobj;
struct varblk;
struct inp;
struct bckrpt;

// Structure types: the first byte of every engine record (and of the typed records that
// share the numbering).
enum : uint8_t {
  STR_CTX = 1,      // engctx
  STR_IST = 2,      // sctist
  STR_VAL = 3,      // val
  STR_VBL = 4,      // VBL
  STR_COD = 5,      // COD
  STR_SCT = 6,      // engsct
  STR_BRK = 7,      // brk
  STR_ITM = 8,      // ITM: the kind byte of a value's item
  STR_VRT = 9,      // varreftxt
  STR_DEP = 10,     // deplnk
  STR_INP = 12,     // inp (the data-access layer's query record)
  STR_PAG = 14,     // pagref
  STR_CON = 24,     // con (the data-access layer's connection record)
  STR_CRS = 31,     // crsval
  STR_CRSIDX = 33,  // crsidxent
};

// Value datatypes.
enum : uint8_t {
  DT_INT = 0,   // Integer: signed 32 bits
  DT_TXT = 1,   // Text: length and heap text
  DT_UNK = 2,   // Unknown
  DT_NUM = 8,   // Number: double
  DT_BOL = 9,   // Boolean: signed 16 bits, 0 or 1
  DT_DAT = 10,  // Date: double, Julian day number and day fraction
  DT_BKT = 11,  // BucketTable: double table id
};

// Variable kinds.
enum : uint8_t {
  VK_COL = 1,  // input column
  VK_PRM = 3,  // report parameter
  VK_SYS = 4,  // system variable
  VK_USR = 5,  // formula field
  VK_TMP = 6,  // temporary
  VK_LIT = 7,  // literal
};

// Engine section kinds; 21 to 25 are also the engine codes SCTBDY to SCTRPTHDR.
enum : uint8_t {
  SK_BCK = 9,
  SK_BDY = 21,
  SK_GRPFTR = 22,
  SK_GRPHDR = 23,
  SK_RPTFTR = 24,
  SK_RPTHDR = 25,
  SK_PAGHDR = 92,
  SK_PAGFTR = 93,
};

struct engctx;
struct sctist;
struct val;
struct VBL;
struct COD;
struct engsct;
struct brk;
struct varreftxt;
struct deplnk;
struct pagref;
struct crsval;
struct crsidxent;

// ---------------------------------------------------------------------------------------
// Values

// Item flags.
enum : uint16_t {
  ITF_NUL = 0x0001,  // NULL
  ITF_INP = 0x0002,  // has taken at least one non-NULL input
};

// The item of a value: datatype and payload.
struct ITM {
  uint8_t knd = STR_ITM;
  uint8_t dattyp = 0;
  union {
    int32_t lng;  // Integer
    struct {
      int32_t len;
      char* ptr;
    } txt;        // Text: the value owns the heap text
    double dbl;   // Number, Date, BucketTable (the table id; the value holds one reference)
    int16_t bol;  // Boolean
  };
  uint16_t flg = 0;
  ITM() : txt{0, nullptr} {}
};

inline bool isnul(const ITM& i) { return (i.flg & ITF_NUL) != 0; }

// Value flags.
enum : uint16_t {
  VLF_CHG = 0x0001,
  VLF_DON = 0x0002,        // done: the value is complete
  VLF_OUTWHNDON = 0x0004,  // output before it was done: fill its placeholders when done
  VLF_OUT = 0x0008,        // output
  VLF_CLR = 0x0020,        // made by a Clear record
  VLF_EXT = 0x0040,        // an extreme has been seen
  VLF_FST = 0x0080,        // the first value after a group break
  VLF_BKT = 0x0100,        // bucket
  VLF_CRS = 0x0200,        // crosstab assigned
  VLF_ISTREF = 0x0400,     // holds a reference on its section instance
};

// A pending link of a value (made by the executor): one reference on each operand value.
struct lnknod {
  lnknod* nxt = nullptr;
  val* opd = nullptr;
  val* opd2 = nullptr;
};

struct val {
  uint8_t typ = STR_VAL;
  ITM itm;
  val* vblvallst = nullptr;  // next value of the variable, toward older values
  VBL* vbl = nullptr;
  sctist* ist = nullptr;  // the section instance the value belongs to
  uint16_t flg = 0;
  int32_t refcnt = 0;
  val* vblvalprvlst = nullptr;  // previous value, toward newer values
  lnknod* lnklst = nullptr;     // pending links
  uint16_t crsidx = 0;          // crosstab index, 0 for none
  uint8_t opdcnt = 0;
  val* opd[];  // opdcnt operand slots, at least one allocated
};

// ---------------------------------------------------------------------------------------
// Variables

// Variable flags.
enum : uint16_t {
  VBF_NOTOUT = 0x0001,
  VBF_ELMRPTVAL = 0x0002,  // repeated values are not shown again
  VBF_CMP = 0x0004,        // compiled
  VBF_NOPAG = 0x0008,      // not allowed in a page section
  VBF_PAGNUM = 0x0010,     // depends on the page number
  VBF_KEP1 = 0x0020,       // keep the last done value
  VBF_NXTFST = 0x0040,     // the next value gets fst
  VBF_COLCAT = 0x0080,     // is_colcat: the crosstab column category variable
  VBF_CRS = 0x0100,        // is_crs: a crosstab variable
  VBF_CRSCOLAGG = 0x0200,
  VBF_CRSCOLAGGAVG = 0x0400,
  VBF_CLRTXT = 0x0800,  // placeholder texts to be cleared before the next store
  VBF_KEP2 = 0x1000,    // keep the last two done values
  VBF_CRSCOLAGGAVG2 = 0x2000,
  VBF_PAGOPD = 0x4000,  // a page section uses its values
  VBF_PAGRES = 0x8000,  // a page section's variable
};

// A one-shot request: the waiting value's operand slot takes the variable's next value.
struct onesht {
  onesht* nxt = nullptr;
  val* wai = nullptr;
  uint16_t opdidx = 0;
};

struct VBL {
  uint8_t typ = STR_VBL;
  uint8_t knd = 0;
  uint8_t dattyp = 0;
  uint8_t outdattyp = 0;
  datobj* dat = nullptr;        // field definition; it points back at its newest VBL
  VBL* datobjvbllst = nullptr;  // the next VBL of the same field definition
  varblk* ref = nullptr;        // the field reference block served; it points back here
  VBL* ctxvbllst = nullptr;     // next variable of the run context's (or literal) list
  val* vblvallst = nullptr;     // newest value
  val* redahd = nullptr;        // value of an input column read for the row ahead
  engsct* sctdon = nullptr;     // the section whose code list completes a value
  engsct* allsct = nullptr;     // the section where a new value starts
  engsct* outsct = nullptr;     // the section in which the placement outputs it
  deplnk* wailst = nullptr;     // fields that wait for this one to be compiled
  int16_t depcnt = 0;           // fields this one still waits for
  onesht* oneshtlst = nullptr;
  uint16_t flg = 0;
  struct brk* grpbrk = nullptr;  // the group break of which this is a break variable
  VBL* brkvbllst = nullptr;      // next break variable of that group
  uint16_t tmpnum = 0;           // traced "T%d"
  VBL* crsvbllst = nullptr;      // next variable of its section's crosstab list
  COD* codhed = nullptr;         // private code list of a lazily evaluated operand
  COD* codtal = nullptr;
  int32_t rownumusd = 0;  // lowest row number a page section may still use
  VBL* aggvbl = nullptr;  // an auxiliary temporary's aggregate (crosstab partners)
};

// ---------------------------------------------------------------------------------------
// Code records

// Code flags.
enum : uint16_t {
  CDF_ALL = 0x0001,  // start a new value
  CDF_CHG = 0x0002,  // compute
  CDF_DON = 0x0004,  // mark done
  CDF_OUT = 0x0008,  // add the target to the row instance's object list
  CDF_LNK = 0x0010,  // link operand values
  CDF_QUE = 0x0020,  // queue a link
  CDF_REF = 0x0040,  // take a reference
  CDF_DER = 0x0080,  // drop a reference
};

inline constexpr int ONESHTMAX = 24;  // operands with a one-shot flag byte

struct COD {
  uint8_t typ = STR_COD;
  COD* nxt = nullptr;  // next record of the code list
  uint16_t cod = 0;    // engine code
  union {
    VBL* resvbl;     // the result variable
    engsct* outsct;  // OUTSCT: the engine section output
    varblk* outref;  // OUTVAL: the field reference block
  };
  uint16_t flg = 0;
  COD* asslnk = nullptr;  // the assignment being compiled when the record was made
  uint8_t frconesht[ONESHTMAX] = {};
  void* udf = nullptr;  // UDF: the macro function record called
  uint8_t opdcnt = 0;
  void* opd[];  // opdcnt operand slots (variables; a query for Lookup/Sql)
  COD() : resvbl(nullptr) {}
};

inline VBL* opdvbl(const COD* c, int i) { return static_cast<VBL*>(c->opd[i]); }

// A code list: head and tail of code records linked through nxt.
struct CODLST {
  COD* hed = nullptr;
  COD* tal = nullptr;
};

// ---------------------------------------------------------------------------------------
// Sections, breaks and their links

// Engine section flags.
enum : uint16_t {
  ESF_CRSCOLFTR = 0x0001,  // crosstab column group footer
  ESF_FSTDUE = 0x0002,     // an enclosing group broke: the fst marking is due
};

struct engsct {
  uint8_t typ = STR_SCT;
  uint8_t knd = 0;               // SK_*
  docobj* sct = nullptr;         // the section object whose layout this fills
  struct brk* grpbrk = nullptr;  // group break of a group header or footer
  CODLST codlst;
  engsct* nxt = nullptr;  // next engine section of the run context
  pagref* pagreflst = nullptr;
  VBL* crsvbllst = nullptr;  // crosstab variables
  uint16_t flg = 0;
};

// Group interval kinds.
enum : uint16_t {
  BI_NONE = 0,
  BI_NUM = 1,
  BI_TXT = 2,
  BI_YEAR = 3,
  BI_QTR = 4,
  BI_MON = 5,
  BI_WEEK = 6,
};

// A group break. (Named with `struct` where used: POSIX declares a function brk.)
struct brk {
  uint8_t typ = STR_BRK;
  uint16_t hdrbrk = 0;        // the group starts at the current row
  uint16_t ftrbrk = 0;        // the group ends with the current row
  struct brk* nxt = nullptr;  // inner group
  struct brk* prv = nullptr;  // outer group
  uint16_t nstlev = 0;        // 1 = outermost
  VBL* brkvbllst = nullptr;
  engsct* grphdr = nullptr;
  engsct* grpftr = nullptr;
  uint16_t flg = 0;     // 1 crosstab column group
  uint16_t intknd = 0;  // BI_*
  int32_t intsiz = 0;
};

// Placeholder flags.
enum : uint16_t {
  VRF_CRS = 0x0001,    // crosstab cell
  VRF_NOTXT = 0x0002,  // column-heading row: no text of its own
  VRF_FST = 0x0004,    // the value's fst
};

// The text of one field output into a section instance.
struct varreftxt {
  uint8_t typ = STR_VRT;
  uint16_t flg = 0;
  varreftxt* nxt = nullptr;  // istvarreftxt: next placeholder of the instance
  char* txt = nullptr;       // heap text, null while the value is not done
  varblk* ref = nullptr;     // the field reference block
  uint16_t crsidx = 0;
};

struct deplnk {
  uint8_t typ = STR_DEP;
  deplnk* nxt = nullptr;
  datobj* waidat = nullptr;  // the waiting field definition
  varblk* wairef = nullptr;  // the waiting field reference block, or null
  engsct* sct = nullptr;     // the section for which the waiting field is compiled
};

struct pagref {
  uint8_t typ = STR_PAG;
  pagref* nxt = nullptr;
  varblk* ref = nullptr;  // a field block of a page section whose text comes from row instances
};

// ---------------------------------------------------------------------------------------
// Section instances

// Instance flags.
enum : uint16_t {
  ISF_BRK = 0x0001,     // a group breaks after this row
  ISF_STO = 0x0002,     // values stored: placeholder texts moved to the layout
  ISF_END = 0x0004,     // the input ends after this row
  ISF_FREPND = 0x0008,  // free pending: released, but still held by values
};

// An object-list node: a section in which the instance is to be output.
struct objnod {
  objnod* nxt = nullptr;
  engsct* sct = nullptr;
};

struct sctist {
  uint8_t typ = STR_IST;
  sctist* nxt = nullptr;  // ctxistlst, also the page-instance list
  objnod* objvec = nullptr;
  int32_t notdoncnt = 0;                 // values shown here that are not yet done
  varreftxt* istvarreftxtlst = nullptr;  // newest first
  uint16_t crsnum = 0;                   // creation number of the row's column category
  uint16_t flg = 0;
  int32_t rownum = 0;  // 0 for the first row
  int32_t refcnt = 0;  // values that hold this instance
};

// ---------------------------------------------------------------------------------------
// Crosstab categories (typed records of the shared numbering)

struct crsval : typrec {
  union {
    char* txt;
    double dbl;
  };
  crsidxent* idx = nullptr;
  uint16_t flg = 0;  // 1 NULL
  crsval() : txt(nullptr) {}
};

struct crsidxent : typrec {
  uint16_t idx = 0;  // creation number, then the position in sorted order
  crsval* crs = nullptr;
};

// ---------------------------------------------------------------------------------------
// The run context

// Run context flags.
enum : uint16_t {
  CXF_PAG = 0x0001,   // the report has page sections
  CXF_STOP = 0x0004,  // stop and return
  CXF_CLS = 0x0008,   // closing: the run is ending
};

// Freed records of the fixed-size kinds that every row makes and frees again (values with
// at most one operand slot, field placeholders, section instances, output nodes), held by
// the run for its next rows instead of going back to the heap each time. A record taken back
// is what the heap would give (zero-filled). A held record is no live record: it is wiped as
// a freed one is, and the sanitizer build poisons it until it is taken. At most KEPREC
// records of a kind are held; frectx frees them all.
enum : uint8_t { RK_VAL, RK_VRT, RK_IST, RK_OBJ, RK_CNT };
struct reckep {
  void* hed[RK_CNT] = {};  // the first bytes of each held record link to the next
  uint16_t cnt[RK_CNT] = {};
};
inline constexpr uint16_t KEPREC = 256;

struct engctx {
  uint8_t typ = STR_CTX;
  uint8_t sts = 0;               // row state
  struct brk* brkhed = nullptr;  // outermost group first
  struct brk* brktal = nullptr;
  sctist* isthed = nullptr;  // ctxistlst: pending instances in row order
  sctist* isttal = nullptr;
  sctist* curist = nullptr;  // instance of the row being processed
  sctist* ahdist = nullptr;  // instance of the row read ahead
  uint16_t inpeof = 0;
  uint16_t inpeofahd = 0;
  uint16_t ftrpnd = 0;
  inp* qry = nullptr;
  char** filspc = nullptr;   // what the output goes to: the file or device names
  uint32_t rowcnt = 0;       // rows made current so far
  engsct* scthed = nullptr;  // engine sections, newest first
  engsct* rptftr = nullptr;
  engsct* rpthdr = nullptr;
  engsct* bdy = nullptr;
  engsct* cursct = nullptr;
  VBL* vblhed = nullptr;  // ctxvbllst
  VBL* vbltal = nullptr;
  VBL* truvbl = nullptr;
  val* truval = nullptr;
  VBL* flsvbl = nullptr;
  val* flsval = nullptr;
  VBL* onevbl = nullptr;
  val* oneval = nullptr;
  VBL* zervbl = nullptr;
  val* zerval = nullptr;
  COD* curass = nullptr;  // the assignment being compiled
  // Set by the compiler's section questions on an internal error, so that the field's
  // translation fails after a chain of them; cleared as each field's compiling begins.
  bool xfail = false;
  uint16_t tmpcnt = 0;
  engsct* paghdr = nullptr;
  engsct* pagftr = nullptr;
  engsct* bck = nullptr;
  COD* curcod = nullptr;        // the record being executed
  sctist* outist = nullptr;     // the instance being output
  sctist* pagisthed = nullptr;  // pagistlst
  sctist* pagisttal = nullptr;
  uint16_t flg = 0;
  wndsys* wnd = nullptr;
  VBL* litvbl = nullptr;  // literal variables, through ctxvbllst
  bckrpt* rpt = nullptr;  // output state of this report
  engsct* crscolftr = nullptr;
  VBL* crscolvbl = nullptr;
  uint16_t crscnt = 0;
  lst crslst;  // crsval, sorted ascending
  appctx* app = nullptr;
  lst crsidxlst;  // crsidxent, in creation order
  uint16_t* crsidxvec = nullptr;
  sctist* pagist = nullptr;  // the instance a page section is computed for
  crsval* crsinscac = nullptr;
  crsval* crsfndcac = nullptr;
  reckep kep;
};

// ---------------------------------------------------------------------------------------
// Creating and freeing

// A zero-filled record of the type's layout plus `extra` bytes, byte 0 = the type; null when
// memory runs out or the type is not one to create (internal error).
void* crestr(appctx* app, uint8_t typ, uint16_t extra);
void* crestrtyp(appctx* app, uint8_t typ);
template <class T>
T* crestrtyp(appctx* app, uint8_t typ) {
  return static_cast<T*>(crestrtyp(app, typ));
}
int creist(engctx* ctx, sctist** out);
int creval(engctx* ctx, VBL* vbl, val** out, uint8_t opdcnt);
int crecod(engctx* ctx, COD** out, uint16_t cod, int all, int chg, int don, uint8_t opdcnt);
int crecodsct(engctx* ctx, COD** out, engsct* sct, VBL* res, uint16_t cod, int all, int chg, int don);
void appcodsct(engsct* sct, COD* rec);
// Links `node` behind the last of the nodes chained through their first field.
void applstend(void* first, void* node);

// Frees a record by its structure type with what it owns. The record must not be null.
void frestr(appctx* app, void* rec);
// The same, with the records of the keeper's kinds (the record's own and those it frees
// along) held by the keeper while it has room.
void frestrkep(appctx* app, reckep* kep, void* rec);
// A zero-filled record of the keeper's kind, a held one when there is one; null when memory
// runs out.
void* takrec(engctx* ctx, uint8_t knd);
// Holds a record of the keeper's kind (whatever it owns already released), or frees it
// when the keeper is full or null.
void keprec(appctx* app, reckep* kep, uint8_t knd, void* rec);
// Frees every record the keeper holds.
void frereckep(appctx* app, reckep* kep);
// Unlinks a value from its variable's value list and frees it.
void freval(engctx* ctx, val* v);
// Releases what a value's payload holds (a Text's buffer, a BucketTable's reference).
int frevaldat(appctx* app, val* v);
// Overwrites the text, terminator included, with 0xFF and frees it; null is ignored.
void wipfretxt(appctx* app, char* txt);
void wipfreblk(appctx* app, void* blk, uint16_t count);

// The release pass after each row cycle and at the end of a run.
int fvd(engctx* ctx);
// The release pass after a page section has been computed.
int fvdp(engctx* ctx, engsct* sct);
// Frees a run context and all it owns.
int frectx(engctx* ctx);

// ---------------------------------------------------------------------------------------
// Engine codes and trace names

enum : uint16_t {
  COD_VBLDEF = 2,
  COD_DATTYP = 3,
  COD_OUTDATTYP = 4,
  COD_BRKDEF = 5,
  COD_SCTDEF = 6,
  COD_RWLBEG = 7,
  COD_CONDEF = 8,
  COD_CLEAR = 11,
  COD_COLVBL = 12,
  COD_CONVBL = 13,
  COD_PRMVBL = 14,
  COD_SYSVBL = 15,
  COD_USRVBL = 16,
  COD_LITBOL = 17,
  COD_LITFLT = 18,
  COD_LITINT = 19,
  COD_LITTXT = 20,
  COD_SCTBDY = 21,
  COD_SCTGRPFTR = 22,
  COD_SCTGRPHDR = 23,
  COD_SCTRPTFTR = 24,
  COD_SCTRPTHDR = 25,
  COD_VBLREF = 27,
  COD_PAGENUMBER = 28,
  COD_DATE = 29,
  COD_TIME = 30,
  COD_ADD = 31,
  COD_DIVIDE = 32,
  COD_MULTIPLY = 33,
  COD_POWER = 34,
  COD_SUBTRACT = 35,
  COD_NEGATE = 36,
  COD_FLS = 37,
  COD_TRU = 38,
  COD_FSTROW = 39,
  COD_LSTROW = 40,
  COD_EQL = 41,
  COD_NEQ = 42,
  COD_GEQ = 43,
  COD_GTR = 44,
  COD_LEQ = 45,
  COD_LSS = 46,
  COD_ANF = 47,
  COD_OR = 48,
  COD_NOT = 49,
  COD_AVERAGE = 50,
  COD_COUNT = 51,
  COD_PERCENTOFTOTAL = 52,
  COD_RANK = 53,
  COD_SUM = 54,
  COD_OBJLST = 55,
  COD_OUTTTY = 56,
  COD_RWLEND = 57,
  COD_ASS = 58,
  COD_BRK = 59,
  COD_CAS = 60,
  COD_IF = 61,
  COD_ELS = 62,
  COD_FOR = 63,
  COD_NOP = 64,
  COD_OUTSCT = 65,
  COD_SELONE = 66,
  COD_SWT = 67,
  COD_NO_OUT = 68,
  COD_VBLREFCON = 69,
  COD_OUTONC = 70,
  COD_RUNNINGSUM = 71,
  COD_LITNUL = 72,
  COD_ISNULL = 73,
  COD_STM = 74,
  COD_RED = 75,
  COD_FILSPC = 76,
  COD_JOI = 77,
  COD_JOIPAR = 78,
  COD_JOICHD = 79,
  COD_PRC = 80,
  COD_CAL = 81,
  COD_OUTVAL = 82,
  COD_RPTEND = 83,
  COD_GOT = 84,
  COD_SEL = 85,
  COD_ROUND = 96,
  COD_RUNNINGCOUNT = 97,
  COD_DATETONUMBER = 100,
  COD_DATETOTEXT = 101,
  COD_NUMBERTODATE = 102,
  COD_NUMBERTOTEXT = 103,
  COD_TEXTTONUMBER = 104,
  COD_TEXTTODATE = 105,
  COD_MONTH = 106,
  COD_DAY = 107,
  COD_YEAR = 108,
  COD_YMDTODATE = 109,
  COD_MAX = 110,
  COD_MAX2 = 111,
  COD_MIN = 112,
  COD_MIN2 = 113,
  COD_MODULO = 114,
  COD_ABSOLUTEVALUE = 115,
  COD_DOWNCASE = 116,
  COD_UPCASE = 117,
  COD_TRIM = 118,
  COD_TRUNCATE = 119,
  COD_LENGTH = 120,
  COD_CONCATENATE = 121,
  COD_PROPER = 122,
  COD_SEARCH = 123,
  COD_EXTRACT = 124,
  COD_LOOKUP = 125,
  COD_SQL = 126,
  COD_REPLICATE = 127,
  COD_UDF = 128,
  COD_FORMATDATE = 129,
  COD_FORMATNUMBER = 130,
  COD_BKTROW = 131,
  COD_BKTCRE = 132,
  COD_BKTEND = 133,  // bucket tables: no names
  COD_SUMAVERAGE = 134,
  COD_SERIESDONE = 135,
  COD_RUNNINGSUMCOL = 136,
  COD_AVGCOLUMN = 137,
  COD_MAXCOLUMN = 138,
  COD_MINCOLUMN = 139,
  COD_SUMCOLUMN = 140,
  COD_COUNTCOL = 141,
  COD_SUMAVGCOL = 142,
  COD_ICASE = 143,
  COD_IIF = 144,
  COD_VAR = 145,
  COD_VARP = 146,
  COD_STDEV = 147,
  COD_STDEVP = 148,
  COD_SUMVAR = 149,
  COD_SPELLNUMBER = 150,
  COD_SPELLMONEY = 151,
  COD_LOG = 152,
  COD_ADDDAYS = 153,
  COD_ADDWEEKS = 154,
  COD_ADDMONTHS = 155,
  COD_ADDYEARS = 156,
  COD_EXP = 157,
  COD_QUARTER = 158,
  COD_SUBDAYS = 159,
  COD_SUBWEEKS = 160,
  COD_SUBMONTHS = 161,
  COD_SUBYEARS = 162,
  COD_DAYSBETWEEN = 163,
  COD_DAYOFWEEK = 164,
  COD_IN = 165,
  COD_MONTHSBETWEEN = 166,
  COD_WEEKSBETWEEN = 167,
  COD_WEEKOFMONTH = 168,
  COD_YEARSBETWEEN = 169,
  COD_TRILLEFT = 170,
  COD_DAYNAME = 171,
  COD_MONTHNAME = 172,
  COD_FV = 173,
  COD_PMT = 174,
  COD_PV = 175,
  COD_SWAP = 176,
  COD_WORDCOUNT = 177,
  COD_WORD = 178,
  COD_STUFF = 179,
  COD_RUNNINGDATETIME = 180,
  COD_VARCOL = 181,
  COD_VARPCOL = 182,
  COD_STDEVCOL = 183,
  COD_STDEVPCOL = 184,
  COD_HALF = 185,
  COD_PREVIOUS = 186,
  COD_SUMVARCOL = 189,
};

// The trace name of an engine code (static text); "" and an "Unknown" trace line for a
// code without one. Only codes whose upper 16 bits are 0 are named.
const char* getcodnam(appctx* app, int32_t cod);
// The name of the field whose formula produced the record; "?" when a link is missing.
const char* getcodfldnam(const COD* rec);
void wrtlogvbl(appctx* app, const VBL* vbl);
void wrtlogstr(appctx* app, const void* rec);
// The section's short caption and its text ("%s %s").
void wrtlogsctcap(engctx* ctx, docobj* sct);
// The caption of an engine section's section object, or "0:0" when it has none.
void wrtlogengsct(engctx* ctx, const engsct* sct);

// The two halves of a record address as the traces write it ("%x:%x").
inline unsigned ptrseg(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) >> 32); }
inline unsigned ptroff(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu); }

// ---------------------------------------------------------------------------------------
// Trace dumps (the caller tests the trace letter)

// The compiled report: every section's code list, in report order.
void dmprpt(engctx* ctx);
void dmpcodlst(engctx* ctx, const COD* first);
void dmpcod(engctx* ctx, const COD* rec);
void dmpvbl(engctx* ctx, const VBL* vbl);
void dmpsctdon(engctx* ctx, const VBL* vbl);
void dmpval(engctx* ctx, const val* v);
void dmpvalitm(engctx* ctx, const val* v);
void dmpitm(engctx* ctx, const ITM* itm);
void prtitm(engctx* ctx, const ITM* itm);
void dmpist(engctx* ctx, const sctist* ist);
void dmpistlst(engctx* ctx);
void dmpvarref(engctx* ctx, const varblk* ref);
void dmpvarreftxt(engctx* ctx, const varreftxt* vrt);
// The text, or "NULL" for a null pointer.
const char* nultxt(const char* txt);

// ---------------------------------------------------------------------------------------
// Rounding, sorting, datatype names

// Rounds to n decimal places, halves away from zero (n < 0: tens, hundreds...).
void rnddbl(double* x, int n);
// Truncates toward zero to n decimal places.
void trndbl(double* x, int n);
// Truncates toward zero to a multiple of the step (0 for a step of 0).
void trnstp(double* x, double stp);
// Sorts the keys ascending by the datatype, moving the items along: a key points at an
// Integer's or a double's payload, or is the text of a Text. Not stable.
void srtptr(engctx* ctx, void** keys, void** items, uint32_t n, uint8_t dattyp);
// Loads the display names of the value datatypes (texts S_TYPINT + code) into dattypnam, in
// the order Integer, Text, Number, Boolean, Date, Unknown, BucketTable.
int lodtypnam(appctx* app);
extern char* dattypnam[7];
