// The glossary: cooking terms and their definitions from "gloss.txt" in the data folder.
//
// File: one entry per line, lines ended by CR LF (stored as they are). Every other byte is
// stored as its character code plus 42 (modulo 256); decoded, a line reads term, a tab,
// definition. Terms must come in ascending order: an entry whose term does not sort
// strictly after the last one kept, or whose term is blank, is dropped. Every entry kept
// has its definition (there is no limit on their number).
#pragma once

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

// Decodes the bytes of a glossary file.
void DecodeGlossary(const std::string& bytes, Glossary& glossary);
// Reads the file at `path` (an OS path).
Glossary ReadGlossary(const std::string& path);
// The data folder's glossary file.
std::string GlossaryFilePath();

}  // namespace app
