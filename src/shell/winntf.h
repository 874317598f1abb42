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
// The section hook, for a section of the kind and level the active session watches: with
// flag 0 (the section placed on a page) it keeps the watched field's text as placed; with
// flag 1 (printed) it posts "Section.Complete." and the section's name (group sections with
// ".%d" and their level, then ";" and the kept text when there is one, the whole at most 199
// characters), waiting until the clients have read it.
void pstsctevt(appctx* app, docobj* sct, int flag);

// The DDE server's notification callback (type NTF_ERR or NTF_EVT, data the context): it
// keeps a heap copy of the text as the server's last error or event text and pushes it on
// "KALDOERRORS" or "KALDOEVENTS". With the wait flag it waits until every conversation
// linked to "KALDOEVENTS" has acknowledged the push or ended, or the server's wait bound
// (the [definer] DDEWait seconds, 0 no bound) has passed. A text that cannot be copied is
// dropped.
int32_t pstddeadv(uint16_t type, intptr_t data, const char* text, uint16_t wait);
// Pushes the last error text to the conversations linked to "KALDOERRORS".
void pstddeerr(appctx* app);
// The server's last event and error texts (null when none or without the server); the
// macro built-ins KALDOEvent and KALDOError read them.
const char* getevttxt(appctx* app);
const char* geterrtxt(appctx* app);
