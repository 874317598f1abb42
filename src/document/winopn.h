// The report-file reader: turns a report definition (a kdf file, plain or locked, or the
// clipboard's "QLW internal format" text) into the document of the active report session.
//
// The reader builds the document the way a user would: sections come from the section
// command, text is typed at the insertion point, fields and subreports are inserted with
// the editing operations, and each run's format is made current before its text. It works
// in three layers: a byte reader over a 1024-byte buffer (or the whole text in memory)
// with one character of put-back, also across a buffer boundary; a tokenizer that cuts
// control words and their numeric parameters and readers for the texts words carry; and
// the dispatcher prcrtfkwd over the table of the 148 control words, each with its action
// (winopnkw.cpp; the actions in winopnkw*.cpp by the record they fill). After a file is read, lodrptfil repairs what depends on the whole
// document, hands command-line parameter values to their variables, and runs the report
// query or marks it pending.
//
// Report files are outside input. Every number and length taken from a file is checked
// before it sizes or indexes anything; a violation stops the read, which is then reported
// with message S_OPNFIL, and lodrptfil leaves no half-read document behind: a failed read
// empties the session's document and forgets its file name, so nothing can save it over
// the original.
//
// The reader keeps its state in the application context (app->red, core/redsta.h): one
// report is read at a time.
#pragma once

#include <cstdint>

#include "core/redsta.h"

struct appctx;
struct rptses;
struct docobj;
struct datobj;
struct varblk;
struct subblk;
struct mcrdef;
struct inp;
struct dattim;

// The input: the bytes, their count and the read position. In file mode the bytes are a
// 1024-byte buffer that the byte reader refills; in memory mode (file handle -1) they are
// the whole text, and its end is the end of the input.
struct redbuf {
  char* byt = nullptr;
  uint16_t cnt = 0;
  uint16_t pos = 0;
};
inline constexpr uint16_t REDBUFSIZ = 1024;

inline constexpr int REDWRDSIZ = 258;  // the tokenizer's word buffer
inline constexpr int REDTXTMAX = 255;  // a plain text piece

// Sorts the control-word table; once, at start-up.
void srtkwdtbl();
// The table index of a control word, or -1 for an unknown word. The last entry found is
// kept in the reader's state, and tried first.
int fndkwd(appctx* app, const char* word);

// Reads a report file into the session's document (plain or locked). With qry the report
// query is run afterwards, else it is marked pending; with keep the view is not scrolled.
// 1 read, 0 failed (after the messages).
int lodrptfil(const char* filnam, rptses* ses, int qry, int keep);
// Reads report text from the file handle, or from memory with -1, into the active
// session's document at the insertion point. 1 when the input was read to its end, 0 when
// the reading stopped; *badhdr is 1 when the input is not a report definition.
int prsrptrtf(appctx* app, int fd, redbuf* buf, int* badhdr);
// Frees the face names the reader keeps for one read (lodrptfil does it around every file).
void frefactbl(appctx* app);
// Frees the face names and starts the reader's state afresh for a new read (of a file or a
// pasted text); the chain of subreports being opened stays.
void rstredsta(appctx* app);
// Runs one control word; 0 stops the reading. *known is 0 for a word not in the table.
int prcrtfkwd(appctx* app, int fd, const char* word, redbuf* buf, int32_t prm, int* known);

// The session of the open report window that holds the file, or null.
rptses* fndrptses(appctx* app, const char* filnam);
// Whether the file at `path` (a path of this system, links followed) is the file of an open
// report or subreport.
bool isopnrpt(appctx* app, const char* path);
// Opens a subreport file in a report window of its own; the active session stays active
// with its scroll positions and insertion point. opnrptfil's result.
int opnsubrpt(appctx* app, const char* filnam);
// Opens every subreport the session's sections name that is not open yet, and theirs in
// turn; a subreport file missing from its place is asked for ("DB_FILBAD"). A report that
// is being opened higher up the chain (one that names itself or an ancestor) is not opened
// again. 1, or 0 when a subreport could not be opened.
int opnallsub(rptses* ses);

// Queries the database for the active report: the SQL texts made again, the report query
// opened, the query-column table built and the fields bound, with "Querying database
// fields..." on the status bar meanwhile; 1/0 (the failing step has shown its message).
int runrptqry(appctx* app, int chk);
// Makes the SQL text of every generated query of the active report again, with the
// parameters' values written in; a query whose text cannot be made keeps its old one.
void updqrysql(appctx* app);

// 1 when the data file of a query's table can be found: for the database type that keeps
// its tables inside the database, by asking the database; else by opening the file.
int chktblfil(inp* qry, const char* path);
// Lets the user find the missing data files of a file-based query with generated SQL, one
// table at a time ("DB_FILBAD"); tables named by a parameter are not checked. 1 when a
// name was replaced (the report then counts as changed), 0 when none was or on Cancel.
int fnddbsfil(inp* qry);

// ---- inside the reader (winopn.cpp), for its control-word actions ----

// One byte of the input, through the locked-form transform in locked mode; 0 at its end.
int redchr(appctx* app, int fd, redbuf* buf, uint8_t* c);
// Gives the last byte read back to the input.
void putchr(appctx* app, int fd, redbuf* buf);
// A plain text piece of at most max characters into out (max + 1 bytes): line ends
// dropped unless nl, ended by an unescaped backslash or brace (given back). *more is 1
// when the piece filled the buffer. The piece's length.
int redpln(appctx* app, int fd, redbuf* buf, char* out, uint16_t max, int nl, int* more);
// A long text of any length (multi-line with nl) in a new heap string; null when memory
// runs out.
char* redlng(appctx* app, int fd, redbuf* buf, int nl);
// The text up to the brace that closes the group the word stands in (given back), at most
// lim - 1 characters into out; 0 when it does not end within them.
int redgrp(appctx* app, int fd, redbuf* buf, char* out, uint32_t lim);
// Skips the rest of the current group, its closing brace included.
void skpgrp(appctx* app, int fd, redbuf* buf);
// One word of a word list into out (size bytes, longer words are cut): 1 with a word, 0
// at the list's end.
int redwrd(appctx* app, int fd, redbuf* buf, char* out, uint16_t size);
// The tokenizer, called after a backslash: the word's name (at most 255 characters) into
// wrd (REDWRDSIZ bytes) and its numeric parameter, 0 when it has none. 0 for a word too
// long or a number beyond 32 bits.
int redtok(appctx* app, int fd, redbuf* buf, char* wrd, int32_t* prm);
// The header check: the input begins with "{\rtf1", plain or in the locked form (which
// turns locked-report mode on); the six bytes are given back to the input.
int chkhdr(appctx* app, int fd, redbuf* buf);
// Stops the reading for a malformed number or length: a trace line naming the word, 0.
int redbad(appctx* app, const char* word, const char* what, int32_t val);
