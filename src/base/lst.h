// Typed records and the lists that hold them.
//
// Most records of the program begin with a one-byte structure type and the links to the
// previous and next record of their list; a record type derives from typrec so that the
// header comes first. A list is a head and a tail pointer inside its owner. A chain is one
// record or several already linked by their next pointers; the insert helpers take whole
// chains.
#pragma once

#include <cstdint>

#include "core/lst.h"

struct appctx;

// A zero-filled record of `size` bytes with its structure type set; null after the
// out-of-memory box.
typrec* crestrsiz(appctx* app, uint8_t typ, uint16_t size);
template <class T>
T* crestrsiz(appctx* app, uint8_t typ) {
  static_assert(sizeof(T) <= 0xFFFF);
  return static_cast<T*>(crestrsiz(app, typ, static_cast<uint16_t>(sizeof(T))));
}

void inslsttal(lst* l, typrec* chain);
void inslsthed(lst* l, typrec* chain);
void inslstaft(lst* l, typrec* node, typrec* chain);
// Unlinks the node and clears its links; the node is not freed.
void dellstnod(lst* l, typrec* node);
// Unlinks and frees every record, first to last, each by its structure type.
void frelst(appctx* app, lst* l);
// Element n (0-based) of a singly linked list whose elements begin with their next link.
void* getlstnth(void* first, uint16_t n);
