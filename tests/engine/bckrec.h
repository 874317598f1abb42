// A recording page composer for the engine's tests and benchmarks. A run whose composer it
// is (bckrun::ops = &recops) hands it what the program's page composer would get (the
// opening, every placement, the closing, the busy state), and it keeps, for every
// section instance placed, the section and the texts its fields show; switched to counting
// only it keeps nothing but the count. It can compute the page sections for pages of a given
// number of instances, stop the engine after a placement (as the composer does when
// subreports must run first) and fail a placement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/bckrun.h"

struct docobj;

namespace kaldotest {

// One field of a placed section: its value texts (one per crosstab position).
struct recfld {
  std::string nam;
  std::vector<std::string> txt;
  bool rep = false;  // the text repeats the previous value (not shown)
};

// One placed section: "B", "GH1", "GF2", "RH", "RF", "PH", "PF", "BCK" and its fields.
struct recsct {
  std::string sct;
  int32_t row = 0;
  std::vector<recfld> flds;
  // "GH1 Region=East" with each field as name=text (texts of crosstab positions joined by
  // "|", a repeated value in brackets).
  std::string str() const;
};

struct bckrec {
  bool cntonly = false;
  long cnt = 0;  // placements so far
  int opn = 0, cls = 0, failed = -1, busy = 0;
  long stopat = -1;      // the placement after which the stop flag is set
  long failat = -1;      // the placement that fails
  long cancelat = -1;    // the placement at which the user cancels the run
  int pagsiz = 0;        // instances per page: page sections computed around each page
  unsigned peakblk = 0;  // the most live heap blocks seen at a placement
  std::vector<recsct> out;
  void clear() { *this = bckrec(); }
  // The placements as text, one per line.
  std::string str() const;
};

bckrec& gbckrec();

// The recording composer's steps, for a run's ops.
extern const bckops recops;

// The fields of a section as the composer finds them after the engine stored its texts.
recsct recsection(docobj* sct);

}  // namespace kaldotest
