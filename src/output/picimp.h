// Picture import through the filter libraries: the records of the filter table, and the
// release of a packed device-independent bitmap that a filter returned.
//
// A filter hands back a packed DIB (header, colour table, bits) in a locked global memory
// object; dibfre gives it back (it stands where the outside DIB library's release call is
// called).
#pragma once

#include "base/lst.h"
#include "win16/forward.h"

// A picture-import filter entry, structure type 25.
struct fltent : typrec {
  char* ext = nullptr;         // the file extension it reads
  char* libnam = nullptr;      // the library's file name
  win::HMODULE lib = nullptr;  // the loaded library, null when not loaded
  ::lst lst;
};

// Releases a packed DIB a picture filter returned; null is ignored.
void dibfre(void* dib);
