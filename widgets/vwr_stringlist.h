// The line list of the text file viewer and the reading of a text file into it.
//
// Lines are nodes of a doubly linked list between a head and a tail sentinel. Finding
// line i starts from whichever of the head, the tail or the cursor (the node last
// found) is nearest, so reading consecutive lines costs one step each.
//
// A file is read as text through an 8192-byte buffer: a line ends at LF (a CR before it
// is dropped), keeps at most its first 1023 characters (the rest is skipped), and a
// Ctrl-Z ends the text. After the last line one empty line is appended, so an empty file
// shows one empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace widgets {

inline constexpr size_t kViewerLineMax = 1023;
inline constexpr size_t kViewerReadBuffer = 8192;

struct TStringNode {
  TStringNode* Prev = nullptr;
  TStringNode* Next = nullptr;
  const char* Text = "";  // a zero-terminated copy, or the shared empty text
  uint16_t Length = 0;
};

class TVwrStringList {
 public:
  TVwrStringList();
  ~TVwrStringList();
  TVwrStringList(const TVwrStringList&) = delete;
  TVwrStringList& operator=(const TVwrStringList&) = delete;

  int32_t Count() const { return count_; }
  // Appends a line (cut to kViewerLineMax characters).
  void Append(std::string_view text);
  // Line i (0-based); empty outside the list. The node found becomes the cursor.
  std::string_view Line(int32_t i);
  void Clear();

 private:
  TStringNode* Find(int32_t i);
  TStringNode head_;
  TStringNode tail_;
  int32_t count_ = 0;
  int32_t cursorIndex_ = -1;
  TStringNode* cursor_ = nullptr;
};

// Reads the file `path` (a name as the program gives it) into `lines`, opened for reading with writing by
// others denied. Answers 0, or the system error code of a failed open or read; `size`
// gets the file's size in bytes.
uint32_t ReadTextFileLines(const std::string& path, TVwrStringList& lines, int64_t& size);

}  // namespace widgets
