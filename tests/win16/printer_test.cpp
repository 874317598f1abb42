// The printer drivers: names, the DEVMODE they fill and merge, their paper lists, and the
// CUPS queues they find on a CUPS server of the test's own.
#include "win16/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/cupsd.h"
#include "support/home.h"
#include "win16/profile.h"

using namespace win;

TEST(Printer, DriversAreFoundByNameWithOrWithoutTheirExtension) {
  struct {
    const char* name;
    bool found;
  } cases[] = {{"KALDOPDF", true}, {"kaldopdf.drv", true},  {"KALDOCUPS.DRV", true},
               {"HPPCL5A", false}, {"KALDOPDF.exe", false}, {"", false}};
  // The name matches in any case, bare or with .drv; another extension fails even on a known name.
  for (auto& c : cases) EXPECT_EQ(LoadPrinterDriver(c.name) != nullptr, c.found) << c.name;
  EXPECT_EQ(LoadPrinterDriver(nullptr), nullptr);
}

TEST(Printer, PdfPrinterFillsAndMergesItsDevMode) {
  HDRIVER drv = LoadPrinterDriver("KALDOPDF");
  // Mode 0 writes nothing and answers the size the caller must provide for the structure.
  EXPECT_EQ(ExtDeviceMode(nullptr, drv, nullptr, "KALDO PDF", "FILE:", nullptr, nullptr, 0), int(sizeof(DEVMODE)));
  DEVMODE dm;
  ASSERT_EQ(ExtDeviceMode(nullptr, drv, &dm, "KALDO PDF", "FILE:", nullptr, nullptr, DM_COPY), 1);
  EXPECT_STREQ(dm.dmDeviceName, "KALDO PDF");
  EXPECT_EQ(dm.dmSize, sizeof(DEVMODE));
  EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
  // Paper measures are tenths of a millimetre: Letter's 8.5 by 11 inches are 215.9 by 279.4 mm.
  EXPECT_EQ(dm.dmPaperWidth, 2159);
  EXPECT_EQ(dm.dmPaperLength, 2794);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_TRUE(dm.dmFields & DM_ORIENTATION);

  DEVMODE in{};
  // Only the members whose bits are set here count as input; the paper is chosen by its code
  // alone, with no width or length given.
  in.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  in.dmPaperSize = DMPAPER_A4;
  in.dmCopies = 9;  // not named in dmFields: not taken
  DEVMODE out;
  ASSERT_EQ(ExtDeviceMode(nullptr, drv, &out, "KALDO PDF", "FILE:", &in, nullptr, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);
  // The measures follow from the A4 code, and landscape doesn't swap them: width stays the short
  // side, and dmOrientation alone tells how the sheet is turned.
  EXPECT_EQ(out.dmPaperWidth, 2100);
  EXPECT_EQ(out.dmPaperLength, 2970);
  EXPECT_EQ(out.dmCopies, 1);

  // Failures are negative, apart from the 1 of success: here a prompt with no parent window, then
  // a null driver.
  EXPECT_LT(ExtDeviceMode(nullptr, drv, &out, "KALDO PDF", "FILE:", nullptr, nullptr, DM_PROMPT | DM_COPY), 0);
  EXPECT_LT(ExtDeviceMode(nullptr, nullptr, &out, "KALDO PDF", "FILE:", nullptr, nullptr, DM_COPY), 0);
}

TEST(Printer, PaperListsAnswerSizeQueryThenFill) {
  HDRIVER drv = LoadPrinterDriver("KALDOPDF");
  // With no output buffer the call only counts the papers; the second call fills an array of that
  // size and answers the same number.
  DWORD n = DeviceCapabilities(drv, "KALDO PDF", "FILE:", DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(n, 0u);
  std::vector<int16_t> codes(n);
  // The buffer parameter is a char pointer for every kind of list; for DC_PAPERS it receives
  // 16-bit codes.
  EXPECT_EQ(DeviceCapabilities(drv, "KALDO PDF", "FILE:", DC_PAPERS, reinterpret_cast<char*>(codes.data()), nullptr),
            n);
  for (int16_t want : {DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A4, DMPAPER_ENV_10})
    EXPECT_NE(std::find(codes.begin(), codes.end(), want), codes.end()) << want;
  // The result is unsigned, so the failure value -1 has to be compared as DWORD(-1), the largest
  // DWORD.
  EXPECT_EQ(DeviceCapabilities(drv, "KALDO PDF", "FILE:", 99, nullptr, nullptr), DWORD(-1));
  // A CUPS queue that does not exist is an unknown printer.
  HDRIVER cups = LoadPrinterDriver("KALDOCUPS");
  EXPECT_EQ(DeviceCapabilities(cups, "no such queue", "CUPS:", DC_PAPERS, nullptr, nullptr), DWORD(-1));
}

TEST(Printer, CupsQueuesAppearInWinIniDevices) {
  kaldotest::FreshHome home;
  kaldotest::CupsServer cups;
  if (!cups.ok()) GTEST_SKIP() << cups.why();
  char buf[1024];
  // A null key asks for the names of all keys in the section, one after another, each ended by a
  // zero.
  int n = GetProfileString("devices", nullptr, "", buf, sizeof buf);
  std::vector<std::string> keys;
  // n counts the zero after each name but not the final one that closes the list, so stepping by
  // length plus one lands exactly on buf + n after the last name.
  for (const char* p = buf; p < buf + n; p += std::strlen(p) + 1) keys.push_back(p);
  EXPECT_NE(std::find(keys.begin(), keys.end(), "KALDO PDF"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), cups.queue()), keys.end());
  GetProfileString("DEVICES", cups.queue().c_str(), "", buf, sizeof buf);
  // The value is the driver and the port, the two names that the calls below pass along with the
  // queue's own name.
  EXPECT_STREQ(buf, "KALDOCUPS,CUPS:");

  HDRIVER drv = LoadPrinterDriver("KALDOCUPS");
  DEVMODE dm;
  ASSERT_EQ(ExtDeviceMode(nullptr, drv, &dm, cups.queue().c_str(), "CUPS:", nullptr, nullptr, DM_COPY), 1);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);  // the queue's own default
  // Count first, then fill, as with the PDF printer; the queue must offer Letter as well as its
  // default A4.
  DWORD np = DeviceCapabilities(drv, cups.queue().c_str(), "CUPS:", DC_PAPERS, nullptr, nullptr);
  std::vector<int16_t> codes(np);
  DeviceCapabilities(drv, cups.queue().c_str(), "CUPS:", DC_PAPERS, reinterpret_cast<char*>(codes.data()), nullptr);
  EXPECT_NE(std::find(codes.begin(), codes.end(), DMPAPER_LETTER), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), DMPAPER_A4), codes.end());
}
