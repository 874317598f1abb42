// The DDE wire form: the field list of each operation, the encoder and the frame reader.
#include "win16/ddewire.h"

#include <cstring>

namespace win {

namespace {

// The fields of each operation: 's' a text, 'u' a number, 'p' any number of text pairs
// (only last).
struct OpDef {
  uint8_t op;
  const char* fields;
};
constexpr OpDef ops[] = {
    {DDEOP_CONNECT, "ssuuuuuu"},
    {DDEOP_WILDCONNECT, "ssuuuuuu"},
    {DDEOP_REQUEST, "ss"},
    {DDEOP_EXECUTE, "s"},
    {DDEOP_ADVSTART, "s"},
    {DDEOP_ADVSTOP, "s"},
    {DDEOP_POKE, "sss"},
    {DDEOP_ADVACK, ""},
    {DDEOP_ACK, ""},
    {DDEOP_BUSY, ""},
    {DDEOP_NOTPROCESSED, ""},
    {DDEOP_DATA, "ss"},
    {DDEOP_TOPICS, "p"},
    {DDEOP_ADVISE, "sss"},
    {DDEOP_TERMINATE, ""},
};

// Null means an unknown operation, while an operation without fields gives an empty string; both
// callers rely on that difference.
const char* fieldsof(uint8_t op) {
  for (const OpDef& d : ops)
    if (d.op == op) return d.fields;
  return nullptr;
}

// The length word does not count itself, so the smallest legal length is HEAD - 4 = 5.
constexpr size_t HEAD = 4 + 1 + 4;  // length word, operation, sequence

void put32(std::string& s, uint32_t v) {
  char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  s.append(b, 4);
}

uint32_t get32(const char* p) {
  // Plain char may be signed: without the cast a byte of 0xFF would widen to 0xFFFFFFFF and spoil
  // the higher bytes.
  auto u = [p](int k) { return uint32_t(static_cast<unsigned char>(p[k])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

}  // namespace

std::string ddeencode(const DdeFrame& f) {
  const char* fields = fieldsof(f.op);
  if (!fields) return {};
  size_t ns = 0, nn = 0;
  // A 'p' claims all texts left, which must be even in number: four texts pass for DDEOP_TOPICS,
  // three give an empty result.
  for (const char* c = fields; *c; ++c) {
    if (*c == 's')
      ++ns;
    else if (*c == 'u')
      ++nn;
    else if (f.str.size() < ns || (f.str.size() - ns) % 2)
      return {};
    else
      ns = f.str.size();
  }
  if (ns != f.str.size() || nn != f.num.size()) return {};
  // Operation and sequence take 5 bytes. A DDEOP_REQUEST for "A1" in "CF_TEXT" has size 5 + (4 +
  // 2) + (4 + 7) = 22, and 26 bytes go out.
  size_t size = 1 + 4 + 4 * nn;
  for (const std::string& s : f.str) size += 4 + s.size();
  if (size > DDEFRMMAX) return {};
  std::string out;
  out.reserve(4 + size);
  put32(out, uint32_t(size));
  out.push_back(char(f.op));
  put32(out, f.seq);
  size_t is = 0, in = 0;
  auto text = [&](const std::string& s) {
    put32(out, uint32_t(s.size()));
    out += s;
  };
  for (const char* c = fields; *c; ++c) {
    if (*c == 'u')
      put32(out, f.num[in++]);
    else if (*c == 's')
      text(f.str[is++]);
    else
      while (is < f.str.size()) text(f.str[is++]);
  }
  return out;
}

bool DdeReader::feed(const void* data, size_t size) {
  if (bad_) return false;
  // What the frames read so far used is let go before the buffer grows.
  if (pos_ && (pos_ == buf_.size() || pos_ > 65536)) {
    // Erasing shifts the unread rest down, so a small used part is left until it passes 65536
    // bytes or nothing follows it.
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(static_cast<const char*>(data), size);
  // Frames completed ahead of a malformed one stay in ready_, and next() still hands them out
  // after feed() has returned false.
  while (!bad_ && decode()) {
  }
  return !bad_;
}

bool DdeReader::next(DdeFrame* out) {
  if (readypos_ >= ready_.size()) return false;
  *out = std::move(ready_[readypos_++]);
  if (readypos_ == ready_.size()) {
    ready_.clear();
    readypos_ = 0;
  }
  return true;
}

// Takes one whole frame off the buffer; false when none is complete (or the stream is bad).
bool DdeReader::decode() {
  size_t have = buf_.size() - pos_;
  if (have < 4) return false;
  const char* p = buf_.data() + pos_;
  uint32_t len = get32(p);
  // The lower bound also keeps the reads of operation and sequence below inside the frame.
  if (len > DDEFRMMAX || len < HEAD - 4) {
    bad_ = true;
    return false;
  }
  // pos_ has not moved, so the next feed() starts again at this length word.
  if (have < 4 + size_t(len)) return false;
  DdeFrame f;
  f.op = static_cast<uint8_t>(p[4]);
  f.seq = get32(p + 5);
  const char* fields = fieldsof(f.op);
  const char* q = p + HEAD;
  const char* end = p + 4 + len;
  auto text = [&](std::string* s) {
    if (end - q < 4) return false;
    uint32_t n = get32(q);
    q += 4;
    // Comparing with the bytes left, rather than adding n to q first, keeps a huge n from forming
    // a pointer beyond the buffer.
    if (size_t(end - q) < n) return false;
    s->assign(q, n);
    q += n;
    return true;
  };
  bool ok = fields != nullptr;
  for (const char* c = fields; ok && c && *c; ++c) {
    if (*c == 'u') {
      if (end - q < 4)
        ok = false;
      else
        f.num.push_back(get32(q)), q += 4;
    } else if (*c == 's') {
      f.str.emplace_back();
      ok = text(&f.str.back());
    } else {
      // Runs to the end of the frame, so no pairs at all is valid, but an odd text is not.
      while (ok && q < end) {
        f.str.emplace_back();
        ok = text(&f.str.back());
      }
      ok = ok && f.str.size() % 2 == 0;
    }
  }
  if (!ok || q != end) {
    bad_ = true;
    return false;
  }
  pos_ += 4 + size_t(len);
  ready_.push_back(std::move(f));
  return true;
}

}  // namespace win
