/*
 * Walks each main dictionary's node tree from the word's first letter and any listed alternatives.
 * A branch is kept only while its phonetic code is a prefix of the target code and its length
 * stays within two of the word's; the words it reaches are ranked by gestalt similarity in a
 * bounded TSuggestList. Both tree walks count visited nodes against WalkBudget and raise
 * TEDictionaryCorrupt when it runs out. Results take the input's letter case and are converted to
 * 1252.
 */
#include "spell/suggest.h"

#include <algorithm>
#include <array>

#include "platform/base/codepage.h"
#include "spell/dictionary.h"
#include "spell/errors.h"
#include "spell/oemtext.h"

namespace spell {
namespace {

// The phonetic alphabet (A-Z, OEM 0x80-0x9A, "P", OEM 0x9F-0xA5) and the code of each
// of its characters, position for position.
constexpr std::string_view kCodeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A"
    "P"
    "\x9F\xA0\xA1\xA2\xA3\xA4\xA5";
constexpr std::string_view kCodes = "0123012202245501262301020220000002000000000000000000011000055";
static_assert(kCodeAlphabet.size() == 61 && kCodes.size() == 61);

constexpr size_t kCodeLength = 4;

// A walk that visits more nodes than any real dictionary needs is following the loops
// of a damaged file. (On the 75,000-word main dictionary the longest walk visits about
// 2,000 nodes; the budget there is over 500,000.)
uint64_t WalkBudget(const TDCTFile& file) { return (uint64_t{1} << 18) + 4 * uint64_t{file.NodeCount()}; }

char CodeOf(char c) {
  const auto at = kCodeAlphabet.find(c);
  return at == std::string_view::npos ? '\0' : kCodes[at];
}

// Number of characters the common runs of a and b cover, counted in both strings.
int MatchingCharacters(std::string_view a, std::string_view b) {
  // The longest common run counts twice, then the parts left and right of it are matched the same
  // way: for "abcd" and "xbcy" the run "bc" gives 4, and "a"/"x" and "d"/"y" add 0.
  if (a.empty() || b.empty()) return 0;
  // run[i][j]: length of the common run starting at a[i] and b[j].
  std::array<std::array<uint8_t, kMaxWordLength + 4>, kMaxWordLength + 4> run;
  // Inputs are cut to 52 characters so indices stay inside the 54-by-54 run table.
  const size_t la = std::min(a.size(), kMaxWordLength + 2);
  const size_t lb = std::min(b.size(), kMaxWordLength + 2);
  size_t bestA = 0, bestB = 0, best = 0;
  for (size_t i = la; i-- > 0;)
    for (size_t j = lb; j-- > 0;)
      run[i][j] = a[i] == b[j] ? static_cast<uint8_t>(
                                     1 + (i + 1 < la && j + 1 < lb ? run[i + 1][j + 1] : 0))
                               : 0;
  for (size_t i = 0; i < la; ++i)
    for (size_t j = 0; j < lb; ++j)
      if (run[i][j] > best) {
        best = run[i][j];
        bestA = i;
        bestB = j;
      }
  if (best == 0) return 0;
  return static_cast<int>(2 * best) +
         MatchingCharacters(a.substr(0, bestA), b.substr(0, bestB)) +
         MatchingCharacters(a.substr(bestA + best, la - bestA - best),
                            b.substr(bestB + best, lb - bestB - best));
}

}  // namespace

std::string PhoneticCode(std::string_view word, bool pad) {
  std::string s = UpperAZ(word);
  // The first character stays as given, raised only if it is a-z. Each later character is replaced
  // by its code and erased when that code is '0' or equals the code just written. Position 1 has
  // no earlier code to compare with.
  size_t i = 1;
  // Characters before i are final, so the work stops once the code is long enough.
  while (i < s.size() && i < kCodeLength) {
    const char code = CodeOf(s[i]);
    if (code == '0' || (i > 1 && code == s[i - 1])) {
      s.erase(i, 1);
      continue;
    }
    s[i] = code;
    ++i;
  }
  // Because the loop stops at 4 characters, anything past that is still uncoded and is cut here;
  // pad then fills a code such as "A1" out to "A100".
  if (s.size() > kCodeLength) s.resize(kCodeLength);
  if (pad) s.resize(kCodeLength, '0');
  return s;
}

int Similarity(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 0;
  // The score is twice the matched characters as a percentage of both lengths: "abc" against "abd"
  // matches "ab", so 100*4/6 = 66.
  int score = 100 * MatchingCharacters(a, b) / static_cast<int>(a.size() + b.size());
  if (score > 49 && !a.empty() && !b.empty() && a[0] == b[0] &&
      static_cast<unsigned char>(a[0]) < 8)
    score = std::min(100, score + score / 3);
  return score;
}

TSuggestList::TSuggestList(int maxCount)
    : MaxCount(static_cast<uint8_t>(std::clamp(maxCount, 0, 255))) {}

void TSuggestList::AddScored(std::string_view word, std::string_view candidate) {
  const auto score = static_cast<int16_t>(Similarity(word, candidate));
  TLinkedListNode* lower = Head;
  while (lower && static_cast<TSuggestion*>(lower)->Score >= score) lower = lower->Next;
  if (!lower) {
    if (Count < MaxCount) Append(new TSuggestion(std::string(candidate), score));
    return;
  }
  InsertBefore(lower, new TSuggestion(std::string(candidate), score));
  // Inserting into a full list takes it one over the limit, so the lowest-scored tail node is
  // freed.
  if (Count > MaxCount) Delete(Tail);
}

void TSuggestList::SetTarget(std::string_view word) {
  TargetCode = PhoneticCode(word, true);
  // For a 6-letter word, candidates must be 4 to 8 letters long; for a word of one or two letters
  // MinLength is zero or negative and sets no lower bound.
  MinLength = static_cast<int>(word.size()) - 2;
  MaxLength = static_cast<int>(word.size()) + 2;
}

bool TSuggestList::CodeAgrees(std::string_view candidate) const {
  const std::string code = PhoneticCode(candidate, false);
  // The unpadded code of a candidate only has to be a prefix of the padded target, so a short
  // prefix with a short code still passes.
  return code.size() <= TargetCode.size() && TargetCode.compare(0, code.size(), code) == 0;
}

void TSuggestList::BuildSuggestions(TDCTFile& file, std::string_view word,
                                    const std::vector<std::string>& alternatives) {
  Source = &file;
  SetTarget(word);
  if (word.empty()) return;
  // Only the first entry that begins with the word's capitalised first letter is used, and its
  // colons are dropped, so "C:K" gives the start letters C and K.
  std::string letters = UpperAZ(word.substr(0, 1));
  for (const std::string& entry : alternatives) {
    if (!entry.empty() && entry[0] == letters[0]) {
      letters = entry;
      letters.erase(std::remove(letters.begin(), letters.end(), ':'), letters.end());
      break;
    }
  }
  for (char letter : letters) {
    // Each start letter replaces the first character of the target code, because PhoneticCode
    // keeps a word's first letter as the first character of its code.
    TargetCode[0] = letter;
    const char lower = LowerAZ(std::string_view(&letter, 1))[0];
    const uint32_t root = file.FindSibling(1, static_cast<unsigned char>(lower));
    if (dct::NodeChar(root) != static_cast<unsigned char>(lower)) continue;
    if (dct::NodeChild(root) != 0) WalkFrom(dct::NodeChild(root), lower, word);
  }
}

// Depth-first over the tree below one first letter; a branch is left as soon as its
// phonetic code leaves the target's or it grows too long.
void TSuggestList::WalkFrom(uint32_t childList, char firstLetter, std::string_view word) {
  // path holds one node index per depth and prefix holds one character per depth after the first
  // letter; the two grow and shrink together.
  std::vector<uint32_t> path{childList};  // node being tried at each depth
  std::string prefix(1, firstLetter);
  const uint64_t budget = WalkBudget(*Source);
  uint64_t visits = 0;
  while (!path.empty()) {
    if (++visits > budget) throw TEDictionaryCorrupt();
    uint32_t node = Source->GetNode(path.back());
    prefix += static_cast<char>(dct::NodeChar(node));
    const int length = static_cast<int>(prefix.size());
    if (length <= MaxLength && CodeAgrees(prefix)) {
      if (dct::NodeEndsWord(node) && length >= MinLength) AddScored(word, prefix);
      if (dct::NodeChild(node) != 0) {
        path.push_back(dct::NodeChild(node));
        continue;
      }
    }
    // Move on to the next sibling, climbing out of lists that are done.
    for (;;) {
      prefix.pop_back();
      if (!dct::NodeIsLast(node)) {
        ++path.back();
        break;
      }
      path.pop_back();
      if (path.empty()) break;
      node = Source->GetNode(path.back());
    }
  }
}

void TSuggestList::AddMatchingWords(std::string_view word, const std::vector<std::string>& words) {
  // After the dictionary walks, the target's first character is the last start letter tried; only
  // when no walk ran is the word's own code used.
  if (TargetCode.empty()) SetTarget(word);
  for (const std::string& candidate : words)
    if (CodeAgrees(candidate)) AddScored(word, candidate);
}

std::vector<std::string> TSuggestList::Words() const {
  std::vector<std::string> out;
  for (auto* n = Head; n; n = n->Next) out.push_back(static_cast<const TSuggestion*>(n)->Word);
  return out;
}

namespace {

// Code page 437 results, given the letter case of `given` and converted to 1252.
std::vector<std::string> ToWindows(std::string_view given, const std::vector<std::string>& words) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (const std::string& w : words)
    out.push_back(platform::Cp437ToCp1252(ApplyCasePattern(given, w)));
  return out;
}

}  // namespace

