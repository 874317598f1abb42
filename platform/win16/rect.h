// Rectangle arithmetic (window.cpp): an empty rectangle has no width or no height; the
// results of an intersection or a union that are empty are all zeros.
#pragma once

#include "win16/forward.h"

namespace win {

void SetRect(RECT* rc, int l, int t, int r, int b);
void SetRectEmpty(RECT* rc);
BOOL IsRectEmpty(const RECT* rc);
BOOL PtInRect(const RECT* rc, POINT pt);
void OffsetRect(RECT* rc, int dx, int dy);
void InflateRect(RECT* rc, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
void CopyRect(RECT* out, const RECT* in);

}  // namespace win
