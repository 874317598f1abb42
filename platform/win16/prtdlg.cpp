// The Print and Print Setup dialogs: which printer (WIN.INI's default, or one of its
// [devices] with the CUPS queues), its device mode, the pages and copies, and the printing
// context the caller gets.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win16/commdlg.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/dlgread.h"
#include "win16/dlgtmpl.h"
#include "win16/gmem.h"
#include "win16/msgbox.h"
#include "win16/printer.h"
#include "win16/profile.h"
#include "win16/resource.h"
#include "win16/window.h"
#include "win16/wsprintf.h"

namespace win {

namespace {

// Lets the user pick a printer and its settings, and hands the choice back through the caller's
// PRINTDLG. PrintDlg builds one PrtState on its stack: start fills it from the record or the
// default printer, a modal dialog edits it, and finish writes it back if the dialog ended with OK.
// Both dialog procedures reach that state through a pointer kept in DWLP_USER, and the Print
// dialog can open Setup over the same state. Printer names come from the profile, while settings
// pass through the printer driver before they are stored. The variable below holds the reason for
// the last failure.
DWORD lasterr = 0;

struct Printer {
  std::string drv, dev, port;
};

// Working copy of the choice, shared by both dialogs. prt and dm belong together: dm is what prt's
// own driver returned, so code that changes the printer must replace both.
struct PrtState {
  PRINTDLG* pd;
  Printer prt;
  DEVMODE dm{};
  std::vector<Printer> all;  // the setup dialog's list
};

// "a,b,c" into its parts, blanks after a comma skipped.
std::vector<std::string> parts(const char* s) {
  // Starting with one empty part keeps out.back() valid and means that even an empty string yields
  // v[0]. Empty parts are kept: "a,,b" gives three.
  std::vector<std::string> out(1);
  for (; *s; ++s) {
    if (*s == ',') {
      out.emplace_back();
      while (s[1] == ' ') ++s;
    } else {
      out.back() += *s;
    }
  }
  return out;
}

// Reads the "device" entry, whose order is device, driver, port, while Printer starts with the
// driver; hence the swap of v[0] and v[1]. "Laser,PSDRV,LPT1:" becomes drv PSDRV, dev Laser, port
// LPT1:. On failure *p is left as it was.
bool defprinter(Printer* p) {
  char line[256];
  GetProfileString("windows", "device", "", line, sizeof line);
  std::vector<std::string> v = parts(line);
  if (v.size() < 3 || v[0].empty()) return false;
  *p = {v[1], v[0], v[2]};
  return true;
}

std::vector<Printer> printers() {
  std::vector<Printer> out;
  std::vector<char> keys(8192);
  // A null key asks for the names of all entries in the section, each ended by a null and the list
  // by one more. The loop below stops at that empty name, so an empty section yields no printers.
  GetProfileString("devices", nullptr, "", keys.data(), int(keys.size()));
  for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) {
    char val[256];
    GetProfileString("devices", k, "", val, sizeof val);
    std::vector<std::string> v = parts(val);
    // An entry is a driver followed by its ports, and each port becomes a printer of its own:
    // "PSDRV,LPT1:,LPT2:" gives two. An entry without a port gives none.
    for (size_t i = 1; i < v.size(); ++i) out.push_back({v[0], k, v[i]});
  }
  return out;
}

// The printer's defaults, with the fields of `keep` that the printer takes.
bool defaults(const Printer& p, DEVMODE* dm, const DEVMODE* keep) {
  HDRIVER d = LoadPrinterDriver(p.drv.c_str());
  if (!d) return false;
  // The driver writes to a local first, so *dm changes only on success and callers can keep their
  // former settings when this returns false.
  DEVMODE out{};
  int rc =
      ExtDeviceMode(nullptr, d, &out, p.dev.c_str(), p.port.c_str(), keep, nullptr, DM_COPY | (keep ? DM_MODIFY : 0));
  FreePrinterDriver(d);
  if (rc < 0) return false;
  *dm = out;
  return true;
}

std::string prtname(const Printer& p) { return p.dev + " on " + p.port; }

LRESULT item(HWND dlg, int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  return SendDlgItemMessage(dlg, id, msg, wp, lp);
}
LPARAM text(const char* s) { return reinterpret_cast<LPARAM>(s); }

// ---- Print Setup ----

const struct {
  int16_t code;
  const char* name;
} papers[] = {
    {DMPAPER_LETTER, "Letter 8 1/2 x 11 in"},
    {DMPAPER_LEGAL, "Legal 8 1/2 x 14 in"},
    {DMPAPER_EXECUTIVE, "Executive 7 1/4 x 10 1/2 in"},
    {DMPAPER_TABLOID, "Tabloid 11 x 17 in"},
    {DMPAPER_LEDGER, "Ledger 17 x 11 in"},
    {DMPAPER_STATEMENT, "Statement 5 1/2 x 8 1/2 in"},
    {DMPAPER_A3, "A3 297 x 420 mm"},
    {DMPAPER_A4, "A4 210 x 297 mm"},
    {DMPAPER_A5, "A5 148 x 210 mm"},
    {DMPAPER_B4, "B4 250 x 354 mm"},
    {DMPAPER_B5, "B5 182 x 257 mm"},
    {DMPAPER_ENV_10, "Envelope #10"},
    {DMPAPER_ENV_DL, "Envelope DL"},
    {DMPAPER_ENV_C5, "Envelope C5"},
    {DMPAPER_ENV_B5, "Envelope B5"},
    {DMPAPER_ENV_MONARCH, "Envelope Monarch"},
};

// Rebuilds the paper list for printer p and selects cur if p offers it. The list is emptied first,
// so a driver that can't be loaded leaves no rows, and setuptake then finds no selection and
// passes on no paper size.
void fillpapers(HWND dlg, const Printer& p, int16_t cur) {
  item(dlg, cmb2, CB_RESETCONTENT);
  HDRIVER d = LoadPrinterDriver(p.drv.c_str());
  if (!d) return;
  // Asked without a buffer, the driver returns only the number of papers; the second call fills an
  // array of that size. The failure value -1 must be caught here, or as a DWORD it would ask for
  // about four billion entries.
  DWORD n = DeviceCapabilities(d, p.dev.c_str(), p.port.c_str(), DC_PAPERS, nullptr, nullptr);
  std::vector<WORD> codes(n == DWORD(-1) ? 0 : n);
  if (!codes.empty())
    DeviceCapabilities(d, p.dev.c_str(), p.port.c_str(), DC_PAPERS, reinterpret_cast<char*>(codes.data()), nullptr);
  FreePrinterDriver(d);
  for (WORD c : codes) {
    char buf[32];
    const char* nm = nullptr;
    for (const auto& pp : papers)
      if (pp.code == int16_t(c)) nm = pp.name;
    // A code missing from the table still gets a row, such as "Paper 300". The longest, "Paper
    // 65535", fits the buffer easily.
    if (!nm) {
      wsprintf(buf, "Paper %d", int(c));
      nm = buf;
    }
    LRESULT i = item(dlg, cmb2, CB_ADDSTRING, 0, text(nm));
    // The row carries its paper code, which setuptake reads back, so nothing depends on the order
    // of the rows.
    item(dlg, cmb2, CB_SETITEMDATA, WPARAM(i), LPARAM(c));
    if (int16_t(c) == cur) item(dlg, cmb2, CB_SETCURSEL, WPARAM(i));
  }
  // The current paper may not exist on this printer; the first one it offers is then selected.
  if (item(dlg, cmb2, CB_GETCURSEL) == CB_ERR) item(dlg, cmb2, CB_SETCURSEL, 0);
}

// The printer the setup dialog shows as chosen.
Printer chosen(HWND dlg, PrtState* st) {
  Printer p;
  // The default button counts only if the profile names a default printer. Otherwise the list row
  // decides, and without a usable row the printer in st stays.
  if (IsDlgButtonChecked(dlg, rad3) && defprinter(&p)) return p;
  LRESULT i = item(dlg, cmb1, CB_GETCURSEL);
  if (i != CB_ERR) {
    auto k = size_t(item(dlg, cmb1, CB_GETITEMDATA, WPARAM(i)));
    // Item data is an index into st->all. A CB_ERR result turns into a huge size_t and fails this
    // test too.
    if (k < st->all.size()) return st->all[k];
  }
  return st->prt;
}

void setupinit(HWND dlg, PrtState* st) {
  st->all = printers();
  Printer def;
  bool hasdef = defprinter(&def);
  SetDlgItemText(dlg, stc1, hasdef ? ("(" + prtname(def) + ")").c_str() : "(none)");
  int cur = -1;
  for (size_t k = 0; k < st->all.size(); ++k) {
    LRESULT i = item(dlg, cmb1, CB_ADDSTRING, 0, text(prtname(st->all[k]).c_str()));
    // The index ties the row to st->all for chosen(), so that vector must not be reordered while
    // the dialog is open.
    item(dlg, cmb1, CB_SETITEMDATA, WPARAM(i), LPARAM(k));
    const Printer& p = st->all[k];
    // cur is a row number taken while the list is still being filled. It stays right because the
    // template's list has no CBS_SORT, so later rows don't move earlier ones.
    if (p.dev == st->prt.dev && p.port == st->prt.port) cur = int(i);
  }
  bool isdef = hasdef && def.dev == st->prt.dev && def.port == st->prt.port;
  // A printer that isn't in the list also shows as the default choice, with the list resting on
  // its first row.
  CheckRadioButton(dlg, rad3, rad4, isdef || cur < 0 ? rad3 : rad4);
  item(dlg, cmb1, CB_SETCURSEL, WPARAM(cur < 0 ? 0 : cur));
  CheckRadioButton(dlg, rad1, rad2, st->dm.dmOrientation == DMORIENT_LANDSCAPE ? rad2 : rad1);
  fillpapers(dlg, st->prt, st->dm.dmPaperSize);
}

void setuptake(HWND dlg, PrtState* st) {
  Printer p = chosen(dlg, st);
  DEVMODE keep = st->dm;
  keep.dmOrientation = IsDlgButtonChecked(dlg, rad2) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  LRESULT i = item(dlg, cmb2, CB_GETCURSEL);
  // Assigned rather than added to, so the driver is asked to take over just these fields. Copies
  // and quality have no control in this dialog and are carried along from the current settings.
  keep.dmFields = DM_ORIENTATION | DM_COPIES | DM_PRINTQUALITY;
  if (i != CB_ERR) {
    keep.dmPaperSize = int16_t(item(dlg, cmb2, CB_GETITEMDATA, WPARAM(i)));
    keep.dmFields |= DM_PAPERSIZE;
  }
  // Copies the name with its null, at most 32 bytes. A 5-character name copies 6 bytes; a
  // 40-character one fills all 32, and the line after cuts it to 31 characters and a null.
  if (p.dev != st->prt.dev || p.port != st->prt.port)
    std::memcpy(keep.dmDeviceName, p.dev.c_str(), std::min<size_t>(p.dev.size() + 1, 32));
  keep.dmDeviceName[31] = 0;
  DEVMODE dm;
  // Printer and settings are replaced together, once the new driver has accepted them; if it
  // refuses, both keep their former values.
  if (defaults(p, &dm, &keep)) {
    st->prt = p;
    st->dm = dm;
  }
}

LRESULT setupproc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = reinterpret_cast<PrtState*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      // Uses lp because st was read before the pointer was stored.
      setupinit(dlg, reinterpret_cast<PrtState*>(lp));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(DWORD(wp))) {
        case IDOK:
          setuptake(dlg, st);
          EndDialog(dlg, TRUE);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, FALSE);
          return TRUE;
        case cmb1:
          if (HIWORD(DWORD(wp)) == CBN_SELCHANGE) {
            // Picking from the list implies a specific printer. The button must change before
            // chosen() runs, which would otherwise still return the default printer.
            CheckRadioButton(dlg, rad3, rad4, rad4);
            fillpapers(dlg, chosen(dlg, st), st->dm.dmPaperSize);
          }
          return TRUE;
        case rad3:
        case rad4:
          // The refill selects the paper in st->dm, so a paper picked but not yet confirmed with
          // OK is dropped when the printer choice changes.
          fillpapers(dlg, chosen(dlg, st), st->dm.dmPaperSize);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

