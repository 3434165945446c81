// Line mode of the socket, and the wait loop.
#include "mail/line_wsocket.h"

#include <algorithm>
#include <cstring>

#include "platform/base/clock.h"
#include "platform/net/net_loop.h"
#include "platform/net/socket_calls.h"

namespace mail {

using namespace platform;

namespace {
constexpr int kReadChunk = 4096;
constexpr int kWaitSliceMs = 50;
}  // namespace

// Resetting searchFrom_ makes the next search scan the buffer from its start. The posted message
// delivers bytes already buffered again under the new mode, and it does so later from the message
// loop rather than inside the caller, which may itself be a data handler.
void TCustomLineWSocket::SetLineMode(bool on) {
  if (on == lineMode_) return;
  lineMode_ = on;
  searchFrom_ = 0;
  if (!buffer_.empty() && Handle() != INVALID_SOCKET)
    PostToSelf(WM_TRIGGER_DATA_AVAILABLE, static_cast<WPARAM>(Handle()), 0);
}

// Leftover bytes and line positions from an earlier connection are dropped so they are not
// delivered as the start of the new session.
void TCustomLineWSocket::Connect() {
  buffer_.clear();
  searchFrom_ = lineLength_ = linePos_ = 0;
  TCustomSocksWSocket::Connect();
}

// In line mode only the unread rest of the current line counts: a 12-byte line of which 5 were
// read gives 7. Otherwise bytes still held in the line buffer are added to what the base socket
// reports.
int TCustomLineWSocket::RcvdCount() {
  if (lineMode_) return static_cast<int>(lineLength_ - linePos_);
  return static_cast<int>(buffer_.size()) + TCustomSocksWSocket::RcvdCount();
}

// A count of zero or less gives -1. In line mode a read never goes past the current line, so a
// handler with a large buffer gets exactly one line, and -1 once it is used up. Outside line mode,
// bytes gathered while line mode was on are drained first, so they come out before newer network
// data.
int TCustomLineWSocket::Receive(void* buffer, int count) {
  if (count <= 0) return -1;
  if (lineMode_) {
    if (linePos_ >= lineLength_) return -1;
    size_t n = std::min(static_cast<size_t>(count), lineLength_ - linePos_);
    std::memcpy(buffer, buffer_.data() + linePos_, n);
    linePos_ += n;
    return static_cast<int>(n);
  }
  if (!buffer_.empty()) {
    size_t n = std::min(static_cast<size_t>(count), buffer_.size());
    std::memcpy(buffer, buffer_.data(), n);
    buffer_.erase(0, n);
    return static_cast<int>(n);
  }
  return TCustomSocksWSocket::Receive(buffer, count);
}

// Fires OnDataAvailable again and again while the handler keeps reading; a call that reads nothing
// stops the loop. The returned false means the object is gone, line mode was switched off or the
// socket closed, and the caller must stop.
bool TCustomLineWSocket::DeliverOne(size_t length) {
  // The weak token expires if a handler destroys this socket; after that no member may be touched.
  std::weak_ptr<bool> alive = AliveToken();
  lineLength_ = length;
  linePos_ = 0;
  while (linePos_ < lineLength_) {
    const size_t before = linePos_;
    TCustomWSocket::TriggerDataAvailable(0);
    if (alive.expired()) return false;
    if (linePos_ == before) break;  // the handler left the rest: it is dropped
  }
  // The whole line leaves the buffer whether or not the handler read all of it.
  buffer_.erase(0, lineLength_);
  lineLength_ = linePos_ = 0;
  // The buffer start moved, so an old search offset would point into the wrong bytes.
  searchFrom_ = 0;
  return lineMode_ && Handle() != INVALID_SOCKET;
}

bool TCustomLineWSocket::DeliverLines() {
  // An empty LineEnd stops delivery altogether: nothing could ever match.
  while (lineMode_ && Handle() != INVALID_SOCKET && !LineEnd.empty()) {
    const size_t end = buffer_.find(LineEnd, searchFrom_);
    if (end != std::string::npos) {
      if (!DeliverOne(end + LineEnd.size())) return false;
      continue;
    }
    if (buffer_.size() < LineMaxLength) {
      // The search restarts just before the buffer end so a LineEnd split across two reads is
      // still found: with 10 bytes buffered and "\r\n", the next search starts at 9, where a lone
      // "\r" may sit.
      searchFrom_ = buffer_.size() >= LineEnd.size() ? buffer_.size() - LineEnd.size() + 1 : 0;
      return true;
    }
    // The OnLineTooLong handler may destroy or close the socket, so this is checked before the
    // piece is delivered.
    std::weak_ptr<bool> alive = AliveToken();
    if (OnLineTooLong) OnLineTooLong(this);
    if (alive.expired()) return false;
    if (!DeliverOne(LineMaxLength)) return false;
  }
  return lineMode_ && Handle() != INVALID_SOCKET;
}

// Delivers lines already buffered first (as after SetLineMode), then reads chunks until the base
// socket has nothing more, delivering after each one. If a handler turns line mode off, the loop
// stops and further network data is left to the base socket.
void TCustomLineWSocket::ReadAndDeliver() {
  std::weak_ptr<bool> alive = AliveToken();
  if (!DeliverLines()) return;
  char chunk[kReadChunk];
  int n;
  while (!alive.expired() && lineMode_ && Handle() != INVALID_SOCKET &&
         (n = TCustomSocksWSocket::Receive(chunk, sizeof chunk)) > 0) {
    buffer_.append(chunk, static_cast<size_t>(n));
    if (!DeliverLines()) return;
  }
}

void TCustomLineWSocket::TriggerDataAvailable(int error) {
  // While Negotiating() holds, the base socket handles incoming bytes unchanged.
  if (Negotiating()) return TCustomSocksWSocket::TriggerDataAvailable(error);
  if (!lineMode_) return TCustomSocksWSocket::TriggerDataAvailable(error);
  ReadAndDeliver();
}

// Before the base socket reports the close, data still unread is pulled in, complete lines are
// delivered, and whatever remains goes out as one last line. None of this happens while still
// connecting.
void TCustomLineWSocket::CloseNotice(int error) {
  std::weak_ptr<bool> alive = AliveToken();
  if (lineMode_ && !Negotiating() && State() != TSocketState::wsConnecting) {
    ReadAndDeliver();
    if (alive.expired()) return;
    if (lineMode_ && !buffer_.empty() && Handle() != INVALID_SOCKET) {
      if (!DeliverOne(buffer_.size()) && alive.expired()) return;
    }
  }
  buffer_.clear();
  searchFrom_ = lineLength_ = linePos_ = 0;
  // A handler may already have closed the socket; then the base notice is not sent again.
  if (Handle() != INVALID_SOCKET) TCustomSocksWSocket::CloseNotice(error);
}

// done is taken by reference so handlers run inside WaitForMessages can set it. Unsigned
// subtraction keeps the elapsed time right across a tick-count wrap: a start of 0xFFFFFF00 and a
// now of 0x100 give 0x200, 512 ms.
int TCustomSyncWSocket::WaitUntilReady(const bool& done) {
  const std::uint32_t start = CurrentClock().TickCount();
  while (!done) {
    if (NetLoop().Terminated()) return kWaitTimedOut;
    if (Timeout > 0 && CurrentClock().TickCount() - start >= static_cast<std::uint32_t>(Timeout)) return kWaitTimedOut;
    NetLoop().WaitForMessages(kWaitSliceMs);
  }
  return 0;
}

}  // namespace mail
