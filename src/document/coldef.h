// Table styles: the division of a report's text width into columns.
//
// A paragraph that names a table style is one paragraph of a cell; the cells of a row are
// consecutive runs of paragraphs with column indexes 0, 1, ... of that style. A report has
// up to 52 styles in its session's array, style 0 being the plain-text style with one
// column. A style block holds exactly its columns; a style about to grow is copied into a
// block with room for one more (alccoldef). Every change of a style's columns changes all
// texts of the report in the same operation, so that no paragraph names a column its style
// lacks.
#pragma once

#include <cstddef>
#include <cstdint>

struct appctx;
struct rptses;

inline constexpr uint16_t COLDEFMAX = 52;
inline constexpr uint16_t COLGTR = 180;  // the default gutter

// Column flags.
inline constexpr uint16_t CDF_SEL = 0x0001;     // the column is selected in the designer
inline constexpr uint16_t CDF_CRSREP = 0x0002;  // repeated for each crosstab column value
inline constexpr uint16_t CDF_CRSGRP = 0x0004;  // a repeated group by itself

struct coldefcol {
  int32_t x = 0;  // left edge from the left margin
  int32_t wid = 0;
  uint16_t gtr = 0;  // space after the column
  uint16_t flg = 0;
};

struct coldef {
  char nam[33] = {};
  uint16_t crsidx = 0;  // the derived "_crstab" style, 0 when none
  uint16_t colcnt = 0;
  coldefcol col[1];
};
inline constexpr size_t coldefsiz(uint16_t n) { return offsetof(coldef, col) + sizeof(coldefcol) * (n ? n : 1); }
// The right edge of a column including its gutter.
inline int32_t colend(const coldefcol& c) { return c.x + c.wid + c.gtr; }

coldef* alccoldef(appctx* app, const coldef* sty);
int cpycoldef(rptses* ses, uint16_t slot, uint16_t src, const char* nam);
int splcol(appctx* app, uint16_t sty, int32_t x, int insfst);
int inscol(appctx* app, uint16_t sty, uint16_t pos, int32_t wid, uint16_t gtr);
int inscolent(rptses* ses, uint16_t sty, uint16_t pos, int32_t wid, uint16_t gtr);
int delcol(appctx* app, uint16_t sty, uint16_t col);
int delcoldef(appctx* app, uint16_t sty);
int ctrcoldef(appctx* app, rptses* ses);
int chkcoluse(appctx* app, uint16_t sty, int skp);
void inscelaft(appctx* app, uint16_t sty, uint16_t col);
void inscelfst(appctx* app, uint16_t sty);
void updallsct(appctx* app);
