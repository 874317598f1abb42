// Stand-ins for the preview and printer outputs behind the page dispatch (bckout.h), the
// least the composer needs until they have their own files: a preview page does not wait
// and a printed page draws nothing. Each goes when its output's own file defines it.
#include "output/bckout.h"
#include "output/bckrun.h"

void bckprvpag(bckrpt* rpt, int) { rpt->run->sts &= ~RST_OUT; }
void drwplcobj(bckrpt*, docobj*) {}
void scrprvpag(bckrpt*, int32_t) {}
void updprvpag(appctx*) {}
int bckprtpag(bckrpt*) { return 1; }
