// Paradox tables read through pxlib for the data-file loader (see ovpdx.h).
//
// pxlib reads the header, the field list and the records and decodes most fields. Three
// things it does not do safely are done here: the 4-byte fields (long, autoincrement, date,
// time), whose blank form this pxlib reads as a value on 64-bit machines, the memo file,
// whose opening in this pxlib breaks its own stack on a well-formed file, and the BCD
// numbers, whose decoder in this pxlib keeps a block of every value it reads.
#include "ovlib/ovpdx.h"

#include <iconv.h>
extern "C" {
#include <paradox.h>
}
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "ovlib/ovdbint.h"
#include "ovlib/ovlib.h"
#include "win16/ansi.h"

namespace ov {

namespace {

uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Day numbers: pxlib counts days from 1 January of year 1 (day 1); ours are Julian days.
constexpr double PDXDAY0 = 1721425;
constexpr double MSDAY = 86400000.0;

// Places in the header (all little-endian).
constexpr size_t H_RECSIZE = 0x00, H_HDRSIZE = 0x02, H_FILETYPE = 0x04, H_BLKSIZE = 0x05, H_NUMRECS = 0x06,
                 H_FILEBLKS = 0x0C, H_FIRSTBLK = 0x0E, H_NUMFLDS = 0x21, H_VERSION = 0x39, H_CODEPAGE = 0x6A,
                 H_KEY = 0x25, H_DATAKEY = 0x5C;
constexpr size_t H_COMMON = 0x58;  // the common header; tables of version 5 and later add 0x20 bytes
constexpr size_t H_DATA = 0x78;

// The fixed length of a field type, 0 when the type has a length of its own.
int fixedlen(int type) {
  switch (type) {
    case pxfShort:
      return 2;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
      return 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
      return 8;
    case pxfLogical:
      return 1;
    case pxfBCD:
      return 17;
    case pxfAlpha:
    case pxfBytes:
    case pxfMemoBLOb:
    case pxfBLOb:
    case pxfFmtMemoBLOb:
    case pxfOLE:
    case pxfGraphic:
      return 0;
    default:
      return -1;
  }
}

// A BCD number of 17 bytes: byte 0 holds the sign (bit 7 set: not negative) and the field's
// decimals (its low 6 bits); 32 digits follow, two a byte, each complemented in a negative
// number; a byte 0 of zero is a blank value. A value whose decimals are not the field's or
// with a digit past 9 is damaged and left blank too.
void bcdtxt(const unsigned char* p, int dec, std::string* out) {
  if (!p[0] || (p[0] & 0x3F) != dec || dec > 32) return;
  bool neg = !(p[0] & 0x80);
  std::string dig;
  for (int i = 0; i < 32; ++i) {
    int n = (p[1 + i / 2] >> (i % 2 ? 0 : 4)) & 0xF;
    if (neg) n = 0xF - n;
    if (n > 9) return;
    dig += char('0' + n);
  }
  std::string ip = dig.substr(0, size_t(32 - dec));
  ip.erase(0, std::min(ip.find_first_not_of('0'), ip.size()));
  *out = (neg ? "-" : "") + (ip.empty() ? std::string("0") : ip) + "." + dig.substr(size_t(32 - dec));
}

bool isbinary(int type) { return type == pxfBytes || type == pxfBLOb || type == pxfOLE || type == pxfGraphic; }

// A code page's bytes 0x80-0xFF as UTF-8; U+FFFD for a byte it does not define.
bool cptable(int cp, std::vector<std::string>* up) {
  std::string name = "CP" + std::to_string(cp);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == iconv_t(-1)) return false;
  up->assign(128, "\xEF\xBF\xBD");
  for (int b = 0x80; b <= 0xFF; b++) {
    char in = char(b), out[8];
    char* ip = &in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0 && op > out) (*up)[b - 0x80].assign(out, op - out);
  }
  iconv_close(cd);
  return true;
}

}  // namespace

struct pdxtbl::state {
  std::string path, name;  // name: Windows-1252, for messages
  FILE* fp = nullptr;
  pxdoc_t* px = nullptr;
  std::string pxerr;  // pxlib's last error text
  struct fld {
    int type, len, dec, off;
  };
  std::vector<fld> flds;        // the loaded fields
  std::vector<std::string> cp;  // the code page's upper half as UTF-8
  std::vector<char> rec;
  int nrec = 0, recno = 0;
  // The memo file, opened when a memo first needs it.
  std::string mbpath;
  FILE* mb = nullptr;
  long long mbsize = 0;
  bool mbtried = false;

