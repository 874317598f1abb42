// Client notifications: the two doors through which the program tells its automation
// client what happened. Error texts (every stop message, every failed automation command)
// become the last result text and go to the notification callback; event texts go to the
// callback alone. Without a callback, events are dropped and errors only stored.
#pragma once

#include <cstdint>

struct appctx;
struct docobj;

// Stores a heap copy of the text as the last result text (setting the error flag when the
// copy was made) and hands the text to the callback as an error. Returns the callback's
// result; without a callback 1 when the text was stored, 0 when memory ran out.
int32_t psterrtxt(appctx* app, const char* text);
// Hands an event text to the callback; nothing without a context or a callback.
void pstevttxt(appctx* app, const char* text, uint16_t wait);
// The section hook: with flag 1 (a section printed) a section of the kind and level the
// active session watches posts "Section.Complete." and its name (group sections with ".%d"
// and their level), waiting until the clients have read it. Flag 0 (placed) changes nothing.
void pstsctevt(appctx* app, docobj* sct, int flag);
