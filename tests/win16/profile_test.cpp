// Profile files: the fresh WIN.INI, the platform's reading and writing rules, cutting to
// the buffer, and the atomic replacement of the file.
#include "win16/profile.h"

#include <gtest/gtest.h>

#include "support/home.h"
#include "support/files.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace win;
namespace fs = std::filesystem;

namespace {

using kaldotest::slurp;

// Binary mode keeps the line ends as given, and the temporary stream closes at the end of the
// statement, so the file is complete before anything reads it.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Every test gets a settings folder of its own.
class Profile : public ::testing::Test {
 protected:
  // The hook stays set until replaced, so it is taken out after each test, a failed one included,
  // lest it run in the next test's writes.
  void TearDown() override { setprofilecommithook(nullptr); }
  std::string get(const char* sec, const char* key, const char* dflt = "", int size = 256,
                  const char* file = "kaldo.ini") {
    // A size passed to get must not exceed these 256 bytes, since the call is told size and not
    // the real length of the buffer.
    char buf[256];
    int n = GetPrivateProfileString(sec, key, dflt, buf, size, file);
    // This holds for a single value only; a list of names has zeros inside, so the tests of lists
    // call the function directly.
    EXPECT_EQ(n, int(std::strlen(buf)));
    return buf;
  }
  // This must stay declared before home_, which is bound to a path taken from it; members are
  // initialized in the order of declaration.
  kaldotest::FreshHome fresh_;
  const fs::path& home_ = fresh_.path();
};

}  // namespace

