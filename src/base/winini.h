// Settings: the program's own keys in section "definer" of kaldo.ini, and the regional and
// printer keys it reads from WIN.INI.
//
// Every value is text; the switches are the exact words "On" and "Off" (anything but "On"
// is off). The settings are loaded into the application context and into every new report
// session, and written back by the commands that change them. The profile calls find the
// files in the settings folder.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct rptses;

// One key of section "definer": at most size − 1 characters, the default when missing.
int getinistr(appctx* app, const char* key, char* buf, uint16_t size, const char* dflt);
int wrtinistr(appctx* app, const char* key, const char* value);

// An On/Off key: exactly "On" sets `lobit` in words[0] and `hibit` in words[1], anything
// else clears them (a 0 bit leaves its word alone).
void getiniflg(appctx* app, uint16_t* words, uint16_t lobit, uint16_t hibit, const char* key, const char* dflt);
// Writes "On" when either bit is set in the value (low word, high word), else "Off".
void putiniflg(appctx* app, uint32_t value, uint16_t lobit, uint16_t hibit, const char* key);

// Loads the settings into a new session and the context; 0 when out of memory.
int lodiniset(rptses* ses);
void lodinimrg(appctx* app, uint16_t* lft, uint16_t* rgt, uint16_t* top, uint16_t* btm);
void lodinivw(rptses* ses);
// Font-table entries 0-4 from StatusFont, BaseFont, ColumnFont, TitleFont, SubTitleFont.
void lodinifnt(appctx* app);
int lodinifil(appctx* app);
// 1 when the frame starts maximised ("Maximized" missing or 1).
int lodinimax(appctx* app);
// margins 1: the four margins; margins 0: the switches, Units and Snap.
void saviniset(rptses* ses, int margins);
// Writes "Maximized" "1" when the frame is maximised, else "0".
void savinimax(appctx* app, win::HWND frm);
void savinifil(appctx* app);
// Settings of the database driver's own file, written at start.
void savqexini();
