// The RTF export pieces: what the page output's RTF back end writes besides the report
// writer's header and section contents (winsav): the page break between pages, and the
// lines, rectangles and pictures of a page as Windows metafiles in "\pict\wmetafile8"
// groups, their bytes in lines of hexadecimal text.
//
// A graphic is placed on the page by its section's corner; one whose top lies below the
// part of the page that is final (the run's output limit) is left out. Each picture writer
// returns 1, or -1 as soon as a write fails, and frees the metafile it made in either case.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct bckrpt;
struct docobj;

// "\page" and a line end between two exported pages; 0 without a message on failure.
int wrtpagbrk(appctx* app, int fd);

int wrtlinpic(appctx* app, int fd, docobj* lin, docobj* sct, bckrpt* rpt);
int wrtrctpic(appctx* app, int fd, docobj* rct, docobj* sct, bckrpt* rpt);
// A picture as a stretched copy of its bitmap at its size on the zoomed screen.
int wrtbmppic(appctx* app, int fd, docobj* pic, docobj* sct, bckrpt* rpt);
// The "\pict" group of a metafile (its bytes and their size in 16-bit words) placed at the
// rectangle; the metafile's block is freed.
int wrtmetpic(appctx* app, int fd, win::HGLOBAL bits, uint32_t words, int32_t btm, int32_t rgt, int32_t top,
              int32_t lft);

// The hexadecimal text of bytes, through the line buffer: characters written or -1.
int wrthexbyt(appctx* app, int fd, const uint8_t* bytes, uint32_t count);
// Appends a text to the 254-character line buffer, writing every full line with a line
// end: characters written, or -1.
int addhexlin(appctx* app, int fd, const char* txt, uint16_t len);
// Writes what the line buffer holds, without a line end, and empties it: characters
// written, or -1.
int flshexlin(appctx* app, int fd);
