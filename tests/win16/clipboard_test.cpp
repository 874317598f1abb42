// The clipboard: the program's formats travel through the desktop's clipboard and come
// back as they went; the clipboard is opened by one at a time.
#include "win16/clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <string>

#include "win16/gmem.h"
#include "win16/qtapp.h"

namespace win {
namespace {

HGLOBAL block(const void* data, size_t n) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, DWORD(n));
  std::memcpy(GlobalLock(g), data, n);
  GlobalUnlock(g);
  return g;
}

std::string text(HGLOBAL g) {
  auto* p = static_cast<const char*>(GlobalLock(g));
  std::string s(p, GlobalSize(g));
  GlobalUnlock(g);
  return s;
}

TEST(Clipboard, FormatsGoOutAndComeBackAsTheyWent) {
  UINT rtf = RegisterClipboardFormat("Rich Text Format");
  UINT own = RegisterClipboardFormat("QLW internal format");
  EXPECT_EQ(RegisterClipboardFormat("qlw INTERNAL format"), own);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // one opener at a time
  ASSERT_TRUE(EmptyClipboard());
  const char r[] = "{\\rtf1\\ansi caf\xE9}";  // Windows-1252 bytes, as the writer makes them
  HGLOBAL g = block(r, sizeof r);
  EXPECT_EQ(SetClipboardData(rtf, g), g);
  const unsigned char addr[4] = {1, 0, 2, 0};
  EXPECT_NE(SetClipboardData(own, block(addr, 4)), nullptr);
  EXPECT_NE(SetClipboardData(CF_TEXT, block("a\tcaf\xE9", 7)), nullptr);
  HGLOBAL bad = block("x", 1);
  EXPECT_EQ(SetClipboardData(0xBFFF, bad), nullptr);  // not a format: the block stays the caller's
  GlobalFree(bad);
  EXPECT_TRUE(CloseClipboard());

  // The desktop sees text/rtf, the internal format under its own type, UTF-8 text.
  ensureqtapp();
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->data("text/rtf").toStdString(), std::string(r));
  EXPECT_EQ(md->data("application/x-kaldorun-qlw-internal-format").size(), 4);
  EXPECT_EQ(md->text().toStdString(), "a\tcaf\xC3\xA9");

  EXPECT_EQ(GetClipboardData(rtf), nullptr);  // only while open
  ASSERT_TRUE(OpenClipboard(nullptr));
  for (UINT f : {rtf, own, UINT(CF_TEXT)}) EXPECT_TRUE(IsClipboardFormatAvailable(f));
  HGLOBAL back = GetClipboardData(rtf);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(text(back), std::string(r, sizeof r));  // the zero comes back too
  EXPECT_EQ(text(GetClipboardData(CF_TEXT)), std::string("a\tcaf\xE9", 7));
  EXPECT_EQ(text(GetClipboardData(own)).substr(0, 4), std::string(reinterpret_cast<const char*>(addr), 4));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(rtf));
  EXPECT_EQ(GetClipboardData(rtf), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
}

TEST(Clipboard, TextFromAnotherProgramIsReadAsWindows1252) {
  ensureqtapp();
  QGuiApplication::clipboard()->setText(
      QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                        "e\t1"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL g = GetClipboardData(CF_TEXT);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(g)),
               "Gr\xFC\xDF"
               "e\t1");
  GlobalUnlock(g);
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Rich Text Format")));
  CloseClipboard();
}

}  // namespace
}  // namespace win
