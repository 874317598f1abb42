// Settings in kaldo.ini and WIN.INI.
#include "base/winini.h"

#include "base/winfnt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "ovlib/ovlib.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace {

// Reads and writes the program's settings as text keys, and carries them between the profile
// files, the application context and a report session. Most reading and writing goes through
// getinistr and wrtinistr, with small helpers turning text into numbers and On/Off bits. lodiniset
// is the main load: it sets the file name first, then the margins, view switches, regional values
// and remaining options. saviniset writes back part of these, either the margins or the switches.
constexpr const char* ksection = "definer";
constexpr const char* kininam = "kaldo.ini";

// The fixed name serves calls made before lodiniset has stored a name in the context.
const char* ininam(appctx* app) { return app->ininam ? app->ininam : kininam; }

// The view switches in the order the settings writer writes them.
struct vwkey {
  // The bits belong to the first word of the session's vwflg. One table drives both loading and
  // saving, so a switch added here is handled in both; the default matters only when loading.
  const char* key;
  uint16_t bit;
  const char* dflt;
};
constexpr vwkey vwkeys[] = {
    {"StructureWindow", VWF_STRUCT, "On"},   {"Ruler", VWF_RULER, "On"},
    {"SectionDividers", VWF_SCTDIV, "On"},   {"Margins", VWF_MARGINS, "On"},
    {"ColumnDividers", VWF_COLDIV, "On"},    {"PghMark", VWF_PGHMRK, "Off"},
    {"DisplayVarName", VWF_VARNAM, "On"},    {"VerticalRuler", VWF_VRULER, "On"},
    {"ViewWhilePrinting", VWF_VWPRT, "Off"},
};

// The number passes through a signed 16-bit value, so a stored -1 comes back as 65535.
uint16_t getiniint(appctx* app, const char* key, const char* dflt) {
  char buf[20];
  getinistr(app, key, buf, sizeof buf, dflt);
  int16_t v = 0;
  cvtstrint(buf, &v);
  return static_cast<uint16_t>(v);
}

void putiniint(appctx* app, const char* key, int value) {
  char buf[20];
  fmtstr(buf, sizeof buf, "%d", value);
  wrtinistr(app, key, buf);
}

// Hands the WIN.INI [intl] values to the database library, which builds its named pictures
// ("GD", "GC", ...) from them; a missing key keeps the value of a United States machine.
void lodintl() {
  ov::ovintl v;
  // Setting null before reading puts the library back to its own values, so those, and not the
  // ones of an earlier load, become the defaults below.
  ov::setintl(nullptr);
  ov::getintl(&v);
  struct {
    const char* key;
    char* buf;
    uint16_t size;
  } texts[] = {{"sShortDate", v.sShortDate, sizeof v.sShortDate},
               {"sLongDate", v.sLongDate, sizeof v.sLongDate},
               {"sCurrency", v.sCurrency, sizeof v.sCurrency},
               {"sThousand", v.sThousand, sizeof v.sThousand},
               {"sDecimal", v.sDecimal, sizeof v.sDecimal},
               {"sTime", v.sTime, sizeof v.sTime},
               {"s1159", v.s1159, sizeof v.s1159},
               {"s2359", v.s2359, sizeof v.s2359}};
  for (auto& t : texts) {
    // The default needs a copy of its own, because the call writes its result into the buffer the
    // default comes from.
    char dflt[sizeof v.sShortDate];
    cpystrz(dflt, t.buf, sizeof dflt);
    win::GetProfileString("intl", t.key, dflt, t.buf, t.size);
  }
  struct {
    const char* key;
    int16_t* value;
  } nums[] = {{"iCurrency", &v.iCurrency}, {"iNegCurr", &v.iNegCurr}, {"iCurrDigits", &v.iCurrDigits},
              {"iDigits", &v.iDigits},     {"iLZero", &v.iLZero},     {"iTime", &v.iTime},
              {"iTLZero", &v.iTLZero}};
  for (auto& n : nums) *n.value = static_cast<int16_t>(win::GetProfileInt("intl", n.key, *n.value));
  // The library gets the complete set in one go, after every key has been read.
  ov::setintl(&v);
}

}  // namespace

int getinistr(appctx* app, const char* key, char* buf, uint16_t size, const char* dflt) {
  return win::GetPrivateProfileString(ksection, key, dflt, buf, size, ininam(app));
}

