// The DDE wire form: every operation's frame read back as written, whatever pieces the
// bytes arrive in; the length limit; malformed frames.
#include "win16/ddewire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;

namespace {

// Frames are made in two ways: by ddeencode, and by hand from little-endian words for bytes the
// encoder does not write. The first test joins encoded frames into one stream, feeds it to a
// DdeReader in pieces and takes the frames out with next after each feed. The other two make the
// reader go bad, by a length over DDEFRMMAX or by a body that does not fit its operation. A bad
// reader refuses further bytes, but a frame completed before the fault can still be taken out.
std::string word(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// A frame written by hand: length word, operation, sequence, the body.
std::string raw(uint8_t op, uint32_t seq, const std::string& body) {
  // The length counts what follows its own word: 1 byte of operation, 4 of sequence and the body,
  // so an empty body gives 5.
  return word(uint32_t(5 + body.size())) + char(op) + word(seq) + body;
}

// A text field is its byte count and then the bytes, with no terminator: "item" is 04 00 00 00 and
// four letters.
std::string text(const std::string& s) { return word(uint32_t(s.size())) + s; }

DdeFrame frame(uint8_t op, uint32_t seq, std::vector<std::string> str, std::vector<uint32_t> num = {}) {
  DdeFrame f;
  f.op = op;
  f.seq = seq;
  f.str = std::move(str);
  f.num = std::move(num);
  return f;
}

}  // namespace

TEST(DdeWire, EveryOperationReadsBackAsWrittenInAnyPieces) {
  const std::vector<DdeFrame> frames = {
      frame(DDEOP_CONNECT, 1, {"KALDORUN", "System"}, {1, 0, 0, 1004, 0, 0}),
      frame(DDEOP_WILDCONNECT, 2, {"", ""}, {0, 0, 0, 0, 0, 0}),
      frame(DDEOP_REQUEST, 3, {"PAGE 2:3/RTF", "Rich Text Format"}),
      frame(DDEOP_EXECUTE, 4, {"[FILE.OPEN(\"r\xe9sum\xe9.kdf\")]"}),
      frame(DDEOP_ADVSTART, 5, {"KALDOEVENTS"}),
      frame(DDEOP_ADVSTOP, 6, {"KALDOEVENTS"}),
      frame(DDEOP_POKE, 7, {"X", "CF_TEXT", std::string("a\0b", 3)}),
      frame(DDEOP_ADVACK, 8, {}),
      frame(DDEOP_ACK, 9, {}),
      frame(DDEOP_BUSY, 10, {}),
      frame(DDEOP_NOTPROCESSED, 11, {}),
      frame(DDEOP_DATA, 12, {"CF_TEXT", std::string("text\0", 5)}),
      frame(DDEOP_TOPICS, 13, {"KALDORUN", "System", "KALDORUN", "C:\\R.KDF"}),
      frame(DDEOP_TOPICS, 14, {}),
      frame(DDEOP_ADVISE, 0xFFFFFFFF, {"KALDOEVENTS", "CF_TEXT", "Report.Opened"}),
      frame(DDEOP_TERMINATE, 0, {}),
  };
  std::string all;
  for (const DdeFrame& f : frames) {
    std::string b = ddeencode(f);
    ASSERT_FALSE(b.empty()) << int(f.op);
    all += b;
  }
  // Pieces of 1, 3 and 7 bytes cut through words and texts; the last size hands over the whole
  // stream in one feed.
  for (size_t piece : {size_t(1), size_t(3), size_t(7), all.size()}) {
    DdeReader rd;
    std::vector<DdeFrame> got;
    for (size_t k = 0; k < all.size(); k += piece) {
      ASSERT_TRUE(rd.feed(all.data() + k, std::min(piece, all.size() - k)));
      // One piece can complete several frames, so next is called until it has no more to give.
      DdeFrame f;
      while (rd.next(&f)) got.push_back(f);
    }
    ASSERT_EQ(got.size(), frames.size()) << piece;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].op, frames[k].op);
      EXPECT_EQ(got[k].seq, frames[k].seq);
      EXPECT_EQ(got[k].str, frames[k].str);
      EXPECT_EQ(got[k].num, frames[k].num);
    }
    EXPECT_EQ(rd.pending(), 0u);
  }
  // Fields that do not match their operation are not written.
  EXPECT_TRUE(ddeencode(frame(DDEOP_REQUEST, 1, {"only the item"})).empty());
  // A connect needs six numbers beside its two strings; here they are missing.
  EXPECT_TRUE(ddeencode(frame(DDEOP_CONNECT, 1, {"S", "T"})).empty());
  // Topics go in pairs of service and topic, so one string alone is refused, while the empty list
  // above is written.
  EXPECT_TRUE(ddeencode(frame(DDEOP_TOPICS, 1, {"odd"})).empty());
  EXPECT_TRUE(ddeencode(frame(0x42, 1, {})).empty());
  // The text alone fills the limit; the 9 bytes of operation, sequence and text length take the
  // frame over it.
  EXPECT_TRUE(ddeencode(frame(DDEOP_EXECUTE, 1, {std::string(DDEFRMMAX, 'x')})).empty());
}

