// The formula parser's state (engine/engprs.cpp, engine/engllr.cpp) and the field the
// expression compiler is compiling (engine/engxpr*.cpp). The application context holds the
// one record: one formula is parsed at a time, and no semantic action starts another parse.
#pragma once

#include <cstdint>

struct appctx;
struct datobj;
struct undvar;
struct xprnod;

inline constexpr int PRSSTKMAX = 250;  // entries of the parse stack
inline constexpr int XPRSTKMAX = 100;  // entries of the semantic stack

// The scanner and driver state. The semantic actions read the last shifted token.
struct prsstt {
  char* txt = nullptr;           // start of the work copy
  char* cur = nullptr;           // the cursor
  char* tok = nullptr;           // start of the current token
  char* lstbeg = nullptr;        // the most recently shifted token: its start
  char* lstend = nullptr;        //   and the cursor after it
  uint16_t stk[PRSSTKMAX] = {};  // the states below the current one
  int dep = 0;                   // entries on the stack
  int cst = 0;                   // the current state
};

// The semantic stack and the parse context. After a successful parse the root is the only
// node on the stack until the caller frees it (frexprstk); the undefined references of a
// report being read stay until the whole file is read (pxe).
struct prsctx {
  appctx* app = nullptr;
  xprnod* stk[XPRSTKMAX] = {};
  int dep = 0;
  datobj* msgvbl = nullptr;  // the variable whose name the messages show, or null
  datobj* own = nullptr;     // the variable being defined, or null
  undvar* undhed = nullptr;
  bool lost = false;  // a node was dropped or a builder stopped in this parse
};

struct prssta {
  prsstt stt;
  prsctx ctx;
  // The field definition being compiled: set while a field's formula is compiled, null
  // otherwise. Every message of the compiler and of the formula parser names that field.
  datobj* curfld = nullptr;
  // For tests: called with the production number at every reduction.
  void (*redhook)(int prd) = nullptr;
};
