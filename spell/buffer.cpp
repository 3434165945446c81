/*
 * Implements the spell checker's text buffers. Initialize sizes a zero-filled Buffer from
 * GetTextSize plus 4096 bytes of slack, resets the scan and has the derived class copy its text
 * in; TPCharBuffer copies a string up to its first zero byte. GetNextWord moves Position forward
 * over characters that are not word characters (and, with SupportHTML, over whole <...> tags),
 * then takes the next run of word characters and records whether it was all digits. Every read
 * goes through CharAt, which gives 0 outside the text, so a scan cannot run past TextLength. A
 * word that is too long ends the scan through AbortScan; CountWords restarts from the first
 * position and counts with the same GetNextWord.
 */
#include "spell/buffer.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "spell/messages.h"
#include "spell/oemtext.h"

namespace spell {
namespace {

constexpr int32_t kDefaultTextSize = 28671;
constexpr int32_t kBufferSlack = 4096;
constexpr size_t kShownWordLength = 60;

}  // namespace

int32_t TAbsBuffer::GetTextSize() { return kDefaultTextSize; }

void TAbsBuffer::ReplaceWord(std::string_view) {
  throw std::logic_error("This buffer cannot replace words.");
}

void TAbsBuffer::Initialize() {
  BufferSize = GetTextSize() + kBufferSlack;
  Buffer.assign(static_cast<size_t>(BufferSize), '\0');
  Reset();
  LoadText();
}

void TAbsBuffer::Reset() {
  Position = 1;
  TextLength = 0;
  Aborted = false;
}

std::string_view TAbsBuffer::LoadedText() const {
  // A TextLength of 6 for "hello" gives length 5; after Reset, TextLength is 0 and the length
  // clamps to 0, an empty view.
  const size_t length = std::min(Buffer.size(), static_cast<size_t>(std::max(TextLength - 1, 0)));
  return std::string_view(Buffer.data(), length);
}

unsigned char TAbsBuffer::CharAt(int32_t position) const {
  // For "cat", TextLength is 4: CharAt(3) is 't' and CharAt(4) is 0.
  if (position < 1 || position >= TextLength || static_cast<size_t>(position) > Buffer.size())
    return 0;
  return static_cast<unsigned char>(Buffer[static_cast<size_t>(position) - 1]);
}

// A pasted run of thousands of characters would make a message box wider than the screen:
// the word is shown cut short.
void TAbsBuffer::AbortScan(std::string_view word) {
  Aborted = true;
  // Moving Position to the end stops any further scanning of this text.
  Position = TextLength;
  std::string shown = platform::Cp437ToCp1252(word.substr(0, kShownWordLength));
  if (word.size() > kShownWordLength) shown += "...";
  const std::string message = "Aborting spell check (Invalid word): \r" + shown;
  if (OnAbort) OnAbort(message);
  else ShowSpellMessage(message, platform::MessageKind::Warning);
}

void TAbsBuffer::CountWords(int32_t& Words, int32_t& Unique) {
  Reset();
  Words = 0;
  std::set<std::string> distinct;
  LoadText();
  for (std::string word = GetNextWord(); !word.empty(); word = GetNextWord()) {
    ++Words;
    distinct.insert(UpperAZ(word));
    // If the callback returns false after the third word, both counts come out as 0.
    if (OnCountProgress && !OnCountProgress(Words, static_cast<int32_t>(distinct.size()))) {
      Words = 0;
      distinct.clear();
      break;
    }
  }
  Unique = static_cast<int32_t>(distinct.size());
}

TPCharBuffer::TPCharBuffer(const std::string& Text) : TAbsBuffer(nullptr), Text_(Text) {
  Initialize();
}

TPCharBuffer::TPCharBuffer(const void* control, const std::string& Text)
    : TAbsBuffer(control), Text_(Text) {}

std::string_view TPCharBuffer::SourceText() const {
  std::string_view text(Text_);
  // With no zero byte, find returns npos and the whole string is used.
  return text.substr(0, text.find('\0'));
}

// Sized to the text itself, so a long string never overruns the buffer.
int32_t TPCharBuffer::GetTextSize() { return static_cast<int32_t>(SourceText().size()) + 1; }

void TPCharBuffer::LoadText() {
  const std::string_view text = SourceText();
  // The buffer is reallocated when the text has grown beyond the size Initialize chose.
  if (Buffer.size() < text.size() + 1) {
    BufferSize = static_cast<int32_t>(text.size()) + 1 + kBufferSlack;
    Buffer.assign(static_cast<size_t>(BufferSize), '\0');
  }
  Buffer.replace(0, text.size(), text);
  Buffer[text.size()] = '\0';
  TextLength = static_cast<int32_t>(text.size()) + 1;
}

std::string TPCharBuffer::GetNextWord() {
  if (Aborted) return {};
  WordStart = WordEnd = Position;
  IsNumber = true;
  bool inTag = false;
  // While inside a tag, even word characters are skipped, so the letters of a tag name are not
  // taken as a word.
  while ((inTag || !IsWordChar(CharAt(Position))) && Position < TextLength) {
    const unsigned char c = CharAt(Position);
    if (SupportHTML) {
      if (c == '<') inTag = true;
      else if (inTag && c == '>') inTag = false;
    }
    ++Position;
  }
  if (Position >= TextLength) return {};
  WordStart = Position;
  while (IsWordChar(CharAt(Position)) && Position < TextLength) {
    const unsigned char c = CharAt(Position);
    // IsNumber stays true only if every character of the word is a digit: "123" keeps it true,
    // "a1" clears it.
    if (c < '0' || c > '9') IsNumber = false;
    ++Position;
  }
  WordEnd = Position;
  std::string word =
      Buffer.substr(static_cast<size_t>(WordStart) - 1, static_cast<size_t>(WordEnd - WordStart));
  // A word whose length is kMaxWordLength or more is not returned; AbortScan reports it and the
  // scan ends.
  if (word.size() < kMaxWordLength) return word;
  AbortScan(word);
  return {};
}

// Steps back while the character before Position is a word character, and stops at position 1.
void TPCharBuffer::MoveToWordStart() {
  while (Position > 1 && IsWordChar(CharAt(Position - 1))) --Position;
}

}  // namespace spell
