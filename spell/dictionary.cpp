#include "spell/dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "spell/errors.h"
#include "spell/messages.h"
#include "spell/oemtext.h"

namespace spell {
namespace {

bool g_dictionaryExists = false;

constexpr char kOneEngineMessage[] =
    "Programmer Error. Only one dictionary\robject can be initialized at once.";

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(platform::ToOsPath(name), ec);
}

// Lines of a 1252 text file, converted to code page 437 and folded to lower case.
void LoadWordFile(const std::string& name, std::set<std::string>& words) {
  std::ifstream in(platform::ToOsPath(name), std::ios::binary);
  if (!in) throw EFOpenError("Cannot open " + name);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EInOutError("Read error in " + name, 100);
  for (const std::string& line : platform::SplitTextLines(text))
    if (!line.empty()) words.insert(LowerAZ(platform::Cp1252ToCp437(line)));
}

// Writes the words through a temporary file beside the target and a rename, so a
// failure never leaves a half-written dictionary.
bool WriteWordFile(const std::string& name, const std::set<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += platform::Cp437ToCp1252(w) + "\r\n";
  return platform::ReplaceFileContents(platform::ToOsPath(name), text, 0666);
}

// The shared user dictionary of other programs: CUSTOM.DIC in MSAPPS/PROOF under the
// folder that stands for the Windows folder (the settings folder, home of WIN.INI).
// Empty when the name is not exactly "CUSTOM.DIC" or there is no such file.
std::string SharedCustomDictionary(const std::string& FileName) {
  if (FileName != "CUSTOM.DIC") return {};
  const std::string path = platform::JoinPath(platform::FromOsPath(platform::SettingsFolder()),
                                              "MSAPPS/PROOF/CUSTOM.DIC");
  return FileExists(path) ? path : std::string();
}

}  // namespace

int64_t FileStamp(const std::string& FileName) {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(platform::ToOsPath(FileName), ec);
  if (ec) return 0;
  const int64_t stamp = time.time_since_epoch().count();
  return stamp == 0 ? 1 : stamp;
}

TDictionary::TDictionary() {
  if (g_dictionaryExists) {
    ShowSpellMessage(kOneEngineMessage, platform::MessageKind::Error);
    throw TEDictionaryInUse("Multiple Dictionaries not supported.");
  }
  g_dictionaryExists = true;
}

TDictionary::~TDictionary() {
  try {
    CloseAll();
  } catch (const TEUserDictionarySave& e) {
    // A destructor cannot raise: a save failing for the first time is shown instead.
    try {
      ShowSpellMessage(e.what(), platform::MessageKind::Error);
    } catch (...) {
    }
  } catch (...) {
  }
  g_dictionaryExists = false;
}

TDCTFile* TDictionary::FirstFile() const {
  return static_cast<TDCTFile*>(DictionaryFiles.First());
}

std::string TDictionary::FirstFileFolder() const {
  const TDCTFile* first = FirstFile();
  return first ? platform::ExtractFolder(first->FileName()) : std::string();
}

bool TDictionary::IsDictionaryOpen(const std::string& FileName) const {
  const std::string wanted = platform::AnsiUpperCase(platform::ExtractName(FileName));
  for (auto* n = DictionaryFiles.First(); n; n = n->Next) {
    const auto* file = static_cast<const TDCTFile*>(n);
    if (platform::AnsiUpperCase(platform::ExtractName(file->FileName())) == wanted) return true;
  }
  return false;
}

bool TDictionary::OpenDictionaryFile(const std::string& FileName) {
  if (!IsDictionaryOpen(FileName)) DictionaryFiles.Append(new TDCTFile(FileName));
  IsOpen = true;
  return true;
}

bool TDictionary::OpenUserDictionary(const std::string& FileName) {
  std::string name = SharedCustomDictionary(FileName);
  if (name.empty()) name = FileName;
  if (name.find_first_of("\\/") == std::string::npos) {
    if (!FirstFile()) return false;  // a bare name needs a main dictionary's folder
    name = platform::JoinPath(FirstFileFolder(), name);
  }
  UserDictionaryFile = name;
  if (!FileExists(name)) {
    UserDictionaryStamp = 0;
    return false;
  }
  UserDictionaryStamp = FileStamp(name);
  std::set<std::string> words;  // the file's words take the place of the list
  LoadWordFile(name, words);
  UserWords = std::move(words);
  return true;
}

bool TDictionary::SetExclusionList(const std::string& FileName) {
  ExclusionWords.reset();
  std::string name = FileName;
  if (!FileExists(name) && FirstFile())
    name = platform::JoinPath(FirstFileFolder(), platform::ExtractName(name));
  if (platform::ExtractName(name).empty() || !FileExists(name)) return false;
  auto words = std::make_unique<std::set<std::string>>();
  LoadWordFile(name, *words);
  ExclusionWords = std::move(words);
  return true;
}

bool TDictionary::IsWord(std::string_view word) {
  std::string w = LowerAZ(word.substr(0, kMaxWordLength));
  if (w.size() >= 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
  if (ExclusionWords && ExclusionWords->count(w)) return false;
  if (UserWords.count(w)) return true;
  for (auto* n = DictionaryFiles.First(); n; n = n->Next)
    if (static_cast<TDCTFile*>(n)->Contains(w)) return true;
  return false;
}

bool TDictionary::AddWord(std::string_view word) {
  if (IsWord(word)) return false;
  UserWords.insert(LowerAZ(word.substr(0, kMaxWordLength)));
  UserDictionaryChanged = true;
  return true;
}

bool TDictionary::SaveUserDictionary() {
  if (UserDictionaryFile.empty()) return false;
  const int64_t stamp = FileStamp(UserDictionaryFile);
  if (stamp != UserDictionaryStamp && stamp != 0) {
    try {
      LoadWordFile(UserDictionaryFile, UserWords);
    } catch (const std::exception&) {
      // The other program's words cannot be read; ours are still written.
    }
  }
  if (!WriteWordFile(UserDictionaryFile, UserWords)) {
    if (SaveFailureReported_ == UserDictionaryFile) return false;
    SaveFailureReported_ = UserDictionaryFile;
    throw TEUserDictionarySave("Unable to save user dictionary : " + UserDictionaryFile);
  }
  UserDictionaryStamp = FileStamp(UserDictionaryFile);
  UserDictionaryChanged = false;
  return true;
}

void TDictionary::CloseAll() {
  // The files close even when the save raises.
  struct Closer {
    TDictionary& d;
    ~Closer() {
      d.DictionaryFiles.Clear();
      d.IsOpen = false;
    }
  } closer{*this};
  if (UserDictionaryChanged) SaveUserDictionary();
}

}  // namespace spell
