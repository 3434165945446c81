// One open main dictionary file (layout in spell/dctformat.h). Only one 512-byte block
// of the node table is in memory at a time. The file is outside input: every node index
// is checked against the file's size and sibling scans are bounded, so a damaged file
// raises TEDictionaryCorrupt instead of reading past its end or looping.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spell/dctformat.h"
#include "spell/linkedlist.h"

namespace spell {

class TDCTFile : public TLinkedListNode {
 public:
  // Raises EFOpenError "Dictionary not found : <name>" when the file is missing or
  // unreadable, TEDictionaryCorrupt when its header is wrong.
  explicit TDCTFile(const std::string& FileName);
  ~TDCTFile() override;
  TDCTFile(const TDCTFile&) = delete;
  TDCTFile& operator=(const TDCTFile&) = delete;

  // The node word of node n (1..NodeCount()); any other n means a damaged file.
  uint32_t GetNode(uint32_t n);
  // From node `start` on, the first sibling whose character is `ch`, else the last
  // sibling of the list (the caller compares the character).
  uint32_t FindSibling(uint32_t start, unsigned char ch);
  // The node word of the last character of the path from the root that spells `word`
  // (lower case, code page 437); nothing when `word` is empty or the path breaks off.
  std::optional<uint32_t> FollowPath(std::string_view word);
  // True when `word` (lower case, code page 437) is a complete word of the file.
  bool Contains(std::string_view word);

  const std::string& FileName() const { return FileName_; }
  uint64_t FileSize() const { return FileSize_; }
  uint32_t NodeCount() const { return NodeCount_; }
  const std::array<unsigned char, dct::kHeaderSize>& Header() const { return Header_; }

 private:
  void LoadBlock(uint32_t block);

  int File_ = -1;  // read-only descriptor
  std::string FileName_;
  uint64_t FileSize_ = 0;
  uint32_t NodeCount_ = 0;
  std::array<unsigned char, dct::kHeaderSize> Header_{};
  // Nodes decoded block by block when first needed, and kept: the file is read-only for
  // the program, so a block read once stays good and a look-up costs no file call.
  std::vector<uint32_t> Nodes_;       // node n at [n - 1]
  std::vector<uint8_t> BlockLoaded_;  // one flag a block
};

}  // namespace spell
