// Picture import: the release of packed DIBs.
#include "output/picimp.h"

#include "win16/gmem.h"

void dibfre(void* dib) {
  if (!dib) return;
  win::HGLOBAL h = win::GlobalHandle(dib);
  if (!h) return;
  win::GlobalUnlock(h);
  win::GlobalFree(h);
}
