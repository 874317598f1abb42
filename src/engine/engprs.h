// The formula scanner and parse driver.
//
// One scanner and one table-driven LALR(1) parser recognise every formula of a report. The
// tables are made at build time from the grammar in engprs.y (bison's construction, read
// by build/mkprstbl); the driver walks them and calls the semantic action of each reduced
// rule (engllr), which builds the parse tree and checks datatypes. A parse runs over a work
// copy of the formula that ends with the end marker PRSEND; the scanner upper-cases
// identifiers in that copy. The scanner and driver state is the program context's parse
// record (prssta, core/prssta.h): one formula is parsed at a time, and no action starts
// another parse.
//
// This header includes nothing of the program, so build tools can read the terminal names.
#pragma once

#include <cstdint>

struct appctx;
struct prssta;
struct prsstt;

// The end marker of a work copy, in place of the terminating zero.
inline constexpr char PRSEND = 0x1A;

// Character classes of the scanner.
enum : uint8_t {
  CHC_IDN = 0,  // identifier start and continuation: letters and '_'
  CHC_DIG = 1,  // digit
  CHC_OPR = 2,  // operator character: + - * / % | ! ^ & < = > : .
  CHC_PCT = 3,  // punctuator: ( [ { } ] ) ; , ?
  CHC_BLK = 4,  // blank, skipped: space and tab
  CHC_OTH = 5,  // every other byte
  CHC_QUO = 6,  // quote, starts a string: ' and "
  CHC_EOL = 7,  // line break, skipped: LF, CR and 0x1E
  CHC_END = 8,  // the end marker
};

// Token kinds of scntok; the non-negative kinds are also the terminals of the same number.
enum : int {
  TOK_OTH = 0,      // run of other characters
  TOK_IDN = 1,      // identifier
  TOK_OPR = 2,      // run of operator characters
  TOK_PCT = 3,      // punctuator
  TOK_NUM = 4,      // number (digits with a point)
  TOK_INT = 5,      // integer
  TOK_STR = 6,      // string
  TOK_END = 7,      // the end marker
  TOK_BADSTR = -6,  // a string not closed before a line break or the end
  TOK_BADCMT = -7,  // a comment not closed before the end
};

// Result codes of runlalr and prsfml; each is also the id of its message.
enum : int {
  PRS_OK = 0,
  PRS_LONG = 1300,    // "Expression too long.": the parse stack is full
  PRS_SYNTAX = 1302,  // "Incorrect expression."
  PRS_SYMBOL = 1303,  // "Invalid symbol in expression.": unterminated string or comment
  PRS_ACTION = 1304,  // a semantic action refused the formula (it showed its own message)
};

