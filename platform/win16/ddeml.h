// The DDE management library, server side: instances, string and data handles, the name
// service, advise links and the transactions handed to the server's callback.
//
// Conversations come from other processes over Unix-domain stream sockets, one connection
// per conversation, in the frames of ddewire.h. A registered service listens on
// <runfolder>/<SERVICE>.sock (rundir.h: mode 0700, the user's own; the name in upper case,
// as service names ignore case), held by a lock file
// beside it for as long as it is registered: a second registration of the name fails while
// a live copy holds it, and a socket that no one holds any more is replaced. Every peer is
// checked by its user id (SO_PEERCRED): a connection of another user is closed at once,
// before anything of it is read.
//
// The sockets are event sources of the message queue: what arrives is read as Qt reports
// it, and the callback is called from DispatchMessage of whatever loop runs (the main loop,
// a modal dialog, a run pumping messages), never from inside Qt. A callback may therefore
// run inside another one (an execute whose run pumps messages sees the next request); each
// answer carries the number of its question. A conversation that ends while one of its
// transactions is in the callback is told XTYP_DISCONNECT at once; the answer of the
// transaction is dropped. What a client asked before it went is still served; a malformed
// frame ends the connection with everything after it.
//
// String handles are case-insensitive (the same text in any case is the same handle) and
// counted: each DdeCreateStringHandle needs its DdeFreeStringHandle. The handles the
// callback receives are the library's and live until the callback returns. Data handles
// the callback returns become the library's, which sends and frees them.
#pragma once

#include <cstdint>

#include "win16/forward.h"