  ~state() {
    if (px) {
      PX_close(px);
      PX_delete(px);
    }
    if (fp) fclose(fp);
    if (mb) fclose(mb);
  }

  std::string text(const char* p, size_t n) const {
    std::string r;
    r.reserve(n);
    for (size_t i = 0; i < n; i++) {
      unsigned char c = p[i];
      if (c < 0x80)
        r.push_back(char(c));
      else
        r += cp[c - 0x80];
    }
    return r;
  }

  bool damaged(const std::string& why) {
    dbfail(OVS_NOFILE, 0, "The Paradox file " + name + " is damaged: " + why);
    return false;
  }

  bool check();
  bool memo(const fld& f, const unsigned char* p, std::string* out);
};

// The header against the file, before pxlib reads anything.
bool pdxtbl::state::check() {
  struct stat sb;
  if (fstat(fileno(fp), &sb) != 0) return damaged("it cannot be read.");
  long long size = sb.st_size;
  std::vector<unsigned char> h(H_DATA, 0);
  size_t got = fread(h.data(), 1, h.size(), fp);
  if (got < H_COMMON) return damaged("it is shorter than a header.");
  int filetype = h[H_FILETYPE];
  if (filetype != pxfFileTypIndexDB && filetype != pxfFileTypNonIndexDB)
    return damaged("it is not a table (it may be an index file).");
  int version = h[H_VERSION];
  if (version < 3 || version > 12) return damaged("it names no Paradox version.");
  int kb = h[H_BLKSIZE];
  if (kb != 1 && kb != 2 && kb != 3 && kb != 4 && kb != 8 && kb != 16 && kb != 32)
    return damaged("its block size is not one Paradox uses.");
  long long blksize = kb * 1024LL;
  int recsize = le16(&h[H_RECSIZE]), hdrsize = le16(&h[H_HDRSIZE]), nflds = le16(&h[H_NUMFLDS]);
  long long nrecs = le32(&h[H_NUMRECS]), fileblks = le16(&h[H_FILEBLKS]), first = le16(&h[H_FIRSTBLK]);
  size_t fldinfo = version >= 5 ? H_DATA : H_COMMON;
  if (version >= 5 && got < H_DATA) return damaged("it is shorter than a header.");
  if (nflds < 1 || recsize < 1 || recsize > blksize - 6) return damaged("its record has no fields or no length.");
  if (hdrsize < long(fldinfo + 2 * nflds)) return damaged("its header is shorter than its field list.");
  if (size != hdrsize + fileblks * blksize)
    return damaged("its header gives " + std::to_string(hdrsize + fileblks * blksize) + " bytes but the file holds " +
                   std::to_string(size) + ".");
  // The fields fill the record exactly, each as long as its type allows.
  std::vector<unsigned char> fi(2 * nflds);
  if (fseek(fp, long(fldinfo), SEEK_SET) != 0 || fread(fi.data(), 1, fi.size(), fp) != fi.size())
    return damaged("its field list cannot be read.");
  int off = 0;
  for (int i = 0; i < nflds; i++) {
    int type = fi[2 * i], len = fi[2 * i + 1], want = fixedlen(type);
    if (want < 0) return damaged("field " + std::to_string(i + 1) + " has a type Paradox does not have.");
    if (type == pxfBCD) {
      if (len > 32) return damaged("field " + std::to_string(i + 1) + " has more decimals than digits.");
      len = 17;
    } else if (want ? len != want : len < 1 || (type != pxfAlpha && type != pxfBytes && len < 11)) {
      return damaged("field " + std::to_string(i + 1) + " is not as long as its type.");
    }
    off += len;
  }
  if (off != recsize) return damaged("its fields do not fill its records.");
  // A table kept under a password: its blocks are enciphered, so their chain cannot be checked,
  // and it is not read without its password. The marker FF00FF00 says the key lies in the
  // data header (zero there for a table with no password).
  unsigned long key = le32(&h[H_KEY]);
  if (key == 0xFF00FF00UL) key = version >= 5 ? le32(&h[H_DATAKEY]) : 1;
  if (key != 0) {
    dbfail(OVS_NOFILE, 0, "The Paradox file " + name + " is protected by a password, which this system cannot read.");
    return false;
  }
  // The chain of data blocks: each block once, within the file, holding the records counted.
  long long perblk = (blksize - 6) / recsize, seen = 0;
  std::set<long long> visited;
  for (long long b = first; b != 0;) {
    if (b > fileblks || !visited.insert(b).second) return damaged("its chain of data blocks is broken.");
    unsigned char bh[6];
    if (fseek(fp, long(hdrsize + (b - 1) * blksize), SEEK_SET) != 0 || fread(bh, 1, 6, fp) != 6)
      return damaged("a data block cannot be read.");
    int add = int16_t(le16(bh + 4));
    if (add < -recsize || (add + recsize) % recsize != 0 || add / recsize + 1 > perblk)
      return damaged("a data block holds more than fits.");
    seen += add / recsize + 1;
    b = le16(bh);
  }
  if (fileblks > 0 && first == 0) return damaged("its chain of data blocks is broken.");
  if (seen != nrecs)
    return damaged("its header counts " + std::to_string(nrecs) + " records but its blocks hold " +
                   std::to_string(seen) + ".");
  int cpnum = version >= 5 ? le16(&h[H_CODEPAGE]) : 0;
  if (cpnum == 0) cpnum = 437;
  if (!cptable(cpnum, &cp)) {
    dbfail(OVS_NOFILE, 0,
           "The Paradox file " + name + " is written in code page " + std::to_string(cpnum) +
               ", which this system cannot convert.");
    return false;
  }
  nrec = int(nrecs);
  return fseek(fp, 0, SEEK_SET) == 0 || damaged("it cannot be read.");
}

