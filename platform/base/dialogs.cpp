/*
 * Holds the one global dialog service and a scripted service for tests. ScriptedDialogs installs
 * itself when built, remembering the service it replaced, and puts that service back when
 * destroyed if it is still the installed one. Each Expect call appends a Step to a queue. Each
 * dialog method builds a one-line description and hands it, with its kind and the text to match,
 * to Next. Next records the description, then either pops the front step or records a failure and
 * throws UnexpectedDialog. Message boxes also check that the scripted answer is one of the buttons
 * offered.
 */
#include "platform/base/dialogs.h"

namespace platform {
namespace {

// Null until SetDialogService or a ScriptedDialogs installs a service; Dialogs() throws while it
// is null.
DialogService* gService = nullptr;

const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "Warning";
    case MessageKind::Error: return "Error";
    case MessageKind::Information: return "Information";
    case MessageKind::Confirmation: return "Confirmation";
  }
  // Only reached for a value that no case names.
  return "?";
}

const char* ButtonsName(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OK: return "OK";
    case MessageButtons::OKCancel: return "OKCancel";
    case MessageButtons::YesNo: return "YesNo";
    case MessageButtons::YesNoCancel: return "YesNoCancel";
    case MessageButtons::RetryCancel: return "RetryCancel";
    case MessageButtons::AbortRetryIgnore: return "AbortRetryIgnore";
  }
  return "?";
}

// Whether the box offers `result` as a button. For example, YesNo with Cancel gives false, so a
// script answering Cancel to a Yes/No box fails.
bool Offers(MessageButtons buttons, DialogResult result) {
  using R = DialogResult;
  switch (buttons) {
    case MessageButtons::OK: return result == R::OK;
    case MessageButtons::OKCancel: return result == R::OK || result == R::Cancel;
    case MessageButtons::YesNo: return result == R::Yes || result == R::No;
    case MessageButtons::YesNoCancel: return result == R::Yes || result == R::No || result == R::Cancel;
    case MessageButtons::RetryCancel: return result == R::Retry || result == R::Cancel;
    case MessageButtons::AbortRetryIgnore: return result == R::Abort || result == R::Retry || result == R::Ignore;
  }
  return false;
}

}  // namespace

DialogService& Dialogs() {
  if (!gService) throw std::logic_error("no dialog service installed");
  return *gService;
}

void SetDialogService(DialogService* service) { gService = service; }

// Keeping the previous service lets nested scripted services restore the one outside them.
ScriptedDialogs::ScriptedDialogs() : previous_(gService) { gService = this; }

ScriptedDialogs::~ScriptedDialogs() {
  // The check leaves alone a service that was installed after this one.
  if (gService == this) gService = previous_;
}

ScriptedDialogs& ScriptedDialogs::ExpectMessage(const std::string& text, DialogResult answer) {
  // Only message steps carry a button result; their other answer fields stay empty.
  script_.push_back({Kind::Message, text, answer, {}, {}, {}, false});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectInput(const std::string& prompt, std::optional<std::string> answer) {
  // An empty answer plays a cancelled input box.
  script_.push_back({Kind::Input, prompt, DialogResult::None, std::move(answer), {}, {}, false});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectOpenFile(std::optional<std::string> answer) {
  // File dialogs have no text, so Next matches them on kind alone against "".
  script_.push_back({Kind::Open, "", DialogResult::None, std::move(answer), {}, {}, false});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectSaveFile(std::optional<std::string> answer) {
  script_.push_back({Kind::Save, "", DialogResult::None, std::move(answer), {}, {}, false});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectFont(std::optional<FontChoice> answer) {
  script_.push_back({Kind::Font, "", DialogResult::None, {}, std::move(answer), {}, false});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectColor(std::optional<uint32_t> answer) {
  script_.push_back({Kind::Color, "", DialogResult::None, {}, {}, answer, false});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectPrintSetup(bool answer) {
  script_.push_back({Kind::PrintSetup, "", DialogResult::None, {}, {}, {}, answer});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectPrintDialog(std::function<bool(PrintPages&)> answer) {
  Step step{Kind::Print, "", DialogResult::None, {}, {}, {}, false};
  step.print = std::move(answer);
  script_.push_back(std::move(step));
  return *this;
}

// The description goes into shown_ before the check, so an unexpected dialog also appears in
// Shown(). An empty script, another kind or a different text all fail.
ScriptedDialogs::Step ScriptedDialogs::Next(Kind kind, const std::string& description, const std::string& text) {
  shown_.push_back(description);
  if (script_.empty() || script_.front().kind != kind || script_.front().text != text) {
    failures_.push_back("unexpected dialog: " + description);
    throw UnexpectedDialog(failures_.back());
  }
  // Moved out before the pop, since pop_front destroys the front element.
  Step step = std::move(script_.front());
  script_.pop_front();
  return step;
}

DialogResult ScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                                         MessageButtons buttons) {
  // Caption and kind are stored before Next, so they can be inspected even when the box was
  // unexpected.
  lastCaption_ = caption;
  lastKind_ = kind;
  const Step step =
      Next(Kind::Message, std::string("message ") + KindName(kind) + " " + ButtonsName(buttons) + ": " + text, text);
  // The step has already been consumed when this check fails.
  if (!Offers(buttons, step.result)) {
    failures_.push_back("scripted answer is not a button of: " + shown_.back());
    throw UnexpectedDialog(failures_.back());
  }
  return step.result;
}

std::optional<std::string> ScriptedDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                                     const std::string& /*value*/) {
  // Matched on the prompt; the caption only shows in the description, and the initial value is
  // ignored.
  return Next(Kind::Input, "input " + caption + ": " + prompt, prompt).answer;
}

std::optional<std::string> ScriptedDialogs::OpenFile(const FileDialogOptions& options) {
  return Next(Kind::Open, "open " + options.filter, "").answer;
}

std::optional<std::string> ScriptedDialogs::SaveFile(const FileDialogOptions& options) {
  return Next(Kind::Save, "save " + options.filter, "").answer;
}

bool ScriptedDialogs::ChooseFont(FontChoice& font) {
  const Step step = Next(Kind::Font, "font " + font.name, "");
  // An empty scripted font leaves `font` untouched and answers false.
  if (step.font) font = *step.font;
  return step.font.has_value();
}

bool ScriptedDialogs::ChooseColor(ColorChoice& color) {
  const Step step = Next(Kind::Color, "colour", "");
  // Only the chosen colour changes; the custom colours and fullOpen stay as they were.
  if (step.color) color.color = *step.color;
  return step.color.has_value();
}

bool ScriptedDialogs::PrintSetup() { return Next(Kind::PrintSetup, "print setup", "").confirmed; }

bool ScriptedDialogs::PrintDialog(PrintPages& pages) {
  Step step = Next(Kind::Print, "print pages " + std::to_string(pages.minPage) + "-" + std::to_string(pages.maxPage), "");
  // A print step given an empty function answers false.
  return step.print ? step.print(pages) : false;
}

}  // namespace platform
