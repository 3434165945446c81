/*
 * Opens one main dictionary file read-only, checks its size and header, and answers word look-ups
 * from its node tree. The constructor validates the file and decodes block 0; GetNode maps a
 * 1-based node index to its block and decodes that block on first use. FindSibling scans one
 * sibling list, FollowPath walks from the root list at node 1 one character at a time, and
 * Contains adds the end-of-word test. Any out-of-range index or overlong sibling run raises
 * TEDictionaryCorrupt. The descriptor lives as long as the object and is closed before any
 * exception the constructor raises.
 */
#include "spell/dctfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "spell/errors.h"
#include "spell/oemtext.h"

namespace spell {
namespace {

// A sibling list holds distinct characters, so a longer run is damage.
constexpr uint32_t kMaxSiblings = 256;

bool SignatureMatches(const std::array<unsigned char, dct::kHeaderSize>& header) {
  const unsigned char* sig = header.data() + dct::kSignatureOffset;
  if (std::memcmp(sig, dct::kDctSignature.data(), dct::kDctSignature.size()) != 0) return false;
  // The bytes after the signature text, up to the field's end, must all be zero.
  return std::all_of(sig + dct::kDctSignature.size(), sig + dct::kSignatureSize,
                     [](unsigned char c) { return c == 0; });
}

// Reads exactly `count` bytes at `offset`; false on a short read or an error.
bool ReadAt(int fd, void* data, size_t count, uint64_t offset) {
  size_t done = 0;
  return platform::FileReadAt(fd, static_cast<int64_t>(offset), data, count, &done) && done == count;
}

}  // namespace

TDCTFile::TDCTFile(const std::string& FileName) : FileName_(FileName) {
  File_ = ::open(platform::ToOsPath(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (File_ < 0 || ::fstat(File_, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (File_ >= 0) ::close(File_);
    throw EFOpenError("Dictionary not found : " + FileName);
  }
  FileSize_ = static_cast<uint64_t>(st.st_size);
  // Integer division drops 1 to 3 trailing bytes; for example, a 1283-byte file gives (1283 - 83)
  // / 4 = 300 nodes, and a file shorter than the header gives 0, which is refused.
  const uint64_t nodes = FileSize_ < dct::kHeaderSize ? 0 : (FileSize_ - dct::kHeaderSize) / 4;
  if (nodes == 0 || nodes > dct::kMaxNodes || !ReadAt(File_, Header_.data(), dct::kHeaderSize, 0) ||
      !SignatureMatches(Header_)) {
    ::close(File_);
    throw TEDictionaryCorrupt();
  }
  NodeCount_ = static_cast<uint32_t>(nodes);
  Nodes_.assign(NodeCount_, 0);
  // Rounds up: 300 nodes need (300 + 127) / 128 = 3 blocks.
  BlockLoaded_.assign((NodeCount_ + dct::kNodesPerBlock - 1) / dct::kNodesPerBlock, 0);
  try {
    // Decoding block 0 here makes an unreadable first block fail construction.
    LoadBlock(0);
  } catch (...) {
    ::close(File_);
    throw;
  }
}

TDCTFile::~TDCTFile() { ::close(File_); }

void TDCTFile::LoadBlock(uint32_t block) {
  const uint64_t offset = dct::kHeaderSize + uint64_t{dct::kBlockSize} * block;
  // The last block may be short: with 300 nodes, block 2 starts at 1107 and reads 176 bytes, 44
  // nodes.
  const uint64_t wanted = std::min<uint64_t>(dct::kBlockSize, FileSize_ - offset);
  std::array<unsigned char, dct::kBlockSize> bytes{};
  if (!ReadAt(File_, bytes.data(), static_cast<size_t>(wanted), offset))
    throw EInOutError("Read error in dictionary " + FileName_, 100);
  const uint32_t first = block * dct::kNodesPerBlock;
  const uint32_t count = std::min<uint32_t>(dct::kNodesPerBlock, NodeCount_ - first);
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* p = bytes.data() + 4 * i;
    Nodes_[first + i] =
        uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  BlockLoaded_[block] = 1;
}

uint32_t TDCTFile::GetNode(uint32_t n) {
  // Node 0 means "no children" and never names a node.
  if (n == 0 || n > NodeCount_) throw TEDictionaryCorrupt();
  const uint32_t block = (n - 1) / dct::kNodesPerBlock;
  if (!BlockLoaded_[block]) LoadBlock(block);
  return Nodes_[n - 1];
}

uint32_t TDCTFile::FindSibling(uint32_t start, unsigned char ch) {
  // A list missing its last-sibling flag stops after 256 nodes instead of looping.
  for (uint32_t k = 0; k < kMaxSiblings; ++k) {
    const uint32_t node = GetNode(start + k);
    if (dct::NodeChar(node) == ch || dct::NodeIsLast(node)) return node;
  }
  throw TEDictionaryCorrupt();
}

std::optional<uint32_t> TDCTFile::FollowPath(std::string_view word) {
  if (word.empty()) return std::nullopt;
  uint32_t list = 1;
  uint32_t entry = 0;
  for (const char ch : word) {
    const auto c = static_cast<unsigned char>(ch);
    // The previous character had no child list, so the longer word cannot be present.
    if (list == 0) return std::nullopt;
    entry = FindSibling(list, c);
    if (dct::NodeChar(entry) != c) return std::nullopt;
    list = dct::NodeChild(entry);
  }
  return entry;
}

bool TDCTFile::Contains(std::string_view word) {
  // Words longer than kMaxWordLength are looked up by their first kMaxWordLength characters.
  const std::optional<uint32_t> entry = FollowPath(word.substr(0, kMaxWordLength));
  return entry && dct::NodeEndsWord(*entry);
}

}  // namespace spell
