// The summary functions of crosstab values: their names, codes and result types, and the
// call text of a summary choice, as the crosstab definition and its default layout use it.
#pragma once

#include <cstdint>

struct appctx;

// Writes the call of the summary function of the code into out (at least 80 bytes):
// "Count(<column field>)" for Count, "<function>(<field>,<column field>)" for every other
// function; a null column field is written as a blank. An unknown code leaves out empty.
void fmtsumfnc(appctx* app, uint16_t cod, const char* fld, const char* col, char* out, uint16_t siz = 80);
