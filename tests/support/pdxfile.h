// Paradox tables for tests, written and read back through pxlib itself: a table of fields,
// rows of values given as texts (null for a blank field), memos past the record's part in
// the .MB file beside it; and the same rows read straight through pxlib, each value in the
// text form the database library gives it.
//
// Value texts by type: alpha and memo bytes of the table's code page; short, long and
// logical "7", "-1", "1"/"0"; number and money "0.125"; BCD "-123.45"; date "1990-01-01";
// time "12:30:05"; timestamp "2024-02-29 06:00:00".
#pragma once

#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kaldotest {

struct pdxfld {
  const char* name;
  int type;  // pxf*
  int len;   // alpha and memo length (a memo keeps len - 10 bytes in the record); BCD decimals
};
using pdxrow = std::vector<const char*>;

// Days from 1 January of year 1 (day 1), as pxlib counts them.
inline long pdxdays(int y, int m, int d) { return PX_GregorianToSdn(y, m, d) - 1721425; }

inline int pdxflen(const pdxfld& f) {
  switch (f.type) {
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
    default:
      return f.len;
  }
}

// Writes the table (and its memo file mbpath when a memo needs one) in code page cp.
inline void writepdx(const std::string& path, const std::string& mbpath, const std::vector<pdxfld>& flds,
                     const std::vector<pdxrow>& rows, int cp = 1252) {
  // pxlib frees the field list with the table.
  auto* f = static_cast<pxfield_t*>(calloc(flds.size(), sizeof(pxfield_t)));
  for (size_t i = 0; i < flds.size(); i++) {
    f[i].px_fname = strdup(flds[i].name);
    f[i].px_ftype = char(flds[i].type);
    f[i].px_flen = pdxflen(flds[i]);
    f[i].px_fdc = flds[i].type == pxfBCD ? flds[i].len : 0;
  }
  pxdoc_t* px = PX_new();
  ASSERT_EQ(PX_create_file(px, f, int(flds.size()), path.c_str(), pxfFileTypNonIndexDB), 0) << path;
  px->px_head->px_doscodepage = cp;
  if (!mbpath.empty()) {
    ASSERT_EQ(PX_set_blob_file(px, mbpath.c_str()), 0) << mbpath;
  }
  std::vector<char> rec(PX_get_recordsize(px));
  for (const pdxrow& r : rows) {
    std::fill(rec.begin(), rec.end(), 0);
    char* p = rec.data();
    for (size_t i = 0; i < flds.size(); p += pdxflen(flds[i]), i++) {
      const char* v = i < r.size() ? r[i] : nullptr;
      if (!v) continue;
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      switch (flds[i].type) {
        case pxfAlpha:
          PX_put_data_alpha(px, p, flds[i].len, const_cast<char*>(v));
          break;
        case pxfShort:
          PX_put_data_short(px, p, 2, short(atoi(v)));
          break;
        case pxfLong:
        case pxfAutoInc:
          PX_put_data_long(px, p, 4, atoi(v));
          break;
        case pxfNumber:
        case pxfCurrency:
          PX_put_data_double(px, p, 8, atof(v));
          break;
        case pxfLogical:
          PX_put_data_byte(px, p, 1, char(atoi(v)));
          break;
        case pxfBCD:
          PX_put_data_bcd(px, p, flds[i].len, const_cast<char*>(v));
          break;
        case pxfDate:
          sscanf(v, "%d-%d-%d", &y, &mo, &d);
          PX_put_data_long(px, p, 4, int(pdxdays(y, mo, d)));
          break;
        case pxfTime:
          sscanf(v, "%d:%d:%d", &h, &mi, &s);
          PX_put_data_long(px, p, 4, ((h * 60 + mi) * 60 + s) * 1000);
          break;
        case pxfTimestamp:
          sscanf(v, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
          PX_put_data_double(px, p, 8, (double(pdxdays(y, mo, d)) * 86400 + (h * 60 + mi) * 60 + s) * 1000);
          break;
        default:  // the memos
          PX_put_data_blob(px, p, flds[i].len, const_cast<char*>(v), int(strlen(v)));
          break;
      }
    }
    ASSERT_GE(PX_put_record(px, rec.data()), 0);
  }
  PX_close(px);
  PX_delete(px);
}

// Every row straight through pxlib: values in the library's text forms, "<null>" for a
// blank, columns joined by "|".
inline std::vector<std::string> readpdx(const std::string& path, const std::string& mbpath) {
  std::vector<std::string> out;
  pxdoc_t* px = PX_new2([](pxdoc_t*, int, const char*, void*) {}, nullptr, nullptr, nullptr);
  if (PX_open_file(px, path.c_str()) < 0) return {"<pxlib cannot open " + path + ">"};
  // This pxlib overruns its stack listing the blocks of a memo file of whole blocks; it
  // reads a copy one byte longer, whose blocks it does not list.
  if (!mbpath.empty()) {
    std::string copy = mbpath + ".pxlib";
    std::filesystem::copy_file(mbpath, copy, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(copy, std::ios::binary | std::ios::app) << '\0';
    PX_set_blob_file(px, copy.c_str());
  }
  pxfield_t* f = PX_get_fields(px);
  std::vector<char> rec(PX_get_recordsize(px));
  for (int r = 0; r < PX_get_num_records(px); r++) {
    if (!PX_get_record(px, r, rec.data())) return {"<pxlib cannot read a record>"};
    std::string line;
    char* p = rec.data();
    for (int i = 0; i < PX_get_num_fields(px); p += f[i].px_flen, i++) {
      std::string v = "<null>";
      char buf[64];
      char* s = nullptr;
      short sh;
      long l;
      double d;
      char c;
      int y, mo, dd, size, mod;
      // This pxlib reads a blank 4-byte field as a value on 64-bit machines: a blank is
      // told by its bytes, all zero.
      bool blank4 = f[i].px_flen == 4 && !p[0] && !p[1] && !p[2] && !p[3];
      switch (f[i].px_ftype) {
        case pxfAlpha:
          if (PX_get_data_alpha(px, p, f[i].px_flen, &s) > 0) v = s;
          break;
        case pxfShort:
          if (PX_get_data_short(px, p, 2, &sh) > 0) v = std::to_string(sh);
          break;
        case pxfLong:
        case pxfAutoInc:
          if (!blank4 && PX_get_data_long(px, p, 4, &l) > 0) v = std::to_string(l);
          break;
        case pxfNumber:
        case pxfCurrency:
          if (PX_get_data_double(px, p, 8, &d) > 0) snprintf(buf, sizeof buf, "%.15g", d), v = buf;
          break;
        case pxfBCD:
          if (PX_get_data_bcd(px, reinterpret_cast<unsigned char*>(p), f[i].px_fdc, &s) > 0)
            snprintf(buf, sizeof buf, "%.15g", atof(s)), v = buf;
          break;
        case pxfLogical:
          if (PX_get_data_byte(px, p, 1, &c) > 0) v = c ? "1" : "0";
          break;
        case pxfDate:
          if (!blank4 && PX_get_data_long(px, p, 4, &l) > 0) {
            PX_SdnToGregorian(l + 1721425, &y, &mo, &dd);
            snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, dd), v = buf;
          }
          break;
        case pxfTime:
          if (!blank4 && PX_get_data_long(px, p, 4, &l) > 0)
            snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", l / 3600000, l / 60000 % 60, l / 1000 % 60), v = buf;
          break;
        case pxfTimestamp:
          if (PX_get_data_double(px, p, 8, &d) > 0) {
            long days = long(d / 86400000), ms = long(d - days * 86400000.0);
            PX_SdnToGregorian(days + 1721425, &y, &mo, &dd);
            snprintf(buf, sizeof buf, "%04d-%02d-%02d %02ld:%02ld:%02ld", y, mo, dd, ms / 3600000, ms / 60000 % 60,
                     ms / 1000 % 60);
            v = buf;
          }
          break;
        default:
          if (PX_get_data_blob(px, p, f[i].px_flen, &mod, &size, &s) > 0 && s) v.assign(s, size);
          break;
      }
      if (s) px->free(px, s);
      line += (i ? "|" : "") + v;
    }
    out.push_back(line);
  }
  PX_close(px);
  PX_delete(px);
  return out;
}

}  // namespace kaldotest
