#include "spell/check_loop.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>

#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/dialogs.h"
#include "spell/errors.h"
#include "spell/messages.h"
#include "spell/oemtext.h"

namespace spell {

namespace {

constexpr const char* kLanguageName = "English";
constexpr const char* kDictionaryExtension = ".DCT";
constexpr const char* kApplicationPath = "APPLICATIONPATH";
constexpr const char* kNoErrors = "No errors found. Spell checking complete...";
constexpr const char* kComplete = "Spell checking complete.";
constexpr const char* kBadSuggestions = "Invalid number of suggestions.";
constexpr const char* kOpenFailed = "Error opening dictionary ";
constexpr const char* kNotFoundSuffix = " file not found.";
constexpr size_t kMinCheckedLength = 2;

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

bool AllDigits(const std::string& word) {
  return std::all_of(word.begin(), word.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

bool Ask(const std::string& question) {
  try {
    return platform::Dialogs().MessageBox(question, "", platform::MessageKind::Confirmation,
                                          platform::MessageButtons::YesNo) == platform::DialogResult::Yes;
  } catch (const std::logic_error&) {
    return true;  // no one to ask (tools without a dialog service)
  }
}

// The stretch where two texts differ: [Start, OldEnd) of the old text became
// [Start, NewEnd) of the new one.
struct TextEdit {
  size_t Start = 0, OldEnd = 0, NewEnd = 0;
};

TextEdit FindEdit(std::string_view before, std::string_view after) {
  const size_t shorter = std::min(before.size(), after.size());
  size_t start = 0;
  while (start < shorter && before[start] == after[start]) ++start;
  size_t same = 0;
  while (same < shorter - start && before[before.size() - 1 - same] == after[after.size() - 1 - same]) ++same;
  return {start, before.size() - same, after.size() - same};
}

// Where the character at `at` of the old text is now: kept before the edit, moved after it
// (text put in at `at` lies before it), or npos when the edit took it.
size_t Follow(const TextEdit& edit, size_t at) {
  if (at < edit.Start) return at;
  if (at >= edit.OldEnd) return at - edit.OldEnd + edit.NewEnd;
  return std::string_view::npos;
}

bool WholeWordAt(std::string_view text, size_t at, std::string_view word) {
  if (at > text.size() || text.substr(at, word.size()) != word) return false;
  const size_t end = at + word.size();
  return (at == 0 || !IsWordChar(static_cast<unsigned char>(text[at - 1]))) &&
         (end == text.size() || !IsWordChar(static_cast<unsigned char>(text[end])));
}

}  // namespace

// A word buffer over a 1252 string that replaces words in the string itself. The scan
// reads code page 437, as over a control: the string is converted on each load, and a new
// word goes back into the string in 1252.
class TStringText::Buffer : public TPCharBuffer {
 public:
  // No control stands behind a plain string: the dialog has no page to bring forward.
  explicit Buffer(std::string& text) : TPCharBuffer(nullptr, scanned_), text_(text) { Initialize(); }

  void LoadText() override {
    scanned_ = platform::Cp1252ToCp437(text_);
    TPCharBuffer::LoadText();
  }

  void ReplaceWord(std::string_view newWord) override {
    const size_t start = static_cast<size_t>(WordStart) - 1;
    text_.replace(start, static_cast<size_t>(WordEnd - WordStart), platform::Cp437ToCp1252(newWord));
    LoadText();
    Position = WordStart + static_cast<int32_t>(newWord.size());
    WordEnd = Position;
  }

 private:
  std::string& text_;
  std::string scanned_;
};

TStringText::TStringText(std::string text) : text_(std::move(text)), buffer_(std::make_unique<Buffer>(text_)) {}

void TSpellChecker::SetSuggestions(int count) {
  if (count <= 0) {
    ShowSpellMessage(kBadSuggestions, platform::MessageKind::Error);
    count = 1;
  }
  suggestions_ = count;
}

bool TSpellChecker::OpenDictionary() {
  if (DictionaryName.empty()) DictionaryName = Upper(std::string(kLanguageName) + kDictionaryExtension);
  // The program's folder is its data folder, where the dictionary is installed.
  folder_ = Upper(DictionaryPath) == kApplicationPath ? platform::DataFolder() : DictionaryPath;
  if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\') folder_ += '/';
  const std::string file = folder_ + DictionaryName;
  try {
    if (!dictionary_) dictionary_ = std::make_unique<TDictionary>();
    if (!dictionary_->OpenDictionaryFile(file)) throw std::runtime_error(file);
  } catch (const std::exception&) {
    dictionary_.reset();
    ShowSpellMessage(kOpenFailed + file, platform::MessageKind::Error);
    return false;
  }
  dictionary_->OpenUserDictionary(UserDictionary);
  if (!ExclusionList.empty()) dictionary_->SetExclusionList(ExclusionList);
  if (!AutoCorrectList.empty()) LoadAutoCorrect();
  return true;
}

void TSpellChecker::LoadAutoCorrect() {
  std::string path = AutoCorrectList;
  if (!FileExists(path)) path = folder_ + AutoCorrectList;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ShowSpellMessage(AutoCorrectList + kNotFoundSuffix, platform::MessageKind::Error);
    return;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= line.size()) continue;
    changeFrom_.push_back(LowerAZ(line.substr(0, eq)));
    changeTo_.push_back(line.substr(eq + 1));
  }
}

void TSpellChecker::CloseDictionary() {
  prompt_.Close();
  dictionary_.reset();  // writes a changed user dictionary
}

int TSpellChecker::ChangeListIndex(const std::string& lowered) const {
  const auto it = std::find(changeFrom_.begin(), changeFrom_.end(), lowered);
  return it == changeFrom_.end() ? -1 : static_cast<int>(it - changeFrom_.begin());
}

bool TSpellChecker::Accepted(const std::string& word, const TAbsBuffer& buffer) {
  if (word.size() < kMinCheckedLength || buffer.IsNumber || AllDigits(word)) return true;
  return dictionary_->IsWord(word);
}

void TSpellChecker::AddToDictionary(const std::string& word) {
  const std::string shown = platform::Cp437ToCp1252(word);
  if (dictionary_->IsWord(word)) {
    ShowSpellMessage("\"" + shown + "\" already in dictionary.", platform::MessageKind::Information);
    return;
  }
  if (ConfirmAdd && !Ask("Add \"" + shown + "\" to dictionary?")) return;
  dictionary_->AddWord(word);
}

int TSpellChecker::CheckBuffer(TCheckedText& text) {
  const bool wasModified = text.Modified();
  text.SetModified(false);
  TAbsBuffer& buffer = text.Words();
  buffer.SupportHTML = SupportHTML;
  bool replacedAny = false;
  bool noReplacement = true;
  if (!OpenDictionary()) {
    text.SetModified(wasModified);  // a check that never ran changes nothing
    return kCheckNoChange;
  }
  prompt_.Starting(text);
  buffer.Reset();
  buffer.LoadText();
  bool closed = false;
  for (;;) {
    if (text.Modified()) {  // typed into while the dialog was up
      replacedAny = true;
      FollowUserEdit(text);
    }
    const std::string word = buffer.GetNextWord();
    if (word.empty()) break;
    if (Accepted(word, buffer)) {
      if (!prompt_.WordFound(text, platform::Cp437ToCp1252(word), !Faster)) {
        closed = true;
        break;
      }
      continue;
    }
    const std::string lowered = LowerAZ(word);
    if (const int at = ChangeListIndex(lowered); at >= 0) {
      buffer.ReplaceWord(platform::Cp1252ToCp437(changeTo_[static_cast<size_t>(at)]));
      replacedAny = true;
      noReplacement = false;
      continue;
    }
    if (std::find(ignoreAll_.begin(), ignoreAll_.end(), lowered) != ignoreAll_.end()) continue;
    buffer.SelectWord();
    const std::string shown = platform::Cp437ToCp1252(word);
    std::vector<std::string> suggestions;
    if (AutoSuggest) suggestions = dictionary_->Suggest(word, suggestions_);
    std::string edit = shown;
    const int answer = prompt_.Ask(text, shown, suggestions, edit);
    if (answer == kAnswerClose || answer == kAnswerNone) {
      closed = true;
      break;
    }
    // An edit of the person's made while the dialog asked moves the word, or changes it.
    bool wordThere = true;
    if (text.Modified()) {
      replacedAny = true;
      wordThere = FollowUserEdit(text);
    }
    if (answer == kAnswerChange || answer == kAnswerChangeAll) {
      replacedAny = true;
      noReplacement = false;
      const bool differs = LowerAZ(edit) != LowerAZ(shown);
      if (differs && wordThere) buffer.ReplaceWord(platform::Cp1252ToCp437(edit));
      if (answer == kAnswerChangeAll && differs) {
        changeFrom_.push_back(lowered);
        changeTo_.push_back(edit);
      }
    } else if (answer == kAnswerAdd) {
      AddToDictionary(word);
    } else if (answer == kAnswerSkipAlways) {
      ignoreAll_.push_back(lowered);
    }
  }
  text.SetModified(wasModified || replacedAny);
  SaveUserWords();
  // A scan stopped by an invalid word ends the run as closing the dialog does: the
  // rest of the text, and the texts after it, were never checked.
  if (closed || buffer.Aborted) {
    CloseDictionary();
    return kCheckClosed;
  }
  const int result = noReplacement ? kCheckNoChange : kCheckReplaced;
  if (singleControlMode_) {
    if (ShowCompletedDialog) ClosingMessage(result);
    prompt_.Close();
  }
  return result;
}

// The text is read again and compared with the copy the scan was working on. When the
// scan stood right after a word and the edit left that word whole, the word keeps its
// (moved) place, the scan goes on after it, and the answer is true. Otherwise the scan
// goes on from the same place in the new text (from the start of the edit when the edit
// took that place), back at the start of the word there, and the answer is false: no
// replacement may be written where the word was.
bool TSpellChecker::FollowUserEdit(TCheckedText& text) {
  TAbsBuffer& buffer = text.Words();
  const std::string before(buffer.LoadedText());
  const size_t wordStart = static_cast<size_t>(std::max(buffer.WordStart, 1)) - 1;
  const size_t wordLength = static_cast<size_t>(std::max(buffer.WordEnd - buffer.WordStart, 0));
  const bool atWord = wordLength > 0 && buffer.Position == buffer.WordEnd && wordStart + wordLength <= before.size();
  buffer.LoadText();
  text.SetModified(false);
  const std::string_view after = buffer.LoadedText();
  const TextEdit edit = FindEdit(before, after);
  if (atWord) {
    const std::string_view word = std::string_view(before).substr(wordStart, wordLength);
    const size_t moved = wordStart + wordLength <= edit.Start ? wordStart : Follow(edit, wordStart);
    if (moved != std::string_view::npos && WholeWordAt(after, moved, word)) {
      buffer.WordStart = static_cast<int32_t>(moved) + 1;
      buffer.WordEnd = buffer.WordStart + static_cast<int32_t>(wordLength);
      buffer.Position = buffer.WordEnd;
      return true;
    }
  }
  const size_t position = Follow(edit, static_cast<size_t>(std::max(buffer.Position, 1)) - 1);
  buffer.Position = static_cast<int32_t>(position == std::string_view::npos ? edit.Start : position) + 1;
  buffer.MoveToWordStart();
  return false;
}

// A user dictionary that cannot be written is named once; the words added stay accepted
// for as long as the dictionary is open, and the check goes on.
void TSpellChecker::SaveUserWords() {
  if (!dictionary_) return;
  try {
    dictionary_->SaveUserDictionary();
  } catch (const TEUserDictionarySave& e) {
    ShowSpellMessage(e.what(), platform::MessageKind::Error);
  }
}

void TSpellChecker::ClosingMessage(int result) {
  if (result == kCheckClosed) return;
  ShowSpellMessage(result == kCheckNoChange ? kNoErrors : kComplete, platform::MessageKind::Information);
}

int TSpellChecker::CheckText(TCheckedText& text) {
  // The dialog lets the program run while it waits: a check asked for then (the editor's
  // spelling button again) would close the dictionaries under the running one.
  if (checking_) return kCheckNoChange;
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(checking_);
  changeFrom_.clear();
  changeTo_.clear();
  const int result = CheckBuffer(text);
  if (singleControlMode_) CloseDictionary();
  return result;
}

bool TSpellChecker::BeginRun() {
  if (Busy() || !OpenDictionary()) return false;
  singleControlMode_ = false;
  return true;
}

void TSpellChecker::EndCheck() {
  singleControlMode_ = true;
  CloseDictionary();
}

TTypedWord TSpellChecker::CheckTypedWord(const std::string& word, bool autocorrect, std::string& replacement) {
  if (!dictionary_ && !OpenDictionary()) return TTypedWord::Accepted;
  if (autocorrect) {
    if (const int at = ChangeListIndex(LowerAZ(word)); at >= 0) {
      replacement = changeTo_[static_cast<size_t>(at)];
      return TTypedWord::Corrected;
    }
  }
  const std::string oem = platform::Cp1252ToCp437(word);
  if (oem.size() < kMinCheckedLength || AllDigits(oem) || dictionary_->IsWord(oem)) return TTypedWord::Accepted;
  return TTypedWord::Misspelled;
}

int TSpellChecker::CheckAll(const std::vector<TCheckedText*>& texts, bool showMessage) {
  if (!BeginRun()) return kCheckNoChange;
  int combined = kCheckNoChange;
  for (TCheckedText* text : texts) {
    const int result = CheckText(*text);
    if (result == kCheckClosed) {
      combined = kCheckClosed;
      break;
    }
    if (result == kCheckReplaced) combined = kCheckReplaced;
  }
  EndCheck();
  if (showMessage) ClosingMessage(combined);
  return combined;
}

}  // namespace spell
