// Main dictionary files: look-ups across block boundaries, and damaged files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "spell/dctfile.h"
#include "spell/dctformat.h"
#include "spell/dictionary.h"
#include "spell/errors.h"
#include "tests/spell/spell_test_support.h"
#include "tools/dictbuild/dctwriter.h"

namespace {

using spell::TDCTFile;
using spell::dct::MakeNode;

// Root list of 128 nodes ending with "z" at node 128 (the last of block 0). Its child
// list (nodes 250-260, "a".."k") crosses from block 1 into block 2 at node 257.
std::vector<uint32_t> BoundaryNodes() {
  std::vector<uint32_t> nodes(261, 0);
  // The 127 filler nodes are one-byte words 0x80 to 0xFE, each ending a word and none closing the
  // list, so the root list runs on to 'z' at node 128.
  for (int k = 0; k < 127; ++k) nodes[k] = MakeNode(static_cast<unsigned char>(0x80 + k), 0, true, false);
  nodes[127] = MakeNode('z', 250, false, true);
  for (int k = 0; k < 11; ++k) {
    const auto ch = static_cast<unsigned char>('a' + k);
    const bool last = k == 10;
    // A vector index is the node number minus one, so 'a' lands at node 250 and 'k' at node 260.
    // Only 'b' has a child (node 261), only 'b' and 'k' end words, and 'k' closes the list.
    nodes[249 + k] = MakeNode(ch, ch == 'b' ? 261 : 0, ch == 'b' || ch == 'k', last);
  }
  nodes[260] = MakeNode('q', 0, true, true);  // node 261
  return nodes;
}

TEST(DctFile, NodesAroundBlockBoundaries) {
  spell_test::ScratchFolder dir;
  const std::string path = dir.Path("B.DCT");
  spell_test::WriteNodes(path, BoundaryNodes());
  TDCTFile file(path);
  EXPECT_EQ(file.NodeCount(), 261u);
  EXPECT_EQ(spell::dct::NodeChar(file.GetNode(128)), 'z');  // last node of block 0
  // Nodes 129 to 249 lie on no path and stay zero, so their character reads as 0.
  EXPECT_EQ(spell::dct::NodeChar(file.GetNode(129)), 0);    // first of block 1
  EXPECT_EQ(spell::dct::NodeChar(file.GetNode(256)), 'g');
  EXPECT_EQ(spell::dct::NodeChar(file.GetNode(257)), 'h');  // first of block 2
  for (const char* word : {"zb", "zk", "zbq"}) EXPECT_TRUE(file.Contains(word)) << word;
  // "zh" reaches node 257 in block 2, but 'h' ends no word; "zl" runs off the closed list; and
  // "zkq" fails because 'k' has no child.
  for (const char* word : {"z", "za", "zh", "zl", "zkq", "zbqq", "", "y"}) EXPECT_FALSE(file.Contains(word)) << word;
  // Back to block 0 after block 2 was loaded.
  EXPECT_TRUE(file.Contains(std::string(1, '\x80')));
}

TEST(DctFile, EveryWordOfALargeListIsFoundAndNoProperPrefix) {
  // Pseudo-random words: little sharing, so the tree spans many blocks.
  std::vector<std::string> words;
  uint32_t seed = 12345;
  // A fixed seed with this linear congruential step gives the same 3000 words on every run.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    const int length = 2 + static_cast<int>(next() % 11);
    for (int k = 0; k < length; ++k) w += static_cast<char>('a' + next() % 26);
    words.push_back(w);
  }
  spell_test::ScratchFolder dir;
  const std::string path = dir.Path("L.DCT");
  spell_test::WriteDictionary(path, words);
  TDCTFile file(path);
  // More than 50 blocks of nodes make look-ups move between many blocks.
  EXPECT_GT(file.NodeCount(), 50u * spell::dct::kNodesPerBlock);
  const std::set<std::string> known(words.begin(), words.end());
  for (const std::string& w : words) {
    ASSERT_TRUE(file.Contains(w)) << w;
    for (size_t n = 1; n < w.size(); ++n) {
      // A prefix that is itself one of the drawn words must be found, so only the other prefixes
      // are checked.
      if (!known.count(w.substr(0, n))) {
        ASSERT_FALSE(file.Contains(w.substr(0, n))) << w.substr(0, n);
      }
    }
    if (!known.count(w + "q")) {
      ASSERT_FALSE(file.Contains(w + "q")) << w << "q";
    }
  }
}

