// Edits and memos that take only what fits under their limit (text_limit.h).
#include "platform/ui/text_limit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "platform/ui/messaging.h"

namespace platform {

namespace {

constexpr int kLineBreakLength = 2;  // CR LF
constexpr UINT kStandardBeep = 0;   // the default sound

bool IsLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Ctrl-Z ends the text of every file the program reads: a person's text never holds one.
constexpr char16_t kEndOfText = 0x1A;

// What a one-line edit shows as a blank: a line break, a tab, or Ctrl-Z.
bool FoldsToBlank(QChar c) { return IsLineBreak(c) || c == u'\t' || c == kEndOfText; }

// A pasted or dropped text as a memo takes it: each Ctrl-Z a blank.
QString WithoutEndOfText(QString text) {
  text.replace(QChar(kEndOfText), u' ');
  return text;
}

// Length in UTF-16 units of the piece of `text` at `i` that the count takes whole (CR LF,
// a surrogate pair, or one character), and what it counts for.
std::pair<qsizetype, int> PieceAt(const QString& text, qsizetype i) {
  const QChar c = text.at(i);
  const bool hasNext = i + 1 < text.size();
  if (c == u'\r' && hasNext && text.at(i + 1) == u'\n') return {2, kLineBreakLength};
  if (IsLineBreak(c)) return {1, kLineBreakLength};
  if (c.isHighSurrogate() && hasNext && text.at(i + 1).isLowSurrogate()) return {2, 1};
  return {1, 1};
}

// The text a key press puts into a text widget: a line break for Return and Enter, the
// key's printable text (or tab) otherwise, nothing for keys that edit or move.
QString TypedText(const QKeyEvent& e) {
  if (e.matches(QKeySequence::InsertParagraphSeparator) || e.matches(QKeySequence::InsertLineSeparator))
    return QStringLiteral("\n");
  const QString text = e.text();
  if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t')) return text;
  return {};
}

// True when the key's text does not fit: the key is then refused with a beep.
bool RefuseTyped(const QKeyEvent& e, int room) {
  const QString typed = TypedText(e);
  if (typed.isEmpty() || LimitedLength(typed) <= room) return false;
  BeepAtLimit();
  return true;
}

// What of `text` fits; a beep when that is not all of it.
QString FitWithBeep(const QString& text, int room) {
  QString fits = FittingStart(text, room);
  if (fits.size() < text.size()) BeepAtLimit();
  return fits;
}

// The input method's event with its committed text cut to `room` (the characters it
// replaces are room too); null when all of it fits.
std::unique_ptr<QInputMethodEvent> FittedInput(const QInputMethodEvent& e, int room) {
  const QString commit = e.commitString();
  const long long replaced = std::max(0, e.replacementLength());
  const QString fits = FitWithBeep(commit, static_cast<int>(std::min<long long>(room + replaced, std::numeric_limits<int>::max())));
  if (fits.size() == commit.size()) return nullptr;
  auto fitted = std::make_unique<QInputMethodEvent>(e.preeditString(), e.attributes());
  fitted->setCommitString(fits, e.replacementStart(), e.replacementLength());
  return fitted;
}

}  // namespace

void BeepAtLimit() { MessageBeep(kStandardBeep); }

int LimitedLength(const QString& text) {
  int length = 0;
  for (qsizetype i = 0; i < text.size();) {
    auto [units, counted] = PieceAt(text, i);
    i += units;
    length += counted;
  }
  return length;
}

QString OneLineText(const QString& text) {
  QString line;
  line.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype units = PieceAt(text, i).first;
    line += FoldsToBlank(text.at(i)) ? QStringView(u" ") : QStringView(text).mid(i, units);
    i += units;
  }
  return line;
}

QString FittingStart(const QString& text, int room) {
  int used = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    auto [units, counted] = PieceAt(text, i);
    if (used + counted > room) break;
    used += counted;
    i += units;
  }
  return text.left(i);
}

