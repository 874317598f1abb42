// Windows metafiles: a device context that records the GDI calls made on it as standard
// metafile records instead of drawing, and the metafile those records make.
//
// The bytes are the published Windows 3.x layout, a file format: an 18-byte header
// (METAHEADER: type 1 = memory, header size 9 words, version 0x0300, total size in words,
// the number of objects, the largest record in words, 0), then records of a 32-bit size in
// words, a 16-bit function number and the call's parameters in reverse order, ending with
// the 3-word record of function 0. Each number is little-endian.
//
// Recorded calls: SetMapMode, SetWindowOrg/Ext, SetViewportOrg/Ext, SetBkMode, SetBkColor,
// SetTextColor, SetROP2, SetTextAlign, SaveDC, RestoreDC, MoveTo, LineTo, Polyline,
// Polygon, Rectangle, RoundRect, Ellipse, PatBlt, StretchBlt (as a DIB stretch with a
// 24-bit picture of the source) and the selection of pens and solid, null and hatch
// brushes. Selecting an object the metafile does not hold yet records its creation in the
// lowest free slot of the metafile's object table (a stock object too), DeleteObject
// records the slot's release. A metafile context has no picture of its own: nothing is
// drawn, and the Get calls report the recorded state.
#pragma once

#include "win16/forward.h"

namespace win {

struct MetaFile;
using HMETAFILE = MetaFile*;

// Function numbers of the records.
inline constexpr WORD META_SETBKCOLOR = 0x0201, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103,
                      META_SETROP2 = 0x0104, META_SETTEXTCOLOR = 0x0209, META_SETTEXTALIGN = 0x012E,
                      META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_SETVIEWPORTORG = 0x020D,
                      META_SETVIEWPORTEXT = 0x020E, META_LINETO = 0x0213, META_MOVETO = 0x0214, META_ELLIPSE = 0x0418,
                      META_RECTANGLE = 0x041B, META_ROUNDRECT = 0x061C, META_PATBLT = 0x061D, META_POLYGON = 0x0324,
                      META_POLYLINE = 0x0325, META_SAVEDC = 0x001E, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D,
                      META_DELETEOBJECT = 0x01F0, META_CREATEPENINDIRECT = 0x02FA, META_CREATEBRUSHINDIRECT = 0x02FC,
                      META_DIBSTRETCHBLT = 0x0B41;

// A memory metafile's recording context; a file name is not supported (null only).
HDC CreateMetaFile(const char* file);
// Ends the recording: the metafile, and the context is gone.
HMETAFILE CloseMetaFile(HDC dc);
// The metafile's bytes in a new moveable global block that the caller owns; the metafile
// handle is no longer valid afterwards.
HGLOBAL GetMetaFileBits(HMETAFILE mf);
BOOL DeleteMetaFile(HMETAFILE mf);

}  // namespace win