constexpr DWORD TAB = WS_TABSTOP, GRP = 0x00020000;  // WS_GROUP

// WS_GROUP on rad3 and rad1 starts two separate radio groups. Without it on rad1, choosing
// Landscape would clear the printer choice, as automatic radio buttons switch off the others in
// their group.
std::vector<BYTE> setuptmpl() {
  return mkdlgtmpl("Print Setup", 264, 134,
                   {
                       {6, 3, 196, 62, grp1, BS_GROUPBOX, DLGC_CLS_BUTTON, "", "Printer"},
                       {12, 14, 120, 12, rad3, BS_AUTORADIOBUTTON | TAB | GRP, DLGC_CLS_BUTTON, "", "&Default Printer"},
                       {22, 26, 176, 9, stc1, SS_LEFT, DLGC_CLS_STATIC, "", ""},
                       {12, 36, 120, 12, rad4, BS_AUTORADIOBUTTON, DLGC_CLS_BUTTON, "", "Specific &Printer:"},
                       {22, 48, 176, 80, cmb1, CBS_DROPDOWNLIST | WS_VSCROLL | TAB, DLGC_CLS_COMBOBOX, "", ""},
                       {6, 68, 80, 46, grp1 + 1, BS_GROUPBOX, DLGC_CLS_BUTTON, "", "Orientation"},
                       {12, 80, 70, 12, rad1, BS_AUTORADIOBUTTON | TAB | GRP, DLGC_CLS_BUTTON, "", "Po&rtrait"},
                       {12, 94, 70, 12, rad2, BS_AUTORADIOBUTTON, DLGC_CLS_BUTTON, "", "&Landscape"},
                       {92, 68, 110, 46, grp1 + 2, BS_GROUPBOX, DLGC_CLS_BUTTON, "", "Paper"},
                       {98, 80, 24, 9, stc2, SS_LEFT, DLGC_CLS_STATIC, "", "Si&ze:"},
                       {98, 92, 98, 80, cmb2, CBS_DROPDOWNLIST | WS_VSCROLL | TAB | GRP, DLGC_CLS_COMBOBOX, "", ""},
                       {208, 6, 50, 14, IDOK, BS_DEFPUSHBUTTON | TAB | GRP, DLGC_CLS_BUTTON, "", "OK"},
                       {208, 23, 50, 14, IDCANCEL, TAB | GRP, DLGC_CLS_BUTTON, "", "Cancel"},
                   });
}

