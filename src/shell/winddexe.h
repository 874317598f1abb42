// The execute interpreter: a DDE client's execute string, such as "[FILE.OPEN(a.kdf)]", read
// into a command code and its arguments and handed to the automation action of the code
// (winddeact.h). It answers in three ways: its result (0 done, 1 failed, 2 busy, which the
// server makes DDE_FACK, not processed and DDE_FBUSY), the last result text of the context
// ("DDE command succeeded", or the error), and every error text posted to the client
// (psterrfmt, which the server pushes on "KALDOERRORS").
//
// How a string is read: the command words come first, upper-cased, up to the first of
// "[. (]"; each command's reader then starts the text again, skips the command words with its
// own delimiters and reads its arguments one token at a time (getddetok). A token may be
// quoted with " or ' (a doubled quote inside stands for one); the closing "]" is no
// delimiter of the argument sets, so an argument asked for past the last one reads as "]".
// A syntax error is posted as 1909 with the offset of the token, counted from 1 in the
// text as read (quotes removed); a missing token's offset is one past the text's end. The
// tokenizer's state is a record of each call (ddetok), so nothing of one string reaches the
// next.
#pragma once

#include <cstdint>
#include <string>

#include "win16/wsprintf.h"

struct appctx;

// The tokenizer of one execute string: its heap copy (tokens are pieces of it, ended in
// place), the position reached and the copy's length.
struct ddetok {
  char* cpy = nullptr;
  char* pos = nullptr;
  uint32_t len = 0;
};

// Delimiter sets.
inline constexpr const char* DLM_WRD = "[. (]";       // command words
inline constexpr const char* DLM_PRV = "[. ()]";      // the word after FILE.PREVIEW
inline constexpr const char* DLM_ARG = "(,)";         // most arguments; skipping the command words
inline constexpr const char* DLM_XY = "(,";           // APP.MOVE and APP.SIZE
inline constexpr const char* DLM_NTF = "(,).";        // SET.NOTIFICATION's words and field
inline constexpr const char* DLM_LST = ",)";          // FILE.NEW; the section of SET.NOTIFICATION
inline constexpr const char* DLM_SQL = ")]";          // SQL texts (parentheses nest)
inline constexpr const char* DLM_CON = ",)]";         // DATABASE.CONNECT; the drive of SET.DIRECTORY
inline constexpr const char* DLM_VAL = "(,) \t\n\r";  // the value of SET.PARAMETER

// Command codes.
enum : uint8_t {
  DDC_ACTIVATE = 130,
  DDC_APPHIDE,
  DDC_APPMAX,
  DDC_APPMIN,
  DDC_APPMOVE,
  DDC_APPRESTORE,
  DDC_APPSIZE,
  DDC_SETRPTQRY = 138,
  DDC_SETSQL,
  DDC_EXPORT,
  DDC_FILECLOSE,
  DDC_FILEEXIT,
  DDC_FILENEW,
  DDC_FILEOPEN,
  DDC_PREVIEW,
  DDC_PRINT,
  DDC_SAVEAS,
  DDC_SETPRM,
  DDC_SETTITLE,
  DDC_CLOSEALL,
  DDC_WNDMAX,
  DDC_WNDMIN,
  DDC_DBCONNECT,
  DDC_DISOPEN,
  DDC_DISMIN,
  DDC_SETHELP,
  DDC_EXPORTWAIT,
  DDC_PRINTWAIT,
  DDC_PREVIEWWAIT,
  DDC_SETNTF,
  DDC_SETEXCL,
  DDC_PRTORI,
  DDC_PRTSIZE,
  DDC_PRTSRC,
  DDC_PRTDEV,
  DDC_QUICKDATA,
  DDC_MAXROWS,
  DDC_SETDIR,
};

// The execute string on the topic: 0 done, 1 failed, 2 busy. Called by the DDE server only.
int exeddestr(appctx* app, const char* topic, const char* text);
// Reads the command words and carries the command out: 1 done, 0 failed.
int prsddecmd(appctx* app, ddetok* tok, const char* text);
// The argument reader and action of a command code: 1 done, 0 failed.
int dspddecmd(appctx* app, ddetok* tok, uint8_t code, const char* text);
// The next token: with a text the tokenizer starts on a copy of it, without one it goes on.
// Null when there is none (or a quote is not closed).
char* getddetok(appctx* app, ddetok* tok, const char* text, const char* dlm, int nest);
// A token cut of trailing blanks, upper-cased with `upper`.
char* getddewrd(appctx* app, ddetok* tok, const char* text, const char* dlm, int upper);
// The 1-based offset of a token in the copy; for null, one past the copy's end.
uint32_t getddeoff(const ddetok* tok, const char* token);
// 1 while the active report is being built or a run is active (an execute is then busy).
int chkddebsy(appctx* app);
// Frees the tokenizer's copy.
void freddetok(appctx* app, ddetok* tok);

// Posts string-table text `id` with its arguments as an error (at most 599 characters,
// line feeds as blanks): the last result text, the error-posted flag, the client's
// "KALDOERRORS".
void psterrfmtv(appctx* app, unsigned id, win::FmtArgs args);
template <class... A>
void psterrfmt(appctx* app, unsigned id, const A&... a) {
  const win::FmtArg arr[] = {win::FmtArg(a)..., win::FmtArg()};
  psterrfmtv(app, id, win::FmtArgs(arr, sizeof...(A)));
}

// The execute string as the trace log and the error texts may show it: the texts after the
// database type of DATABASE.CONNECT (the login, the password among them) masked.
std::string mskddetxt(const char* text);
