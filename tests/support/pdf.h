// Reading PDF files back in tests through poppler's pdfinfo, pdftotext and pdftoppm, finding
// the words of a row and the colours of a page's pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kaldotest {

inline std::string runcmd(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The value of one pdfinfo field ("Pages", "Page size"), trimmed.
inline std::string pdfinfo(const std::string& file, const std::string& field) {
  std::string info = runcmd("pdfinfo '" + file + "' 2>/dev/null");
  size_t at = info.find(field + ":");
  if (at == std::string::npos) return {};
  size_t b = info.find_first_not_of(' ', at + field.size() + 1);
  size_t e = info.find('\n', b);
  return info.substr(b, e - b);
}

inline std::string pdftext(const std::string& file) { return runcmd("pdftotext -layout '" + file + "' - 2>/dev/null"); }

// The words of a PDF with their boxes (points from the page's top-left corner) and page
// numbers (from 1), from pdftotext's bounding-box output.
struct pdfword {
  std::string text;
  double xmin, ymin, xmax, ymax;
  int page;
};
// A word's text with the markup's entities ("&apos;", "&amp;", ...) read back.
inline std::string pdfunesc(const std::string& t) {
  static const char* const ents[][2] = {
      {"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}};
  std::string out;
  for (size_t i = 0; i < t.size();) {
    bool hit = false;
    for (const auto& e : ents)
      if (t.compare(i, std::strlen(e[0]), e[0]) == 0) {
        out += e[1];
        i += std::strlen(e[0]);
        hit = true;
        break;
      }
    if (!hit) out += t[i++];
  }
  return out;
}
inline std::vector<pdfword> pdfwords(const std::string& file) {
  std::string html = runcmd("pdftotext -bbox '" + file + "' - 2>/dev/null");
  std::vector<pdfword> out;
  int page = 0;
  auto attr = [](const std::string& tag, const char* name) {
    size_t at = tag.find(std::string(name) + "=\"");
    return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + std::string(name).size() + 2);
  };
  for (size_t i = 0; (i = html.find('<', i)) != std::string::npos;) {
    size_t e = html.find('>', i);
    if (e == std::string::npos) break;
    std::string tag = html.substr(i, e - i + 1);
    if (tag.rfind("<page", 0) == 0) ++page;
    if (tag.rfind("<word", 0) == 0) {
      size_t close = html.find("</word>", e);
      out.push_back({pdfunesc(html.substr(e + 1, close - e - 1)), attr(tag, "xMin"), attr(tag, "yMin"),
                     attr(tag, "xMax"), attr(tag, "yMax"), page});
    }
    i = e + 1;
  }
  return out;
}

// The words of one row of a page, each on the line of the first and right of the one before
// it; empty (after a failure) when one is missing.
inline std::vector<const pdfword*> rowwords(const std::vector<pdfword>& words, int page,
                                            const std::vector<std::string>& row) {
  std::vector<const pdfword*> got;
  for (const std::string& t : row) {
    auto it = std::find_if(words.begin(), words.end(), [&](const pdfword& w) {
      return w.page == page && w.text == t && (got.empty() || std::abs(w.ymin - got[0]->ymin) < 1);
    });
    if (it == words.end()) {
      ADD_FAILURE() << t << " on page " << page;
      return {};
    }
    if (!got.empty()) {
      EXPECT_GT(it->xmin, got.back()->xmin) << t;
    }
    got.push_back(&*it);
  }
  return got;
}

// Page `page` of a PDF as pdftoppm renders it at `dpi` (72: one pixel a point, 20 twips);
// empty when it could not be rendered.
struct pdfimg {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  // 0xRRGGBB at (x, y); 0xFF000000 outside the page.
  unsigned long at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xFF000000ul;
    const unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return (unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2];
  }
};
inline pdfimg pdfpage(const std::string& file, int page, int dpi = 72) {
  std::string cmd = "pdftoppm -f " + std::to_string(page) + " -l " + std::to_string(page) + " -r " +
                    std::to_string(dpi) + " -singlefile '" + file + "' 2>/dev/null";
  std::string ppm = runcmd(cmd);
  pdfimg img;
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &img.w, &img.h, &maxval, &used) != 3 || maxval != 255) return {};
  size_t at = size_t(used) + 1, n = size_t(img.w) * size_t(img.h) * 3;
  if (ppm.size() < at + n) return {};
  img.rgb.assign(ppm.begin() + long(at), ppm.begin() + long(at + n));
  return img;
}
// Whether two colours differ by at most `tol` in each channel.
inline bool nearclr(unsigned long a, unsigned long b, int tol = 24) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
  return true;
}

}  // namespace kaldotest