namespace win {

// Transactions: the class in the high bits tells what the callback answers.
inline constexpr UINT XCLASS_BOOL = 0x1000, XCLASS_DATA = 0x2000, XCLASS_FLAGS = 0x4000, XCLASS_NOTIFICATION = 0x8000;
inline constexpr UINT XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;         // hsz1 topic, hsz2 item
inline constexpr UINT XTYP_CONNECT = 0x0060 | XCLASS_BOOL;          // hsz1 topic, hsz2 service, data1 CONVCONTEXT* or 0
inline constexpr UINT XTYP_ADVREQ = 0x0020 | XCLASS_DATA;           // hsz1 topic, hsz2 item, data1 links still to serve
inline constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;          // hsz1 topic, hsz2 item
inline constexpr UINT XTYP_WILDCONNECT = 0x00E0 | XCLASS_DATA;      // hsz1 topic or 0, hsz2 service or 0, data1 context
inline constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;         // hsz1 topic, data the command text
inline constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;            // hsz1 topic, hsz2 item, data
inline constexpr UINT XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;  // hsz1 topic, hsz2 item
inline constexpr UINT XTYP_CONNECT_CONFIRM = 0x0070 | XCLASS_NOTIFICATION;  // hsz1 topic, hsz2 service
inline constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION;
// The client has taken the last push of an advise link (hsz1 topic, hsz2 item): pushes travel
// on their own, so this is when the data the callback gave for XTYP_ADVREQ counts as fetched.
// A push the next one overtook is not told.
inline constexpr UINT XTYP_ADVACK = 0x00F0 | XCLASS_NOTIFICATION;

// Answers of the XCLASS_FLAGS transactions.
inline constexpr DWORD DDE_FACK = 0x8000, DDE_FBUSY = 0x4000, DDE_FNOTPROCESSED = 0x0000;

// DdeInitialize: the application class and the filters of the transactions it does not want.
inline constexpr DWORD APPCLASS_STANDARD = 0x00000000;
inline constexpr DWORD CBF_FAIL_POKES = 0x00010000;          // pokes are refused without the callback
inline constexpr DWORD CBF_SKIP_REGISTRATIONS = 0x00080000;  // (no registrations are reported)
inline constexpr DWORD CBF_SKIP_UNREGISTRATIONS = 0x00100000;

// DdeNameService.
inline constexpr UINT DNS_REGISTER = 0x0001, DNS_UNREGISTER = 0x0002;

// The code page of string handles: the program's own, Windows-1252.
inline constexpr int CP_WINANSI = 1004;

// Errors (DdeInitialize's result, DdeGetLastError).
// DMLERR_BUSY: the service name is held by a live copy.
inline constexpr UINT DMLERR_NO_ERROR = 0, DMLERR_BUSY = 0x4002, DMLERR_DLL_USAGE = 0x4004,
                      DMLERR_INVALIDPARAMETER = 0x4006, DMLERR_MEMORY_ERROR = 0x4008, DMLERR_SYS_ERROR = 0x400F;

// A conversation's context as the client gives it (only when it gives one).
struct CONVCONTEXT {
  UINT cb = sizeof(CONVCONTEXT);
  UINT wFlags = 0;
  UINT wCountryID = 0;
  int iCodePage = CP_WINANSI;
  DWORD dwLangID = 0;
  DWORD dwSecurity = 0;
};

// An entry of the list a server gives for XTYP_WILDCONNECT; a pair of nulls ends it.
struct HSZPAIR {
  HSZ hszSvc = nullptr;
  HSZ hszTopic = nullptr;
};

// What a callback answers: a data handle (XCLASS_DATA), or a flag word: TRUE or FALSE
// (XCLASS_BOOL), DDE_FACK, DDE_FBUSY or 0 (XCLASS_FLAGS); notifications answer 0.
struct DdeResult {
  HDDEDATA data = nullptr;
  DWORD flags = 0;
  DdeResult() = default;
  DdeResult(HDDEDATA h) : data(h) {}
  DdeResult(std::nullptr_t) {}
  DdeResult(int f) : flags(DWORD(f)) {}
  DdeResult(DWORD f) : flags(f) {}
};

// The server's callback: transaction, clipboard format (0 where none), conversation, two
// string handles, data handle, two data words (see the transactions above).
using PFNCALLBACK = DdeResult (*)(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t data1,
                                  uintptr_t data2);

// A new instance in *inst (which must be 0 on entry); DMLERR_NO_ERROR on success.
UINT DdeInitialize(DWORD* inst, PFNCALLBACK callback, DWORD cmd, DWORD reserved);
// Ends the instance: its conversations are disconnected, its service unregistered, its
// handles freed.
BOOL DdeUninitialize(DWORD inst);
UINT DdeGetLastError(DWORD inst);

HSZ DdeCreateStringHandle(DWORD inst, const char* text, int codepage);
BOOL DdeFreeStringHandle(DWORD inst, HSZ hsz);
BOOL DdeKeepStringHandle(DWORD inst, HSZ hsz);
// The text of a handle into buf (cut to size - 1 and terminated); its length (without the
// zero) when buf is null; 0 for a handle that is not live.
DWORD DdeQueryString(DWORD inst, HSZ hsz, char* buf, DWORD size, int codepage);
// 0 when both name the same text (ignoring case), else -1 or 1 by the texts' order.
int DdeCmpStringHandles(HSZ a, HSZ b);

// DNS_REGISTER: the service's socket starts to listen; null (DdeGetLastError says why) when
// the name is held by a live copy or the socket cannot be made. DNS_UNREGISTER with a null
// service ends every service of the instance. A non-null result means success.
HDDEDATA DdeNameService(DWORD inst, HSZ service, HSZ reserved, UINT cmd);

// A data handle holding a copy of size bytes of src from offset (src null: zeros), for an
// item and a clipboard format.
HDDEDATA DdeCreateDataHandle(DWORD inst, const void* src, DWORD size, DWORD offset, HSZ item, UINT fmt, UINT cmd);
// The bytes of a handle (their count in *size), valid until DdeUnaccessData.
BYTE* DdeAccessData(HDDEDATA data, DWORD* size);
BOOL DdeUnaccessData(HDDEDATA data);
DWORD DdeGetData(HDDEDATA data, void* dst, DWORD max, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);

// Serves every advise link on the topic and item (null: every topic or item) at once: the
// callback gives the data (XTYP_ADVREQ) and the data is pushed to the link's client.
BOOL DdePostAdvise(DWORD inst, HSZ topic, HSZ item);
// Ends a conversation: its client is told TERMINATE; the callback hears nothing more of it.
BOOL DdeDisconnect(HCONV conv);

}  // namespace win
