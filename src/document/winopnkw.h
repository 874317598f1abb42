// Inside the report-file reader's control words (winopnkw*.cpp), included by nothing else:
// the reading context of one word, the helpers the actions share, and the actions, grouped
// by the record they fill. The table that maps each word to its action is in winopnkw.cpp.
//
// An action is handed the context and the number its table row gives it (a flag bit, a
// section kind, a face family, an alignment, a datatype; 0 when it takes none). It returns
// 1 to go on and 0 to stop the reading, having said why.
#pragma once

#include <cstdint>

#include "document/winopn.h"

struct coldef;
struct pgh;
struct sctatr;

// The reading context of one word: where its text comes from, the active session, the word
// and its numeric parameter, paste mode, and the reader's state.
struct kwctx {
  appctx* app;
  int fd;
  redbuf* buf;
  rptses* ses;
  const char* wrd;
  int32_t prm;
  bool paste;
  redsta* red;
};

using kwdact = int (*)(kwctx& k, uint16_t arg);

// ---- texts and numbers (winopnkw.cpp) ----

// A plain text of at most 255 characters (line ends dropped); with its trailing blanks cut
// for names.
void pln(kwctx& k, char* out);
void plnnam(kwctx& k, char* out);
// A long text (multi-line with nl) into a heap field of the current record, which has none
// when dst is null (the text is read and dropped); out of memory stops the reading.
int lngto(kwctx& k, char** dst, int nl);
// A plain text copied into a heap field; out of memory leaves it out.
int plnto(kwctx& k, char** dst);
// The text of a word whose number gives its length after its escapes: read up to the brace
// that closes its group into a new heap string *out. 0 after redbad (the length out of
// range: badlen; the text longer: toolong) or when memory runs out.
int redsiz(kwctx& k, const char* badlen, const char* toolong, char** out);
// Numbers of a text, read with atol rules, separated by blanks or by tabs: up to max of
// them into v; the count read. *rest points after the last one read.
int rednums(const char* s, int32_t* v, int max, const char** rest = nullptr);
// The tab-separated fields of a text, in place: up to max of them.
int spltab(char* s, char** fld, int max);
// Lengths a report holds: 0 to the largest page length; coordinates of its graphics and
// sections stay within a range where sums of them cannot overflow.
bool inlen(int32_t v);
bool incrd(const int32_t* v, int n);
inline uint16_t u16(int32_t v) { return static_cast<uint16_t>(v); }

// ---- the current records (winopnkw.cpp) ----

// The newest query of the session (the head of its list).
inp* curqry(kwctx& k);
// The current paragraph, when there is a current section.
pgh* curpgh(kwctx& k);
sctatr* cursctrec(kwctx& k);
coldef* getsty(kwctx& k, uint16_t sty);
datobj* fndvar(kwctx& k, const char* nam);
// A field block that refers to a variable, with a copy of its picture; the variable counts
// one more use. Null when memory runs out (no message).
varblk* crefld(kwctx& k, datobj* var);

// Every word that carries nothing the reader keeps.
int ignword(kwctx& k, uint16_t);

// ---- the report: page, report flags, document information, version (winopnkwrpt.cpp) ----

int lftmrgword(kwctx& k, uint16_t);
int rgtmrgword(kwctx& k, uint16_t);
int topmrgword(kwctx& k, uint16_t);
int btmmrgword(kwctx& k, uint16_t);
int pagwidword(kwctx& k, uint16_t);
int paghgtword(kwctx& k, uint16_t);
int lndscpword(kwctx& k, uint16_t);
int colsword(kwctx& k, uint16_t);
int colsxword(kwctx& k, uint16_t);
int ctrcolword(kwctx& k, uint16_t);
int rptflg2word(kwctx& k, uint16_t bits);
int authorword(kwctx& k, uint16_t);
int titleword(kwctx& k, uint16_t);
int doccomword(kwctx& k, uint16_t);
int prmnamword(kwctx& k, uint16_t);
int stpword(kwctx& k, uint16_t rev);     // 0 the creation stamp, 1 the revision stamp
int stpfldword(kwctx& k, uint16_t fld);  // 0 year, 1 month, 2 day, 3 hour, 4 minute
int descword(kwctx& k, uint16_t);
int verword(kwctx& k, uint16_t);
int subverword(kwctx& k, uint16_t);
int demoword(kwctx& k, uint16_t);
int skpword(kwctx& k, uint16_t);

