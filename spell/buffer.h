// Text buffers of the spell checker: a private copy of some text in code page 437 and a
// scanner that hands out one word at a time with its position. TAbsBuffer fixes the
// interface; TPCharBuffer works on a plain string. Buffers over edit controls derive
// from TPCharBuffer.
//
// Positions are 1-based; TextLength counts the terminating zero, so the text occupies
// positions 1 .. TextLength - 1. The last word found lies at WordStart .. WordEnd - 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace spell {

class TAbsBuffer {
 public:
  virtual ~TAbsBuffer() = default;
  TAbsBuffer(const TAbsBuffer&) = delete;
  TAbsBuffer& operator=(const TAbsBuffer&) = delete;

  virtual int32_t GetTextSize();
  // The next word (at most 49 characters), or an empty string at the end of the text.
  // A run of 50 or more word characters (no word of any language; pasted data) ends the
  // scan: the person is told, Aborted is set and an empty string comes back.
  virtual std::string GetNextWord() = 0;
  // Moves Position back to the first character of the word it is in.
  virtual void MoveToWordStart() = 0;
  virtual void LoadText() = 0;
  virtual void SelectWord() {}
  virtual void ReplaceWord(std::string_view NewWord);
  // Counts the words and the distinct words (letter case ignored) from the start.
  // OnCountProgress, when set, sees the counts after each word; returning false stops
  // the count and gives 0 and 0.
  virtual void CountWords(int32_t& Words, int32_t& Unique);

  void Reset();
  // The text as loaded (code page 437), without the terminating zero.
  std::string_view LoadedText() const;
  // The character at Position (0 at and past the end of the text).
  unsigned char CurrentChar() const { return CharAt(Position); }

  int32_t TextLength = 0;
  int32_t WordStart = 1;
  int32_t WordEnd = 1;
  const void* Control = nullptr;
  bool IsNumber = false;
  bool SupportHTML = false;
  std::string Buffer;
  int32_t BufferSize = 0;
  int32_t Position = 1;
  // The scan was ended by an invalid word (cleared by Reset).
  bool Aborted = false;

  // Called with the 1252 message when an invalid word ends the scan; when it is not set,
  // the message is shown in a message box.
  std::function<void(const std::string&)> OnAbort;
  std::function<bool(int32_t Words, int32_t Unique)> OnCountProgress;

 protected:
  explicit TAbsBuffer(const void* control) : Control(control) {}
  // Sizes the buffer from GetTextSize, resets and loads; the most derived constructor
  // calls it, once the overrides are in place.
  void Initialize();
  unsigned char CharAt(int32_t position) const;
  // Tells of the invalid word and ends the scan.
  void AbortScan(std::string_view word);
};

class TPCharBuffer : public TAbsBuffer {
 public:
  // `Text` must outlive the buffer; it is read up to its first zero byte.
  explicit TPCharBuffer(const std::string& Text);
  // The buffer keeps a reference to its text, so a temporary would leave it dangling.
  explicit TPCharBuffer(std::string&&) = delete;

  int32_t GetTextSize() override;
  std::string GetNextWord() override;
  void MoveToWordStart() override;
  void LoadText() override;

 protected:
  TPCharBuffer(const void* control, const std::string& Text);
  std::string_view SourceText() const;

  const std::string& Text_;
};

}  // namespace spell