TEST_F(Profile, FreshFolderGetsUnitedStatesWinIniWithThePdfPrinter) {
  // With the folder gone, the first read below has to create both it and WIN.INI.
  fs::remove_all(home_);
  struct {
    const char *sec, *key, *want;
  } cases[] = {
      {"windows", "device", "KALDO PDF,KALDOPDF,FILE:"},
      {"devices", "KALDO PDF", "KALDOPDF,FILE:"},
      {"intl", "iCountry", "1"},
      {"intl", "iMeasure", "1"},
      {"intl", "sShortDate", "M/d/yy"},
      {"intl", "sLongDate", "dddd, MMMM dd, yyyy"},
      {"intl", "sCurrency", "$"},
      {"intl", "iCurrency", "0"},
      {"intl", "iNegCurr", "0"},
      {"intl", "iCurrDigits", "2"},
      {"intl", "iDigits", "2"},
      {"intl", "sThousand", ","},
      {"intl", "sDecimal", "."},
      {"intl", "sList", ","},
      {"intl", "iTime", "0"},
      {"intl", "sTime", ":"},
      {"intl", "s1159", "AM"},
      {"intl", "s2359", "PM"},
      {"intl", "iLZero", "0"},
  };
  for (auto& c : cases) {
    char buf[100];
    // The default "missing" occurs in no expected value, so a key left out of the fresh file can't
    // pass by chance.
    GetProfileString(c.sec, c.key, "missing", buf, sizeof buf);
    EXPECT_STREQ(buf, c.want) << c.sec << " " << c.key;
  }
  EXPECT_TRUE(fs::exists(home_ / "win.ini"));
  // The folder is open to its owner alone, mode 0700; the mask drops the set-id and sticky bits
  // from the comparison.
  EXPECT_EQ(fs::status(home_).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Profile, RoundTripIgnoresCaseOfSectionsAndKeys) {
  ASSERT_TRUE(WritePrivateProfileString("definer", "Units", "Inch", "kaldo.ini"));
  ASSERT_TRUE(WritePrivateProfileString("definer", "Snap", "90", "kaldo.ini"));
  // A lookup ignores case, while the file keeps the spelling of the first write. The same goes for
  // the file's name: the write to KALDO.INI below changes kaldo.ini and makes no second file.
  EXPECT_EQ(get("DEFINER", "units"), "Inch");
  // Rewriting keeps the key where it is, spelled as the file spells it.
  ASSERT_TRUE(WritePrivateProfileString("Definer", "UNITS", "Centimeter", "KALDO.INI"));
  // A file made by these calls has CR LF line ends, and Units stays ahead of Snap although it was
  // written last.
  EXPECT_EQ(slurp(home_ / "kaldo.ini"), "[definer]\r\nUnits=Centimeter\r\nSnap=90\r\n");
  // Spaces at the end of a default are cut before it is returned.
  EXPECT_EQ(get("definer", "Missing", "dflt  "), "dflt");
  EXPECT_EQ(get("nosuch", "Units", "x"), "x");
  // The size includes the closing zero, so 5 leaves room for four characters of "Centimeter". A
  // null default does no harm when the key is found.
  EXPECT_EQ(get("definer", "Units", nullptr, 5), "Cent");
  EXPECT_EQ(GetPrivateProfileInt("definer", "snap", 7, "kaldo.ini"), 90);
}

TEST_F(Profile, ReadsHandWrittenFilesAsThePlatformDoes) {
  fs::create_directories(home_);
  // The file has plain LF line ends and a name in mixed case, and is read below as hand.ini.
  spit(home_ / "Hand.INI",
       "; a comment\n[ one ]\n  key1 =  spaced value  \nquoted=\"  kept  \"\nsingle='x'\n"
       "novalue\n;key2=commented\nempty=\nnum=-12abc\nword=abc\nhuge=-99999999999999\n[two]\nkey1=second\n"
       "[one]\nkey3=later duplicate section\n");
  struct {
    const char *sec, *key, *want;
  } cases[] = {
      {"ONE", "KEY1", "spaced value"}, {"one", "quoted", "  kept  "}, {"one", "single", "x"},
      {"one", "novalue", "dflt"},      {"one", "key2", "dflt"},       {"one", "empty", ""},
      {"two", "key1", "second"},       {"one", "key3", "dflt"},
  };
  for (auto& c : cases) EXPECT_EQ(get(c.sec, c.key, "dflt", 256, "hand.ini"), c.want) << c.key;
  // Reading a number stops at the first character that is no digit, so "-12abc" gives -12 and
  // "abc" gives 0. An empty value counts as missing and gives the default. For huge, nine digits
  // are kept, as a tenth 9 would pass 2147483647.
  struct {
    const char* key;
    int dflt, want;
  } ints[] = {{"num", 5, -12},
              {"word", 5, 0},
              {"empty", 5, 5},
              {"missing", -1, -1},
              {"huge", 5, -999999999}};  // digits stop before the value overflows
  for (auto& c : ints) EXPECT_EQ(GetPrivateProfileInt("one", c.key, c.dflt, "hand.ini"), c.want);
  // Rewriting one key leaves every other line, and the file's line ends, as they were.
  ASSERT_TRUE(WritePrivateProfileString("two", "key1", "changed", "hand.ini"));
  std::string text = slurp(home_ / "Hand.INI");
  EXPECT_NE(text.find("; a comment\n[ one ]\n  key1 =  spaced value  \n"), std::string::npos);
  // The key of the same name in the first section must not be the one changed, and the second
  // [one] still follows directly.
  EXPECT_NE(text.find("[two]\nkey1=changed\n[one]\n"), std::string::npos);
  // The new line was written with the LF the file already used, not the CR LF of a fresh file.
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(Profile, ListsKeysAndSectionsCutToTheBuffer) {
  WritePrivateProfileString("a", "k1", "1", "kaldo.ini");
  WritePrivateProfileString("a", "key2", "2", "kaldo.ini");
  WritePrivateProfileString("b", "x", "3", "kaldo.ini");
  char buf[64];
  int n = GetPrivateProfileString("a", nullptr, "", buf, sizeof buf, "kaldo.ini");
  // Three bytes for "k1" and its zero and five for "key2" and its zero; the extra zero that closes
  // the list isn't counted.
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::string(buf, 9), std::string("k1\0key2\0", 9));
  // A null section lists the sections instead, in the order of the file.
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "kaldo.ini");
  EXPECT_EQ(std::string(buf, n + 1), std::string("a\0b\0", 5));
  // Too small: the last name is cut and followed by two zeros; the result is size − 2.
  std::memset(buf, 'z', sizeof buf);
  // Of the 6 bytes two go to the closing zeros, which leaves four for "k1", its zero and the "k"
  // of key2. The fill of 'z' shows that both zeros were really written.
  n = GetPrivateProfileString("a", nullptr, "", buf, 6, "kaldo.ini");
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(buf, 6), std::string("k1\0k\0\0", 6));
  // An empty list still writes two zeros, so a caller that walks the names stops at once.
  n = GetPrivateProfileString("none", nullptr, "", buf, sizeof buf, "kaldo.ini");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 0);
}

