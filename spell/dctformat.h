// Layout of the main dictionary file ".DCT" (little-endian, read-only for the program).
//
//   offset  size   content
//   0       1      not checked
//   1       50     signature: kDctSignature (43 characters) followed by 7 zero bytes
//   51      32     not used
//   83      4 * N  node table: node 1, node 2, ... node N
//
// Node n (counted from 1) lies at offset 83 + 4 * (n - 1); N = (file size - 83) div 4.
// Each node is one 32-bit word:
//   bits 0-21   index of the first node of its child list (0 = no children)
//   bit  22     end of word: the path from the root to this node spells a word
//   bit  23     last sibling: this node ends its sibling list
//   bits 24-31  the character (code page 437, lower case)
// The table is a character tree whose root list starts at node 1; the siblings of one
// list lie in consecutive nodes, the last of them flagged. Identical sibling lists may be
// shared by several parents. The file is read in blocks of 512 bytes (128 nodes): block b
// starts at offset 83 + 512 * b and holds nodes 128 * b + 1 .. 128 * b + 128.
#pragma once

#include <cstdint>
#include <string_view>

namespace spell::dct {

inline constexpr std::string_view kDctSignature = "Brimvale Spelling Dictionary, CP437 tree v1";
static_assert(kDctSignature.size() == 43);
inline constexpr int kSignatureOffset = 1;
inline constexpr int kSignatureSize = 50;  // the text and 7 zero bytes
inline constexpr int kHeaderSize = 83;
inline constexpr int kBlockSize = 512;
inline constexpr int kNodesPerBlock = kBlockSize / 4;

inline constexpr uint32_t kChildMask = 0x3FFFFF;
inline constexpr uint32_t kEndOfWord = 1u << 22;
inline constexpr uint32_t kLastSibling = 1u << 23;
inline constexpr uint32_t kMaxNodes = kChildMask;  // a child index must fit 22 bits

inline constexpr uint32_t NodeChild(uint32_t node) { return node & kChildMask; }
inline constexpr bool NodeEndsWord(uint32_t node) { return (node & kEndOfWord) != 0; }
inline constexpr bool NodeIsLast(uint32_t node) { return (node & kLastSibling) != 0; }
inline constexpr unsigned char NodeChar(uint32_t node) {
  return static_cast<unsigned char>(node >> 24);
}
inline constexpr uint32_t MakeNode(unsigned char ch, uint32_t child, bool endsWord, bool last) {
  return (uint32_t{ch} << 24) | (last ? kLastSibling : 0) | (endsWord ? kEndOfWord : 0) |
         (child & kChildMask);
}

}  // namespace spell::dct