std::vector<std::string> TDictionary::Suggest(std::string_view word, int max) {
  const std::string_view given = word.substr(0, kMaxWordLength);
  const std::string w = LowerAZ(given);
  std::vector<std::string> found;
  if (max <= 0) return found;
  // Each split point is tried first: "alot" gives "a lot" when "a" and "lot" are both words. These
  // splits come before the ranked suggestions and count against max.
  for (size_t i = 1; i < w.size() && static_cast<int>(found.size()) < max; ++i)
    if (IsWord(w.substr(0, i)) && IsWord(w.substr(i))) found.push_back(w.substr(0, i) + " " + w.substr(i));
  if (static_cast<int>(found.size()) < max) {
    TSuggestList list(max - static_cast<int>(found.size()));
    for (auto* n = DictionaryFiles.First(); n; n = n->Next)
      list.BuildSuggestions(*static_cast<TDCTFile*>(n), w, FirstLetterAlternatives);
    // User words join the same ranked list, so the limit applies to dictionary and user words
    // together.
    list.AddMatchingWords(w, std::vector<std::string>(UserWords.begin(), UserWords.end()));
    for (std::string& s : list.Words()) found.push_back(std::move(s));
  }
  return ToWindows(given, found);
}

std::vector<std::string> TDictionary::WordsWithPrefix(std::string_view prefix, int max) {
  std::vector<std::string> found;
  TDCTFile* file = FirstFile();
  if (!file || max <= 0) return found;
  const std::string kept = platform::Cp1252ToCp437(prefix.substr(0, kMaxWordLength));
  const std::string lower = LowerAZ(kept);
  uint32_t list = 1;
  if (!lower.empty()) {
    const std::optional<uint32_t> entry = file->FollowPath(lower);
    if (!entry) return found;
    list = dct::NodeChild(*entry);
  }
  if (list == 0) return found;
  std::vector<uint32_t> path{list};
  std::string below;
  const uint64_t budget = WalkBudget(*file);
  uint64_t visits = 0;
  while (!path.empty()) {
    if (++visits > budget) throw TEDictionaryCorrupt();
    const uint32_t node = file->GetNode(path.back());
    // below holds one character per depth under the prefix; resizing it to the depth drops the
    // characters of a branch already left.
    below.resize(path.size() - 1);
    below += static_cast<char>(dct::NodeChar(node));
    if (dct::NodeEndsWord(node)) {
      found.push_back(kept + below);
      if (static_cast<int>(found.size()) >= max) break;
    }
    if (dct::NodeChild(node) != 0) {
      // A path that would reach 50 characters is treated as a damaged file.
      if (kept.size() + path.size() >= kMaxWordLength) throw TEDictionaryCorrupt();
      path.push_back(dct::NodeChild(node));
      continue;
    }
    while (!path.empty()) {
      if (!dct::NodeIsLast(file->GetNode(path.back()))) {
        ++path.back();
        break;
      }
      path.pop_back();
    }
  }
  return ToWindows(kept, found);
}

}  // namespace spell
