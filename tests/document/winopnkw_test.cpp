// The report-file reader's word actions where their rules go beyond storing a field:
// character formats made current, table cells and rows, alternate sections, the version
// question, substituted faces, the orientation, and pasting report text into a report.
#include <gtest/gtest.h>

#include <string>

#include "base/winini.h"
#include "document/coldef.h"
#include "document/rptfix.h"

namespace {

class Words : public kaldotest::RptFile {
 protected:
  const std::string hdr = "{\\rtf1\\ansi{\\*\\qlwvern3\\qlwsubn0}";
  std::string scts() { return kaldotest::dmpscts(ses()); }
  // Reads report text into the open report as a paste does.
  int paste(std::string text) {
    app()->wnd.appflg |= APF_PASTE;
    redbuf b;
    b.byt = text.data();
    b.cnt = static_cast<uint16_t>(text.size());
    int bad = 0;
    app()->rdgrpt = 1;
    int ok = prsrptrtf(app(), -1, &b, &bad);
    app()->rdgrpt = 0;
    app()->wnd.appflg &= ~APF_PASTE;
    frefactbl(app());
    return ok;
  }
};

TEST_F(Words, FormatTakesEffectWithTheSize) {
  ASSERT_EQ(read(hdr + "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}" +
                 "{\\*\\qlwsct {\\BDY240 }\\pard {\\b\\f1 one}{\\f1\\fs24 two}{\\b\\i\\ul\\f0\\fs20 three}}"),
            1);
  // "\b" before any size leaves the font alone: "one" is typed in the base font.
  EXPECT_NE(scts().find("[Helv 10]'one' [Times New Roman 12]'two' [Arial 10 b i u]'three'"), std::string::npos)
      << scts();
}

TEST_F(Words, LastCellDoesNotAdvanceTheCounterOutsidePaste) {
  ASSERT_EQ(read(hdr + "{\\*\\qlwcol T{\\col0 0 2000}{\\col1 2180 2000}}" +
                 "{\\*\\qlwsct {\\BDY240 }\\pard\\plain{\\*\\qlwcoldef1}\\intbl {\\f0\\fs20 a}\\cell" +
                 "\\pard\\plain\\intbl {\\f0\\fs20 b}\\cell}"),
            1);
  EXPECT_EQ(app()->red.celcnt, 1);
  EXPECT_NE(scts().find("pgh sty=1 col=1 aln=0x0: [Helv 10]'b'"), std::string::npos) << scts();
}

TEST_F(Words, SecondSectionOfAKindTakesThePlaceOfTheFirst) {
  ASSERT_EQ(read(hdr + "{\\*\\qlwsct {\\BDY240 }\\pard\\plain {\\f0\\fs20 first}}" +
                 "{\\*\\qlwsct {\\BDY240 }\\pard\\plain {\\f0\\fs20 second}}" +
                 "{\\*\\qlwsct {\\GHD240 \\nstlev1 }}{\\*\\qlwsct {\\GHD240 \\nstlev2 }}"),
            1);
  docobj* bdy = fndsct(app(), SCT_BDY, 0);
  ASSERT_NE(bdy, nullptr);
  EXPECT_STREQ(bdy->nam, "Alternate1");
  ASSERT_NE(bdy->alt, nullptr);
  EXPECT_STREQ(bdy->alt->nam, "Default");
  EXPECT_EQ(cntsct(app(), SCT_BDY), 1);
  EXPECT_EQ(cntsct(app(), SCT_GHD), 2) << "group sections never form alternates";
}

TEST_F(Words, OlderDemoFacesAreSubstituted) {
  ASSERT_EQ(read("{\\rtf1\\demo {\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}" +
                 std::string("{\\*\\qlwsct {\\BDY240 }\\pard\\plain {\\f0\\fs20 a}{\\f1\\fs20 b}}")),
            1);
  EXPECT_NE(scts().find("[Modern 10]'a' [Roman 10]'b'"), std::string::npos) << scts();
}

TEST_F(Words, LandscapeTurnsThePrinterAround) {
  ASSERT_EQ(read(hdr + "\\paperw15840 \\paperh12240 \\landscape " + "{\\*\\qlwsct {\\BDY240 }}"), 1);
  EXPECT_EQ(ses()->lndscp, 1);
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(read(hdr + "{\\*\\qlwsct {\\BDY240 }}"), 1);
  EXPECT_EQ(ses()->lndscp, 0) << "every read starts in portrait";
}

TEST_F(Words, PastedRowReusesAnEqualStyleAndRenamesAClash) {
  ASSERT_EQ(read(hdr + "{\\*\\qlwcol Prices{\\col0 0 2000}{\\col1 2180 2000}}" +
                 "{\\*\\qlwsct {\\BDY240 }\\pard\\plain {\\f0\\fs20 text}}"),
            1);
  // An equal style under another name is reused; a different one of the same name is added
  // under a new name.
  ASSERT_EQ(
      paste("{\\rtf1{\\*\\qlwcol Other{\\col0 0 2000}{\\col1 2180 2000}}"
            "{\\*\\qlwcol Prices{\\col0 0 3000}{\\col1 3180 1000}}"
            "\\pard\\plain{\\*\\qlwcoldef1}\\intbl {\\f0\\fs20 a}\\cell\\pard\\plain\\intbl {\\f0\\fs20 b}\\cell\\row"
            "\\pard \\pard\\plain{\\*\\qlwcoldef2}\\intbl {\\f0\\fs20 c}\\cell\\pard\\plain\\intbl {\\f0\\fs20 "
            "d}\\cell\\row}"),
      1);
  EXPECT_EQ(ses()->coldefcnt, 3);
  EXPECT_STREQ(ses()->coldefs[2]->nam, "TABLE2");
  std::string s = scts();
  EXPECT_NE(s.find("pgh sty=1 col=0 aln=0x0: [Helv 10]'a'"), std::string::npos) << s;
  EXPECT_NE(s.find("pgh sty=2 col=1 aln=0x0: [Helv 10]'d'"), std::string::npos) << s;
  EXPECT_FALSE(app()->wnd.appflg & APF_LOCKED);
}

TEST_F(Words, PastedRowEndingEarlyStops) {
  ASSERT_EQ(read(hdr + "{\\*\\qlwsct {\\BDY240 }\\pard\\plain {\\f0\\fs20 text}}"), 1);
  EXPECT_EQ(paste("{\\rtf1{\\*\\qlwcol T{\\col0 0 2000}{\\col1 2180 2000}}"
                  "\\pard\\plain{\\*\\qlwcoldef1}\\intbl {\\f0\\fs20 a}\\row}"),
            0);
  EXPECT_EQ(ids(), std::vector<unsigned>{S_PSTTBL});
}

}  // namespace
