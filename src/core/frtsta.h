// The fetch layer's state (data/frt*.cpp) and the login dialog's database type
// (data/windb.cpp): what they keep between calls. The application context holds the one
// record.
#pragma once

#include <cstdint>

struct frtsta {
  // The last mapped call: the library's error text (copied, since the library's own lasts
  // only until its next call), whether it had one, and the host database's error code.
  char dbserr[600] = {};
  bool dbshaserr = false;
  int32_t dbshst = 0;
  bool dbstrc = false;  // the library's call trace is on

  // The fixed value slots: numbers and dates of a row are handed back from here.
  double nulslt = 0, smpnumslt = 0, smpdatslt = 0, sqlnumslt = 0, sqldatslt = 0;
  int32_t sqlintslt = 0;

  uint16_t lgntyp = 0;  // the database type the login dialog connects
};
