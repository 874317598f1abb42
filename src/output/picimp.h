// Picture import through the filter modules: choosing and loading the filter of a picture
// file, the import itself, the screen bitmap and the picture palette made from the packed
// DIB a filter returns, the drawing of a DIB for printing, and the release of DIBs and
// filters.
//
// The filter table has six entries (BMP, PCX, GIF, JPG, TGA, TIF), each a module loaded only
// from the program's own folder or from the folder named by WIN.INI's "Ombrevo_Import"
// "import_dir", never from the current folder or a report's. A file is offered first to the
// filter of its extension, then to the others in table order; the first that accepts it
// reads it. Whatever DIB a filter hands back is checked whole (filters/dibfmt.h) before the
// program reads a byte of it, and it goes back through the module that made it (dibfre).
// A picture that cannot be imported stays empty; only under the trace letter Y does a box
// name the filter's result.
#pragma once

#include <cstdint>
#include <string>

#include "base/lst.h"
#include "win16/forward.h"

struct appctx;
struct bmpdat;
struct lngrct;

// A picture-import filter entry, structure type 25.
struct fltent : typrec {
  char* ext = nullptr;         // the file extension it reads
  char* libnam = nullptr;      // the library's file name
  win::HMODULE lib = nullptr;  // the loaded library, null when not loaded
  ::lst lst;
};

// The path of a picture file a report names: its DOS name looked up from the active
// report's folder, then the current one; empty when there is no such file.
std::string picpath(appctx* app, const char* filnam);

// The filter module of a library file name, loaded from the program's folder or the import
// folder; null when it is in neither or does not load.
win::HMODULE lodpicflt(appctx* app, const char* libnam);
// The filter table's index of the filter that reads the file (`upnam` its name upper-cased,
// for the extension; `path` the file), loading filters as it goes; -1 when none does.
int fndpicflt(appctx* app, const char* upnam, const char* path);
// Imports the file into a DIB the program holds (listed with its module); null when the
// file is missing, no filter reads it, or what came back fails the checks.
void* imppicfil(appctx* app, const char* filnam);

// The screen bitmap of a DIB, copied 1:1 through the picture palette made from it, which
// becomes the application's (the one before it is deleted); its size in pixels.
win::HBITMAP crepicbmp(appctx* app, win::HDC dc, const void* dib, uint16_t* wid, uint16_t* hgt);
// Imports a picture for the screen: the bitmap on the context (the DIB released), its size
// in pixels; null when the file cannot be imported.
win::HBITMAP lodpicbmp(appctx* app, win::HDC dc, const char* filnam, uint16_t* pixwid, uint16_t* pixhgt);
// Imports a picture for printing: the DIB, stored in the picture record (when one is given),
// which owns it from then on and gives back the one it held; null when it cannot be imported.
void* lodpicdib(appctx* app, bmpdat* bd, const char* filnam);
// Stretches the record's DIB onto the rectangle (logical units); a record without one draws
// a plain rectangle. 1 drawn, 0 not (no record, or the DIB could not be drawn).
int drwpicdib(appctx* app, win::HDC dc, const bmpdat* bd, const lngrct& r);

// The colour count of a DIB (a 40-byte header's biClrUsed, else 2, 16 or 256 by its bits);
// the bytes of its colour table; its palette: the stock one for 16 colours, none for 0,
// else a palette of its colours.
uint32_t getdibclr(const void* dib);
uint32_t getdibpal(const void* dib);
win::HPALETTE credibpal(const void* dib);
// The size of a DIB the program holds, 0 for any other block.
uint32_t getdibsiz(appctx* app, const void* dib);

// WM_QUERYNEWPALETTE and WM_PALETTECHANGED of the frame: the picture palette realised on the
// window, the active report's view repainted when entries changed; the entries realised.
int prcpalmsg(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp);
// Frees the loaded filters (a module with DIBs still out goes with its last one) and the
// picture palette; called when the frame is destroyed.
void frepicflt(appctx* app);
// Gives a DIB back through the module that made it; null and blocks the program does not
// hold are ignored.
void dibfre(appctx* app, void* dib);
