// Fuzz target: arbitrary bytes as what a DDE client sends, through the frame reader. The
// first byte picks the size of the pieces the rest arrives in. Every frame read must be
// written back to exactly the bytes it was read from, and a stream the reader refuses must
// stay refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "win16/ddewire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t piece = size_t(data[0] % 17) + 1;
  const char* p = reinterpret_cast<const char*>(data + 1);
  size_t n = size - 1;
  win::DdeReader rd;
  std::string again;
  bool bad = false;
  for (size_t k = 0; k < n && !bad; k += piece) {
    bad = !rd.feed(p + k, std::min(piece, n - k));
    win::DdeFrame f;
    while (rd.next(&f)) {
      std::string bytes = win::ddeencode(f);
      if (bytes.empty()) std::abort();  // a frame read is a frame that can be written
      again += bytes;
    }
  }
  if (again != std::string(p, again.size())) std::abort();
  if (bad && (rd.feed("", 0) || !rd.bad())) std::abort();
  if (!bad && again.size() + rd.pending() != n) std::abort();
  return 0;
}
