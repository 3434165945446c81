// Path names as the program writes them, mapped to the file system.
//
// Names inside the program are 1252 text with `\` or `/` between their parts, and an
// existing file or folder is found whatever the letter case of its name. These helpers
// turn such a name into the UTF-8 path the OS takes: separators become `/`, every part
// that already exists is replaced by its name on disk (an exact match wins over a match
// without case), and the parts that do not exist keep the case they were given.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `\` and `/` both separate; the result uses `/` only. Nothing else changes.
std::string NormalizeSeparators(std::string_view name);

// The OS path (UTF-8) of a program name (1252), found without letter case as above.
std::string ToOsPath(std::string_view name);

// The program name (1252) of an OS path (UTF-8).
std::string FromOsPath(std::string_view path);

// Folder part of a name, up to and without its last separator ("" when none).
std::string ExtractFolder(std::string_view name);
// Last part of a name (after the last `\` or `/`).
std::string ExtractName(std::string_view name);
// Joins folder and name with one `/` (nothing added when the folder is empty).
std::string JoinPath(std::string_view folder, std::string_view name);

// Folder of an OS path, ready for a system call: "." when it has no `/`, "/" for a name
// at the top.
std::string OsFolderOf(std::string_view osPath);

}  // namespace platform
