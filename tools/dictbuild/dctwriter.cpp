/*
 * Turns word-list lines into a packed node table and writes it as a dictionary file. JudgeWord
 * filters each line and lowers it into code page 437, and BuildNodeTable sorts and deduplicates
 * the kept words before TreeBuilder runs. Build makes a trie of sibling lists bottom-up, sharing
 * equal lists through one id. Lay then numbers the nodes of every list reached from the root in
 * depth-first order. DctImage puts a zeroed header with the signature before the nodes, and
 * WriteDctFile writes that image through a temporary file.
 */
#include "tools/dictbuild/dctwriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "spell/dctformat.h"
#include "spell/oemtext.h"

namespace dictbuild {
namespace {

using spell::dct::MakeNode;

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

// One sibling list: per node its character, end-of-word flag and child list id.
struct Entry {
  unsigned char ch;
  bool endsWord;
  uint32_t child;  // list id, 0 = none
  auto operator<=>(const Entry&) const = default;
};
using SiblingList = std::vector<Entry>;

class TreeBuilder {
 public:
  explicit TreeBuilder(const std::vector<std::string>& words) : words_(words) {
    // Id 0 is reserved so that a child of 0 can mean "no list".
    lists_.emplace_back();  // id 0: no list
  }

  // The list of the characters at `depth` of words[lo, hi), all longer than `depth`.
  uint32_t Build(size_t lo, size_t hi, size_t depth) {
    SiblingList list;
    // Sorted words sharing the character at `depth` form one run [i, j), which becomes one entry.
    for (size_t i = lo; i < hi;) {
      const char c = words_[i][depth];
      size_t j = i;
      while (j < hi && words_[j][depth] == c) ++j;
      // A word ending here sorts before longer words with its prefix, so [i, k) end here and only
      // [k, j) go on to the child list.
      size_t k = i;
      while (k < j && words_[k].size() == depth + 1) ++k;  // shorter words sort first
      const uint32_t child = k < j ? Build(k, j, depth + 1) : 0;
      // For "a" and "an" at depth 0: one run, k = 1, so the entry is 'a', ends a word, and its
      // child list holds 'n' ending a word with no child.
      list.push_back({static_cast<unsigned char>(c), k > i, child});
      i = j;
    }
    // An equal list seen before returns its id and this copy is dropped, so shared suffixes are
    // stored once; children are shared first, so equal child ids mean equal subtrees.
    auto [it, added] = ids_.try_emplace(list, static_cast<uint32_t>(lists_.size()));
    if (added) lists_.push_back(list);
    return it->second;
  }

  std::vector<uint32_t> Lay(uint32_t root) {
    start_.assign(lists_.size(), 0);
    Place(root);
    std::vector<uint32_t> nodes;
    for (uint32_t id : order_) {
      const SiblingList& list = lists_[id];
      for (size_t k = 0; k < list.size(); ++k) {
        const Entry& e = list[k];
        // A child is referenced by the node number of its list's first entry, and the last-sibling
        // flag alone marks where a list ends.
        nodes.push_back(MakeNode(e.ch, e.child ? start_[e.child] : 0, e.endsWord, k + 1 == list.size()));
      }
    }
    return nodes;
  }

 private:
  // Lists in depth-first order of first use, so a word's lists lie close together.
  void Place(uint32_t root) {
    std::vector<uint32_t> pending{root};
    uint32_t next = 1;
    while (!pending.empty()) {
      const uint32_t id = pending.back();
      pending.pop_back();
      // A shared list can be pushed more than once before it is placed.
      if (start_[id] != 0) continue;
      start_[id] = next;
      next += static_cast<uint32_t>(lists_[id].size());
      if (next - 1 > spell::dct::kMaxNodes) throw std::runtime_error("word list too large for a dictionary");
      order_.push_back(id);
      const SiblingList& list = lists_[id];
      // Pushed last to first so that the first child is placed next.
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->child && start_[it->child] == 0) pending.push_back(it->child);
    }
  }

  const std::vector<std::string>& words_;
  std::vector<SiblingList> lists_;
  std::map<SiblingList, uint32_t> ids_;
  std::vector<uint32_t> start_;
  std::vector<uint32_t> order_;
};

}  // namespace

WordVerdict JudgeWord(std::string_view line, std::string& word) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.empty() || line.front() == '#') return WordVerdict::kEmpty;
  if (line.size() >= 2 && line.substr(line.size() - 2) == "'s") return WordVerdict::kPossessive;
  std::string oem;
  if (!platform::Utf8ToCp437(line, oem)) return WordVerdict::kNotInCodePage;
  if (!std::all_of(oem.begin(), oem.end(), [](char c) { return spell::IsWordChar(static_cast<unsigned char>(c)); }))
    return WordVerdict::kNotInCodePage;
  if (oem.size() >= spell::kMaxWordLength) return WordVerdict::kTooLong;
  // Case-sensitive: "A" and "i" are dropped, while "a" and "I" are kept.
  if (oem.size() == 1 && oem != "a" && oem != "I") return WordVerdict::kSingleLetter;
  if (oem.size() > 1 && std::all_of(oem.begin(), oem.end(), IsAsciiUpper)) return WordVerdict::kAcronym;
  for (char& c : oem) c = static_cast<char>(spell::OemLower(static_cast<unsigned char>(c)));
  word = std::move(oem);
  return WordVerdict::kKeep;
}

void ReadWordList(const std::string& path, std::vector<std::string>& words) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read word list " + path);
  std::string line, word;
  while (std::getline(in, line))
    if (JudgeWord(line, word) == WordVerdict::kKeep) words.push_back(word);
  if (in.bad()) throw std::runtime_error("read error in word list " + path);
}

std::vector<uint32_t> BuildNodeTable(std::vector<std::string> words) {
  // Build reads the character at depth 0 of every word, so empty words must go.
  words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  if (words.empty()) throw std::runtime_error("no words for the dictionary");
  TreeBuilder builder(words);
  const uint32_t root = builder.Build(0, words.size(), 0);
  return builder.Lay(root);
}

std::string DctImage(const std::vector<uint32_t>& nodes) {
  std::string image(spell::dct::kHeaderSize, '\0');
  image.replace(spell::dct::kSignatureOffset, spell::dct::kDctSignature.size(), spell::dct::kDctSignature);
  image.reserve(image.size() + 4 * nodes.size());
  for (uint32_t n : nodes)
    for (int shift = 0; shift < 32; shift += 8) image += static_cast<char>((n >> shift) & 0xFF);
  return image;
}

void WriteDctFile(const std::string& path, const std::vector<uint32_t>& nodes) {
  const std::string image = DctImage(nodes);
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing first makes a failing final flush count as a write error.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      throw std::runtime_error("cannot write " + temp);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot rename " + temp + " to " + path);
  }
}

}  // namespace dictbuild