// Modal, so st and the template bytes outlive the dialog. The owner is the caller's window, or the
// Print dialog when opened from its Setup button.
int runsetup(HWND owner, PrtState* st) {
  std::vector<BYTE> t = setuptmpl();
  return DialogBoxIndirectParam(st->pd->hInstance, t, owner, setupproc, reinterpret_cast<LPARAM>(st));
}

// ---- Print ----

const char* const qualities[] = {"High", "Medium", "Low", "Draft"};  // DMRES_HIGH (-4) to DMRES_DRAFT (-1)

// A caller's own template runs with the same printproc, so it has to use the control ids given
// here.
std::vector<BYTE> printtmpl() {
  return mkdlgtmpl("Print", 225, 130,
                   {
                       {4, 4, 40, 8, 0x445, SS_LEFT, DLGC_CLS_STATIC, "", "Printer:"},
                       {44, 4, 120, 18, stc1, SS_LEFT, DLGC_CLS_STATIC, "", ""},
                       {4, 27, 132, 67, grp1, BS_GROUPBOX, DLGC_CLS_BUTTON, "", "Print Range"},
                       {10, 39, 76, 12, rad1, BS_AUTORADIOBUTTON | TAB | GRP, DLGC_CLS_BUTTON, "", "&All"},
                       {10, 52, 76, 12, rad2, BS_AUTORADIOBUTTON, DLGC_CLS_BUTTON, "", "S&election"},
                       {10, 65, 76, 12, rad3, BS_AUTORADIOBUTTON, DLGC_CLS_BUTTON, "", "&Pages"},
                       {24, 80, 24, 9, stc2, SS_RIGHT, DLGC_CLS_STATIC, "", "&From:"},
                       {52, 78, 26, 12, edt1, ES_AUTOHSCROLL | WS_BORDER | TAB, DLGC_CLS_EDIT, "", ""},
                       {82, 80, 16, 9, stc3, SS_RIGHT, DLGC_CLS_STATIC, "", "&To:"},
                       {102, 78, 26, 12, edt2, ES_AUTOHSCROLL | WS_BORDER | TAB, DLGC_CLS_EDIT, "", ""},
                       {4, 100, 50, 9, stc4, SS_LEFT, DLGC_CLS_STATIC, "", "Print &Quality:"},
                       {55, 98, 81, 36, cmb1, CBS_DROPDOWNLIST | WS_VSCROLL | TAB, DLGC_CLS_COMBOBOX, "", ""},
                       {153, 100, 29, 9, 0x444, SS_LEFT, DLGC_CLS_STATIC, "", "&Copies:"},
                       {184, 98, 26, 12, edt3, ES_AUTOHSCROLL | WS_BORDER | TAB, DLGC_CLS_EDIT, "", ""},
                       {4, 113, 120, 12, chx1, BS_AUTOCHECKBOX | TAB, DLGC_CLS_BUTTON, "", "Print to Fi&le"},
                       {170, 4, 50, 14, IDOK, BS_DEFPUSHBUTTON | TAB | GRP, DLGC_CLS_BUTTON, "", "OK"},
                       {170, 21, 50, 14, IDCANCEL, TAB | GRP, DLGC_CLS_BUTTON, "", "Cancel"},
                       {170, 41, 50, 14, psh1, TAB | GRP, DLGC_CLS_BUTTON, "", "&Setup..."},
                   });
}

