// The dialog service: message boxes, input boxes and the open, save, font, colour and
// print-setup dialogs all go through one object. The program installs the window
// layer's service; tests install a ScriptedDialogs that answers from a script and
// fails on any dialog the script does not expect. Texts are 1252.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class MessageButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// Numbered as the modal results of the class library and the IDOK.. answers of Windows.
enum class DialogResult { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct FileDialogOptions {
  std::string title;
  std::string filter;  // "Cookbooks|*.RWZ;*.ZIP|All files|*.*"
  int filterIndex = 1;
  std::string initialDir;
  std::string fileName;  // proposed name
  std::string defaultExt;
  // Open: the file must exist; save: its folder must, and an existing file is confirmed
  // before it is chosen.
  bool fileMustExist = true;
  bool pathMustExist = true;
  bool overwritePrompt = true;
};

struct FontChoice {
  std::string name = "Arial";
  int size = 10;  // points
  bool bold = false, italic = false, underline = false, strikeOut = false;
  uint32_t color = 0;  // 0x00BBGGRR
  bool fixedPitchOnly = false;  // offer fixed-pitch faces only
};

struct ColorChoice {
  uint32_t color = 0;  // 0x00BBGGRR
  std::array<uint32_t, 16> customColors{};
  bool fullOpen = false;
};

// The pages the print dialog offers and the choice made: all of them, or fromPage..toPage
// within minPage..maxPage.
struct PrintPages {
  int minPage = 1, maxPage = 1;
  bool allPages = true;
  int fromPage = 1, toPage = 1;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // A message box with a caption; returns the button chosen (Cancel when closed).
  virtual DialogResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                                  MessageButtons buttons) = 0;
  // An input box; the answer, or nothing when cancelled. `value` is the text shown first.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& value) = 0;
  // The chosen file name, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogOptions& options) = 0;
  // True when confirmed; the choice is then updated.
  virtual bool ChooseFont(FontChoice& font) = 0;
  virtual bool ChooseColor(ColorChoice& color) = 0;
  virtual bool PrintSetup() = 0;
  // The print dialog for the printer being set up (printer, copies, collation, pages); true
  // when confirmed. A service without one shows the print-setup dialog and prints all.
  virtual bool PrintDialog(PrintPages& pages) {
    pages.allPages = true;
    return PrintSetup();
  }
};

// The service in use. Dialogs() with none installed raises std::logic_error.
DialogService& Dialogs();
void SetDialogService(DialogService* service);

// Raised by ScriptedDialogs for a dialog the script did not expect.
class UnexpectedDialog : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Answers dialogs from a script, in order. Each Expect... names the dialog that must come
// next (message and prompt texts must match exactly when given) and its answer. Any
// other dialog raises UnexpectedDialog and is recorded in Failures().
class ScriptedDialogs : public DialogService {
 public:
  ScriptedDialogs();  // installs itself
  ~ScriptedDialogs() override;

  ScriptedDialogs& ExpectMessage(const std::string& text, DialogResult answer);
  ScriptedDialogs& ExpectInput(const std::string& prompt, std::optional<std::string> answer);
  ScriptedDialogs& ExpectOpenFile(std::optional<std::string> answer);
  ScriptedDialogs& ExpectSaveFile(std::optional<std::string> answer);
  ScriptedDialogs& ExpectFont(std::optional<FontChoice> answer);
  ScriptedDialogs& ExpectColor(std::optional<uint32_t> answer);
  ScriptedDialogs& ExpectPrintSetup(bool answer);
  // The print dialog: `answer` may change the pages (and the printer's settings, as the
  // person would) and answers whether it was confirmed.
  ScriptedDialogs& ExpectPrintDialog(std::function<bool(PrintPages&)> answer);

  // Every dialog shown, one line each ("message Warning YesNo: text").
  const std::vector<std::string>& Shown() const { return shown_; }
  const std::vector<std::string>& Failures() const { return failures_; }
  // Script steps not yet used.
  size_t Pending() const { return script_.size(); }
  // The last message box's caption and kind, for tests that look at them.
  const std::string& LastCaption() const { return lastCaption_; }
  MessageKind LastKind() const { return lastKind_; }

  DialogResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                          MessageButtons buttons) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& value) override;
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
  bool ChooseFont(FontChoice& font) override;
  bool ChooseColor(ColorChoice& color) override;
  bool PrintSetup() override;
  bool PrintDialog(PrintPages& pages) override;

 private:
  enum class Kind { Message, Input, Open, Save, Font, Color, PrintSetup, Print };
  struct Step {
    Kind kind;
    std::string text;
    DialogResult result = DialogResult::None;
    std::optional<std::string> answer;
    std::optional<FontChoice> font;
    std::optional<uint32_t> color;
    bool confirmed = false;
    std::function<bool(PrintPages&)> print = {};
  };
  Step Next(Kind kind, const std::string& description, const std::string& text);

  std::deque<Step> script_;
  std::vector<std::string> shown_;
  std::vector<std::string> failures_;
  std::string lastCaption_;
  MessageKind lastKind_ = MessageKind::Information;
  DialogService* previous_;
};

}  // namespace platform