TEST_F(Profile, RemovesKeysAndSectionsAndAppendsToTheRightSection) {
  WritePrivateProfileString("a", "k1", "1", "kaldo.ini");
  WritePrivateProfileString("b", "k2", "2", "kaldo.ini");
  // By now [b] follows [a], so k3 has to go in after k1, ahead of the blank line that separates
  // the sections, and not at the end of the file.
  WritePrivateProfileString("a", "k3", "3", "kaldo.ini");
  EXPECT_EQ(slurp(home_ / "kaldo.ini"), "[a]\r\nk1=1\r\nk3=3\r\n\r\n[b]\r\nk2=2\r\n");
  // A null value removes one key; a null key, on the next line, removes the section with all it
  // holds.
  WritePrivateProfileString("a", "k1", nullptr, "kaldo.ini");
  WritePrivateProfileString("b", nullptr, nullptr, "kaldo.ini");
  // The blank line that stood before [b] belongs to what is left and stays.
  EXPECT_EQ(slurp(home_ / "kaldo.ini"), "[a]\r\nk3=3\r\n\r\n");
  EXPECT_EQ(get("a", "k1", "gone"), "gone");
}

TEST_F(Profile, KeepsWindows1252TextsAsUtf8OnDisk) {
  WritePrivateProfileString("definer", "ReportDirectory", "C:\\Rapports\\\xE9t\xE9", "kaldo.ini");
  // The single byte E9 becomes the pair C3 A9 on disk, and the read below turns it back.
  EXPECT_NE(slurp(home_ / "kaldo.ini").find("C:\\Rapports\\\xC3\xA9t\xC3\xA9"), std::string::npos);
  EXPECT_EQ(get("definer", "ReportDirectory"), "C:\\Rapports\\\xE9t\xE9");
}

TEST_F(Profile, WrittenTextsStayOnTheirOwnLine) {
  // A file name with line breaks in it adds no section or key of its own.
  ASSERT_TRUE(
      WritePrivateProfileString("definer", "File1", "C:\\a.kdf\r\n[windows]\r\ndevice=Evil,X,LPT1:", "kaldo.ini"));
  // Key and value are each cut at their first CR or LF: "Snap\nUnits" becomes Snap and "90\rCM"
  // becomes 90.
  ASSERT_TRUE(WritePrivateProfileString("definer", "Snap\nUnits", "90\rCM", "kaldo.ini"));
  EXPECT_EQ(slurp(home_ / "kaldo.ini"), "[definer]\r\nFile1=C:\\a.kdf\r\nSnap=90\r\n");
  EXPECT_EQ(get("windows", "device", "none"), "none");
  // The same trick in the section's name must not open a [windows] section, where a device line
  // would choose the printer.
  ASSERT_TRUE(WritePrivateProfileString("definer]\n[windows", "device", "x", "kaldo.ini"));
  EXPECT_EQ(get("windows", "device", "none"), "none");
}

TEST_F(Profile, WriteInterruptedBeforeTheRenameLeavesTheOldFileWhole) {
  WritePrivateProfileString("definer", "File1", "C:\\REPORTS\\SALES.KDF", "kaldo.ini");
  // Taken in the parent before the child starts; both use the same folder, so whatever the child
  // leaves there shows in the comparison below.
  std::string before = slurp(home_ / "kaldo.ini");
  // The process dies with the new contents written to the temporary file only.
  EXPECT_EXIT(
      {
        setprofilecommithook([](const char*, const char*) { _exit(7); });
        WritePrivateProfileString("definer", "File1", "C:\\REPORTS\\OTHER.KDF", "kaldo.ini");
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(slurp(home_ / "kaldo.ini"), before);
  EXPECT_EQ(get("definer", "File1"), "C:\\REPORTS\\SALES.KDF");
  // A left-over temporary file does not disturb the next write.
  ASSERT_TRUE(WritePrivateProfileString("definer", "File1", "D:\\X.KDF", "kaldo.ini"));
  EXPECT_EQ(get("definer", "File1"), "D:\\X.KDF");
}

TEST_F(Profile, SettingsFolderFallsBackToXdgConfigHome) {
  fs::path xdg = home_ / "xdg";
  // The folder is taken from XDG_CONFIG_HOME only when KALDO_HOME isn't set, so that one has to go
  // first.
  unsetenv("KALDO_HOME");
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  // The call does more than name the folder: neither xdg nor the kaldo folder in it existed, and
  // both are there afterwards with a win.ini.
  EXPECT_EQ(settingsfolder(), (xdg / "kaldo").string());
  EXPECT_TRUE(fs::exists(xdg / "kaldo" / "win.ini"));
  // The environment belongs to the whole process, so the variable must not outlast the test and
  // point later ones into this folder.
  unsetenv("XDG_CONFIG_HOME");
}
