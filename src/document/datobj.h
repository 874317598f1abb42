// Report variables, picture objects and the line record.
//
// A report variable is every named value a report can show or compute: a database column,
// a formula field, a report parameter or a system value. Each is a document object of kind
// 5 in the session's variable list (no parent) whose private record is a datobj. Field
// blocks refer to variables by pointer, the expression compiler keeps its engine variable
// in them while a run is compiled, and the data-access layer binds them to result columns.
#pragma once

#include <cstdint>

#include "document/docobj.h"
#include "win16/forward.h"

struct VBL;
struct varblk;
struct vblref;
struct qryref;

// Kind flags.
enum : uint8_t {
  DKF_ONCE = 0x01,  // default field options, as a field block's
  DKF_TRIM = 0x02,
  DKF_COL = 0x04,   // a database column: its column number is stored in the report file
  DKF_USED = 0x08,  // referenced in this run
  DKF_BLNK0 = 0x10,
};
// State flags.
inline constexpr uint16_t DSF_NOMAP = 0x0004;  // the saved binding maps the database field to no column
inline constexpr uint16_t DSF_PRM = 0x0008;    // a report parameter
inline constexpr uint16_t DSF_ASK = 0x0010;    // the parameter has been asked for in this run
inline constexpr uint16_t DSF_SET = 0x0020;    // the parameter's value was given by a client command

struct datobj {
  char pic[100] = {};      // display picture text (empty = none)
  uint16_t fmtnum = 0;     // number of the display picture
  char nam[33] = {};       // unique within the report, compared ignoring case
  char* colnam = nullptr;  // the database column the variable reads
  uint16_t colnum = 0;
  uint16_t typ = 0;  // value datatype
  uint16_t len = 0;  // column length (0 = not given)
  uint16_t usecnt = 0;
  char* fml = nullptr;                          // formula text of a computed field
  vblref* reflst = nullptr;                     // variables the formula names (newest first)
  VBL* vbl = nullptr;                           // engine variable while a run is compiled
  uint8_t kndflg = 0;                           // DKF_*
  uint16_t stsflg = 0;                          // DSF_*; further bits belong to the data access and the compiler
  qryref* qrylst = nullptr;                     // queries the formula uses (newest first)
  char* tblnam = nullptr;                       // table of the bound result column
  char* dftprm = nullptr;                       // default parameter value
  uint16_t dbstyp = 0, dbsdig = 0, dbsscl = 0;  // database datatype, digits, scale
  char* desc = nullptr;
};

inline datobj* datrec(const docobj* obj) { return static_cast<datobj*>(obj->dat); }

// Picture flags.
enum : uint16_t {
  BMF_SHARED = 0x0001,   // the bitmap and packed data belong to another object too
  BMF_NATURAL = 0x0002,  // natural size
  BMF_4 = 0x0004,        // passed inverted as the loader's last argument
  BMF_8 = 0x0008,        // stored in the report file
};

// The private record of a picture object.
struct bmpdat {
  char* filnam = nullptr;           // the picture file, a DOS name as the report stores it
  win::HBITMAP bmp = nullptr;       // the device-dependent bitmap made from the file
  win::HGDIOBJ aux = nullptr;       // a second graphic object the loader keeps
  uint16_t pixwid = 0, pixhgt = 0;  // the file's size in pixels
  uint16_t wid = 0, hgt = 0;        // twips, the rectangle's size at creation
  uint16_t ldr1 = 0, ldr2 = 0;      // passed to the loader and stored in the report file
  varblk* fld = nullptr;            // the variable a database picture field shows
  uint16_t val3 = 0;                // stored in the report file after the loader values
  uint16_t flg = 0;                 // BMF_*
  void* dib = nullptr;              // the packed DIB the loader keeps
  win::HGDIOBJ pal = nullptr;       // the palette used when drawing it
};

docobj* crepicobj(appctx* app, docobj* par, const lngrct& rct);
// Creates a picture object and loads its file. A missing file is asked for ("DB_FILBAD");
// without a new place the object stays empty. One the import cannot read leaves it
// without a bitmap.
docobj* lodpicobj(appctx* app, docobj* par, const lngrct& rct, const char* filnam);
docobj* newpicobj(appctx* app, const lngrct& rct, docobj* par);
// Frees what a picture record owns (not the record).
void frebmpdat(appctx* app, bmpdat* bd);

// Creates a report variable, or updates the one of that name; null when out of memory.
docobj* credatobj(appctx* app, const char* nam, uint16_t len, const char* pic, const char* fml, uint8_t kndflg,
                  uint16_t colnum, uint16_t typ, const char* colnam);
void updatobj(appctx* app, datobj* d, const char* pic, const char* fml, uint8_t kndflg, uint16_t colnum, uint16_t typ,
              uint16_t len, const char* colnam);
void rstprmflg(appctx* app);
