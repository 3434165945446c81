// Look-ups on their own threads, reported through a socket pair that the UI loop watches.
//
// The thread fills the shared result under its lock, then writes one byte to its end of
// the pair and closes it. The UI side watches the other end; when it becomes readable it
// posts the window's message. A cancelled look-up's UI end is closed at once: the thread's
// write then fails quietly (no SIGPIPE) and the result dies with the last reference.
#include "platform/net/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/net/net_loop.h"
#include "platform/net/socket_calls.h"
#include "platform/net/winsock_errors.h"

namespace platform {

namespace {

struct Lookup {
  std::mutex lock;
  int error = 0;
  std::vector<std::string> results;
};

struct Pending {
  std::shared_ptr<Lookup> lookup;
  HWND wnd = 0;
  UINT msg = 0;
  int uiEnd = -1;
  int watch = 0;
  bool finished = false;
};

std::map<int, Pending>& Lookups() {
  static std::map<int, Pending> lookups;
  return lookups;
}

void ResolveName(const std::string& name, Lookup& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  const int err = errno;
  std::lock_guard<std::mutex> guard(out.lock);
  out.error = WsaErrorFromLookup(rc, err);
  for (addrinfo* a = list; rc == 0 && a != nullptr; a = a->ai_next) {
    TSockAddr addr;
    std::memcpy(&addr.storage, a->ai_addr, a->ai_addrlen);
    addr.length = a->ai_addrlen;
    std::string text = addr.Text();
    if (!text.empty() && std::find(out.results.begin(), out.results.end(), text) == out.results.end())
      out.results.push_back(text);
  }
  if (rc == 0 && out.results.empty()) out.error = WSANO_DATA;
  if (list != nullptr) ::freeaddrinfo(list);
}

void ResolveAddress(const std::string& address, Lookup& out) {
  TSockAddr addr;
  std::lock_guard<std::mutex> guard(out.lock);
  if (!ParseNumericAddress(address, 0, addr)) {
    out.error = WSAEINVAL;
    return;
  }
  char host[NI_MAXHOST] = "";
  int rc = ::getnameinfo(reinterpret_cast<const sockaddr*>(&addr.storage), addr.length, host, sizeof host, nullptr, 0,
                         NI_NAMEREQD);
  out.error = WsaErrorFromLookup(rc, errno);
  if (rc == 0) out.results.push_back(host);
}

void Finished(int id) {
  auto it = Lookups().find(id);
  if (it == Lookups().end() || it->second.finished) return;
  Pending& p = it->second;
  p.finished = true;
  NetLoop().Unwatch(p.watch);
  ::close(p.uiEnd);
  p.uiEnd = -1;
  int error;
  {
    std::lock_guard<std::mutex> guard(p.lookup->lock);
    error = p.lookup->error;
  }
  NetLoop().PostMessage(p.wnd, p.msg, static_cast<WPARAM>(id), MAKELPARAM(0, error));
}

int NextId() {
  static int lastId = 0;
  return ++lastId;
}

// A numeric address needs no look-up: its answer is posted at once.
int Answered(const std::string& address, HWND wnd, UINT msg, int& error) {
  const int id = NextId();
  Pending p;
  p.lookup = std::make_shared<Lookup>();
  p.lookup->results.push_back(address);
  p.wnd = wnd;
  p.msg = msg;
  p.finished = true;
  Lookups()[id] = p;
  NetLoop().PostMessage(wnd, msg, static_cast<WPARAM>(id), MAKELPARAM(0, 0));
  error = 0;
  return id;
}

template <typename Work>
int Start(HWND wnd, UINT msg, int& error, Work work) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    error = WsaErrorFromErrno(errno);
    return 0;
  }
  const int id = NextId();
  auto lookup = std::make_shared<Lookup>();
  Pending p;
  p.lookup = lookup;
  p.wnd = wnd;
  p.msg = msg;
  p.uiEnd = pair[0];
  p.watch = NetLoop().Watch(pair[0], true, false, [id](bool, bool) { Finished(id); });
  Lookups()[id] = p;
  const int threadEnd = pair[1];
  try {
    std::thread([lookup, threadEnd, work] {
      work(*lookup);
      char done = 1;
      (void)::send(threadEnd, &done, 1, MSG_NOSIGNAL);
      ::close(threadEnd);
    }).detach();
  } catch (const std::system_error&) {
    ::close(threadEnd);  // the UI end turns readable at once: the look-up fails
    std::lock_guard<std::mutex> guard(lookup->lock);
    lookup->error = WSAENOBUFS;
  }
  error = 0;
  return id;
}

}  // namespace

int AsyncLookupHost(const std::string& name, HWND wnd, UINT msg, int& error) {
  TSockAddr numeric;
  if (ParseNumericAddress(name, 0, numeric)) return Answered(numeric.Text(), wnd, msg, error);
  return Start(wnd, msg, error, [name](Lookup& out) { ResolveName(name, out); });
}

int AsyncLookupAddress(const std::string& address, HWND wnd, UINT msg, int& error) {
  return Start(wnd, msg, error, [address](Lookup& out) { ResolveAddress(address, out); });
}

bool TakeLookupResult(int id, std::vector<std::string>& results, int& error) {
  auto it = Lookups().find(id);
  if (it == Lookups().end() || !it->second.finished) return false;
  {
    std::lock_guard<std::mutex> guard(it->second.lookup->lock);
    results = it->second.lookup->results;
    error = it->second.lookup->error;
  }
  Lookups().erase(it);
  return true;
}

bool CancelLookup(int id) {
  auto it = Lookups().find(id);
  if (it == Lookups().end()) return false;
  if (!it->second.finished) {
    NetLoop().Unwatch(it->second.watch);
    ::close(it->second.uiEnd);
  }
  Lookups().erase(it);
  return true;
}

}  // namespace platform