struct Damage {
  const char* what;
  std::string bytes;
};

std::string Image(const std::vector<uint32_t>& nodes) { return dictbuild::DctImage(nodes); }

TEST(DctFile, DamagedFilesRaiseDictionaryCorrupt) {
  std::string badSignature = Image({MakeNode('a', 0, true, true)});
  // Flips one bit of byte 5, which the case list names a wrong signature.
  badSignature[5] ^= 0x20;
  std::string noZeros = Image({MakeNode('a', 0, true, true)});
  noZeros[50] = 'x';
  // Each of these is refused by the constructor itself, with the fixed message checked below.
  const std::vector<Damage> openDamage = {
      {"empty file", ""},
      {"shorter than the header", Image({}).substr(0, 60)},
      {"header without nodes", Image({})},
      {"wrong signature", badSignature},
      {"signature not closed by zeros", noZeros},
  };
  spell_test::ScratchFolder dir;
  for (const Damage& d : openDamage) {
    const std::string path = dir.Path("D.DCT");
    spell_test::WriteFile(path, d.bytes);
    try {
      TDCTFile file(path);
      ADD_FAILURE() << d.what << " was opened";
    } catch (const spell::TEDictionaryCorrupt& e) {
      EXPECT_STREQ(e.what(), "Dictionary Corrupt.") << d.what;
    }
  }

  const std::vector<Damage> lookupDamage = {
      {"child index past the end", Image({MakeNode('a', 7, false, true)})},
      {"sibling list never closed", Image({MakeNode('b', 0, true, false), MakeNode('c', 0, true, false)})},
      {"truncated last node", Image({MakeNode('a', 2, false, true), MakeNode('b', 0, true, true)}).substr(0, 83 + 6)},
  };
  // These files open without complaint. The damage only shows when the look-up of "ab" follows the
  // broken child link, the unclosed sibling list or the cut node.
  for (const Damage& d : lookupDamage) {
    const std::string path = dir.Path("D.DCT");
    spell_test::WriteFile(path, d.bytes);
    TDCTFile file(path);
    EXPECT_THROW(file.Contains("ab"), spell::TEDictionaryCorrupt) << d.what;
  }
}

TEST(DctFile, LoopingTreeEndsInsteadOfHanging) {
  // Two root nodes whose children are the root list again: every string of "a" and "e"
  // is a path, and none ends a word but "a".
  spell_test::ScratchFolder dir;
  const std::string path = dir.Path("LOOP.DCT");
  // Node 1 'a' ends a word and points back to node 1. Node 2 'e' closes the root list and points
  // back as well, so every letter leads into the same two-node list.
  spell_test::WriteNodes(path, {MakeNode('a', 1, true, false), MakeNode('e', 1, false, true)});
  spell::TDictionary dict;
  dict.OpenDictionaryFile(path);
  // A run of 'e' walks the loop without ever ending a word, so the answer must be false, not a
  // hang.
  EXPECT_FALSE(dict.IsWord(std::string(60, 'e')));
  EXPECT_TRUE(dict.IsWord("eeea"));
  // Either a normal return or a corrupt-dictionary exception passes; the test only needs each call
  // to end.
  try {
    dict.Suggest("aeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeae", 5);
  } catch (const spell::TEDictionaryCorrupt&) {
  }
  try {
    dict.WordsWithPrefix("ae", 5);
    // Endlessly many words ending in 'a' lie under "ee", so this call ends through the limit or a
    // refusal, never by running out of words.
    dict.WordsWithPrefix("ee", 500);
  } catch (const spell::TEDictionaryCorrupt&) {
  }
}

TEST(DctFile, MissingFileIsNotFound) {
  spell_test::ScratchFolder dir;
  const std::string path = dir.Path("NONE.DCT");
  try {
    TDCTFile file(path);
    FAIL();
  } catch (const spell::EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Dictionary not found : " + path);
  }
  // An empty name gives the scratch folder itself, which fails to open with the same exception as
  // a missing file.
  EXPECT_THROW(TDCTFile{dir.Path("")}, spell::EFOpenError);  // a folder
}

}  // namespace
