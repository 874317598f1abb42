// The report-file reader's lowest layer: the control-word table, the tokenizer, the byte
// reader with its put-back across buffer boundaries, the locked form, and the text readers.
#include "document/winopn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "base/winutl3.h"
#include "core/appctx.h"
#include "support/testapp.h"

namespace {

class ReaderInput : public ::testing::Test {
 protected:
  kaldotest::TestApp t_;
  appctx* app = t_.app();
  std::string txt_;
  redbuf mem_;
  int fd_ = -1;
  char filbuf_[REDBUFSIZ];

  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    app->wnd.appflg &= ~APF_LOCKED;
    fresiz(app, app->lstres);
    app->lstres = nullptr;
  }
  // Input from memory (the clipboard's way).
  redbuf* mem(const std::string& s) {
    txt_ = s;
    mem_.byt = txt_.data();
    mem_.cnt = static_cast<uint16_t>(txt_.size());
    mem_.pos = 0;
    fd_ = -1;
    return &mem_;
  }
  // Input from a file through the 1024-byte buffer.
  redbuf* fil(const std::string& s) {
    { std::ofstream("input.kdf", std::ios::binary) << s; }
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open("input.kdf", O_RDONLY);
    mem_.byt = filbuf_;
    mem_.cnt = mem_.pos = REDBUFSIZ;
    return &mem_;
  }
  std::string rest(redbuf* b) {
    std::string s;
    uint8_t c;
    while (redchr(app, fd_, b, &c)) s += static_cast<char>(c);
    return s;
  }
};

TEST_F(ReaderInput, EveryTableWordIsFoundWithItsCode) {
  srtkwdtbl();
  const char* some[][2] = {{"f", "0"},   {"BDY", "29"}, {"qlwprmnam", "147"}, {"no_shores", "97"},
                           {"cf", "78"}, {"row", "52"}, {"netprm2", "75"}};
  for (auto& w : some) EXPECT_EQ(fndkwd(app, w[0]), std::stoi(w[1])) << w[0];
  EXPECT_EQ(fndkwd(app, "f"), 0) << "a repeated word comes from the one-entry cache";
  for (const char* w : {"bdy", "rtf1", "qlwvar", "", "zzz", "a"}) EXPECT_EQ(fndkwd(app, w), -1) << w;
}

TEST_F(ReaderInput, TokenizerCutsNameParameterAndDelimiter) {
  struct {
    const char* in;
    const char* wrd;
    int32_t prm;
    const char* after;
  } cases[] = {
      {"f12abc x", "f", 12, "x"},              // the number ends the name; a space is eaten
      {"trleft-90\\x", "trleft", -90, "\\x"},  // a backslash is given back
      {"landscape}", "landscape", 0, "}"},
      {"*\\qlwvar {", "qlwvar", 0, "{"},  // "\*\" reads as "\"
      {"*x ", "*x", 0, ""},               // an asterisk not before a backslash stays
      {"netprm2 guest", "netprm", 2, "guest"},
      {"a1-2{", "a", 1, "{"},
      {"par\r\nx", "par", 0, "\r\nx"},  // a line end ends the word and is given back
      {"x-", "x", 0, ""},
      {"-5 ", "", -5, ""},
      {"sl-2147483648 ", "sl", INT32_MIN, ""},
      {"end", "end", 0, ""},  // the input may end inside the word
  };
  for (const auto& c : cases) {
    redbuf* b = mem(c.in);
    char wrd[REDWRDSIZ];
    int32_t prm = 7;
    ASSERT_EQ(redtok(app, -1, b, wrd, &prm), 1) << c.in;
    EXPECT_STREQ(wrd, c.wrd) << c.in;
    EXPECT_EQ(prm, c.prm) << c.in;
    EXPECT_EQ(rest(b), c.after) << c.in;
  }
}

TEST_F(ReaderInput, TokenizerRefusesLongWordsAndHugeNumbers) {
  char wrd[REDWRDSIZ];
  int32_t prm;
  EXPECT_EQ(redtok(app, -1, mem(std::string(255, 'w') + " "), wrd, &prm), 1);
  EXPECT_EQ(std::string(wrd).size(), 255u);
  EXPECT_EQ(redtok(app, -1, mem(std::string(256, 'w') + " "), wrd, &prm), 0);
  EXPECT_EQ(redtok(app, -1, mem("paperw99999999999 "), wrd, &prm), 0);
  EXPECT_EQ(redtok(app, -1, mem("paperw2147483648 "), wrd, &prm), 0);
  EXPECT_TRUE(t_.boxes().empty()) << "the read's caller reports the stop";
}

