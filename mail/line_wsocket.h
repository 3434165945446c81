// TCustomLineWSocket: line-by-line reception, and TWSocket, the socket the clients use.
//
// In line mode received bytes gather in a line buffer; each complete line (up to and
// including LineEnd) becomes readable in turn and OnDataAvailable fires until the handler
// has read it. A line that grows to LineMaxLength bytes without an end fires OnLineTooLong
// and is handed out in pieces of that size, so a peer cannot make the buffer grow without
// bound. When the connection closes, what is left is delivered as a last line before
// OnSessionClosed. Switching line mode with data buffered delivers that data again.
#pragma once

#include <string>

#include "mail/socks_wsocket.h"

namespace mail {

constexpr size_t kDefaultLineMaxLength = 65536;

class TCustomLineWSocket : public TCustomSocksWSocket {
 public:
  bool LineMode() const { return lineMode_; }
  void SetLineMode(bool on);
  std::string LineEnd = "\r\n";
  size_t LineMaxLength = kDefaultLineMaxLength;

  void Connect() override;
  int Receive(void* buffer, int count) override;
  int RcvdCount() override;

 protected:
  void TriggerDataAvailable(int error) override;
  void CloseNotice(int error) override;

 private:
  // Reads what the network holds into the line buffer, delivering lines as they complete.
  void ReadAndDeliver();
  // Delivers every complete (or over-long) line in the buffer; false when the socket
  // went away or line mode was switched off meanwhile.
  bool DeliverLines();
  bool DeliverOne(size_t length);

  bool lineMode_ = false;
  std::string buffer_;
  size_t searchFrom_ = 0;
  size_t lineLength_ = 0;  // bytes of the line being handed out
  size_t linePos_ = 0;     // of which this many were read
};

// Waiting for completion: a loop that lets messages run until a flag is set, the time-out
// (if above 0) passes or the program ends (then 12001).
class TCustomSyncWSocket : public TCustomLineWSocket {
 public:
  int Timeout = 0;  // milliseconds, 0 for none
  int WaitUntilReady(const bool& done);
};

class TWSocket final : public TCustomSyncWSocket {};

}  // namespace mail