// A memo: the text kept in the record when it is short, else the part of the memo file the
// pointer at the record's end names. out stays empty for a NULL.
bool pdxtbl::state::memo(const fld& f, const unsigned char* p, std::string* out) {
  int leader = f.len - 10;
  uint32_t ptr = le32(p + leader), size = le32(p + leader + 4);
  out->clear();
  if (size == 0) return true;
  if (size <= uint32_t(leader)) {
    *out = text(reinterpret_cast<const char*>(p), size);
    return true;
  }
  std::string where = "the memo of record " + std::to_string(recno + 1) + " ";
  if (!mbtried) {
    mbtried = true;
    mb = fopen(mbpath.c_str(), "rb");
    struct stat sb;
    if (mb && fstat(fileno(mb), &sb) == 0) mbsize = sb.st_size;
  }
  if (!mb) {
    dbfail(OVS_NOFILE, 0, "The memo file " + win::fromutf8(mbpath) + " beside the Paradox table cannot be read.");
    return false;
  }
  long long at = ptr & 0xFFFFFF00u;
  unsigned index = ptr & 0xFF;
  unsigned char hd[9];
  if (at == 0 || at + 12 > mbsize || fseek(mb, long(at), SEEK_SET) != 0 || fread(hd, 1, 9, mb) != 9)
    return damaged(where + "points outside its memo file.");
  long long start;
  if (hd[0] == 2 && index == 0xFF) {  // a memo in blocks of its own: its header, then the text
    if (le32(hd + 3) != size) return damaged(where + "disagrees with its memo file.");
    start = at + 9;
  } else if (hd[0] == 3 && index < 64) {  // a block shared by small memos: a table of 5-byte entries
    unsigned char e[5];
    if (fseek(mb, long(at + 12 + index * 5), SEEK_SET) != 0 || fread(e, 1, 5, mb) != 5 || e[1] == 0 ||
        (e[1] - 1) * 16u + e[4] != size)
      return damaged(where + "disagrees with its memo file.");
    start = at + e[0] * 16;
    if (start + size > at + 4096) return damaged(where + "runs past its block.");
  } else {
    return damaged(where + "points to no memo.");
  }
  if (start + size > mbsize) return damaged(where + "runs past the end of its memo file.");
  std::string raw(size, '\0');
  if (fseek(mb, long(start), SEEK_SET) != 0 || fread(raw.data(), 1, size, mb) != size)
    return damaged(where + "cannot be read.");
  *out = text(raw.data(), raw.size());
  return true;
}

pdxtbl::pdxtbl() : s_(std::make_unique<state>()) {}
pdxtbl::~pdxtbl() = default;

