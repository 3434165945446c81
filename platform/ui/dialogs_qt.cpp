// The Qt dialog service.
#include "platform/ui/dialogs_qt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>

#include "platform/base/paths.h"
#include "platform/ui/forms.h"
#include "platform/ui/printer.h"
#include "platform/ui/qt_internal.h"
#include "platform/ui/text_limit.h"

namespace platform {

namespace {

// The window a standard dialog is opened over: the active one, which gets the activation
// back when the dialog closes, as the owner of a dialog on Windows does. Left to the window
// manager alone, it came back late or not at all on a busy machine, and the keys typed
// after a message box went nowhere.
class DialogOwner {
 public:
  DialogOwner() : window_(QApplication::activeWindow()) {}
  ~DialogOwner() { ActivateAgain(window_); }
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;
  QWidget* Window() const { return window_; }

 private:
  QPointer<QWidget> window_;
};

// The program's messages break their lines with CR (alone or before LF), as the system's
// message boxes take them; Qt's labels take only LF and would show a CR as a blank.
QString MessageText(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lines += text[i];
      continue;
    }
    lines += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return ToQt(lines);
}

QString Caption(const std::string& caption) {
  return ToQt(caption.empty() ? Application().Title() : caption);
}

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    default: return QMessageBox::Information;
  }
}

}  // namespace

std::string QtNameFilters(const std::string& filter) {
  std::string out;
  size_t pos = 0;
  while (pos < filter.size()) {
    size_t bar = filter.find('|', pos);
    std::string name = filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
    std::string patterns;
    if (bar != std::string::npos) {
      size_t end = filter.find('|', bar + 1);
      patterns = filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
      pos = end == std::string::npos ? filter.size() : end + 1;
    } else {
      pos = filter.size();
    }
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    if (!out.empty()) out += ";;";
    out += name + " (" + patterns + ")";
  }
  return out;
}

DialogResult QtDialogs::MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                                   MessageButtons buttons) {
  DialogOwner owner;
  QMessageBox box(IconOf(kind), Caption(caption), MessageText(text), QMessageBox::NoButton, owner.Window());
  struct Choice { QMessageBox::StandardButton button; DialogResult result; };
  std::vector<Choice> choices;
  switch (buttons) {
    case MessageButtons::OK: choices = {{QMessageBox::Ok, DialogResult::OK}}; break;
    case MessageButtons::OKCancel: choices = {{QMessageBox::Ok, DialogResult::OK}, {QMessageBox::Cancel, DialogResult::Cancel}}; break;
    case MessageButtons::YesNo: choices = {{QMessageBox::Yes, DialogResult::Yes}, {QMessageBox::No, DialogResult::No}}; break;
    case MessageButtons::YesNoCancel:
      choices = {{QMessageBox::Yes, DialogResult::Yes}, {QMessageBox::No, DialogResult::No}, {QMessageBox::Cancel, DialogResult::Cancel}};
      break;
    case MessageButtons::RetryCancel: choices = {{QMessageBox::Retry, DialogResult::Retry}, {QMessageBox::Cancel, DialogResult::Cancel}}; break;
    case MessageButtons::AbortRetryIgnore:
      choices = {{QMessageBox::Abort, DialogResult::Abort}, {QMessageBox::Retry, DialogResult::Retry}, {QMessageBox::Ignore, DialogResult::Ignore}};
      break;
  }
  for (const auto& c : choices) box.addButton(c.button);
  box.setDefaultButton(choices.front().button);
  box.exec();
  for (const auto& c : choices) {
    if (box.clickedButton() == box.button(c.button)) return c.result;
  }
  return DialogResult::Cancel;
}

std::optional<std::string> QtDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                               const std::string& value) {
  DialogOwner owner;
  QInputDialog dialog(owner.Window());
  dialog.setWindowTitle(Caption(caption));
  dialog.setLabelText(MessageText(prompt));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(QLineEdit::Normal);  // makes the dialog's line
  // The answer is one line, like every edit's: a typed, pasted or dropped line break or
  // tab comes in as a blank.
  for (auto* line : dialog.findChildren<QLineEdit*>()) line->setValidator(new OneLineValidator(line));
  dialog.setTextValue(ToQt(value));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(OneLineText(dialog.textValue()));
}

