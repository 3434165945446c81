// The limit of an edit or memo (MaxLength) applied where text goes in: typing, pasting,
// dropping and the input method insert only what fits, with a beep when some of it was
// left out; text already in the control is never taken back.
//
// An edit holds one line: each line break that reaches it, by whatever path, becomes one
// blank (CR LF counts as one break), so a pasted paragraph stays whole on a single line;
// a tab becomes one blank too (the entry fields of controls/ fold the same way through
// platform::OneEntryLine). A pasted or dropped Ctrl-Z, which ends the text for every reader
// of the program's files, becomes a blank in edits and memos alike.
//
// A memo's limit counts the text as it is kept: one 1252 character for each character shown,
// two (CR LF) for each line break. A lone CR or LF, and the paragraph and line separators
// a text document makes of them, are line breaks too. A cut never splits a CR LF pair or a
// character made of two UTF-16 units.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

namespace platform {

// Characters `text` takes in a control's count.
int LimitedLength(const QString& text);
// The longest start of `text` that takes at most `room` characters.
QString FittingStart(const QString& text, int room);
// The sound of text refused at a limit.
void BeepAtLimit();
// `text` with each line break, tab and Ctrl-Z turned into one blank.
QString OneLineText(const QString& text);

// What a control may still take in place of its selection; a negative room takes nothing.
using TRoomForText = std::function<int()>;

// The memo's editor.
class LimitedPlainTextEdit : public QPlainTextEdit {
 public:
  explicit LimitedPlainTextEdit(TRoomForText room);
  int Room() const { return room_(); }
  // The last guard of the limit, for an insertion that came past the editor's own paths:
  // takes `excess` counted characters off the end of the last insertion in one step, and
  // never text that was there before it. Cutting() is true while it does.
  void CutLastInsertion(int excess);
  bool Cutting() const { return cutting_; }

 protected:
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

 private:
  TRoomForText room_;
  bool cutting_ = false;
  // Where the text last changed and how many characters came in there.
  int lastChangeAt_ = 0;
  int lastChangeAdded_ = 0;
};

// Folds the line breaks of every text a line edit is given, whoever gives it. Qt takes
// the folded text as a new text (no undo step); TakeFolded() tells that it happened since it
// was last asked.
class OneLineValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& text, int& pos) const override;
  bool TakeFolded();

 private:
  mutable bool folded_ = false;
};

// The edit's line: Qt's own maximum length cuts what is typed, pasted or dropped where it
// is inserted; the line beeps when that left some of it out. Line breaks become blanks;
// a user's text that was folded still counts as the user's change.
class LimitedLineEdit : public QLineEdit {
 public:
  LimitedLineEdit();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

 private:
  // `kept`: characters of the text that stayed; `offered`: what the user put in.
  void BeepWhenCut(qsizetype kept, const QString& offered);
  OneLineValidator* oneLine_;
};

}  // namespace platform