// ---- variables, macros, the crosstab definition (winopnkwrpt.cpp) ----

int varword(kwctx& k, uint16_t);
int colnumword(kwctx& k, uint16_t);
int colnamword(kwctx& k, uint16_t);
int lenword(kwctx& k, uint16_t);
int typword(kwctx& k, uint16_t typ);
int bktword(kwctx& k, uint16_t);
int expword(kwctx& k, uint16_t);
int expcrword(kwctx& k, uint16_t);
int prmword(kwctx& k, uint16_t);
int dftprmword(kwctx& k, uint16_t);
int mcrword(kwctx& k, uint16_t);
int mcrtxtword(kwctx& k, uint16_t);
int mcrprmword(kwctx& k, uint16_t);
int ctrowword(kwctx& k, uint16_t);
int ctcolword(kwctx& k, uint16_t);

// ---- text: character format, paragraphs, tables, fields, subreports (winopnkwtxt.cpp) ----

int facword(kwctx& k, uint16_t);
int famword(kwctx& k, uint16_t fam);  // a font-table entry of the family
int fsword(kwctx& k, uint16_t);
int styword(kwctx& k, uint16_t sty);  // 2 italic, 4 underline
int bldword(kwctx& k, uint16_t);
int plainword(kwctx& k, uint16_t);
int clrword(kwctx& k, uint16_t);
int parword(kwctx& k, uint16_t);
int pardword(kwctx& k, uint16_t);
int alnword(kwctx& k, uint16_t aln);
int txttrnword(kwctx& k, uint16_t);
int noblkword(kwctx& k, uint16_t);
int pagword(kwctx& k, uint16_t);
int slword(kwctx& k, uint16_t);
int elmpghword(kwctx& k, uint16_t);
int brdword(kwctx& k, uint16_t bits);
int brdwidword(kwctx& k, uint16_t);
int cellword(kwctx& k, uint16_t);
int intblword(kwctx& k, uint16_t);
int rowword(kwctx& k, uint16_t);
int colword(kwctx& k, uint16_t);
int qlwcolword(kwctx& k, uint16_t);
int qlwcoldefword(kwctx& k, uint16_t);
int varrefword(kwctx& k, uint16_t);
int picword(kwctx& k, uint16_t);
int fldflgword(kwctx& k, uint16_t bits);
int subrptword(kwctx& k, uint16_t);
int subprmword(kwctx& k, uint16_t);
int subflgword(kwctx& k, uint16_t bits);

// ---- sections and their graphics (winopnkwsct.cpp) ----

int sctword(kwctx& k, uint16_t knd);
int sctflgword(kwctx& k, uint16_t bits);
int txthgtword(kwctx& k, uint16_t);
int nstlevword(kwctx& k, uint16_t);
int blkcntword(kwctx& k, uint16_t);
int sctoffword(kwctx& k, uint16_t);
int sctrctword(kwctx& k, uint16_t);
int grpbyword(kwctx& k, uint16_t);
int grpvblword(kwctx& k, uint16_t);
int prtmsgword(kwctx& k, uint16_t);
int linword(kwctx& k, uint16_t);
int rctword(kwctx& k, uint16_t);
int bmpword(kwctx& k, uint16_t);

// ---- queries (winopnkwqry.cpp) ----

int inptypword(kwctx& k, uint16_t);
int qryword(kwctx& k, uint16_t);
int hdrlinword(kwctx& k, uint16_t);
int delword(kwctx& k, uint16_t);
int qrynamword(kwctx& k, uint16_t);
int netprmword(kwctx& k, uint16_t);
int noshoresword(kwctx& k, uint16_t);
int qrytblword(kwctx& k, uint16_t);
int idxword(kwctx& k, uint16_t tmp);  // 0 the table's index, 1 the index to create
int qrycolword(kwctx& k, uint16_t);
int qryordword(kwctx& k, uint16_t);
int qrylnkword(kwctx& k, uint16_t);
int qrycndword(kwctx& k, uint16_t);
int mapword(kwctx& k, uint16_t);
int mapcolword(kwctx& k, uint16_t);
int maptblword(kwctx& k, uint16_t);
int mapnumword(kwctx& k, uint16_t);
int bktnamword(kwctx& k, uint16_t);
