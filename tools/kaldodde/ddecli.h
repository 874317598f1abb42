// The client end of one DDE conversation with the program: the connection to a service's
// socket, questions and their answers, and the pushes of advise links that arrive between
// them (each acknowledged as it is handed on). Plain sockets and the wire form of
// win16/ddewire.h; no Qt. The command-line client is built on it, and the tests talk to the
// server through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win16/ddewire.h"

namespace kaldodde {

// The socket of a service: <runfolder>/<SERVICE>.sock, the name in upper case (service
// names ignore case); empty when there is no private runtime folder.
std::string sockpath(const std::string& service);

class ddecli {
 public:
  using pushfn = std::function<void(const win::DdeFrame& push)>;

  ddecli() = default;
  ddecli(const ddecli&) = delete;
  ddecli& operator=(const ddecli&) = delete;
  ~ddecli() { close(); }

  // Connects to the socket, trying again until `waitms` have passed; false when no server
  // listens there by then.
  bool open(const std::string& sock, int waitms);
  void close();
  bool isopen() const { return fd_ >= 0; }

  // Sends bytes as they stand (tests send broken frames this way); false once the
  // connection is gone.
  bool putbytes(const std::string& bytes);
  bool put(const win::DdeFrame& frame);
  // The next frame the server sends, waiting up to `ms` (-1: as long as it takes); false
  // when the connection ended, the server's bytes are malformed, or the time passed.
  bool get(win::DdeFrame* out, int ms);
  // True after get() failed because the server closed the connection (not for a timeout).
  bool closed() const { return closed_; }

  // Asks a question (the operation and its texts, under a new sequence number) and waits
  // for its answer; a push that comes first goes to `onpush` and is acknowledged. False
  // when the connection ends or the time passes first.
  bool ask(uint8_t op, std::vector<std::string> str, win::DdeFrame* answer, int ms = -1,
           const pushfn& onpush = nullptr);
  // Opens the conversation: CONNECT with no context; true when the server accepted it.
  bool connect(const std::string& service, const std::string& topic, int ms = -1);
  // Acknowledges a push.
  bool ack(const win::DdeFrame& push);

 private:
  int fd_ = -1;
  win::DdeReader rd_;
  uint32_t seq_ = 0;
  bool closed_ = false;
};

}  // namespace kaldodde