TEST(DdeWire, TheLengthLimitIsRefusedFromItsWordAlone) {
  DdeReader at;  // a frame of exactly the limit is waited for
  // The 9 is what the length counts beside the text: 1 for the operation, 4 for the sequence, 4
  // for the text's own length.
  std::string head = word(DDEFRMMAX) + char(DDEOP_EXECUTE) + word(1) + word(DDEFRMMAX - 9);
  EXPECT_TRUE(at.feed(head.data(), head.size()));
  EXPECT_FALSE(at.bad());
  std::string body(DDEFRMMAX - 9, 'x');
  EXPECT_TRUE(at.feed(body.data(), body.size()));
  DdeFrame f;
  ASSERT_TRUE(at.next(&f));
  EXPECT_EQ(f.str[0].size(), size_t(DDEFRMMAX - 9));

  DdeReader over;
  std::string w = word(DDEFRMMAX + 1);
  EXPECT_FALSE(over.feed(w.data(), w.size()));
  EXPECT_TRUE(over.bad());
  EXPECT_FALSE(over.feed("x", 1));  // it stays bad
}

TEST(DdeWire, MalformedFramesMakeTheStreamBad) {
  struct bad {
    const char* what;
    std::string bytes;
  };
  const std::vector<bad> cases = {
      {"unknown operation", raw(0x42, 1, "")},
      {"length shorter than a header", word(3) + "abc"},
      {"text longer than its frame", raw(DDEOP_EXECUTE, 1, word(100) + "short")},
      {"a field missing", raw(DDEOP_REQUEST, 1, text("item"))},
      {"bytes left over", raw(DDEOP_EXECUTE, 1, text("[APP.HIDE]") + "x")},
      {"half a number", raw(DDEOP_CONNECT, 1, text("S") + text("T") + "\x01\x00")},
      {"an odd list of topics", raw(DDEOP_TOPICS, 1, text("S"))},
  };
  for (const bad& c : cases) {
    // A good frame first: it is read; the bad one after it ends the stream.
    std::string all = ddeencode(frame(DDEOP_EXECUTE, 9, {"[APP.HIDE]"})) + c.bytes;
    DdeReader rd;
    // The feed fails as a whole although its first frame was good, so a caller must still empty
    // the reader with next after a failure.
    EXPECT_FALSE(rd.feed(all.data(), all.size())) << c.what;
    EXPECT_TRUE(rd.bad()) << c.what;
    DdeFrame f;
    EXPECT_TRUE(rd.next(&f)) << c.what;
    EXPECT_EQ(f.seq, 9u);
    EXPECT_FALSE(rd.next(&f)) << c.what;
  }
}