int wrtinistr(appctx* app, const char* key, const char* value) {
  return win::WritePrivateProfileString(ksection, key, value, ininam(app));
}

void getiniflg(appctx* app, uint16_t* words, uint16_t lobit, uint16_t hibit, const char* key, const char* dflt) {
  char buf[80];
  getinistr(app, key, buf, sizeof buf, dflt);
  // The comparison is exact, so "ON" or "1" counts as off.
  bool on = cmpstr(buf, "On") == 0;
  if (lobit) words[0] = on ? (words[0] | lobit) : (words[0] & ~lobit);
  // The second word is touched only when hibit is given. Callers that pass the address of a single
  // word, as for appopt, must therefore pass 0 here.
  if (hibit) words[1] = on ? (words[1] | hibit) : (words[1] & ~hibit);
}

void putiniflg(appctx* app, uint32_t value, uint16_t lobit, uint16_t hibit, const char* key) {
  // The low word is tested against lobit and the high word against hibit; a 0 bit never matches.
  bool on = (value & lobit) || ((value >> 16) & hibit);
  wrtinistr(app, key, on ? "On" : "Off");
}

int lodiniset(rptses* ses) {
  appctx* app = ses->app;
  // The copy is made before the old name is freed, so running out of memory leaves the context and
  // the session as they were.
  char* nam = dupstr(app, kininam);
  if (!nam) return 0;
  fresiz(app, app->ininam);
  app->ininam = nam;

  lodinimrg(app, &ses->lftmrg, &ses->rgtedg, &ses->topmrg, &ses->btmmrg);
  lodinivw(ses);
  char buf[80];
  getinistr(app, "CenterColumns", buf, sizeof buf, "On");
  if (cmpstr(buf, "On") == 0) ses->rptflg |= RSF_CTRCOL;

  char msr[10];
  win::GetProfileString("intl", "iMeasure", "1", msr, sizeof msr);
  // Windows uses iMeasure 1 for English units and 0 for metric; this only picks the default for
  // the Units key read below.
  const char* untdft = msr[0] == '1' ? "Inch" : "CM";
  char sep[10];
  win::GetProfileString("intl", "sDecimal", ".", sep, sizeof sep);
  app->decsep = sep[0];
  win::GetProfileString("intl", "sThousand", ",", sep, sizeof sep);
  app->thosep = sep[0];
  lodintl();
  getinistr(app, "Units", buf, sizeof buf, untdft);
  // Only "Inch" gives 0. Both the default "CM" and the "Centimeter" that saviniset writes give 1.
  ses->unt = cmpstr(buf, "Inch") == 0 ? 0 : 1;

  app->wnd.appflg &= ~APF_EXACTNAME;
  char path[160];
  // The limit of 128 leaves room in the 160 bytes for the file name: 127 characters and the 11
  // appended make 138 and a zero.
  win::GetProfileString("OV-TARN", "TARNPATH", "", path, 128);
  if (path[0]) {
    catstrz(path, "\\OVTARN.INI", sizeof path);
    win::GetPrivateProfileString("OPTIONS", "EXACTNAME", "No", buf, sizeof buf, path);
    // Unlike the program's own switches, this one is accepted in any case.
    if (cmpstri(buf, "YES") == 0) app->wnd.appflg |= APF_EXACTNAME;
  }

  ses->snpstp = getiniint(app, "Snap", "90");
  app->ftrflg |= APX_BKTTBL;
  getinistr(app, "ShowQueryResults", buf, sizeof buf, "On");
  if (cmpstr(buf, "On") == 0) app->wnd.appflg |= APF_SHOWQRY;
  return 1;
}

void lodinimrg(appctx* app, uint16_t* lft, uint16_t* rgt, uint16_t* top, uint16_t* btm) {
  *top = getiniint(app, "TopMargin", "1440");
  *btm = getiniint(app, "BottomMargin", "1440");
  *lft = getiniint(app, "LeftMargin", "1440");
  *rgt = getiniint(app, "RightMargin", "1440");
  // A session whose page is not known yet is measured against a letter-size page.
  rptses* ses = app->wnd.actses;
  // The page is that of the active session, which need not be the session being loaded.
  uint16_t wid = ses && ses->pagwid ? ses->pagwid : 12240;
  uint16_t hgt = ses && ses->paghgt ? ses->paghgt : 15840;
  // Margins that leave no room between them are dropped as a pair: 8000 and 8000 make 16000, more
  // than 15840, so both become 0.
  if (static_cast<uint16_t>(*top + *btm) >= hgt) *top = *btm = 0;
  if (static_cast<uint16_t>(*lft + *rgt) >= wid) *lft = *rgt = 0;
}