TEST_F(ReaderInput, HeaderPlainLockedAndBad) {
  EXPECT_EQ(chkhdr(app, -1, mem("{\\rtf1\\ansi")), 1);
  EXPECT_FALSE(app->wnd.appflg & APF_LOCKED);
  EXPECT_EQ(rest(&mem_), "{\\rtf1\\ansi") << "the header is read again";

  std::string lck = "{\\rtf1\\ansi }";
  for (char& c : lck) c = static_cast<char>(tglchr(static_cast<uint8_t>(c)));
  EXPECT_EQ(chkhdr(app, -1, mem(lck)), 1);
  EXPECT_TRUE(app->wnd.appflg & APF_LOCKED);
  EXPECT_EQ(rest(&mem_), "{\\rtf1\\ansi }") << "a locked input reads as its plain form";

  for (const char* bad : {"", "{\\rtf", "{\\rtf2 x", "{\\RTF1", "x{\\rtf1"}) {
    app->wnd.appflg |= APF_LOCKED;
    EXPECT_EQ(chkhdr(app, -1, mem(bad)), 0) << bad;
    EXPECT_FALSE(app->wnd.appflg & APF_LOCKED) << "every read begins in plain mode";
  }
  redbuf* b = fil("{\\rtf1}");
  EXPECT_EQ(chkhdr(app, fd_, b), 1) << "from a file";
  EXPECT_EQ(rest(&mem_), "{\\rtf1}");
}

TEST_F(ReaderInput, PutBackAcrossTheBufferBoundaryRereadsThePreviousBuffer) {
  // A word that ends with the buffer and an escape split over the boundary.
  std::string s(1020, 'a');
  s += "\\fs2";  // bytes 1020-1023: the word's end is the buffer's end
  s += "4 \\e";  // its number goes on in the next buffer
  s += std::string(1500, 'b') + "\\{\\q";
  redbuf* b = fil(s);
  uint8_t c;
  for (int i = 0; i < 1021; ++i) ASSERT_TRUE(redchr(app, fd_, b, &c));
  char wrd[REDWRDSIZ];
  int32_t prm;
  ASSERT_EQ(redtok(app, fd_, b, wrd, &prm), 1);
  EXPECT_STREQ(wrd, "fs");
  EXPECT_EQ(prm, 24);
  // A text ended by a backslash and a letter: the reader gives both back.
  char out[REDTXTMAX + 1];
  int more;
  EXPECT_EQ(redpln(app, fd_, b, out, REDTXTMAX, 0, &more), 0);
  EXPECT_EQ(rest(b).substr(0, 3), "\\eb");
  // The same at the buffer boundary itself: the backslash is the last byte of a buffer.
  std::string s2(1023, 'x');
  s2 += "\\e tail";
  b = fil(s2);
  EXPECT_EQ(redpln(app, fd_, b, out, REDTXTMAX, 0, &more), REDTXTMAX);
  while (more) redpln(app, fd_, b, out, REDTXTMAX, 0, &more);
  EXPECT_EQ(rest(b), "\\e tail");
  EXPECT_TRUE(t_.boxes().empty());
}

TEST_F(ReaderInput, TextReaders) {
  char out[300];
  int more;
  redbuf* b = mem("a\\\\b\\{c\\}d\r\ne\\par x");
  EXPECT_EQ(redpln(app, -1, b, out, REDTXTMAX, 0, &more), 8);
  EXPECT_STREQ(out, "a\\b{c}de") << "escapes resolved, line ends dropped";
  EXPECT_EQ(rest(b), "\\par x");
  b = mem("one\r\ntwo}");
  redpln(app, -1, b, out, REDTXTMAX, 1, &more);
  EXPECT_STREQ(out, "one\r\ntwo") << "a multi-line text keeps its line ends";
  b = mem(std::string(300, 'z'));
  EXPECT_EQ(redpln(app, -1, b, out, REDTXTMAX, 0, &more), REDTXTMAX);
  EXPECT_EQ(more, 1);

  b = mem(std::string(200, 'y') + "\\}end{");
  char* lng = redlng(app, -1, b, 0);
  EXPECT_EQ(std::string(lng), std::string(200, 'y') + "}end");
  fresiz(app, lng);

  b = mem("a{b}c\\}d} rest");
  ASSERT_EQ(redgrp(app, -1, b, out, 257), 1);
  EXPECT_STREQ(out, "a{b}c}d") << "inner groups kept, escapes resolved";
  EXPECT_EQ(rest(b), "} rest");
  EXPECT_EQ(redgrp(app, -1, mem("abcd}"), out, 5), 1) << "exactly the length";
  EXPECT_EQ(redgrp(app, -1, mem("abcde}"), out, 5), 0) << "longer than the length";
  EXPECT_EQ(redgrp(app, -1, mem("abc"), out, 257), 0) << "the input ends inside the group";

  app->red.dep = 3;
  b = mem("x{y\\}}z}after");
  skpgrp(app, -1, b);
  EXPECT_EQ(app->red.dep, 2);
  EXPECT_EQ(rest(b), "after");

  b = mem("OFFICE  AGENT x}tail");
  std::string words;
  while (redwrd(app, -1, b, out, 33)) words += std::string(out) + "|";
  EXPECT_EQ(words, "OFFICE|AGENT|x|");
  EXPECT_EQ(rest(b), "}tail");
  EXPECT_EQ(redwrd(app, -1, mem("}"), out, 33), 0);
}

TEST_F(ReaderInput, PutBackBeforeTheStartOfMemoryIsAnInternalError) {
  putchr(app, -1, mem("x"));
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_NE(t_.boxes()[0].text.find("Backup memory read"), std::string::npos);
}

}  // namespace
