// The entry field's window: keys, mouse, focus, validation reports, clipboard, window
// text and the context menu (see entry_field.h). Painting and scrolling are in
// entry_field_paint.cpp, layout properties in entry_field_layout.cpp.
#include "controls/ui/entry_field.h"

#include <algorithm>

#include "controls/command_codes.h"
#include "controls/component_strings.h"
#include "platform/base/textlines.h"
#include "platform/ui/forms.h"

namespace controls {

using namespace platform;

namespace {

// Code oeRangeError reads this string, each later code up to oePartialEntry the next one (see
// ReportError).
constexpr uint16_t kFirstErrorString = 34179;  // range error; the others follow in code order
constexpr uint16_t kEntryErrorString = 34278;
// ShowContextMenu adds each item's offset, 0 to 5, to this base.
constexpr uint16_t kMenuStrings = 34287;       // "&Restore", then Cut, Copy, Paste, Delete, Select All
// As EM_SETSEL's wParam it collapses the selection to the caret; as its lParam with wParam 0 it
// selects the whole text.
constexpr WPARAM kAllText = 65535;

}  // namespace

TOvcBaseEntryField::TOvcBaseEntryField(TComponent* owner, std::unique_ptr<TEntryFieldModel> model)
    : TOvcBase(owner), model_(std::move(model)), carets_(this) {
  // Model callbacks such as beeps, field moves, changes and repaints reach this window through the
  // host link.
  model_->SetHost(this);
  SetBounds(0, 0, 130, 25);
  SetCursor(crIBeam);
  TabStop = true;
  SetColor(clWindow);
  SetBorderStyle(TBorderStyle::bsSingle);
  // A change to any of these three colour sets repaints the field.
  for (TOvcColors* c : {&DisabledColors, &ErrorColors, &HighlightColors})
    c->OnColorChange = [this] { Invalidate(); };
}

TOvcBaseEntryField::~TOvcBaseEntryField() {
  // A report that never ran must not leave the controller waiting for it.
  if (reportPending_ && Controller() != nullptr) Controller()->ErrorPending = false;
  // Clears the model's host before model_ is destroyed as a member.
  model_->SetHost(nullptr);
}

void TOvcBaseEntryField::CreateWnd() {
  TOvcBase::CreateWnd();
  model_->ResetEqualRange();
  model_->AdjustOptions();
  displayOffset_ = 0;
  rightToLeftDisplay_ = model_->RightAlign;
  // A required field of a data type from fdChar through fdComp starts out uninitialized when its
  // window is created.
  if (model_->InputRequired && model_->DataType() >= fdChar && model_->DataType() <= fdComp)
    model_->Uninitialized = true;
}

void TOvcBaseEntryField::Loaded() {
  TOvcBase::Loaded();
  // Applied after the base's Loaded so that the type and mask of the layout are in place; an empty
  // pending text means none was given, and clearing both keeps a later Loaded from applying them
  // again.
  if (!pendingRangeLo_.empty()) SetRangeLo(pendingRangeLo_);
  if (!pendingRangeHi_.empty()) SetRangeHi(pendingRangeHi_);
  pendingRangeLo_.clear();
  pendingRangeHi_.clear();
}

// --- Host -------------------------------------------------------------------------------

void TOvcBaseEntryField::HostBeep() { MessageBeep(0); }

void TOvcBaseEntryField::HostMoveToNextField() {
  if (TForm* f = ParentForm()) f->SelectNext(this, true, true);
}

void TOvcBaseEntryField::HostMoveToPrevField() {
  if (TForm* f = ParentForm()) f->SelectNext(this, false, true);
}

void TOvcBaseEntryField::HostChanged() {
  if (OnChange) OnChange(this);
}

void TOvcBaseEntryField::HostUserCommand(uint16_t command) {
  if (OnUserCommand) OnUserCommand(this, command);
}

void TOvcBaseEntryField::HostUserValidation(uint16_t& code) {
  if (OnUserValidation) OnUserValidation(this, code);
}

int32_t TOvcBaseEntryField::HostControllerEpoch() const { return Controller() ? Controller()->Epoch() : 0; }

void TOvcBaseEntryField::HostInvalidate() {
  // Only what shows changed: a caret that moved alone is the caret's business.
  const std::string shown = model_->GetDisplayString();
  if (shown == lastPainted_ && model_->SelStart() == lastSelStart_ && model_->SelEnd() == lastSelEnd_) return;
  Invalidate();
}

// --- Text and selection -------------------------------------------------------------------

std::string TOvcBaseEntryField::Caption() const { return model_->AsString(); }

void TOvcBaseEntryField::SetCaption(const std::string& text) {
  // With or without its window the field takes the text as WM_SETTEXT gives it: a text
  // that already holds the mask's literals keeps them in place.
  SetTextMsg(text.c_str());
}

void TOvcBaseEntryField::SetEditText(const std::string& s) {
  model_->SetEditText(s);
  Invalidate();
}

void TOvcBaseEntryField::SetMaxLength(uint16_t v) {
  model_->SetMaxLength(v);
  Invalidate();
}

void TOvcBaseEntryField::SetReadOnly(bool v) {
  model_->ReadOnly = v;
  model_->AdjustOptions();
  Invalidate();
}

void TOvcBaseEntryField::SetSelection(int start, int end) {
  model_->SetSelection(start, end);
  Invalidate();
}

void TOvcBaseEntryField::SetSelStart(int v) { SetSelection(v, v); }
// The end is start plus v: v = 3 with the selection starting at 2 selects 2 to 5.
void TOvcBaseEntryField::SetSelLength(int v) { SetSelection(SelStart(), SelStart() + v); }
// Passes kMaxText as the end rather than the text's length.
void TOvcBaseEntryField::SelectAll() { SetSelection(0, TEntryFieldModel::kMaxText); }

// Reads the model's focus flag, not the window's focus.
int TOvcBaseEntryField::CurrentPosition() const { return model_->Has(efsHasFocus) ? model_->CaretPos() : -1; }

void TOvcBaseEntryField::MoveCaret(int n) {
  if (!Focused()) return;
  TEditMsg msg;
  // One ccLeft or ccRight per step: n = -3 performs ccLeft three times, n = 0 nothing.
  for (int i = 0; i < std::abs(n); ++i) Perform(n > 0 ? ccRight : ccLeft, msg);
}

void TOvcBaseEntryField::MoveCaretHome() {
  model_->CaretToHome();
  // The view goes back to the text's start; UpdateScroll is needed only while focused.
  displayOffset_ = 0;
  if (Focused()) UpdateScroll();
}

void TOvcBaseEntryField::MoveCaretToEnd() {
  model_->MoveCaretToEnd();
  if (Focused()) UpdateScroll();
}

void TOvcBaseEntryField::IncreaseValue(bool wrap, long double delta) {
  model_->IncreaseValue(wrap, delta);
  Invalidate();
}

void TOvcBaseEntryField::DecreaseValue(bool wrap, long double delta) {
  model_->DecreaseValue(wrap, delta);
  Invalidate();
}

void TOvcBaseEntryField::StartWork() {
  // Restore goes back to the text kept here; clearing focusLeft_ makes the next SetFocusMsg take
  // the full entry path with EnterFocus and the pre-edit notice.
  model_->KeepAsSaved();
  model_->SetModified(false);
  focusLeft_ = false;
}

void TOvcBaseEntryField::Restore() {
  model_->Restore();
  if (Focused()) UpdateScroll();
}

void TOvcBaseEntryField::HoldThroughFocusLoss(bool hold) {
  holdState_ = hold;
  if (!hold && !Focused()) focusLeft_ = false;  // the next entry is a whole one again
}

// --- Validation and error reports -----------------------------------------------------------

bool TOvcBaseEntryField::ValidateField(bool allowSoft) {
  // A hidden or disabled field passes without a check.
  if (!Visible() || !Enabled()) return true;
  const uint16_t code = model_->CheckValue();
  if (code == oeOk) {
    // Repaints only when the invalid mark was set before.
    if (model_->Has(efsInvalid)) Invalidate();
    model_->SetFlag(efsInvalid, false);
    return true;
  }
  // A soft failure lets the field be left: it is marked invalid and passes, with no error report.
  if (allowSoft && model_->SoftValidation) {
    model_->SetFlag(efsInvalid, true);
    Invalidate();
    return true;
  }
  if (model_->SoftValidation) model_->SetFlag(efsInvalid, true);
  // errorReported_ makes the next SetFocusMsg treat the focus coming back as re-entry after the
  // error.
  errorReported_ = true;
  if (Focused()) focusLeft_ = true;
  TOvcController* c = Controller();
  // One report is queued per controller: while another field's report is pending, this failure is
  // not posted.
  if (c == nullptr || !c->ErrorPending) {
    // The notice and its report go out together, or neither does.
    if (c != nullptr) {
      c->PostReportError(this);
      c->ErrorPending = true;
    }
    // The code travels as wParam of EFM_REPORTERROR, which WndProc hands to ReportError; a failed
    // post clears ErrorPending again.
    reportPending_ = PostMessage(Handle(), EFM_REPORTERROR, code, 0);
    if (!reportPending_ && c != nullptr) c->ErrorPending = false;
  }
  Invalidate();
  return false;
}

uint16_t TOvcBaseEntryField::ValidateSelf(bool report) {
  // Unlike ValidateField it skips only disabled fields, not hidden ones, and never touches the
  // controller's ErrorPending.
  if (!Enabled()) return oeOk;
  const bool wasInvalid = model_->Has(efsInvalid);
  const uint16_t code = model_->CheckValue();
  if (report && code != oeOk && HandleAllocated()) reportPending_ = PostMessage(Handle(), EFM_REPORTERROR, code, 0);
  // The invalid mark is set only for a soft failure; a hard failure is left to the report.
  model_->SetFlag(efsInvalid, code != oeOk && model_->SoftValidation);
  if (wasInvalid != model_->Has(efsInvalid)) Invalidate();
  return code;
}

// Posts a report for a failure only when soft validation is off.
bool TOvcBaseEntryField::IsValid() { return ValidateSelf(!model_->SoftValidation) == oeOk; }

void TOvcBaseEntryField::ReportError(uint16_t code) {
  // The posted message has arrived, so the destructor no longer has to clear ErrorPending for it.
  reportPending_ = false;
  TOvcController* c = Controller();
  if (code == oeOk) {
    if (c != nullptr) c->ErrorPending = false;
    return;
  }
  std::string text;
  // Example: code oeRangeError + 2 reads string kFirstErrorString + 2. Codes from oeCustomError up
  // take the controller's ErrorText; any other code, and a custom one without a controller, gets
  // the general entry error string.
  if (code >= oeRangeError && code <= oePartialEntry) text = GetComponentString(static_cast<uint16_t>(kFirstErrorString + code - oeRangeError));
  else if (code >= oeCustomError && c != nullptr) text = c->ErrorText;
  else text = GetComponentString(kEntryErrorString);
  if (c != nullptr) c->ErrorText = text;
  // The report stays pending while it is shown: its message box takes the focus, and a
  // field checked again on the way must not report a second time. It is done when the
  // handler returns, also when the handler throws.
  struct ReportDone {
    TOvcController* controller;
    ~ReportDone() {
      if (controller != nullptr) controller->ErrorPending = false;
    }
  } done{c};
  if (c != nullptr) c->ErrorPending = true;
  // OnError takes precedence; the controller's DoError runs only when no handler is set.
  if (OnError) OnError(this, code, text);
  else if (c != nullptr) c->DoError(this, code, text);
}

// --- Keys and mouse -------------------------------------------------------------------------

void TOvcBaseEntryField::Perform(uint16_t command, TEditMsg& msg) {
  // Without a window handle every command is dropped, so MoveCaret and WM_CLEAR do nothing before
  // the window exists.
  if (!HandleAllocated()) return;
  model_->PerformCommand(command, msg);
}

namespace {
// The character Ctrl+A types. A form may turn it into a character of its own before the
// field sees it (the recipe editor types "\xE4"); one that arrives as it is selects the
// field's whole text.
constexpr char kCtrlA = '\x01';
}  // namespace

void TOvcBaseEntryField::KeyDown(WPARAM key, bool sys) {
  // Key 0 and Shift alone give no command; with Alt, Tab and Alt itself are left to the system.
  if (key == 0 || key == VK_SHIFT) return;
  if (sys && (key == VK_TAB || key == VK_MENU)) return;
  TOvcController* c = Controller();
  // Without a controller there are no command tables, so the key is ignored.
  if (c == nullptr) return;
  // Cleared before the command runs, so CharMsg types a following WM_CHAR only if handling this
  // key sets efsKeyNotHandled again.
  model_->SetFlag(efsKeyNotHandled | efsCharAccepted, false);
  uint16_t cmd = EditsTableCell() ? c->EntryCommands().Translate(key) : c->EntryCommands().TranslateOutsideGrid(key);
  // A move between cells (Ctrl+Left, Ctrl+Right in the grid's table) that the table leaves
  // to the cell's editor moves within the text, as in any other field.
  if (cmd == ccPageLeft || cmd == ccPageRight) cmd = c->EntryCommands().TranslateOutsideGrid(key);
  // Undo acts as Restore.
  if (cmd == ccUndo) cmd = ccRestore;
  if (cmd == ccNone) return;
  // A forced insert or overtype mode ignores the Insert toggle.
  if (cmd == ccIns && (model_->ForceInsert || model_->ForceOvertype)) return;
  TEditMsg msg;
  switch (cmd) {
    // Clipboard commands go through the field's own methods, so Copy treats numeric fields as a
    // whole and Cut beeps on a read-only field.
    case ccCopy: CopyToClipboard(); break;
    case ccCut: CutToClipboard(); break;
    case ccPaste: PasteFromClipboard(); break;
    default: Perform(cmd, msg);
  }
  // Alt with a numpad digit sets both flags, so the character the system builds from an Alt+numpad
  // code reaches CharMsg.
  if (sys && key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) model_->SetFlag(efsKeyNotHandled | efsCharAccepted, true);
}

void TOvcBaseEntryField::CharMsg(char ch) {
  if (!model_->Has(efsKeyNotHandled)) return;
  // Ctrl+A selects everything unless efsCtrlCharPending is set; clearing the flags keeps the
  // character out of the text.
  if (ch == kCtrlA && !model_->Has(efsCtrlCharPending)) {
    model_->SetFlag(efsKeyNotHandled | efsCharAccepted, false);
    SelectAll();
    return;
  }
  TEditMsg msg;
  msg.Ch = ch;
  Perform(ccChar, msg);
}

void TOvcBaseEntryField::MouseDownMsg(LPARAM lParam, WPARAM keys) {
  if (!Focused()) {
    // Tells the coming SetFocusMsg that the mouse brought the focus; the selection first collapses
    // to the caret.
    enteredByMouse_ = true;
    model_->SetSelection(model_->CaretPos(), model_->CaretPos());
    SetFocus();
    // When the focus did not arrive, nothing is captured or placed.
    if (!Focused()) return;
  }
  // The capture keeps WM_MOUSEMOVE coming while dragging outside the window; WM_LBUTTONUP and
  // focus loss release it.
  SetCapture(Handle());
  TEditMsg msg;
  msg.Pos = PositionFromX(GET_X_LPARAM(lParam));
  // Shift extends the selection to the clicked position.
  msg.Shift = (keys & MK_SHIFT) != 0;
  Perform(ccMouse, msg);
}

bool TOvcBaseEntryField::SameForm(HWND wnd) const {
  TWinControl* other = FindControl(wnd);
  // A window that is no known control counts as outside the form.
  return other != nullptr && other->ParentForm() == ParentForm();
}

void TOvcBaseEntryField::SetFocusMsg(HWND losing) {
  TOvcController* c = Controller();
  model_->SetFlag(efsHasFocus, true);
  if (c != nullptr) c->EntryCommands().ResetCommandProcessor();
  // The focus is coming back after this field reported an error.
  const bool reentry = errorReported_;
  // The window losing the focus is sent a left-button-up message.
  if (reentry && losing != 0) SendMessage(losing, WM_LBUTTONUP, 0, 0);
  // Insert mode passes from field to field through the controller, unless this field forces one.
  if (!model_->ForceInsert && !model_->ForceOvertype && c != nullptr) model_->SetInsertMode(c->InsertMode);
  // When the focus returns after leaving the form or after a hold, nothing is entered again and no
  // pre-edit notice goes out; only the focus flag is set.
  const bool fromOutside = focusLeft_ && !reentry;
  if (!fromOutside) {
    const bool otherPending = c != nullptr && c->ErrorPending && !reentry;
    // The second argument is true on re-entry after this field's error or while another field's
    // report is pending; in the latter case the pre-edit notice is skipped.
    model_->EnterFocus(enteredByMouse_, reentry || otherPending);
    if (c != nullptr && !otherPending) c->PostPreEdit(this, FindControl(losing));
  } else {
    model_->SetFlag(efsHasFocus, true);
  }
  // These flags hold for one entry and are cleared here, which also ends a hold.
  enteredByMouse_ = false;
  errorReported_ = false;
  focusLeft_ = false;
  holdState_ = false;
  carets_.SetInsertMode(model_->InsertMode());
  carets_.SetLinked(true);
  carets_.SetVisible(true);
  UpdateScroll();
  Invalidate();
}

void TOvcBaseEntryField::KillFocusMsg(HWND gaining) {
  // A null gaining window, or one on another form, counts as leaving the form.
  const bool staysInForm = gaining != 0 && SameForm(gaining);
  if (!staysInForm || holdState_) focusLeft_ = true;
  carets_.SetVisible(false);
  carets_.SetLinked(false);
  if (GetCapture() == Handle()) ReleaseCapture();
  if (holdState_) {
    // Back in a moment as it is: the return finds focus-left set and enters nothing again.
    model_->SetFlag(efsHasFocus, false);
    Invalidate();
    return;
  }
  TOvcController* c = Controller();
  // Hands the field's insert mode back to the controller unless the field forces one.
  if (!model_->ForceInsert && !model_->ForceOvertype && c != nullptr) c->InsertMode = model_->InsertMode();
  // Validation runs only when the focus stays in the form and this field has not already reported;
  // a modified field stops being uninitialized.
  if (!errorReported_ && staysInForm) {
    if (model_->Modified()) model_->Uninitialized = false;
    // Moving to one of the controller's special controls checks the value with user validation
    // suppressed and puts the modified flag back, so no report results.
    if (c != nullptr && c->IsSpecialControl(gaining)) {
      const bool modified = model_->Modified();
      model_->SetFlag(efsSuppressUserValidation, true);
      model_->ValidateValue();
      model_->SetFlag(efsSuppressUserValidation, false);
      model_->SetModified(modified);
    } else {
      // A soft failure lets the focus go; a hard one posts its report.
      ValidateField(true);
    }
  }
  model_->ExitFocus(staysInForm);
  // displayOffset_ resets only when the focus stays in the form.
  if (staysInForm) displayOffset_ = 0;
  if (staysInForm && c != nullptr) c->PostPostEdit(this, FindControl(gaining));
  Invalidate();
}

// --- Clipboard and window text ------------------------------------------------------------

void TOvcBaseEntryField::CopyToClipboard() {
  const int s = model_->SelStart(), e = model_->SelEnd();
  // An empty selection copies nothing and leaves the clipboard as it was.
  if (e <= s) return;
  const std::string shown = model_->GetDisplayString();
  const std::string& raw = model_->EditText();
  std::string out;
  for (int i = s; i < e && i < static_cast<int>(shown.size()); ++i) {
    const char r = i < static_cast<int>(raw.size()) ? raw[static_cast<size_t>(i)] : 0;
    // Where the raw edit text holds a control character (1 to 31) that character is copied,
    // elsewhere what the display shows; the loop stops at the display string's end.
    out += (r > 0 && r < ' ') ? r : shown[static_cast<size_t>(i)];
  }
  // A numeric field copies its whole display string, whatever is selected.
  if (model_->FieldKind() == fkNumeric) out = model_->GetDisplayString();
  SetClipboardText(out);
}

void TOvcBaseEntryField::CutToClipboard() {
  if (model_->ReadOnly) {
    MessageBeep(0);
    return;
  }
  // Copies first, before the cut removes the selection.
  CopyToClipboard();
  TEditMsg msg;
  Perform(ccCut, msg);
}

// The field holds one line: a pasted text's line breaks and tabs come in as blanks, so that
// lines copied from a document or cells from a table stay apart as words.
void TOvcBaseEntryField::PasteFromClipboard() {
  // Nothing happens unless the clipboard holds text.
  if (!IsClipboardFormatAvailable(CF_TEXT)) return;
  TEditMsg msg;
  msg.Text = OneEntryLine(GetClipboardText());
  Perform(ccPaste, msg);
}

void TOvcBaseEntryField::SetTextMsg(const char* text) {
  // Window text is the program's own: it reaches a read-only field too, through the same
  // checks (and the same folding to one line) as pasted text.
  model_->SetSelection(0, TEntryFieldModel::kMaxText);
  TEditMsg msg;
  msg.Text = OneEntryLine(text != nullptr ? text : "");
  // The state is saved so the focus bit can be set for the edit and put back afterwards.
  const uint32_t keep = model_->State();
  model_->SetFlag(efsHasFocus, true);  // the edit runs as on a focused field
  // Other fields are emptied and pasted from the start; a numeric field pastes over the whole
  // selection.
  if (model_->FieldKind() != fkNumeric) {
    TEditMsg del;
    model_->ExecuteEdit(ccCut, del);
    model_->CaretToHome();
  }
  model_->ExecuteEdit(ccPaste, msg);
  model_->SetFlag(efsHasFocus, (keep & efsHasFocus) != 0);
  // An unfocused field's caret goes back to the start.
  if (!Focused()) model_->CaretToHome();
  Invalidate();
}

// --- Context menu ---------------------------------------------------------------------------

void TOvcBaseEntryField::ShowContextMenu(int x, int y) {
  // Takes the focus first when it can.
  if (!Focused() && CanFocus()) SetFocus();
  // A PopupMenu set on the field is shown instead of the built-in menu.
  if (PopupMenu != nullptr) {
    TPoint p = ClientToScreen(TPoint{x, y});
    PopupMenu->Popup(p.X, p.Y);
    return;
  }
  // A new menu each time; assigning it frees the one shown before.
  contextMenu_ = std::make_unique<TPopupMenu>(nullptr);
  const bool sel = SelLength() > 0, ro = model_->ReadOnly;
  // Select All is offered only when the selection is shorter than the edit text.
  const bool canAll = SelLength() < static_cast<int>(model_->EditText().size());
  struct Item {
    int offset;
    bool enabled;
    std::function<void()> run;
  };
  // Offsets pick captions after kMenuStrings and -1 makes a separator; commands go out as window
  // messages, so they take the same path through WndProc as messages from outside.
  const Item items[] = {
      {0, model_->Modified(), [this] { Restore(); }},
      {-1, true, nullptr},
      {1, sel && !ro, [this] { SendMessage(Handle(), WM_CUT, 0, 0); }},
      {2, sel, [this] { SendMessage(Handle(), WM_COPY, 0, 0); }},
      {3, !ro && IsClipboardFormatAvailable(CF_TEXT), [this] { SendMessage(Handle(), WM_PASTE, 0, 0); }},
      {4, sel && !ro, [this] { SendMessage(Handle(), WM_CLEAR, 0, 0); }},
      {-1, true, nullptr},
      {5, canAll, [this] { SendMessage(Handle(), EM_SETSEL, 0, static_cast<LPARAM>(kAllText)); }},
  };
  for (const Item& it : items) {
    // Created with contextMenu_ as owner, then added to its items.
    auto* mi = new TMenuItem(contextMenu_.get());
    mi->SetCaption(it.offset < 0 ? "-" : GetComponentString(static_cast<uint16_t>(kMenuStrings + it.offset)));
    mi->SetEnabled(it.enabled);
    if (it.run) mi->OnClick = [run = it.run](TObject*) { run(); };
    contextMenu_->Items()->Add(mi);
  }
  const TPoint p = ClientToScreen(TPoint{x, y});
  contextMenu_->Popup(p.X, p.Y);
}

// --- Window procedure -----------------------------------------------------------------------

LRESULT TOvcBaseEntryField::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFOCUS:
      // On focus entry the base runs first, then the field; on focus exit the field runs before
      // the base.
      TOvcBase::WndProc(msg, wParam, lParam);
      SetFocusMsg(static_cast<HWND>(wParam));
      return 0;
    case WM_KILLFOCUS:
      KillFocusMsg(static_cast<HWND>(wParam));
      TOvcBase::WndProc(msg, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      TOvcBase::WndProc(msg, wParam, lParam);
      KeyDown(wParam, msg == WM_SYSKEYDOWN);
      return 0;
    case WM_CHAR:
      TOvcBase::WndProc(msg, wParam, lParam);
      CharMsg(static_cast<char>(wParam));
      return 0;
    // Arrow keys and characters stay with the field; Tab is not asked for.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Reports the background as erased without drawing it.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      TOvcBase::WndProc(msg, wParam, lParam);
      MouseDownMsg(lParam, wParam);
      return 0;
    case WM_LBUTTONDBLCLK: {
      TOvcBase::WndProc(msg, wParam, lParam);
      TEditMsg m;
      m.Pos = PositionFromX(GET_X_LPARAM(lParam));
      // A double click acts only on a focused field.
      if (Focused()) Perform(ccDblClk, m);
      return 0;
    }
    case WM_MOUSEMOVE: {
      TOvcBase::WndProc(msg, wParam, lParam);
      // Drags the selection only while this window holds the capture and the left button is down.
      if (GetCapture() == Handle() && (wParam & MK_LBUTTON)) {
        TEditMsg m;
        m.Pos = PositionFromX(GET_X_LPARAM(lParam));
        Perform(ccMouseMove, m);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == Handle()) ReleaseCapture();
      return TOvcBase::WndProc(msg, wParam, lParam);
    case WM_RBUTTONUP:
      ShowContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_COPY: CopyToClipboard(); return 0;
    case WM_CUT: CutToClipboard(); return 0;
    case WM_PASTE: PasteFromClipboard(); return 0;
    case WM_CLEAR: {
      TEditMsg m;
      Perform(ccCut, m);
      return 0;
    }
    case WM_SETTEXT: SetTextMsg(reinterpret_cast<const char*>(lParam)); return 1;
    // Start in the low word, end in the high word.
    case EM_GETSEL: return MAKELPARAM(model_->SelStart(), model_->SelEnd());
    case EM_SETSEL: {
      const int s = static_cast<int>(wParam), e = static_cast<int>(lParam);
      // Start after end leaves the selection as it was, but the field still repaints.
      if (wParam == kAllText) model_->SetSelection(model_->CaretPos(), model_->CaretPos());
      else if (s == 0 && static_cast<WPARAM>(e) == kAllText) model_->SelectAll();
      else if (s <= e) model_->SetSelection(s, e);
      Invalidate();
      return 0;
    }
    case EM_GETMODIFY: return model_->Modified() ? 1 : 0;
    // wParam is read as signed: 1 and above mark the text modified, 0 and negative values clear
    // the mark.
    case EM_SETMODIFY: model_->SetModified(static_cast<intptr_t>(wParam) >= 1); return 0;
    case EFM_REPORTERROR: ReportError(static_cast<uint16_t>(wParam)); return 0;
    case EFM_GETDATASIZE: return model_->DataSize();
    case CM_ENABLEDCHANGED: Invalidate(); return TOvcBase::WndProc(msg, wParam, lParam);
    case CM_FONTCHANGED:
      if (Focused()) UpdateScroll();
      Invalidate();
      return TOvcBase::WndProc(msg, wParam, lParam);
    // Returns 0 without passing the message to the base.
    case CM_DIALOGCHAR: return 0;
    default: return TOvcBase::WndProc(msg, wParam, lParam);
  }
}

}  // namespace controls
