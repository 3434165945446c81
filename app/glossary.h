// The glossary: cooking terms and their definitions from "gloss.txt" in the data folder.
//
// File: one entry per line, lines ended by CR LF (stored as they are). Every other byte is
// stored as its character code plus 42 (modulo 256); decoded, a line reads term, a tab,
// definition. Terms must come in ascending order: an entry whose term does not sort
// strictly after the last one kept, or whose term is blank, is dropped. Every entry kept
// has its definition (there is no limit on their number). The reader skips the coded
// bytes 42 (a NUL) and 13, ends the entry at 10, and takes every tab for the one between
// term and definition; so a term or definition that holds a NUL, a tab, or a byte coded
// as 10 or 13 (or as Ctrl-Z, which text readers take for the end) cannot be stored, and
// the writer refuses it, as it refuses a term the reader would drop or cut.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kGlossaryFileName = "gloss.txt";
inline constexpr int kGlossaryCodeOffset = 42;
inline constexpr size_t kGlossaryTermMax = 255;

struct Glossary {
  bool Available = false;             // the file could be opened
  std::vector<std::string> Terms;     // in file order
  std::vector<std::string> Definitions;  // Definitions[i] belongs to Terms[i]
};

struct GlossaryEntry {
  std::string Term;
  std::string Definition;
};

class EGlossaryNotStorable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The glossary file holding these entries; raises EGlossaryNotStorable naming the first
// entry the reader would not give back as written.
std::string EncodeGlossary(const std::vector<GlossaryEntry>& entries);
// Decodes the bytes of a glossary file.
void DecodeGlossary(const std::string& bytes, Glossary& glossary);
// Reads the file at `path` (an OS path).
Glossary ReadGlossary(const std::string& path);
// The data folder's glossary file.
std::string GlossaryFilePath();

}  // namespace app
