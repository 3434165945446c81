// The viewer's line list and text file reading (see vwr_stringlist.h).
#include "widgets/vwr_stringlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/winfile.h"

namespace widgets {

namespace {
// Reading stops at this byte, and nothing after it becomes text.
constexpr char kEndOfText = 0x1A;
// Empty lines share this text; Clear compares against it, so it is never deleted.
const char kEmptyText[] = "";
}  // namespace

TVwrStringList::TVwrStringList() {
  // The sentinels link to each other, so an empty list has head_.Next == &tail_ and Append always
  // inserts before tail_.
  head_.Next = &tail_;
  tail_.Prev = &head_;
}

TVwrStringList::~TVwrStringList() { Clear(); }

void TVwrStringList::Clear() {
  for (TStringNode* n = head_.Next; n != &tail_;) {
    TStringNode* next = n->Next;
    if (n->Text != kEmptyText) delete[] n->Text;
    delete n;
    n = next;
  }
  head_.Next = &tail_;
  tail_.Prev = &head_;
  count_ = 0;
  // The cursor's node has just been freed, so the cursor is forgotten.
  cursorIndex_ = -1;
  cursor_ = nullptr;
}

void TVwrStringList::Append(std::string_view text) {
  // The cut keeps Length within its 16-bit field.
  text = text.substr(0, kViewerLineMax);
  auto* node = new TStringNode;
  if (!text.empty()) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    node->Text = copy;
  } else {
    node->Text = kEmptyText;
  }
  node->Length = static_cast<uint16_t>(text.size());
  node->Prev = tail_.Prev;
  node->Next = &tail_;
  tail_.Prev->Next = node;
  tail_.Prev = node;
  ++count_;
}

TStringNode* TVwrStringList::Find(int32_t i) {
  if (i < 0 || i >= count_) return nullptr;
  TStringNode* node;
  int32_t at;
  const int32_t fromHead = i, fromTail = count_ - 1 - i;
  // Without a cursor its distance is count_, larger than either end's, so it is never chosen.
  const int32_t fromCursor = cursor_ != nullptr ? std::abs(i - cursorIndex_) : count_;
  if (fromCursor <= fromHead && fromCursor <= fromTail) {
    node = cursor_, at = cursorIndex_;
  } else if (fromHead <= fromTail) {
    node = head_.Next, at = 0;
  } else {
    node = tail_.Prev, at = count_ - 1;
  }
  for (; at < i; ++at) node = node->Next;
  for (; at > i; --at) node = node->Prev;
  cursor_ = node;
  cursorIndex_ = i;
  return node;
}

std::string_view TVwrStringList::Line(int32_t i) {
  TStringNode* node = Find(i);
  return node == nullptr ? std::string_view() : std::string_view(node->Text, node->Length);
}

uint32_t ReadTextFileLines(const std::string& path, TVwrStringList& lines, int64_t& size) {
  size = 0;
  const int handle = platform::FileOpen(path, platform::FileAccess::ReadOnly, platform::FileShare::Exclusive);
  if (handle < 0) return platform::GetLastError();
  size = platform::FileSize(handle);
  std::vector<char> buffer(kViewerReadBuffer);
  std::string line;
  bool ended = false, pending = false;
  uint32_t error = 0;
  while (!ended) {
    size_t done = 0;
    if (!platform::FileRead(handle, buffer.data(), buffer.size(), &done)) {
      error = platform::GetLastError();
      break;
    }
    // A read of zero bytes is the end of the file.
    if (done == 0) break;
    for (size_t i = 0; i < done && !ended; ++i) {
      const char c = buffer[i];
      if (c == kEndOfText) {
        ended = true;
      } else if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.Append(line);
        line.clear();
        pending = false;
      } else {
        // For example, a 1500-character line keeps 1024 characters here, and Append cuts it to
        // 1023.
        if (line.size() <= kViewerLineMax) line += c;  // one more for a CR before LF
        pending = true;
      }
    }
  }
  platform::FileClose(handle);
  if (error != 0) return error;
  // A last line without a LF is still kept.
  if (pending) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.Append(line);
  }
  // Always appended, even after an end-of-text byte or an empty file.
  lines.Append({});
  return 0;
}

}  // namespace widgets
