// The printer device: the selected printer's names, "printer not defined" said once, the
// default device mode and its copies, paper sizes and sources.
#include "base/winprt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/winfnt.h"
#include "base/winutl3.h"
#include "output/bckrun.h"
#include "support/cupsd.h"
#include "support/pdf.h"
#include "support/apptest.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/gmem.h"
#include "win16/msgbox.h"
#include "win16/window.h"
#include "win16/printer.h"
#include "win16/profile.h"

namespace {

// Calls such as setprtsrc and setprtsiz create a device mode for the session as a side effect, so
// the fixture frees it after each test. What a test hangs on the app itself (hic, hdevmod,
// hdevnam) is outside this cleanup; the tests that create those release them at their own end.
class Printer : public kaldotest::AppTest {
 protected:
  void TearDown() override {
    if (ses->hdevmod) win::GlobalFree(ses->hdevmod);
  }
};

}  // namespace

// getprtnam splits the device line at its commas into name, driver and port. Blanks after a comma
// are dropped, and a line with no commas still counts as a printer, with driver and port returned
// as empty strings.
TEST_F(Printer, NamesComeFromTheWinIniDeviceLine) {
  struct {
    const char *line, *dev, *drv, *port;
  } cases[] = {
      {"HP LaserJet III,HPPCL5A,LPT1:", "HP LaserJet III", "HPPCL5A", "LPT1:"},
      {"KALDO PDF, KALDOPDF,  FILE:", "KALDO PDF", "KALDOPDF", "FILE:"},
      {"Lonely", "Lonely", "", ""},
  };
  for (auto& c : cases) {
    win::WriteProfileString("windows", "device", c.line);
    char drv[80], dev[80], port[80];
    ASSERT_EQ(getprtnam(app, drv, dev, port), 1) << c.line;
    EXPECT_STREQ(dev, c.dev);
    EXPECT_STREQ(drv, c.drv);
    EXPECT_STREQ(port, c.port);
  }
  // The three outputs are optional; with none given the call just answers whether a printer is
  // defined.
  EXPECT_EQ(getprtnam(app, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(t_.boxes().empty());
}

// APF_NOPRT is set while no printer is found and cleared by the next success, and the message
// follows it. Three lookups fail here with one success before the last, which makes two boxes.
TEST_F(Printer, MissingPrinterIsSaidOnceUntilOneIsFound) {
  win::WriteProfileString("windows", "device", nullptr);
  char dev[80];
  EXPECT_EQ(getprtnam(app, nullptr, dev, nullptr), 0);
  EXPECT_EQ(getprtnam(app, nullptr, dev, nullptr), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text, "Warning: printer not defined.  Display fonts will be used.");
  EXPECT_TRUE(app->wnd.appflg & APF_NOPRT);
  win::WriteProfileString("windows", "device", "KALDO PDF,KALDOPDF,FILE:");
  EXPECT_EQ(getprtnam(app, nullptr, dev, nullptr), 1);
  EXPECT_FALSE(app->wnd.appflg & APF_NOPRT);
  // An empty device line counts as no printer, just like a removed one.
  win::WriteProfileString("windows", "device", "");
  EXPECT_EQ(getprtnam(app, nullptr, dev, nullptr), 0);
  EXPECT_EQ(t_.boxes().size(), 2u);
}

TEST_F(Printer, DefaultDevModeAndItsCopies) {
  win::HGLOBAL h = getdevmod(app);
  ASSERT_NE(h, nullptr);
  auto* dm = static_cast<win::DEVMODE*>(win::GlobalLock(h));
  EXPECT_STREQ(dm->dmDeviceName, "KALDO PDF");
  EXPECT_EQ(dm->dmPaperSize, win::DMPAPER_LETTER);
  dm->dmOrientation = win::DMORIENT_LANDSCAPE;
  win::GlobalUnlock(h);
  // Starts at a value that is neither 0 nor 1, so the check below proves that cpydevmod wrote the
  // orientation.
  uint16_t lnd = 7;
  win::HGLOBAL c = cpydevmod(h, &lnd);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, h);
  EXPECT_EQ(lnd, 1);
  EXPECT_EQ(win::GlobalSize(c), win::GlobalSize(h));
  EXPECT_EQ(cpydevmod(nullptr, &lnd), nullptr);
  // The copy is a separate block of the same size, so both handles have to be freed.
  win::GlobalFree(c);
  win::GlobalFree(h);
  // A driver the platform does not have gives no device mode, and no message.
  win::WriteProfileString("windows", "device", "HP LaserJet III,HPPCL5A,LPT1:");
  EXPECT_EQ(getdevmod(app), nullptr);
  EXPECT_TRUE(t_.boxes().empty());
}

TEST_F(Printer, PaperSizesTheDriverListsAndPaperSource) {
  EXPECT_EQ(chkprtsiz(app, win::DMPAPER_LETTER, nullptr), 1);
  EXPECT_EQ(chkprtsiz(app, win::DMPAPER_A4, nullptr), 1);
  EXPECT_EQ(chkprtsiz(app, 999, nullptr), 0);
  ASSERT_EQ(setprtsrc(app, win::DMBIN_MANUAL), 1);
  ASSERT_NE(ses->hdevmod, nullptr);  // the session got its own device mode
  auto* dm = static_cast<win::DEVMODE*>(win::GlobalLock(ses->hdevmod));
  EXPECT_EQ(dm->dmDefaultSource, win::DMBIN_MANUAL);
  win::GlobalUnlock(ses->hdevmod);
  // The paper source is stored in the active session's device mode; without an active session
  // setprtsrc returns 0. The pointer is put back to link app and session again.
  app->wnd.actses = nullptr;
  EXPECT_EQ(setprtsrc(app, win::DMBIN_AUTO), 0);
  app->wnd.actses = ses;
}

// setprtsiz carries a new size through the session's device mode, the information context, the
// page fields and the right edge, and marks the report as changed. The default device mode and a
// context are set up first so that the whole chain can be watched.
TEST_F(Printer, PaperSizeTheDriverListsBecomesTheSessionsPage) {
  app->hdevmod = getdevmod(app);
  rstprtic(app);
  ses->rgtmrg = 1440;
  ASSERT_EQ(setprtsiz(app, win::DMPAPER_A4), 1);
  auto* dm = static_cast<win::DEVMODE*>(win::GlobalLock(ses->hdevmod));
  EXPECT_EQ(dm->dmPaperSize, win::DMPAPER_A4);
  win::GlobalUnlock(ses->hdevmod);
  // A4 is 210 × 297 mm: the information context, the page and the right margin follow.
  EXPECT_NEAR(win::GetDeviceCaps(app->hic, win::HORZRES), 11906, 10);
  // In twips, 210 mm / 25.4 × 1440 is about 11906 and 297 mm about 16838. The tolerance of 10
  // admits a driver that rounds to whole points: 595 × 20 = 11900.
  EXPECT_NEAR(ses->pagwid, 11906, 10);
  EXPECT_NEAR(ses->paghgtl, 16838, 10);
  EXPECT_EQ(ses->rgtedg, ses->pagwid - 1440);
  EXPECT_TRUE(ses->rptflg & RSF_CHANGED);
  // A size the driver does not list changes nothing and says nothing.
  win::HDC ic = app->hic;
  uint16_t wid = ses->pagwid;
  EXPECT_EQ(setprtsiz(app, 999), 0);
  // The same handle shows that a refused size does not rebuild the context.
  EXPECT_EQ(app->hic, ic);
  EXPECT_EQ(ses->pagwid, wid);
  app->wnd.actses = nullptr;
  EXPECT_EQ(setprtsiz(app, win::DMPAPER_LETTER), 0);
  app->wnd.actses = ses;
  EXPECT_TRUE(t_.boxes().empty());
  // Restoring the last saved state takes the objects selected since then out of the context before
  // it is deleted; GDI does not let go of an object that is still selected.
  win::RestoreDC(app->hic, -1);
  win::DeleteDC(app->hic);
  app->hic = nullptr;
  win::GlobalFree(app->hdevmod);
  app->hdevmod = nullptr;
}

TEST_F(Printer, InformationContextFollowsTheSessionsDevMode) {
  win::HDC ic = creprtic(app);
  EXPECT_EQ(win::GetDeviceCaps(ic, win::TECHNOLOGY), win::DT_RASPRINTER);
  // At 1440 dots per inch a device unit is one twip, so letter paper is 8.5 × 1440 = 12240 wide
  // and 11 × 1440 = 15840 high.
  EXPECT_EQ(app->prtlpx, 1440);
  EXPECT_EQ(app->prtlpy, 1440);
  EXPECT_EQ(win::GetDeviceCaps(ic, win::HORZRES), 12240);
  win::DeleteDC(ic);
  app->hdevmod = getdevmod(app);
  rstprtic(app);
  // setprtori returns 1 when the orientation changes and 0 when it is already the one asked for. A
  // change replaces the context, and the page width goes from 12240 to 15840.
  EXPECT_EQ(setprtori(app, 1), 1);
  EXPECT_EQ(ses->lndscp, 1);
  EXPECT_EQ(win::GetDeviceCaps(app->hic, win::HORZRES), 15840);
  auto* def = static_cast<win::DEVMODE*>(win::GlobalLock(app->hdevmod));
  EXPECT_EQ(def->dmOrientation, win::DMORIENT_LANDSCAPE);  // the default follows
  win::GlobalUnlock(app->hdevmod);
  win::SetTextColor(app->hic, 0x123456);  // a mark a new context would not carry
  EXPECT_EQ(setprtori(app, 1), 0);        // no change: the context stays
  EXPECT_EQ(win::GetTextColor(app->hic), 0x123456u);
  win::POINT size, off;
  EXPECT_EQ(getpagsiz(app, &size, &off, 0), 1);
  EXPECT_EQ(size.x, 15840);
  EXPECT_EQ(size.y, 12240);
  EXPECT_EQ(off.x, 0);
  EXPECT_EQ(setprtori(app, 0), 1);
  EXPECT_EQ(ses->lndscp, 0);
  win::RestoreDC(app->hic, -1);
  win::DeleteDC(app->hic);
  win::GlobalFree(app->hdevmod);
  EXPECT_TRUE(t_.boxes().empty());
}

// With no printer, creprtic still returns a usable context, the display's. getpagsiz returns 0 but
// fills in a letter page with zero offset, so a caller gets usable numbers either way and learns
// from the result where they came from.
TEST_F(Printer, WithoutAPrinterTheDisplayAndALetterPageStandIn) {
  win::WriteProfileString("windows", "device", nullptr);
  win::HDC ic = creprtic(app);
  EXPECT_EQ(win::GetDeviceCaps(ic, win::TECHNOLOGY), win::DT_RASDISPLAY);
  EXPECT_EQ(app->prtlpx, 96);
  win::DeleteDC(ic);
  // The offset starts at 5 so that the 0 below must have been written by the failing call.
  win::POINT size, off{5, 5};
  EXPECT_EQ(getpagsiz(app, &size, &off, 0), 0);
  EXPECT_EQ(size.x, 12240);
  EXPECT_EQ(size.y, 15840);
  EXPECT_EQ(off.x, 0);
  EXPECT_EQ(t_.boxes().size(), 1u);  // said once
  // The print tool is greyed while no printing context opens, usable again when one does.
  toldef tools[1];
  // creprtdc looks for id 31 in app->toltbl and sets that entry's sts: 2 when no printer context
  // opens, 0 when one does.
  tools[0].id = 31;
  app->toltbl = tools;
  app->tolcnt = 1;
  app->wnd.appflg &= ~APF_NOPRT;
  win::HDC dc = creprtdc(app);
  EXPECT_EQ(tools[0].sts, 2);
  win::DeleteDC(dc);
  win::WriteProfileString("windows", "device", "KALDO PDF,KALDOPDF,FILE:");
  dc = creprtdc(app);
  EXPECT_EQ(tools[0].sts, 0);
  win::DeleteDC(dc);
  // The table is a local array, so the app must drop its pointer before the test returns.
  app->toltbl = nullptr;
  app->tolcnt = 0;
  t_.boxes().clear();
  // A driver the platform does not have: the same, said once more after a printer was found.
  win::WriteProfileString("windows", "device", "HP LaserJet III,HPPCL5A,LPT1:");
  ic = creprtic(app);
  // The line in WIN.INI splits into names without trouble, but no context opens for its driver.
  // Here that brings the display and the warning, while getdevmod stays silent for the same line.
  EXPECT_EQ(win::GetDeviceCaps(ic, win::TECHNOLOGY), win::DT_RASDISPLAY);
  win::DeleteDC(ic);
  EXPECT_EQ(t_.boxes().size(), 1u);
}

// begprtjob starts the document and returns the context the job uses; endprtjob ends the document,
// deletes that context and clears the job.
TEST_F(Printer, PrintJobStartsOnceAndEnds) {
  char name[] = "C:\\REPORTS\\SALES.KDF";
  ses->rptfil = name;
  win::HDC dc = creprtdc(app);
  EXPECT_EQ(begprtjob(app, dc), dc);
  EXPECT_EQ(app->job.started, 1);
  EXPECT_EQ(begprtjob(app, creprtic(app)), dc);  // the job keeps its context
  win::RECT band;
  // NEXTBAND comes in pairs: the first call opens the band to draw in, the second, after the
  // drawing, finishes the page.
  win::Escape(dc, win::NEXTBAND, 0, nullptr, &band);
  win::TextOut(dc, 1440, 1440, "Sales", 5);
  win::Escape(dc, win::NEXTBAND, 0, nullptr, &band);
  endprtjob(app);
  EXPECT_EQ(app->job.started, 0);
  EXPECT_EQ(win::GetDeviceCaps(dc, win::LOGPIXELSX), 0);  // deleted
  EXPECT_TRUE(std::filesystem::exists("SALES.pdf"));      // titled "KALDO: SALES.KDF"
  ses->rptfil = nullptr;
  // A start the printer refuses sends no end, and its context is deleted all the same.
  win::HDC ic = creprtic(app);
  // An information context cannot take a document, so the job is marked aborted instead of
  // started. endprtjob must still be called, as it is what deletes the context and clears job.dc.
  begprtjob(app, ic);
  EXPECT_EQ(app->job.started, 0);
  EXPECT_EQ(app->job.aborted, 1);
  endprtjob(app);
  EXPECT_EQ(win::GetDeviceCaps(ic, win::LOGPIXELSX), 0);
  EXPECT_EQ(app->job.dc, nullptr);
}

TEST_F(Printer, AbortProcedureServesMessagesUntilTheRunIsCancelled) {
  EXPECT_EQ(prtabtprc(nullptr, 0), win::TRUE);  // no run
  bckrun run;
  ses->run = &run;
  EXPECT_EQ(prtabtprc(nullptr, 0), win::TRUE);
  run.sts |= RST_CAN;
  EXPECT_EQ(prtabtprc(nullptr, 0), win::FALSE);
  // The run lives on this test's stack, so the session must not keep pointing to it.
  ses->run = nullptr;
}

TEST_F(Printer, PrintersAreSelectedFromWinIniDevices) {
  // An entry under "devices" is the printer's name with its driver and then one or more ports,
  // here LPT1: and out\hp.pdf.
  win::WriteProfileString("devices", "HP LaserJet III", "KALDOPDF,LPT1:,out\\hp.pdf");
  struct {
    const char *dev, *port;
    int found;
    // The port as the entry spells it, not as the caller did: asking for "lpt1:" gives "LPT1:". It
    // is null where nothing is found.
    const char* wantport;
  } cases[] = {
      {"hp laserjet iii", nullptr, 1, "LPT1:"},  // the name ignoring case
      {"LPT1:", nullptr, 1, "LPT1:"},            // the first port, exactly
      {"lpt1:", nullptr, 0, nullptr},
      {"HP LaserJet III", "lpt1:", 1, "LPT1:"},              // with a port: the name exactly
      {"HP LaserJet III", "out\\hp.pdf", 1, "out\\hp.pdf"},  // a further port, exactly
      {"hp laserjet iii", "LPT1:", 0, nullptr},
      {"No Such Printer", nullptr, 0, nullptr},
  };
  for (auto& c : cases) {
    // getprtnam prefers the selection in hdevnam to the default in WIN.INI. Without this reset, a
    // case that should find nothing would read back the printer chosen by the case before it.
    if (app->hdevnam) win::GlobalFree(app->hdevnam), app->hdevnam = nullptr;
    EXPECT_EQ(selprtnam(app, c.dev, c.port), c.found) << c.dev;
    char drv[80], dev[80], port[80];
    getprtnam(app, drv, dev, port);
    if (c.found) {
      EXPECT_STREQ(dev, "HP LaserJet III");
      EXPECT_STREQ(drv, "KALDOPDF");
      EXPECT_STREQ(port, c.wantport);
    } else {
      EXPECT_STREQ(dev, "KALDO PDF");  // WIN.INI's default printer
    }
  }
  // The session gets a copy of the printer's device mode, the context its information
  // context.
  app->hdevmod = getdevmod(app);
  ASSERT_EQ(selprtnam(app, "KALDO PDF", nullptr), 1);
  ASSERT_NE(ses->hdevmod, nullptr);
  ASSERT_NE(app->hic, nullptr);
  // The new printer's faces: none listed until asked for, then all of them in its order.
  EXPECT_EQ(app->prtfnt.cnt, 0);
  ASSERT_TRUE(fndprtfac(app, "courier new"));
  EXPECT_STREQ(fndprtfac(app, "courier new")->fac, "Courier New");
  // Two lookups of the same face leave one entry, so a face already listed is not added again.
  EXPECT_EQ(app->prtfnt.cnt, 1);
  EXPECT_EQ(fndprtfac(app, "No Such Face"), nullptr);
  const prtfntlst* all = getprtfnt(app);
  EXPECT_GT(all->cnt, 3);
  // The full list follows the driver's order: Arial comes first although Courier New was looked up
  // before it.
  EXPECT_STREQ(all->ent[0].fac, "Arial");
  app->wnd.appflg |= APF_RUN;
  EXPECT_EQ(selprtnam(app, "HP LaserJet III", nullptr), 0);  // not while a report runs
  app->wnd.appflg &= ~APF_RUN;
  win::RestoreDC(app->hic, -1);
  win::DeleteDC(app->hic);
  win::GlobalFree(app->hdevnam);
  win::GlobalFree(app->hdevmod);
  EXPECT_TRUE(t_.boxes().empty());
}

TEST_F(Printer, CupsQueueIsSelectedByItsName) {
  kaldotest::CupsServer cups;
  // The test needs a CUPS server, so it is skipped with the reason where none can be had.
  if (!cups.ok()) GTEST_SKIP() << cups.why();
  ASSERT_EQ(selprtnam(app, cups.queue().c_str(), nullptr), 1);
  char drv[80], port[80];
  getprtnam(app, drv, nullptr, port);
  EXPECT_STREQ(drv, "KALDOCUPS");
  EXPECT_STREQ(port, "CUPS:");
  win::POINT size, off;
  EXPECT_EQ(getpagsiz(app, &size, &off, app->hic), 1);
  // A4 in whole points: 595 × 20 = 11900 twips, against 11906 worked out from 210 mm.
  EXPECT_EQ(size.x, 11900);  // the queue's A4
  win::RestoreDC(app->hic, -1);
  win::DeleteDC(app->hic);
  win::GlobalFree(app->hdevnam);
}

// The printed page against the information context: two pages in fonts of the font table,
// read back from the PDF.
TEST_F(Printer, FontTablePrintsTwoPagesWhereTheInformationContextMeasured) {
  char name[] = "C:\\REPORTS\\TWOPAGES.KDF";
  ses->rptfil = name;
  app->scrlpx = app->scrlpy = 96;
  ses->vwmod = 1;
  rstprtic(app);
  enuprtfnt(app);
  // fndfnt returns an index into app->fnttbl, not a handle. The entry's hprt serves both for
  // measuring in the information context and for printing.
  uint16_t body = fndfnt(app, "Arial", 12, 0, 400);
  uint16_t head = fndfnt(app, "Times New Roman", 18, 0, 700);
  const char* line = "Listings of the month";
  win::HFONT old = win::SelectObject(app->hic, app->fnttbl[body].hprt);
  win::SIZE pre;                                      // where "month" begins
  win::GetTextExtentPoint(app->hic, line, 16, &pre);  // "Listings of the "
  win::SelectObject(app->hic, old);

  win::HDC dc = begprtjob(app, creprtdc(app));
  for (int page = 1; page <= 2; ++page) {
    win::RECT band;
    ASSERT_EQ(win::Escape(dc, win::NEXTBAND, 0, nullptr, &band), 1);
    win::SelectObject(dc, app->fnttbl[head].hprt);
    const char* title = page == 1 ? "Sales report" : "Second page";
    win::TextOut(dc, 1440, 720, title, int(std::strlen(title)));
    win::SelectObject(dc, app->fnttbl[body].hprt);
    win::TextOut(dc, 1440, 1440, line, int(std::strlen(line)));
    // The stock font replaces the table's font in the context, which frees the table's fonts to be
    // deleted later.
    win::SelectObject(dc, win::GetStockFont(win::SYSTEM_FONT));
    ASSERT_EQ(win::Escape(dc, win::NEXTBAND, 0, nullptr, &band), 1);
  }
  endprtjob(app);
  ses->rptfil = nullptr;

  ASSERT_TRUE(std::filesystem::exists("TWOPAGES.pdf"));
  EXPECT_EQ(kaldotest::pdfinfo("TWOPAGES.pdf", "Pages"), "2");
  EXPECT_EQ(kaldotest::pdfinfo("TWOPAGES.pdf", "Page size"), "612 x 792 pts (letter)");
  std::string text = kaldotest::pdftext("TWOPAGES.pdf");
  EXPECT_NE(text.find("Sales report"), std::string::npos);
  EXPECT_NE(text.find("Second page"), std::string::npos);
  int months = 0;
  for (const auto& w : kaldotest::pdfwords("TWOPAGES.pdf")) {
    if (w.text != "month") continue;
    ++months;
    // PDF positions are in points and the context measured in twips, hence the division by 20: the
    // line starts at 1440 / 20 = 72 points. The tolerance of 0.75 points is 15 twips.
    EXPECT_NEAR(w.xmin, (1440 + pre.cx) / 20.0, 0.75) << "page " << w.page;
  }
  // Without this count the loop would also pass if the word were never found.
  EXPECT_EQ(months, 2);
  dellogfnt(app, 1);
  win::RestoreDC(app->hic, -1);
  win::DeleteDC(app->hic);
  fresiz(app, app->ininam);
}

namespace {
std::vector<std::string> events;
// The callback has no parameter for the test's own data, so it records into a file-wide list,
// which a test must clear first. Texts of type 2 are kept; other types are accepted and ignored.
int32_t recordevent(uint16_t type, intptr_t, const char* text, uint16_t) {
  if (type == 2) events.push_back(text);
  return 1;
}
}  // namespace

// The dialog and the print job meet in the run's flags. Button 537 sets RUN_HOLD and 538 clears
// it; Cancel sets RST_CAN, clears RST_OUT and sends the one event.
TEST_F(Printer, PrintAbortDialogPausesResumesAndCancels) {
  bckrun run;
  run.flg = RUN_PRT;
  run.sts = RST_OUT;
  ses->run = &run;
  app->ntfcbk = recordevent;
  events.clear();
  win::HWND dlg = win::CreateDialog(app->hinst, "PRTABR", nullptr, prtabrprc);
  ASSERT_NE(dlg, nullptr);
  char text[40];
  win::GetDlgItemText(dlg, 204, text, sizeof text);
  EXPECT_STREQ(text, "Printing...");
  win::SendDlgItemMessage(dlg, 537, win::BM_CLICK, 0, 0);
  EXPECT_TRUE(run.flg & RUN_HOLD);
  win::SendDlgItemMessage(dlg, 538, win::BM_CLICK, 0, 0);
  EXPECT_FALSE(run.flg & RUN_HOLD);
  EXPECT_TRUE(events.empty());
  win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0);
  EXPECT_TRUE(run.sts & RST_CAN);
  EXPECT_FALSE(run.sts & RST_OUT);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "Printer.Canceled");
  EXPECT_EQ(prtabtprc(nullptr, 0), win::FALSE);  // the job is told to stop
  // The dialog is destroyed while ses->run still points to the run its procedure works on.
  win::DestroyWindow(dlg);
  ses->run = nullptr;
  app->ntfcbk = nullptr;
}
