// The wire form of DDE conversations between processes: one Unix-domain stream connection
// is one conversation, and everything on it travels in frames. This part has no Qt in it,
// so the command-line client links it alone.
//
// A frame is a length word (32 bits, little-endian) that counts the bytes after it, at most
// DDEFRMMAX, then the operation (8 bits), the sequence number (32 bits) and the fields of the
// operation: a number is 32 bits little-endian, a text its length (32 bits) and its bytes
// (Windows-1252, no terminating zero). Each operation has one fixed list of fields (the
// table in ddewire.cpp); a frame that breaks it (an unknown operation, a field that does not
// fit, bytes left over, a length above the limit) is malformed, and a malformed frame ends
// the connection.
//
// The client asks with its own sequence numbers and the server's answer carries the number
// of the question; the server numbers its pushes (ADVISE) itself and the client's ADVACK
// carries the number of the push it acknowledges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win {

// The most bytes a frame may hold after its length word.
inline constexpr uint32_t DDEFRMMAX = 16u << 20;

enum : uint8_t {
  // Client to server.
  DDEOP_CONNECT = 0x01,  // service, topic, context (6 numbers: given, flags, country, code page, language, security)
  DDEOP_WILDCONNECT = 0x02,  // service, topic (either may be empty: any), context
  DDEOP_REQUEST = 0x03,      // item, format name
  DDEOP_EXECUTE = 0x04,      // command text
  DDEOP_ADVSTART = 0x05,     // item
  DDEOP_ADVSTOP = 0x06,      // item
  DDEOP_POKE = 0x07,         // item, format name, data
  DDEOP_ADVACK = 0x08,       // (the sequence number of the push)
  // Server to client.
  DDEOP_ACK = 0x81,           // done: the connect, execute or link was accepted
  DDEOP_BUSY = 0x82,          // the server is busy; try later
  DDEOP_NOTPROCESSED = 0x83,  // refused, failed, or no data
  DDEOP_DATA = 0x84,          // the answer to a request: format name, data
  DDEOP_TOPICS = 0x85,        // the answer to a wild connect: service and topic, pair after pair
  DDEOP_ADVISE = 0x86,        // a push on a link: item, format name, data
  DDEOP_TERMINATE = 0x87,     // the server ends the conversation
};

// The format names a frame carries: CF_TEXT by this name, a registered format by its own.
inline constexpr const char* DDEFMT_TEXT = "CF_TEXT";

struct DdeFrame {
  uint8_t op = 0;
  uint32_t seq = 0;
  std::vector<std::string> str;  // the texts of the operation, in order
  std::vector<uint32_t> num;     // its numbers, in order
};

// The frame as bytes, its length word first; empty when the fields do not match the
// operation or the frame would exceed DDEFRMMAX.
std::string ddeencode(const DdeFrame& frame);

// Reads frames out of the bytes of a connection as they arrive.
class DdeReader {
 public:
  // Takes the next bytes; false once the stream is malformed (the connection must end).
  // A length above DDEFRMMAX is refused as soon as its word is complete, before its bytes.
  bool feed(const void* data, size_t size);
  // The next whole frame, when one is there.
  bool next(DdeFrame* out);
  bool bad() const { return bad_; }
  // Bytes held that belong to no whole frame yet.
  size_t pending() const { return buf_.size() - pos_; }

 private:
  bool decode();
  std::string buf_;
  size_t pos_ = 0;
  std::vector<DdeFrame> ready_;
  size_t readypos_ = 0;
  bool bad_ = false;
};

}  // namespace win