// The terminals: 0-7 are the pseudo-terminals of the token kinds, the others the texts the
// scanner recognises (keywords in upper case), numbered as the grammar's tables use them.
inline constexpr int TRMCNT = 118;
inline constexpr const char* trmnam[TRMCNT] = {"<error>",
                                               "<identifier>",
                                               "<operator>",
                                               "<punctuator>",
                                               "<number>",
                                               "<integer>",
                                               "<string>",
                                               "<eof>",
                                               "OR",
                                               "AND",
                                               "=",
                                               "<>",
                                               "<",
                                               ">",
                                               ">=",
                                               "<=",
                                               "NOT",
                                               "+",
                                               "-",
                                               "*",
                                               "/",
                                               "ABSOLUTEVALUE",
                                               "(",
                                               ")",
                                               "ABS",
                                               "ADDDAYS",
                                               ",",
                                               "ADDWEEKS",
                                               "ADDMONTHS",
                                               "ADDYEARS",
                                               "AVG",
                                               "AVERAGE",
                                               "BUCKETTABLE",
                                               "CASE",
                                               "COUNT",
                                               "SYSTEMDATE",
                                               "DATETONUMBER",
                                               "DATETOTEXT",
                                               "DAY",
                                               "DAYNAME",
                                               "DAYOFWEEK",
                                               "DAYSBETWEEN",
                                               "DOWNCASE",
                                               "EXP",
                                               "EXTRACT",
                                               "FIELDNAME",
                                               "FORMATDATE",
                                               "FORMATNUMBER",
                                               "FV",
                                               "HALF",
                                               "ICASE",
                                               "IF",
                                               "IIF",
                                               "INRANGE",
                                               "ISNULL",
                                               "LENGTH",
                                               "LOG",
                                               "LOOKUP",
                                               "MAX2",
                                               "MIN2",
                                               "MAX",
                                               "MIN",
                                               "MODULO",
                                               "MONTH",
                                               "MONTHNAME",
                                               "MONTHSBETWEEN",
                                               "NUMBERTOTEXT",
                                               "NUMBERTODATE",
                                               "PAGENUMBER",
                                               "PERCENTOFTOTAL",
                                               "PI",
                                               "PMT",
                                               "POWER",
                                               "PREVIOUS",
                                               "PROPER",
                                               "PV",
                                               "QUARTER",
                                               "RANK",
                                               "REPLICATE",
                                               "ROUND",
                                               "RUNNINGCOUNT",
                                               "RUNNINGDATETIME",
                                               "RUNNINGSUM",
                                               "SEARCH",
                                               "SQL",
                                               "SUBDAYS",
                                               "SUBWEEKS",
                                               "SUBMONTHS",
                                               "SUBYEARS",
                                               "SUM",
                                               "SYSTEMDATETIME",
                                               "SWAP",
                                               "TEXTTODATE",
                                               "TEXTTONUMBER",
                                               "SPELLNUMBER",
                                               "SPELLMONEY",
                                               "STDEV",
                                               "STDEVP",
                                               "STUFF",
                                               "SYSTEMTIME",
                                               "TRIM",
                                               "TRIMLEFT",
                                               "TRIMRIGHT",
                                               "TRUNCATE",
                                               "UPCASE",
                                               "VAR",
                                               "VARP",
                                               "WEEKOFMONTH",
                                               "WEEKSBETWEEN",
                                               "WORDCOUNT",
                                               "WORD",
                                               "YEAR",
                                               "YEARSBETWEEN",
                                               "YMDTODATE",
                                               "KEY",
                                               "NONKEY",
                                               "REPORT",
                                               "BODY"};

// 1 when the name equals one of the terminal names, ignoring case (keywords, operator texts
// and the pseudo-terminal names alike), else 0. The name checks of report variables use it.
int chkrsvwrd(const char* name);

// The parse record of the program's context (getappctx): the scanner and driver state,
// the semantic stack, the field being compiled.
prssta& prsof();

// Fills the class table; the first parse of the program run does it (nulxpr).
void inichrcls();
uint8_t getchrcls(unsigned char c);

// The next token of the work copy: its kind; s.tok and s.cur are left around it.
int scntok(prsstt& s);
// The terminal of the identifier token just scanned.
int fndtrm(const prsstt& s);
// The terminal of the operator or punctuator token just scanned (kind given): the longest
// prefix that is a terminal name; the cursor moves behind that prefix. Without one the
// cursor stays behind the whole run and the token is <operator> or <punctuator>.
int fndoprtrm(prsstt& s, int kind);

// The driver: one parse of the work copy from the cursor on. A result code.
int runlalr(prssta& p);

// One parse of a prepared work copy (ending with PRSEND). Shows the message of a failure
// (S_XPRLNG, S_BADXPR, S_BADSYM; a failing action has shown its own) and gives the result code and the
// error offset in bytes from the start of the text (-1 when there is none). 1 when the
// formula was accepted, else 0.
int prsfml(appctx* app, char* text, int32_t* erroff, int* rslcod);

// The sections of the active report in list order: from null the first, then each one's
// next; null when there are no more.
struct docobj;
void scttyp(appctx* app, docobj** sct);
// The group levels of the active report, for the section arguments of formulas: the
// highest level of its group headers and footers, one more when its crosstab has a column
// field; and the level of a break field (0 when the name breaks no group).
int cntgrplev(appctx* app);
int fndgrplev(appctx* app, const char* name);

// The numeric datatype two operands are computed in: Number when either is a Number, else
// Integer when either is an Integer; anything else is an internal error. 1/0.
struct engctx;
int mngdattypnum(engctx* ctx, uint8_t a, uint8_t b, uint8_t* out);
