// Stand-ins for the outputs behind the page dispatch (bckout.h), the least the composer and
// run start need until the preview, printer and export outputs have their own files: a
// preview page does not wait, a printed page draws nothing, an export file is opened and
// closed but nothing is written into it. Each goes when its output's own file defines it.
#include <fcntl.h>
#include <unistd.h>

#include "base/winmsg.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "shell/appctx.h"
#include "win16/dosname.h"

void bckprvpag(bckrpt* rpt, int) { rpt->run->sts &= ~RST_OUT; }
void drwplcobj(bckrpt*, docobj*) {}
void scrprvpag(bckrpt*, int32_t) {}
void updprvpag(appctx*) {}
int bckprtpag(bckrpt*) { return 1; }
int opnexp(appctx* app, bckrun* run, uint16_t runflg, uint16_t, const char* filnam) {
  if ((runflg & RUN_FIL) && filnam) {
    int fd = ::open(win::dosname(filnam).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      dspmsg(app, MSG_EXCL, nullptr, 1228, filnam);
      return 0;
    }
    run->outfil = static_cast<int16_t>(fd);
  } else {
    run->outfil = -1;
  }
  return 1;
}
void clsexp(appctx*, bckrun* run, uint16_t) {
  if (run->outfil > 0) ::close(run->outfil);
  run->outfil = 0;
}
int wrttxthdr(appctx*, int) { return 1; }
void wrttxtend(appctx*, int) {}
int wrttxtsct(appctx*, int, docobj*) { return 1; }
int wrttxtpag(appctx*, int) { return 1; }
