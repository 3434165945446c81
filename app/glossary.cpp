/*
 * Turns the glossary file's bytes into terms and definitions and back. DecodeGlossary empties the
 * glossary and feeds every byte to an EntryBuilder, which decodes it and keeps or drops the entry
 * at each line feed; ReadGlossary hands it the whole file. EncodeGlossary first checks each entry
 * with Unstorable, which mirrors the builder's rules, so what it writes reads back unchanged.
 */
#include "app/glossary.h"

#include <fstream>
#include <iterator>

#include "app/tips.h"
#include "platform/base/folders.h"

namespace app {

namespace {

constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kReturn = 13;
constexpr unsigned char kTab = 9;
// The glossary's bytes are coded as the tips file's are.
static_assert(kGlossaryCodeOffset == kTipShift);

bool Blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

class EntryBuilder {
 public:
  explicit EntryBuilder(Glossary& g) : g_(g) {}
  // Line feed and carriage return are tested on the stored byte, everything else on the decoded
  // one, which wraps modulo 256: a stored 51 decodes to 9, the tab. Every tab switches to the
  // definition and is itself dropped, and term characters past kGlossaryTermMax are dropped too.
  void Byte(unsigned char b) {
    if (b == kLineFeed) return End();
    const auto c = static_cast<unsigned char>(b - kGlossaryCodeOffset);
    if (c == kTab) {
      inDefinition_ = true;
      return;
    }
    if (c == 0 || b == kReturn) return;
    if (inDefinition_) {
      definition_ += char(c);
    } else if (term_.size() < kGlossaryTermMax) {
      term_ += char(c);
    }
  }
  void End() {
    // The comparison is byte by byte, so "Bake" sorts before "bake"; the entry's state is reset
    // whether it was kept or not.
    if (!Blank(term_) && (g_.Terms.empty() || term_ > g_.Terms.back())) {
      g_.Terms.push_back(term_);
      g_.Definitions.push_back(definition_);
    }
    term_.clear();
    definition_.clear();
    inDefinition_ = false;
  }

 private:
  Glossary& g_;
  std::string term_, definition_;
  bool inDefinition_ = false;
};

// Why the reader would not give the entry back as written ("" when it would).
std::string Unstorable(const GlossaryEntry& entry, const std::string* previous) {
  // Each check matches one way the builder would change or lose the entry, and the first that
  // applies names the reason.
  if (Blank(entry.Term)) return "its term is blank";
  if (entry.Term.size() > kGlossaryTermMax) return "its term is longer than " + std::to_string(kGlossaryTermMax);
  if (previous != nullptr && !(entry.Term > *previous)) return "its term does not sort after \"" + *previous + "\"";
  for (const std::string* text : {&entry.Term, &entry.Definition})
    if (text->find_first_of(std::string("\t\0", 2)) != std::string::npos || !EncodeTipLine(*text))
      return "it holds a character the glossary file cannot store";
  return "";
}

}  // namespace

std::string EncodeGlossary(const std::vector<GlossaryEntry>& entries) {
  std::string file;
  const std::string* previous = nullptr;
  for (const GlossaryEntry& entry : entries) {
    if (const std::string why = Unstorable(entry, previous); !why.empty())
      throw EGlossaryNotStorable("Glossary entry \"" + entry.Term + "\": " + why);
    // Term, tab and definition are coded as one line; the CR LF after it stays uncoded because the
    // builder tests those bytes before decoding.
    file += *EncodeTipLine(entry.Term + '\t' + entry.Definition) + "\r\n";
    previous = &entry.Term;
  }
  return file;
}

void DecodeGlossary(const std::string& bytes, Glossary& glossary) {
  glossary.Terms.clear();
  glossary.Definitions.clear();
  EntryBuilder entry(glossary);
  for (char b : bytes) entry.Byte(static_cast<unsigned char>(b));
}

Glossary ReadGlossary(const std::string& path) {
  Glossary g;
  std::ifstream in(path, std::ios::binary);
  g.Available = bool(in);
  if (!g.Available) return g;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  DecodeGlossary(bytes, g);
  return g;
}

std::string GlossaryFilePath() { return platform::DataFolder() + "/" + kGlossaryFileName; }

}  // namespace app