bool pdxtbl::open(const std::string& path, const std::string& mbpath) {
  state& s = *s_;
  s.path = path;
  s.name = win::fromutf8(path);
  s.mbpath = mbpath;
  s.fp = fopen(path.c_str(), "rb");
  if (!s.fp) return dbfail(OVS_NOFILE, 0, "The data file " + s.name + " cannot be read."), false;
  if (!s.check()) return false;
  s.px = PX_new3(
      [](pxdoc_t*, int type, const char* msg, void* data) {
        if (type != PX_Warning) static_cast<state*>(data)->pxerr = msg ? msg : "";
      },
      nullptr, nullptr, nullptr, &s);
  if (!s.px || PX_open_fp(s.px, s.fp) < 0)
    return dbfail(OVS_NOFILE, 0, "The Paradox file " + s.name + " cannot be read: " + s.pxerr), false;
  pxfield_t* f = PX_get_fields(s.px);
  int n = PX_get_num_fields(s.px), off = 0;
  for (int i = 0; i < n; i++) {
    int type = static_cast<unsigned char>(f[i].px_ftype), len = f[i].px_flen;
    std::string nam = s.text(f[i].px_fname ? f[i].px_fname : "", f[i].px_fname ? strlen(f[i].px_fname) : 0);
    if (isbinary(type)) {
      if (dbtrcon()) dbtrc("  field " + win::fromutf8(nam) + " holds binary data and is left out");
    } else {
      std::string decl;
      switch (type) {
        case pxfAlpha:
          decl = "CHAR(" + std::to_string(len) + ")";
          break;
        case pxfShort:
          decl = "SMALLINT";
          break;
        case pxfLong:
        case pxfAutoInc:
          decl = "INTEGER";
          break;
        case pxfNumber:
          decl = "DOUBLE";
          break;
        case pxfCurrency:
          decl = "NUMERIC(15,2)";
          break;
        case pxfBCD:
          decl = "NUMERIC(32," + std::to_string(f[i].px_fdc) + ")";
          break;
        case pxfDate:
          decl = "DATE";
          break;
        case pxfTime:
          decl = "TIME";
          break;
        case pxfTimestamp:
          decl = "TIMESTAMP";
          break;
        case pxfLogical:
          decl = "LOGICAL";
          break;
        default:
          decl = "TEXT";
          break;  // the memos
      }
      cols_.push_back(col{nam, decl});
      s.flds.push_back(state::fld{type, len, f[i].px_fdc, off});
    }
    off += len;
  }
  s.rec.resize(PX_get_recordsize(s.px));
  return true;
}

bool pdxtbl::next(std::vector<std::string>* vals, bool* more) {
  state& s = *s_;
  vals->clear();
  if (s.recno >= s.nrec) {
    *more = false;
    return true;
  }
  if (!PX_get_record(s.px, s.recno, s.rec.data()))
    return s.damaged("record " + std::to_string(s.recno + 1) + " cannot be read (" + s.pxerr + ").");
  char buf[64];
  for (const state::fld& f : s.flds) {
    char* p = s.rec.data() + f.off;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    std::string v;
    switch (f.type) {
      case pxfAlpha: {
        char* a = nullptr;
        if (PX_get_data_alpha(s.px, p, f.len, &a) > 0 && a) v = s.text(a, strnlen(a, f.len));
        if (a) s.px->free(s.px, a);
        break;
      }
      case pxfShort: {
        short x;
        if (PX_get_data_short(s.px, p, 2, &x) > 0) v = std::to_string(x);
        break;
      }
      case pxfLong:
      case pxfAutoInc:
      case pxfDate:
      case pxfTime: {
        // Big-endian with the sign bit turned over; all zero bytes are a blank.
        uint32_t raw = be32(u);
        if (raw == 0) break;
        long x = int32_t(raw ^ 0x80000000u);
        if (f.type == pxfDate) {
          v = jdniso(double(x) + PDXDAY0);
        } else if (f.type == pxfTime) {
          if (x < 0 || x >= long(MSDAY)) break;
          snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", x / 3600000, x / 60000 % 60, x / 1000 % 60);
          v = buf;
          if (x % 1000) v += "." + std::to_string(1000 + x % 1000).substr(1);
        } else {
          v = std::to_string(x);
        }
        break;
      }
      case pxfNumber:
      case pxfCurrency:
      case pxfTimestamp: {
        double d;
        if (PX_get_data_double(s.px, p, 8, &d) <= 0 || !std::isfinite(d)) break;
        if (f.type == pxfTimestamp) {
          if (std::fabs(d) > 1e7 * MSDAY) break;  // beyond any calendar: a damaged value
          v = jdniso(d / MSDAY + PDXDAY0);
        } else {
          snprintf(buf, sizeof buf, "%.17g", d);
          v = buf;
        }
        break;
      }
      case pxfLogical: {
        char c;
        if (PX_get_data_byte(s.px, p, 1, &c) > 0) v = c ? "1" : "0";
        break;
      }
      case pxfBCD:
        bcdtxt(reinterpret_cast<const unsigned char*>(p), f.dec, &v);
        break;
      default:
        if (!s.memo(f, u, &v)) return false;
        break;
    }
    vals->push_back(std::move(v));
  }
  s.recno++;
  *more = true;
  return true;
}

}  // namespace ov
