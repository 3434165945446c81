// Host look-ups that never block the UI thread.
//
// A look-up runs getaddrinfo (or getnameinfo) on a thread of its own; when it ends, the
// window receives `msg` with wParam = the look-up's id and lParam = MAKELPARAM(0, error)
// (0, or a Winsock number such as WSAHOST_NOT_FOUND). TakeLookupResult then hands out the
// addresses (numeric texts, every address found, IPv4 and IPv6) or the host name. A name
// that already is a numeric address needs no thread: its message is posted at once.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

namespace platform {

// Name to addresses. Answers the look-up's id (never 0), or 0 with `error` set when it
// could not start.
int AsyncLookupHost(const std::string& name, HWND wnd, UINT msg, int& error);
// Numeric address to host name.
int AsyncLookupAddress(const std::string& address, HWND wnd, UINT msg, int& error);
// The result of a finished look-up; the look-up is forgotten afterwards. False when the
// id is unknown (cancelled, taken, or never started).
bool TakeLookupResult(int id, std::vector<std::string>& results, int& error);
// Forgets a look-up: no message comes for it. False when the id is unknown.
bool CancelLookup(int id);

}  // namespace platform