std::optional<std::string> QtDialogs::OpenFile(const FileDialogOptions& o) {
  DialogOwner owner;
  QFileDialog dialog(owner.Window(), ToQt(o.title), QString::fromStdString(ToOsPath(o.initialDir.empty() ? o.fileName : o.initialDir)),
                     ToQt(QtNameFilters(o.filter)));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(o.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!o.defaultExt.empty()) dialog.setDefaultSuffix(ToQt(o.defaultExt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromOsPath(dialog.selectedFiles().first().toStdString());
}

std::optional<std::string> QtDialogs::SaveFile(const FileDialogOptions& o) {
  std::string start = o.initialDir.empty() ? o.fileName : JoinPath(o.initialDir, o.fileName);
  DialogOwner owner;
  QFileDialog dialog(owner.Window(), ToQt(o.title), QString::fromStdString(ToOsPath(start)), ToQt(QtNameFilters(o.filter)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.overwritePrompt);
  if (!o.defaultExt.empty()) dialog.setDefaultSuffix(ToQt(o.defaultExt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromOsPath(dialog.selectedFiles().first().toStdString());
}

bool QtDialogs::ChooseFont(FontChoice& font) {
  TFont f;
  f.Name = font.name;
  f.SetSize(font.size);
  bool ok = false;
  DialogOwner owner;
  QFont chosen = QFontDialog::getFont(&ok, ToQFont(f), owner.Window(), QString(),
                                      font.fixedPitchOnly ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions());
  if (!ok) return false;
  font.name = FromQt(chosen.family());
  font.size = chosen.pointSize() > 0 ? chosen.pointSize() : (chosen.pixelSize() * 72 + 48) / 96;
  font.bold = chosen.bold();
  font.italic = chosen.italic();
  font.underline = chosen.underline();
  font.strikeOut = chosen.strikeOut();
  return true;
}

// The custom colours are the dialog's own (shared by every colour dialog of the program):
// they are set before it shows and read back after OK.
bool QtDialogs::ChooseColor(ColorChoice& color) {
  for (int i = 0; i < int(color.customColors.size()); ++i)
    QColorDialog::setCustomColor(i, ToQColor(static_cast<TColor>(color.customColors[size_t(i)])));
  DialogOwner owner;
  QColor c = QColorDialog::getColor(ToQColor(static_cast<TColor>(color.color)), owner.Window());
  if (!c.isValid()) return false;
  color.color = static_cast<uint32_t>(RGB(c.red(), c.green(), c.blue()));
  for (int i = 0; i < int(color.customColors.size()); ++i) {
    const QColor custom = QColorDialog::customColor(i);
    color.customColors[size_t(i)] = static_cast<uint32_t>(RGB(custom.red(), custom.green(), custom.blue()));
  }
  return true;
}

// Shows the printer being set up as it is and takes over what the person chose: printer or
// PDF file, paper, orientation, copies, collation and duplex.
bool QtDialogs::PrintSetup() {
  TPrinter& program = PrinterInDialog();
  QPrinter printer;
  PrinterToQt(program, printer);
  DialogOwner owner;
  QPrintDialog dialog(&printer, owner.Window());
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
  if (dialog.exec() != QDialog::Accepted) return false;
  PrinterFromQt(printer, program);
  return true;
}

// The same with the pages to print.
bool QtDialogs::PrintDialog(PrintPages& pages) {
  TPrinter& program = PrinterInDialog();
  QPrinter printer;
  PrinterToQt(program, printer);
  DialogOwner owner;
  QPrintDialog dialog(&printer, owner.Window());
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintPageRange);
  dialog.setMinMax(pages.minPage, pages.maxPage);
  printer.setFromTo(pages.allPages ? 0 : pages.fromPage, pages.allPages ? 0 : pages.toPage);
  dialog.setPrintRange(pages.allPages ? QAbstractPrintDialog::AllPages : QAbstractPrintDialog::PageRange);
  if (dialog.exec() != QDialog::Accepted) return false;
  PrinterFromQt(printer, program);
  pages.allPages = dialog.printRange() != QAbstractPrintDialog::PageRange;
  if (!pages.allPages) {
    pages.fromPage = printer.fromPage();
    pages.toPage = printer.toPage();
  }
  return true;
}

void InstallQtDialogs() {
  static QtDialogs dialogs;
  SetDialogService(&dialogs);
}

}  // namespace platform