void lodinivw(rptses* ses) {
  appctx* app = ses->app;
  // Every other option bit is cleared here. As this runs for each session loaded, a tool bar or
  // backup switch changed but not saved goes back to the file's value.
  app->appopt = 1;
  getiniflg(app, &app->appopt, APO_TOOLBAR, 0, "ToolBar", "On");
  getiniflg(app, &app->appopt, APO_BACKUP, 0, "BackupFiles", "On");
  for (const vwkey& k : vwkeys) getiniflg(app, ses->vwflg, k.bit, 0, k.key, k.dflt);
}

void lodinifnt(appctx* app) {
  const char* dflt = (app->wnd.appflg & APF_WIN310) ? "Arial" : "Helv";
  // The order gives the table indexes, so the font table must be empty on entry. The four printer
  // fonts differ in size, flags or weight, so none is merged with another even when all share one
  // face.
  static const struct {
    const char* key;
    uint16_t pts, flg, weight;
    int scronly;
  } fonts[5] = {
      {"StatusFont", 8, 0, 400, 1},
      {"BaseFont", 10, 0, 400, 0},
      {"ColumnFont", 10, FNF_UNDER, 700, 0},
      {"TitleFont", 18, 0, 400, 0},
      {"SubTitleFont", 14, FNF_ITALIC, 400, 0},
  };
  for (const auto& f : fonts) {
    char face[80];
    getinistr(app, f.key, face, sizeof face, dflt);
    fndcrefnt(app, face, f.pts, f.flg, f.weight, 2, f.scronly);
  }
}

int lodinifil(appctx* app) {
  for (int i = 0; i < 4; ++i) {
    char key[8], buf[256];
    fmtstr(key, sizeof key, "File%d", i + 1);
    getinistr(app, key, buf, sizeof buf, "");
    // A missing key leaves the slot as it is and does not end the loop.
    if (!buf[0]) continue;
    char* copy = dupstr(app, buf);
    // Files read before the failure stay in their slots.
    if (!copy) return 0;
    fresiz(app, app->rcnfil[i]);
    app->rcnfil[i] = copy;
  }
  return 1;
}

int lodinimax(appctx* app) {
  // The default of -1 tells a missing key from a stored 0; both a missing key and 1 mean
  // maximised.
  int v = win::GetPrivateProfileInt(ksection, "Maximized", -1, ininam(app));
  return v == -1 || v == 1;
}

void saviniset(rptses* ses, int margins) {
  appctx* app = ses->app;
  if (margins) {
    // rgtedg is measured from the left side of the page, so the margin is the rest: 12240 - 10800
    // = 1440.
    putiniint(app, "RightMargin", ses->pagwid - ses->rgtedg);
    putiniint(app, "LeftMargin", ses->lftmrg);
    putiniint(app, "TopMargin", ses->topmrg);
    putiniint(app, "BottomMargin", ses->btmmrg);
    return;
  }
  putiniflg(app, app->appopt, APO_TOOLBAR, 0, "ToolBar");
  putiniflg(app, app->appopt, APO_BACKUP, 0, "BackupFiles");
  for (const vwkey& k : vwkeys) putiniflg(app, ses->vwflg[0], k.bit, 0, k.key);
  wrtinistr(app, "Units", ses->unt == 1 ? "Centimeter" : "Inch");
  putiniint(app, "Snap", ses->snpstp);
}

void savinimax(appctx* app, win::HWND frm) { wrtinistr(app, "Maximized", win::IsZoomed(frm) ? "1" : "0"); }

void savinifil(appctx* app) {
  // Writing ends at the first empty slot; keys after it keep what the file already holds.
  for (int i = 0; i < 4 && app->rcnfil[i]; ++i) {
    char key[8];
    fmtstr(key, sizeof key, "File%d", i + 1);
    wrtinistr(app, key, app->rcnfil[i]);
  }
}

// This needs no context, because the file name is fixed and independent of the one in app->ininam.
void savqexini() {
  win::WritePrivateProfileString("QETXT", "FieldGuessing", "1", "zur.ini");
  win::WritePrivateProfileString("QEDBF", "FileOpenCache", "0", "zur.ini");
}
