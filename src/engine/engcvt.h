// Value conversions: engine values from one datatype into another by the conversion table,
// numbers and dates as text through display pictures, numbers and dates read from text,
// the date routines of the formula language, the check of typed parameter texts, dates in
// and out of the SQL timestamp form, and the datatype names.
//
// Every picture-driven formatting and reading goes through the database library's picture
// calls; a caller's picture first passes through the named-picture look-up (getfmtcod), so
// "Short Date" and "GD" are one picture. "GD", the Control Panel short-date form, is the
// picture wherever a date becomes text or text a date and no picture is given. A Date is a
// Julian day number with the time of day as its fraction; 0 to 1 is a time of day alone.
//
// A NULL source converts into a NULL of the target's datatype. Conversions return 1, or 0
// after showing their own message (through dspmsglog, so it also reaches the trace log).
#pragma once

#include <cstdint>

struct appctx;
struct engctx;
struct val;

// Valid dates: 1 January of year 1 up to, not including, 1 January 10000; or a time of day.
inline constexpr double DATMIN = 1721426.0;
inline constexpr double DATEND = 5373485.0;

// Value conversions into the datatype the target already has. cvtanyany hands a Text
// source's buffer over to a Text target (the source must not free it afterwards);
// cvtanycpy always copies.
int cvtanyany(engctx* ctx, val* src, val* dst);
int cvtanycpy(engctx* ctx, val* src, val* dst);
int cvtitmlng(engctx* ctx, val* src, val* dst);  // into Integer
int cvtitmdbl(engctx* ctx, val* src, val* dst);  // into Number
int cvtanystr(engctx* ctx, val* src, val* dst);  // into Text
int cvtanybol(engctx* ctx, val* src, val* dst);  // into Boolean
int cvtanydbl(engctx* ctx, val* src, val* dst);  // into Date
int cnvbkt(engctx* ctx, val* src, val* dst);     // into BucketTable
// Copies a value: the target's payload is released first, then it takes the source's
// datatype and a copy of its payload.
int cpyv(engctx* ctx, const val* src, val* dst);
// A text into a value of the target's datatype (parameter values).
int ctv(engctx* ctx, const char* txt, const char* pic, val* dst);
// Formats a value with a user picture into an empty Text target.
int prcpic(engctx* ctx, const char* pic, const val* src, val* dst);

// Texts and numbers. The out texts are new heap texts.
int cvtdatstr(appctx* app, double dat, const char* pic, char** out);
int cvtnumstr(engctx* ctx, double num, const char* pic, char** out);
int cvtstrdat(appctx* app, const char* txt, const char* pic, double* out);
int cvtstrnum(engctx* ctx, const char* txt, const char* pic, double* out);
// Reads a text with a picture code; an empty text is 0.0. The double is stored whatever
// the library's status says.
int wctd(appctx* app, const char* txt, const char* piccod, double* out);
// The library's text (valid until its next call), or null.
const char* fmtdblpic(appctx* app, double num, const char* piccod);
// fmtdblpic after the date range check (message S_DATVAL for a date out of range).
const char* fmtdatpic(appctx* app, double dat, const char* piccod);
// Judges the library's status of the last conversion; on failure *errtxt is its error text.
int chkcvtsts(appctx* app, const char** errtxt);
char* stpsep(appctx* app, const char* txt);
int isnumtxt(const char* txt);
// The display text of a fetched value (the library's text, not a copy).
int cvtvaltxt(appctx* app, uint8_t dattyp, const char* txt, double dbl, const char** out);
// Checks a typed parameter text; refuses with its own message.
int cct(appctx* app, uint8_t dattyp, const char* txt, const char* pic);
// The picture of a Date parameter's value text: the short-date form of [intl] with its year
// in four digits, so that every value reads back as the same day (a two-digit year loses
// its century: 1 January of year 1 would read back as 2001).
void prmdatpic(char* out, uint16_t size);
// A "GD" date text to the SQL timestamp form and back (new heap texts, or null).
char* cvtdatsql(appctx* app, const char* txt);
char* cvtsqldat(appctx* app, const char* txt);
extern const char* const SQLDATPIC;

// Date routines.
int getdatday(engctx* ctx, double dat, int16_t* out);
int getdatmon(engctx* ctx, double dat, int16_t* out);
int getdatyr(engctx* ctx, double dat, int16_t* out);
// A date from year, month and day; months and days outside their range run on.
int mkdatymd(engctx* ctx, int32_t yr, int32_t mon, int32_t day, double* out);
int getdattdy(engctx* ctx, double* out);
double gettimday();
int getdatnow(engctx* ctx, double* out);
void wrtlogdat(engctx* ctx, double dat);

// The display name of a datatype ("Unknown" for codes outside the model), from the table
// that lodtypnam fills at start-up.
const char* getdattypnam(uint8_t dattyp);
