// Number spelling: a Number in English words, as on a cheque, for SPELLNUMBER and
// SPELLMONEY. The words come from the string table (texts S_SPLZER to S_SPLQUI), so a
// translated table spells in another language with the same word order. Every word written
// is followed by one blank; the caller passes a null text pointer and owns the heap text
// afterwards.
#pragma once

#include <cstdint>

struct engctx;

// 1234 gives "one thousand two hundred thirty four "; a negative value starts with "minus ",
// 0 is "zero ", the fraction is not spelled. Values from 10^21 up are refused (message
// S_SPLMAX). 1/0.
int SpellNumber(engctx* ctx, double value, char** txt);
// The amount rounded to cents: its whole part spelled, then "and", the cents and "/100"
// ("minus forty two and 50/100" for -42.5). 1/0.
int SpellMoney(engctx* ctx, double value, char** txt);
// The whole part of a value from 1 up to 10^21, appended.
int splgrp(engctx* ctx, double value, char** txt);
// The words of a number below 1000 and then the group word, appended.
int splhun(engctx* ctx, int n, const char* grpwrd, char** txt);