LimitedPlainTextEdit::LimitedPlainTextEdit(TRoomForText room) : room_(std::move(room)) {
  QObject::connect(document(), &QTextDocument::contentsChange, [this](int position, int, int added) {
    lastChangeAt_ = position;
    lastChangeAdded_ = added;
  });
}

void LimitedPlainTextEdit::CutLastInsertion(int excess) {
  const int end = std::min(lastChangeAt_ + lastChangeAdded_, document()->characterCount() - 1);
  const int start = std::min(lastChangeAt_, end);
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  const QString inserted = cursor.selectedText();
  const int keep = static_cast<int>(FittingStart(inserted, LimitedLength(inserted) - excess).size());
  cursor.setPosition(start + keep);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cutting_ = true;
  cursor.removeSelectedText();
  cutting_ = false;
  BeepAtLimit();
}

void LimitedPlainTextEdit::insertFromMimeData(const QMimeData* source) {
  // Paste, drop and the middle button all come here.
  if (source == nullptr || !source->hasText() || isReadOnly()) return QPlainTextEdit::insertFromMimeData(source);
  const QString fits = FitWithBeep(WithoutEndOfText(source->text()), room_());
  if (fits.isEmpty()) return;
  QTextCursor cursor = textCursor();
  cursor.insertText(fits);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void LimitedPlainTextEdit::keyPressEvent(QKeyEvent* e) {
  if (!isReadOnly() && RefuseTyped(*e, room_())) {
    e->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void LimitedPlainTextEdit::inputMethodEvent(QInputMethodEvent* e) {
  auto fitted = isReadOnly() ? nullptr : FittedInput(*e, room_());
  if (fitted == nullptr) return QPlainTextEdit::inputMethodEvent(e);
  QPlainTextEdit::inputMethodEvent(fitted.get());
  e->setAccepted(fitted->isAccepted());
}

QValidator::State OneLineValidator::validate(QString& text, int& pos) const {
  if (std::none_of(text.cbegin(), text.cend(), FoldsToBlank)) return Acceptable;
  const QString line = OneLineText(text);
  const qsizetype before = OneLineText(text.left(pos)).size();
  pos = static_cast<int>(std::min(before, line.size()));
  text = line;
  folded_ = true;
  return Acceptable;
}

bool OneLineValidator::TakeFolded() { return std::exchange(folded_, false); }

LimitedLineEdit::LimitedLineEdit() : oneLine_(new OneLineValidator(this)) {
  setValidator(oneLine_);
  // Qt stores a folded text as a fresh one, which would read as unmodified.
  QObject::connect(this, &QLineEdit::textEdited, [this] {
    if (oneLine_->TakeFolded()) setModified(true);
  });
}

// The edit's line counts as Qt does (a character is one UTF-16 unit there, as in 1252) and
// Qt cuts at its maximum length where it inserts; the line adds the beep. A paste from the
// keyboard is folded before it goes in, so that the limit counts what the line keeps.
void LimitedLineEdit::keyPressEvent(QKeyEvent* e) {
  const bool paste = e->matches(QKeySequence::Paste) && !isReadOnly();
  const QString offered = paste ? OneLineText(QGuiApplication::clipboard()->text()) : TypedText(*e);
  const qsizetype kept = text().size() - selectedText().size();
  if (paste) {
    insert(offered);
    e->accept();
  } else {
    QLineEdit::keyPressEvent(e);
  }
  BeepWhenCut(kept, offered);
}

void LimitedLineEdit::inputMethodEvent(QInputMethodEvent* e) {
  const qsizetype kept = text().size() - selectedText().size() - std::max(0, e->replacementLength());
  QLineEdit::inputMethodEvent(e);
  BeepWhenCut(kept, OneLineText(e->commitString()));
}

void LimitedLineEdit::BeepWhenCut(qsizetype kept, const QString& offered) {
  if (!isReadOnly() && !offered.isEmpty() && text().size() - kept < offered.size() && text().size() >= maxLength())
    BeepAtLimit();
}

}  // namespace platform