void shwprinter(HWND dlg, PrtState* st) { SetDlgItemText(dlg, stc1, prtname(st->prt).c_str()); }

void printinit(HWND dlg, PrtState* st) {
  PRINTDLG* pd = st->pd;
  shwprinter(dlg, st);
  if (pd->Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(dlg, rad2), FALSE);
  if (pd->Flags & PD_NOPAGENUMS) EnableWindow(GetDlgItem(dlg, rad3), FALSE);
  CheckRadioButton(dlg, rad1, rad3, (pd->Flags & PD_PAGENUMS) ? rad3 : rad1);
  // 0xFFFF stands for no page given and leaves the field blank.
  if (pd->nFromPage != 0xFFFF) SetDlgItemInt(dlg, edt1, pd->nFromPage, FALSE);
  if (pd->nToPage != 0xFFFF) SetDlgItemInt(dlg, edt2, pd->nToPage, FALSE);
  for (const char* q : qualities) item(dlg, cmb1, CB_ADDSTRING, 0, text(q));
  int16_t q = st->dm.dmPrintQuality;
  // Qualities -4 to -1 map to rows 0 to 3, so -3 selects Medium. Other values, such as a
  // resolution of 300, select the first row.
  item(dlg, cmb1, CB_SETCURSEL, WPARAM(q >= -4 && q <= -1 ? q + 4 : 0));
  SetDlgItemInt(dlg, edt3,
                (pd->Flags & PD_USEDEVMODECOPIES) && st->dm.dmCopies > 0 ? UINT(st->dm.dmCopies) : pd->nCopies, FALSE);
  CheckDlgButton(dlg, chx1, (pd->Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
  if (!(pd->Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
}

// Beeps and selects the whole faulty entry so that typing replaces it. The constant false lets
// printtake return this call directly, which keeps the dialog open.
bool badnum(HWND dlg, int id) {
  MessageBeep(0);
  SetFocus(GetDlgItem(dlg, id));
  SendDlgItemMessage(dlg, id, EM_SETSEL, 0, -1);
  (void)dlg;
  return false;
}

bool printtake(HWND dlg, PrtState* st) {
  PRINTDLG* pd = st->pd;
  BOOL ok = FALSE;
  UINT copies = GetDlgItemInt(dlg, edt3, &ok, FALSE);
  if (!ok || copies < 1 || copies > 999) return badnum(dlg, edt3);
  pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
  if (IsDlgButtonChecked(dlg, rad3)) {
    UINT from = GetDlgItemInt(dlg, edt1, &ok, FALSE);
    if (!ok || from < pd->nMinPage || from > pd->nMaxPage) return badnum(dlg, edt1);
    UINT to = GetDlgItemInt(dlg, edt2, &ok, FALSE);
    // With pages 1 to 10 allowed, 3 to 2 and 3 to 11 are refused here. The lower limit needs no
    // test, since from has passed it and to can't be less than from.
    if (!ok || to < from || to > pd->nMaxPage) return badnum(dlg, edt2);
    pd->nFromPage = WORD(from), pd->nToPage = WORD(to);
    pd->Flags |= PD_PAGENUMS;
  }
  if (IsDlgButtonChecked(dlg, chx1)) pd->Flags |= PD_PRINTTOFILE;
  LRESULT q = item(dlg, cmb1, CB_GETCURSEL);
  if (q != CB_ERR) {
    // The reverse of the mapping in printinit: row 0 gives -4, row 3 gives -1.
    st->dm.dmPrintQuality = int16_t(q - 4);
    st->dm.dmFields |= DM_PRINTQUALITY;
  }
  // The count goes to one place only. When the DEVMODE carries it, nCopies becomes 1, so a caller
  // that also repeats the job nCopies times doesn't multiply the copies.
  if (pd->Flags & PD_USEDEVMODECOPIES) {
    st->dm.dmCopies = int16_t(copies);
    st->dm.dmFields |= DM_COPIES;
    pd->nCopies = 1;
  } else {
    pd->nCopies = WORD(copies);
  }
  return true;
}

LRESULT printproc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = reinterpret_cast<PrtState*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      printinit(dlg, reinterpret_cast<PrtState*>(lp));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(DWORD(wp))) {
        case IDOK:
          if (printtake(dlg, st)) EndDialog(dlg, TRUE);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, FALSE);
          return TRUE;
        case psh1:
          // Setup has changed st only if it ended with OK, and only then does the printer name
          // need redrawing.
          if (runsetup(dlg, st) == TRUE) shwprinter(dlg, st);
          return TRUE;
        case edt1:
        case edt2:
          // Typing a page chooses Pages.
          if (HIWORD(DWORD(wp)) == EN_CHANGE && GetFocus() == GetDlgItem(dlg, LOWORD(DWORD(wp))))
            CheckRadioButton(dlg, rad1, rad3, rad3);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// The printer and settings the record names, else the default printer's.
bool start(PRINTDLG* pd, PrtState* st) {
  st->pd = pd;
  if (auto* dn = pd->hDevNames ? static_cast<const char*>(GlobalLock(pd->hDevNames)) : nullptr) {
    auto* h = reinterpret_cast<const DEVNAMES*>(dn);
    // The offsets count from the start of the block. The strings are copied into st before the
    // block is unlocked.
    st->prt = {dn + h->wDriverOffset, dn + h->wDeviceOffset, dn + h->wOutputOffset};
    GlobalUnlock(pd->hDevNames);
  } else if (!defprinter(&st->prt)) {
    lasterr = PDERR_NODEFAULTPRN;
    return false;
  }
  const DEVMODE* given = nullptr;
  DEVMODE copy{};
  // A block too small for a DEVMODE is ignored, and the printer's own defaults are used.
  if (pd->hDevMode && GlobalSize(pd->hDevMode) >= sizeof(DEVMODE)) {
    copy = *static_cast<const DEVMODE*>(GlobalLock(pd->hDevMode));
    GlobalUnlock(pd->hDevMode);
    given = &copy;
  }
  // Even the caller's settings go through the driver, so st->dm holds what this printer accepts.
  if (!defaults(st->prt, &st->dm, given)) {
    lasterr = PDERR_PRINTERNOTFOUND;
    return false;
  }
  return true;
}

// The choice into the record: the DEVMODE, a new DEVNAMES block, the printing context.
bool finish(PRINTDLG* pd, PrtState* st) {
  // The caller's block is reused when it is large enough; otherwise a new one takes its place and
  // the old one is freed below.
  HGLOBAL dm =
      pd->hDevMode && GlobalSize(pd->hDevMode) >= sizeof(DEVMODE) ? pd->hDevMode : GlobalAlloc(GHND, sizeof(DEVMODE));
  const Printer& p = st->prt;
  // The 3 is for the null after each of the three strings.
  size_t need = sizeof(DEVNAMES) + p.drv.size() + p.dev.size() + p.port.size() + 3;
  HGLOBAL dn = GlobalAlloc(GHND, DWORD(need));
  // Both blocks must exist before the record is touched, so a failure leaves the caller's handles
  // valid. Only blocks allocated here are freed.
  if (!dm || !dn) {
    if (dm && dm != pd->hDevMode) GlobalFree(dm);
    if (dn) GlobalFree(dn);
    lasterr = CDERR_MEMALLOCFAILURE;
    return false;
  }
  *static_cast<DEVMODE*>(GlobalLock(dm)) = st->dm;
  GlobalUnlock(dm);
  if (pd->hDevMode && dm != pd->hDevMode) GlobalFree(pd->hDevMode);
  pd->hDevMode = dm;
  auto* b = static_cast<char*>(GlobalLock(dn));
  auto* h = reinterpret_cast<DEVNAMES*>(b);
  // Offset at which the next string goes, just past the fixed part at first. An 8-character driver
  // name moves it on by 9, null included.
  WORD at = sizeof(DEVNAMES);
  for (auto [off, s] :
       {std::pair{&h->wDriverOffset, &p.drv}, {&h->wDeviceOffset, &p.dev}, {&h->wOutputOffset, &p.port}}) {
    *off = at;
    std::memcpy(b + at, s->c_str(), s->size() + 1);
    at = WORD(at + s->size() + 1);
  }
  Printer def;
  h->wDefault = defprinter(&def) && def.dev == p.dev && def.port == p.port ? 1 : 0;
  GlobalUnlock(dn);
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevNames = dn;
  if (pd->Flags & PD_RETURNDC) pd->hDC = CreateDC(p.drv.c_str(), p.dev.c_str(), p.port.c_str(), &st->dm);
  return true;
}

}  // namespace

BOOL PrintDlg(PRINTDLG* pd) {
  lasterr = 0;
  if (!pd) return FALSE;
  // Cleared before anything can fail, so a cancelled or failed call doesn't leave an old context
  // in the record.
  pd->hDC = nullptr;
  PrtState st;
  if (!start(pd, &st)) return FALSE;
  int r;
  if (pd->Flags & PD_PRINTSETUP) {
    r = runsetup(pd->hwndOwner, &st);
  } else if (pd->Flags & PD_ENABLEPRINTTEMPLATE) {
    // Checked ahead so that a missing template reports its own error instead of looking like a
    // cancelled dialog.
    if (!FindDialog(pd->hInstance, pd->lpPrintTemplateName)) {
      lasterr = CDERR_FINDRESFAILURE;
      return FALSE;
    }
    r = DialogBoxParam(pd->hInstance, pd->lpPrintTemplateName, pd->hwndOwner, printproc, reinterpret_cast<LPARAM>(&st));
  } else {
    std::vector<BYTE> t = printtmpl();
    r = DialogBoxIndirectParam(pd->hInstance, t, pd->hwndOwner, printproc, reinterpret_cast<LPARAM>(&st));
  }
  // Cancel skips finish, so the caller's handles stay as they were, even if Setup had already
  // changed st.
  return r == TRUE && finish(pd, &st);
}

// Zero after a success or a cancel. The value lasts until the next PrintDlg call, which resets it
// first.
DWORD CommDlgExtendedError() { return lasterr; }

}  // namespace win
