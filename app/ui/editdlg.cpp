// The recipe editor's form: creation, its header fields, the ingredient grid and the
// OK path. Text tools and picture/sound commands are in editdlg_tools.cpp, the record
// transfer in recipe_transfer.cpp.
#include "app/ui/editdlg.h"

#include <optional>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/support_lists.h"
#include "app/startup_settings.h"
#include "app/trace.h"
#include "app/ui/catform.h"
#include "recipe/recipe_text.h"
#include "controls/command_codes.h"
#include "controls/ui/controller.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table_cells.h"
#include "platform/base/dialogs.h"
#include "platform/base/profile.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/messaging.h"
#include "recipe/quantity.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;
using controls::TOvcCellData;
using controls::TOvcCellDataKind;

// Set by the constructor and cleared by the destructor only while it still points at that editor;
// Quantities() reads it to take the unit system from the editor's US/Metric buttons.
Teditdlg* editdlg = nullptr;

// A function-local static made on first call and shared by every caller, so the hooks set on it
// elsewhere are the ones RunLink and the row, close and link handlers here call; an empty hook is
// skipped, or reported as "not available" by RunLink.
EditorLinks& TheEditorLinks() {
  static EditorLinks links;
  return links;
}

namespace {

// Section of the settings file that holds the grid's column widths, read in FormCreate and written
// back in FormDestroy.
constexpr const char* kWindowSection = "Window";
constexpr std::array<const char*, 4> kColumnKeys = {"Col1", "Col2", "Col3", "Col4"};
// Widths used when a key is absent, and also when a stored width is zero or negative.
constexpr std::array<int, 4> kColumnDefaults = {130, 192, 159, 113};
// Grid column indices; rows 1..kEditorLines hold the lines, and the ReCalc column is worked out
// from the quantity and is read-only.
constexpr int kColQty = 0, kColName = 1, kColPrep = 2, kColReCalc = 3;
// Longest third-key heading shown unchanged: FormShow squeezes a longer one, e.g. "Main
// Ingredient" (15 characters) loses its space to "MainIngredient" and is cut to "MainIngr".
constexpr int kHeadingWidth = 8;

// User commands of the controller's "Grid" and "Default" tables.
constexpr uint16_t kCmdUp = 256, kCmdDown = 257, kCmdOk = 258, kCmdPrepMemo = 259;
constexpr uint16_t kCmdDeleteLine = 260, kCmdInsertLine = 261, kCmdAccent = 262;
// The same character value that Ctrl+E types through the swap table below; kCmdAccent appends it
// to an ingredient name.
constexpr char kAccentE = static_cast<char>(233);

// Cell data pointing at the editor's own string with N + 1 as its size, so the table reads and
// edits the array entry in place.
template <std::size_t N>
TOvcCellData Lend(storage::ShortString<N>& s) {
  return {&s, TOvcCellDataKind::cdShortString, N + 1};
}

// Trims blanks with the cookbook's own rule.
std::string Trim(const std::string& s) { return storage::TrimBlanks(s); }

// The program's quantity context with this editor's unit system (the program's switch
// hook takes the rest as each operation begins).
recipe::QuantityContext& Quantities() {
  // The shared context is taken fresh on every call, and its unit system is set from the editor's
  // US button each time, so it follows a change of the radio buttons without any other step; with
  // no editor the setting is left as it was.
  recipe::QuantityContext& ctx = recipe::ProgramQuantityContext();
  if (editdlg != nullptr) ctx.USButton = editdlg->USButton->Checked();
  return ctx;
}

}  // namespace

// The cell and table classes are registered and the handlers entered in the event table before
// LoadLayout builds the controls from "EDITDLG"; FindControls then picks up the built controls,
// and the global pointer is set last.
Teditdlg::Teditdlg(TComponent* owner) : TForm(owner) {
  controls::RegisterEntryFieldClasses();
  controls::RegisterTableClasses();
  BindEvents();
  LoadLayout("EDITDLG");
  FindControls();
  editdlg = this;
}

// Writes the column widths through FormDestroy before the global pointer is released.
Teditdlg::~Teditdlg() {
  FormDestroy(this);
  if (editdlg == this) editdlg = nullptr;
}

// Looks up each control of the loaded layout by name; FormCreate runs it again so the pointers are
// set whichever way the form was created.
void Teditdlg::FindControls() {
  editname = Find<controls::TOvcPictureField>("editname");
  combocategory = Find<TComboBox>("combocategory");
  Label3 = Find<TLabel>("Label3");
  editmaining = Find<controls::TOvcPictureField>("editmaining");
  editservings = Find<controls::TOvcPictureField>("editservings");
  EditYield = Find<TComboBox>("EditYield");
  editrecalc = Find<controls::TOvcPictureField>("editrecalc");
  dao = Find<controls::TOvcPictureField>("dao");
  editPrepTime = Find<controls::TOvcPictureField>("editPrepTime");
  USButton = Find<TRadioButton>("USButton");
  MetricButton = Find<TRadioButton>("MetricButton");
  EditNote = Find<TMemo>("EditNote");
  Picture = Find<TButton>("Picture");
  SoundButton = Find<TButton>("SoundButton");
  BmpBtn = Find<TButton>("BmpBtn");
  WavBtn = Find<TButton>("WavBtn");
  HintPanel = Find<TPanel>("HintPanel");
  Panel5 = Find<TPanel>("Panel5");
  markbox = Find<TCheckBox>("markbox");
  picturecheckbox = Find<TCheckBox>("picturecheckbox");
  soundcheckbox = Find<TCheckBox>("soundcheckbox");
  tabs = Find<TPageControl>("tabs");
  TabSheet1 = Find<TTabSheet>("TabSheet1");
  TabSheet2 = Find<TTabSheet>("TabSheet2");
  IngredientTable = Find<controls::TOvcTable>("IngredientTable");
  editpreparation = Find<TMemo>("editpreparation");
  editpreparation2 = Find<TMemo>("editpreparation2");
  OvcTCPictureField1 = Find<controls::TOvcTCPictureField>("OvcTCPictureField1");
  OvcTCPictureField2 = Find<controls::TOvcTCPictureField>("OvcTCPictureField2");
  OvcTCPictureField5 = Find<controls::TOvcTCPictureField>("OvcTCPictureField5");
  OvcTCPictureField3 = Find<controls::TOvcTCPictureField>("OvcTCPictureField3");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
  SpellBtn = Find<TButton>("SpellBtn");
  ShopButton = Find<TButton>("ShopButton");
  spellcheckprep = Find<TButton>("spellcheckprep");
  Menucapword = Find<TMenuItem>("Menucapword");
  SPF = Find<TMenuItem>("SPF");
  autoguess = Find<TMenuItem>("autoguess");
  AutoConnect1 = Find<TMenuItem>("AutoConnect1");
  dbl = Find<TMenuItem>("dbl");
  dwl = Find<TMenuItem>("dwl");
}

// Registers a handler for each event name the layout can use. The three helpers wrap member
// functions: notify for plain events, keys for key-down events, and link for menu and toolbar
// commands carried out through an EditorLinks hook, with the command's name for the hint when that
// hook is empty.
void Teditdlg::BindEvents() {
  TEventTable& e = Events();
  auto notify = [&](const char* name, void (Teditdlg::*m)(TObject*)) {
    e.Add<TNotifyEvent>(name, [this, m](TObject* s) { (this->*m)(s); });
  };
  auto keys = [&](const char* name, void (Teditdlg::*m)(TObject*, uint16_t&, TShiftState)) {
    e.Add<TKeyEvent>(name, [this, m](TObject* s, uint16_t& k, TShiftState sh) { (this->*m)(s, k, sh); });
  };
  auto link = [&](const char* name, platform::ProgramHook<void()> EditorLinks::*member, const char* command) {
    e.Add<TNotifyEvent>(name, [this, member, command](TObject*) { RunLink(TheEditorLinks().*member, command); });
  };
  notify("FormCreate", &Teditdlg::FormCreate);
  // The layout's FormDestroy event does nothing; FormDestroy's own guard makes a second run return
  // at once.
  e.Add<TNotifyEvent>("FormDestroy", [](TObject*) {});  // written by the destructor
  notify("FormShow", &Teditdlg::FormShow);
  notify("FormActivate", &Teditdlg::FormActivate);
  e.Add<TCloseEvent>("FormClose", [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
  keys("FormKeyDown", &Teditdlg::FormKeyDown);
  e.Add<TKeyPressEvent>("FormKeyPress", [this](TObject* s, char& k) { FormKeyPress(s, k); });
  e.Add<TKeyPressEvent>("editnameKeyPress", [this](TObject* s, char& k) { editnameKeyPress(s, k); });
  notify("OKBtnClick", &Teditdlg::OKBtnClick);
  notify("editnameenter", &Teditdlg::editnameenter);
  notify("editPreparationEnter", &Teditdlg::editPreparationEnter);
  notify("editnameExit", &Teditdlg::editnameExit);
  notify("editfieldexit", &Teditdlg::editfieldexit);
  notify("combocategoryExit", &Teditdlg::combocategoryExit);
  notify("combocategoryDblClick", &Teditdlg::combocategoryDblClick);
  notify("EditYieldDblClick", &Teditdlg::EditYieldDblClick);
  keys("combocategoryKeyDown", &Teditdlg::combocategoryKeyDown);
  keys("EditYieldKeyDown", &Teditdlg::EditYieldKeyDown);
  keys("EditNoteKeyDown", &Teditdlg::EditNoteKeyDown);
  keys("IngredientTableKeyDown", &Teditdlg::IngredientTableKeyDown);
  // Only the button matters to the handler; shift state and position are dropped.
  e.Add<TMouseEvent>("IngredientTableMouseDown", [this](TObject*, TMouseButton b, TShiftState, int, int) {
    IngredientTableMouseDown(b);
  });
  e.Add<controls::TUserCommandEvent>("NonIngredientTableUserCommand",
                                     [this](TObject* s, uint16_t c) { NonIngredientTableUserCommand(s, c); });
  e.Add<controls::TCellDataNotifyEvent>(
      "IngredientTableGetCellData",
      [this](TObject* s, int32_t r, int32_t c, TOvcCellData& d, controls::TOvcCellDataPurpose p) {
        IngredientTableGetCellData(s, r, c, d, p);
      });
  e.Add<controls::TCellAttrNotifyEvent>("IngredientTableGetCellAttributes",
                                        [this](TObject* s, int32_t r, int32_t c, controls::TOvcCellAttributes& a) {
                                          IngredientTableGetCellAttributes(s, r, c, a);
                                        });
  e.Add<controls::TCellMovingNotifyEvent>("IngredientTableActiveCellMoving",
                                          [this](TObject* s, uint16_t cmd, int32_t& r, int32_t& c) {
                                            IngredientTableActiveCellMoving(s, cmd, r, c);
                                          });
  e.Add<controls::TColNotifyEvent>("IngredientTableLeavingColumn",
                                   [this](TObject* s, int32_t c) { IngredientTableLeavingColumn(s, c); });
  e.Add<controls::TRowNotifyEvent>("IngredientTableLeavingRow",
                                   [this](TObject* s, int32_t r) { IngredientTableLeavingRow(s, r); });
  e.Add<controls::TRowNotifyEvent>("IngredientTableEnteringRow",
                                   [this](TObject* s, int32_t r) { IngredientTableEnteringRow(s, r); });
  e.Add<controls::TCellNotifyEvent>("IngredientTableActiveCellChanged", [this](TObject* s, int32_t r, int32_t c) {
    IngredientTableActiveCellChanged(s, r, c);
  });
  e.Add<controls::TUserCommandEvent>("IngredientTableUserCommand",
                                     [this](TObject* s, uint16_t c) { IngredientTableUserCommand(s, c); });
  e.Add<controls::TCellNotifyEvent>("IngredientTableDoneEdit",
                                    [this](TObject* s, int32_t r, int32_t c) { IngredientTableDoneEdit(s, r, c); });
  notify("InsertIngredientLine1Click", &Teditdlg::InsertIngredientLine1Click);
  notify("DeleteIngredientLine1Click", &Teditdlg::DeleteIngredientLine1Click);
  notify("DropNutritionConnection1Click", &Teditdlg::DropNutritionConnection1Click);
  notify("editservingsexit", &Teditdlg::editservingsexit);
  notify("SwitchServings1Click", &Teditdlg::SwitchServings1Click);
  notify("MenucapwordClick", &Teditdlg::MenucapwordClick);
  notify("Reformat1Click", &Teditdlg::Reformat1Click);
  notify("SPFClick", &Teditdlg::SPFClick);
  notify("autoguessClick", &Teditdlg::autoguessClick);
  notify("AutoConnect1Click", &Teditdlg::AutoConnect1Click);
  notify("ReorderIngredients1Click", &Teditdlg::ReorderIngredients1Click);
  notify("EditDescriptionsList1Click", &Teditdlg::EditDescriptionsList1Click);
  notify("ColumnConfiguration1Click", &Teditdlg::ColumnConfiguration1Click);
  notify("Exit1Click", &Teditdlg::Exit1Click);
  notify("BmpBtnClick", &Teditdlg::BmpBtnClick);
  notify("WavBtnClick", &Teditdlg::WavBtnClick);
  notify("PictureClick", &Teditdlg::PictureClick);
  notify("SoundButtonClick", &Teditdlg::SoundButtonClick);
  notify("dblClick", &Teditdlg::dblClick);
  notify("dwlClick", &Teditdlg::dwlClick);
  link("SpeedButton20Click", &EditorLinks::PrinterSetup, "Printer Setup");
  link("PrintPreview1Click", &EditorLinks::PrintPreview, "Print Preview");
  link("Print1Click", &EditorLinks::Print, "Print");
  link("SpeedButton6Click", &EditorLinks::PrintCard3x5, "Avery 3x5 Index Card Print");
  link("PrintAvery3x5Card1Click", &EditorLinks::PrintCard3x5, "Avery 3x5 Index Card Print");
  link("Avery3x5IndexCardPrint1Click", &EditorLinks::PrintCard4x6, "Avery 4x6 Index Card Print");
  link("PrintCustom1Click", &EditorLinks::PrintCustom, "Custom Print");
  link("CalcNutritionalValues1Click", &EditorLinks::CalcNutrition, "Calc Nutritional Values");
  link("NutritionLink1Click", &EditorLinks::NutritionLink, "Nutrition Link");
  link("EditNutritionalData1Click", &EditorLinks::EditNutritionalData, "Edit Nutritional Data");
  link("EditCoupons1Click", &EditorLinks::EditCoupons, "Edit Coupons");
  link("ShopButtonClick", &EditorLinks::AddToShoppingList, "Add to Shopping List");
  link("EditShoppingList1Click", &EditorLinks::EditShoppingList, "Edit the shopping list");
  link("SpellCheck1Click", &EditorLinks::SpellCheck, "SpellCheck");
  link("spellcheckprepClick", &EditorLinks::SpellCheckPreparation, "Spell Check Preparation");
  link("Contents1Click", &EditorLinks::Help, "Help Contents");
  link("TopicSearch1Click", &EditorLinks::HelpIndex, "Topic Search");
  link("Glossary1Click", &EditorLinks::Glossary, "Glossary");
  link("About1Click", &EditorLinks::About, "About");
  link("DefaultsOptions1Click", &EditorLinks::Options, "Defaults/Options");
  notify("EditorColor1Click", &Teditdlg::EditorColor1Click);
  notify("NutriLinkColor1Click", &Teditdlg::NutriLinkColor1Click);
  notify("Edi1Click", &Teditdlg::Edi1Click);
  notify("FormResize", &Teditdlg::FormResize);
}

// Runs the hook if one is set; otherwise the person sees the command's name in the hint panel and
// nothing else happens.
void Teditdlg::RunLink(const std::function<void()>& link, const std::string& command) {
  if (link) link();
  else SetHint(command + ": not available in this version yet");
}

// While a warning is held, a new hint is kept instead of shown, and EndHintWarning shows the last
// one kept.
void Teditdlg::SetHint(const std::string& text) {
  if (warningHeld_) hintAfterWarning_ = text;
  else HintPanel->SetCaption(text);
}

// Shows a warning in red with a beep for kWarningMs. The timer is made on first use and owned by
// the form.
void Teditdlg::ShowHintWarning(const std::string& text) {
  if (warningTimer_ == nullptr) {
    warningTimer_ = new TTimer(this);
    warningTimer_->SetInterval(kWarningMs);
    warningTimer_->OnTimer = [this](TObject*) { EndHintWarning(); };
  }
  // The panel's own colour is saved only when no warning is held, so a second warning that arrives
  // during the first does not save red as the colour to go back to.
  if (!warningHeld_) {
    hintColor_ = HintPanel->Font().Color;
    hintAfterWarning_.clear();
  }
  TFont red = HintPanel->Font();
  red.Color = clRed;
  HintPanel->SetFont(red);
  HintPanel->SetCaption(text);
  warningHeld_ = true;
  MessageBeep(0);
  // Turning the timer off and on restarts the countdown, so each new warning gets the full
  // interval.
  warningTimer_->SetEnabled(false);
  warningTimer_->SetEnabled(true);
}

// Stops the timer and puts back the saved colour; the warning text stays on the panel unless a
// hint arrived while it was shown.
void Teditdlg::EndHintWarning() {
  warningTimer_->SetEnabled(false);
  if (!warningHeld_) return;
  warningHeld_ = false;
  TFont restored = HintPanel->Font();
  restored.Color = hintColor_;
  HintPanel->SetFont(restored);
  if (!hintAfterWarning_.empty()) HintPanel->SetCaption(hintAfterWarning_);
}

// ---- life cycle ----

void Teditdlg::FormCreate(TObject*) {
  // Reads the four column widths, falling back to the built-in width when a stored one is not
  // positive.
  FindControls();
  const TIniFile ini(kSettingsFile);
  for (int c = 0; c < 4; ++c) {
    const int width = ini.ReadInteger(kWindowSection, kColumnKeys[c], kColumnDefaults[c]);
    IngredientTable->SetColumnWidth(c, width > 0 ? width : kColumnDefaults[c]);
  }
  // The name and preparation cell editors get their own key and change handlers; the quantity cell
  // editor gets only the grid's user commands below.
  for (controls::TOvcTCPictureField* cell : {OvcTCPictureField2, OvcTCPictureField5})
    cell->EditField().OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { CellEditorKeyDown(s, k, sh); };
  OvcTCPictureField2->EditField().OnChange = [this](TObject* s) { IngredientNameChange(s); };
  OvcTCPictureField5->EditField().OnChange = [this](TObject* s) { PreparationChange(s); };
  // The grid's user commands (Up, Down, Ctrl+Y ...) come from the cell being edited too.
  for (controls::TOvcTCPictureField* cell : {OvcTCPictureField1, OvcTCPictureField2, OvcTCPictureField5})
    cell->EditField().OnUserCommand = [this](TObject* s, uint16_t c) { IngredientTableUserCommand(s, c); };
  // The designed bounds are taken before ApplyEditorFont can change them; the font is applied only
  // when a saved editor font or a non-default background colour asks for it.
  RememberDesignedBounds();
  if (Options.FontSaved[kEditorFont] || Options.EditBackColor != kColorWindow) ApplyEditorFont();
}

// Returns at once once IngredientTable has been cleared, which happens at the end of the first
// run, so the widths and the trace are written once even if the layout and the destructor both
// call this.
void Teditdlg::FormDestroy(TObject*) {
  if (IngredientTable == nullptr) return;
  TIniFile ini(kSettingsFile);
  for (int c = 0; c < 4; ++c) ini.WriteInteger(kWindowSection, kColumnKeys[c], IngredientTable->ColumnWidth(c));
  TraceDestroying("EditDlg");
  IngredientTable = nullptr;
}

// Starts each showing on the first line's quantity cell with the first line at the top, and the
// focus in the name field.
void Teditdlg::FormShow(TObject*) {
  IngredientTable->SetActiveCell(1, 0);
  IngredientTable->SetTopRow(1);
  editname->SetFocus();
  std::string heading = storage::ThirdKeyHeading;
  // A blank third-key heading is replaced by the default, and the default is stored back so later
  // hints (editnameenter) use it too.
  if (Trim(heading).empty()) {
    heading = storage::kDefaultThirdKeyHeading;
    storage::ThirdKeyHeading = heading;
  } else if (heading.size() > static_cast<size_t>(kHeadingWidth)) {
    std::string packed;
    for (char c : heading)
      if (c != ' ') packed += c;
    heading = packed.substr(0, kHeadingWidth);
  }
  Label3->SetCaption(LiteralCaption(heading));
}

// Runs each time the window becomes active. It shows "Caps" when capitalising is on and applies
// the matching case masks to the fields.
void Teditdlg::FormActivate(TObject*) {
  const bool capitals = Menucapword->Checked();
  Panel5->SetCaption(capitals ? "Caps" : "");
  ApplyCaseMasks(capitals);
  // Enter and thumb tracking are always on; Tab moving between cells follows the settings'
  // UseTabs, switched off again when that is false.
  controls::TOvcTblOptionSet options = IngredientTable->Options() | controls::otoEnterToArrow | controls::otoThumbTrack;
  if (Options.UseTabs) options |= controls::otoTabToArrow;
  else options &= ~controls::otoTabToArrow;
  IngredientTable->SetOptions(options);
  USButton->SetChecked(USMeasures());
  MetricButton->SetChecked(!USMeasures());
  // A value the fields are not expected to hold, so the editservingsexit call below counts both
  // fields as changed and recalculates with its notices.
  rememberedServings_ = "\x01";
  rememberedReCalc_ = "\x01";
  // The window becoming active again (after a dialog of its own, a click elsewhere)
  // recomputes the column quietly: the quantities were told of when it was opened.
  std::optional<recipe::QuantityDisplay> quiet;
  // The optional lives to the end of this method, so it covers the editservingsexit call below;
  // FormClose clears activatedThisShowing_ so the next showing's first activation is not quiet.
  if (activatedThisShowing_) quiet.emplace(Quantities());
  activatedThisShowing_ = true;
  editservingsexit(this);
}

// Leaving without OK keeps the text of a cell still being edited (see KeepCellEditQuietly).
// The nutrient database window works on this session's lines, so it closes with the
// editor, and the next session enters its own first row afresh.
void Teditdlg::FormClose(TObject*, TCloseAction& Action) {
  // Leaving by any route but OK stores a cell still being edited without feeding the lists; if the
  // table will not store it, the close is cancelled and the editor stays open.
  if (ModalResult != mrOk && !KeepCellEditQuietly()) {
    Action = TCloseAction::caNone;
    return;
  }
  // Forgets the row entered, so the next session's first row is reported to LineEntered again even
  // if it has the same number.
  enteredRow_ = -1;
  activatedThisShowing_ = false;
  if (TheEditorLinks().EditorClosed) TheEditorLinks().EditorClosed();
}

// Stops the cell edit with its text stored, while cellEditFeedsLists_ is false so
// IngredientTableDoneEdit does not link the name or remember the preparation. True when nothing
// was being edited or the text was stored.
bool Teditdlg::KeepCellEditQuietly() {
  if (!IngredientTable->InEditingState()) return true;
  cellEditFeedsLists_ = false;
  const bool stored = IngredientTable->StopEditingState(true);
  cellEditFeedsLists_ = true;
  return stored;
}

namespace {

// Control characters the editor types as characters of their own (Ctrl+A "ä", Ctrl+E "é",
// Ctrl+F the florin sign, Ctrl+L "£", Ctrl+O "°", Ctrl+U "û", Ctrl+Backspace "¿").
struct Swap {
  char from;
  // Unsigned because the characters typed are above 127.
  unsigned char to;
};
constexpr Swap kSwaps[] = {{1, 228}, {5, 233}, {6, 131}, {12, 163}, {15, 176}, {21, 251}, {127, 191}};
// Adding this to a control code gives its letter's key code: Ctrl+E is 5, and 5 + 64 = 69, the
// code of 'E'.
constexpr char kCtrlLetterBase = 'A' - 1;

}  // namespace

// True when the key, pressed with Ctrl, is one the swap table turns into a character of its own.
bool Teditdlg::TypesOwnCharacter(uint16_t key) {
  for (const Swap& s : kSwaps)
    if (s.from + kCtrlLetterBase == key) return true;
  return false;
}

// The first matching control character is replaced by its table character; other keys pass through
// unchanged.
void Teditdlg::FormKeyPress(TObject*, char& Key) {
  for (const Swap& s : kSwaps)
    if (Key == s.from) {
      Key = static_cast<char>(s.to);
      return;
    }
}

// True when no cell was being edited or its text was stored; callers that stop on false leave the
// person in the cell.
bool Teditdlg::EndCellEdit() {
  return !IngredientTable->InEditingState() || IngredientTable->StopEditingState(true);
}

// The lines are compacted with row-entry notices off, so LineEntered is not told of each row the
// compaction moves through; the dialog closes with OK only if the recipe fits the stored record.
void Teditdlg::OKBtnClick(TObject*) {
  if (!EndCellEdit()) return;
  if (!editname->Focused()) editname->SetFocus();
  rowEntryAttached_ = false;
  CompactEditorLines();
  rowEntryAttached_ = true;
  IngredientTable->InvalidateTable();
  if (RecipeFitsRecord()) ModalResult = mrOk;
}

// The recipe must fit the stored record: refused here, with the editor open and every
// edit kept, instead of failing once the dialog has closed.
bool Teditdlg::RecipeFitsRecord() {
  // A trial conversion: the editor's contents go into the current recipe with its ingredient
  // count, the fit is checked, and the saved record is put back whatever the result, so the check
  // leaves CurRecipe as it was. An empty error text means it fits.
  const storage::TRecipeRec saved = storage::CurRecipe;
  EditorToRecipe();
  storage::CurRecipe.IngCount = static_cast<uint16_t>(storage::CountIngredientLines(storage::CurRecipe));
  const std::string problem = storage::RecipeFitError(storage::CurRecipe);
  storage::CurRecipe = saved;
  if (problem.empty()) return true;
  Dialogs().MessageBox(problem + "\rShorten the notes, the preparation text or the ingredient lines.", "",
                       MessageKind::Warning, MessageButtons::OK);
  return false;
}

// Resets the current recipe to a blank record (note, preparation and ingredient count of one,
// directions ending at once), clears the three check boxes and loads that record into the editor
// with CriteriaMode forced on, then put back.
void Teditdlg::SpellBtnClick(TObject*) {
  EndCellEdit();
  storage::CurRecipe = storage::TRecipeRec{};
  storage::CurRecipe.NoteLen = 1;
  storage::CurRecipe.IngCount = 1;
  storage::CurRecipe.PrepLen = 1;
  storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
  markbox->SetChecked(false);
  picturecheckbox->SetChecked(false);
  soundcheckbox->SetChecked(false);
  const bool was = CriteriaMode;
  CriteriaMode = true;
  RecipeToEditor();
  CriteriaMode = was;
  IngredientTable->InvalidateTable();
  Invalidate();
}

// Checks the record's fit as OK does, without compacting the lines first.
void Teditdlg::Exit1Click(TObject*) {
  EndCellEdit();
  editname->SetFocus();
  if (RecipeFitsRecord()) ModalResult = mrOk;
}

// ---- header fields ----

void Teditdlg::editnameenter(TObject* Sender) {
  // One enter handler for all the header fields: it shows the field's hint and remembers the
  // values the exit handlers compare against.
  if (Sender == editname) SetHint("Enter the name of the recipe");
  else if (Sender == combocategory) SetHint("Choose a category from the list.");
  else if (Sender == editmaining) SetHint("Enter a " + storage::ThirdKeyHeading + ".");
  else if (Sender == editservings) SetHint("Original recipe makes?");
  else if (Sender == EditYield) SetHint("Select a yield type.");
  else if (Sender == editrecalc) SetHint("Desired number of servings.");
  else if (Sender == EditNote) SetHint("Where it's from, wine suggestion etc.");
  else if (Sender == editPrepTime) SetHint("Total preparation time (hh:mm).");
  // The category on entry lets combocategoryExit capitalise only a category changed here.
  if (Sender == combocategory) categoryOnEntry_ = combocategory->Caption();
  // Both fields are remembered on entering either, so editservingsexit can tell whether either one
  // changed.
  if (Sender == editservings || Sender == editrecalc) {
    rememberedServings_ = editservings->Caption();
    rememberedReCalc_ = editrecalc->Caption();
  }
}

void Teditdlg::editPreparationEnter(TObject*) { SetHint("Enter/edit preparation text."); }

void Teditdlg::editnameKeyPress(TObject*, char& Key) {
  // Enter moves to the next control; clearing the key keeps it out of the field.
  if (Key == '\r') {
    Key = 0;
    SelectNext(ActiveControl(), true, true);
  }
}

// In add mode with an open cookbook, warns when the typed name is already in the browser index.
// The key is built from a record holding only the name; the search writes the key it lands on into
// key, and a match of that key's first 35 characters, trimmed, with the name counts as the same
// name. It is only a notice: the name is kept.
void Teditdlg::editnameExit(TObject*) {
  if (!AddMode || storage::CookbookFileBlock == nullptr) return;
  const std::string name = Trim(editname->Caption());
  if (name.empty()) return;
  storage::TRecipeRec probe;
  probe.RecipeName = name;
  std::string key = storage::BuildBrowserKey(probe, 1);
  int32_t ref = 0;
  storage::BTSearchKey(storage::CookbookFileBlock, 1, ref, key);
  if (storage::IsamStatus.Ok && Trim(key.substr(0, 35)) == name)
    Dialogs().MessageBox("A recipe with this name already exists...", "", MessageKind::Information,
                         MessageButtons::OK);
}

void Teditdlg::editfieldexit(TObject*) {}

// A category missing from the list gives a red warning with a beep through ShowHintWarning, but is
// kept; a blank category gives none.
void Teditdlg::combocategoryExit(TObject*) {
  std::string category = combocategory->Caption();
  // Capitals are for a category typed or picked here; passing through the box leaves the
  // stored one as it is.
  if (Menucapword->Checked() && category != categoryOnEntry_) {
    category = recipe::CapitalizeWords(category);
    combocategory->SetCaption(category);
  }
  if (combocategory->Items().IndexOf(category) < 0 && !Trim(category).empty())
    ShowHintWarning("Warning, " + category + " not in category list.");
}

void Teditdlg::combocategoryDblClick(TObject*) {
  // When the list editor reports true, the category file is read again and the items replaced; the
  // typed caption is put back afterwards so the reload does not lose it.
  if (EditSupportList && EditSupportList(1)) {
    const std::string typed = combocategory->Caption();
    CategoryList = ReadListFile(kCategoryFile, CategoryList);
    combocategory->Items().Assign(CategoryList);
    combocategory->SetCaption(typed);
  }
}

// Opens the support-list editor; the yield box's items are not reloaded here.
void Teditdlg::EditYieldDblClick(TObject*) {
  if (EditSupportList) EditSupportList(5);
}

void Teditdlg::combocategoryKeyDown(TObject*, uint16_t& Key, TShiftState) {
  // Tab closes the list and skips straight to the third-key field; Down goes to the notes only
  // while the list is closed, so in an open list it still moves through the items.
  if (Key == VK_TAB) {
    combocategory->SetDroppedDown(false);
    editmaining->SetFocus();
    Key = 0;
  } else if (Key == VK_UP) {
    editname->SetFocus();
    Key = 0;
  } else if (Key == VK_DOWN && !combocategory->DroppedDown()) {
    EditNote->SetFocus();
    Key = 0;
  }
}

void Teditdlg::EditYieldKeyDown(TObject*, uint16_t& Key, TShiftState) {
  // As for the category box, with Tab going on to the ReCalc field.
  if (Key == VK_TAB) {
    EditYield->SetDroppedDown(false);
    editrecalc->SetFocus();
    Key = 0;
  } else if (Key == VK_UP) {
    editname->SetFocus();
    Key = 0;
  } else if (Key == VK_DOWN && !EditYield->DroppedDown()) {
    EditNote->SetFocus();
    Key = 0;
  }
}

void Teditdlg::EditNoteKeyDown(TObject*, uint16_t& Key, TShiftState) {
  // Counted as at least one line, so in an empty memo both Up and Down leave it: Up on the first
  // line to the name, Down on the last line to the first ingredients page and the grid.
  const int lines = std::max(1, EditNote->Lines().Count());
  if (Key == VK_UP && EditNote->CaretLine() == 0) {
    editname->SetFocus();
    Key = 0;
  } else if (Key == VK_DOWN && EditNote->CaretLine() >= lines - 1) {
    tabs->SetActivePage(TabSheet1);
    IngredientTable->SetFocus();
    Key = 0;
  }
}

// User commands from the fields outside the grid. The lower header fields move up to the name and
// down to the notes; from the name, Down goes to the category.
void Teditdlg::NonIngredientTableUserCommand(TObject* Sender, uint16_t Command) {
  const bool lower = Sender == combocategory || Sender == editmaining || Sender == editservings ||
                     Sender == editrecalc;
  switch (Command) {
    case kCmdPrepMemo:
      // With SPF checked the preparation memo used is editpreparation2, which is focused directly;
      // otherwise the preparation page is shown first.
      if (SPF->Checked()) editpreparation2->SetFocus();
      else {
        tabs->SetActivePage(TabSheet2);
        editpreparation->SetFocus();
      }
      break;
    case kCmdUp:
      if (lower) editname->SetFocus();
      break;
    case kCmdDown:
      if (Sender == editname) combocategory->SetFocus();
      else if (lower) EditNote->SetFocus();
      break;
    case kCmdOk: OKBtnClick(this); break;
    default: break;
  }
}

// ---- the grid ----

void Teditdlg::IngredientTableGetCellData(TObject*, int32_t RowNum, int32_t ColNum, TOvcCellData& Data,
                                          controls::TOvcCellDataPurpose) {
  // Rows outside 1..kEditorLines (the heading row) leave Data as it came.
  if (RowNum < 1 || RowNum > kEditorLines) return;
  switch (ColNum) {
    case kColQty: Data = Lend(EditQty[RowNum]); break;
    case kColName: Data = Lend(EditIngName[RowNum]); break;
    case kColPrep: Data = Lend(EditPrep[RowNum]); break;
    case kColReCalc: {
      // Painting only shows the line; the operations that change it give the notices.
      const double factor = ServingsFactor(editservings->Caption(), editrecalc->Caption());
      recipe::QuantityDisplay display(Quantities());
      EditReCalc[RowNum] = ReCalcText(Quantities(), EditQty[RowNum].str(), factor);
      Data = Lend(EditReCalc[RowNum]);
      break;
    }
    default: break;
  }
}

void Teditdlg::IngredientTableGetCellAttributes(TObject*, int32_t RowNum, int32_t ColNum,
                                                controls::TOvcCellAttributes& CellAttr) {
  ShowGridHint();
  // Name cells with a non-blank nutrition link and the whole ReCalc column are drawn in the link
  // colour.
  const bool linked = ColNum == kColName && RowNum >= 1 && RowNum <= kEditorLines && !Trim(EditLink[RowNum].str()).empty();
  if (ColNum == kColReCalc || linked) CellAttr.caFontColor = static_cast<TColor>(Options.NutriLinkColor);
  if (ColNum == kColReCalc) CellAttr.caAccess = controls::TOvcTblAccess::otxReadOnly;
}

// The hint of the column being worked in, while the grid (or its cell editor) has the focus.
void Teditdlg::ShowGridHint() {
  // Walks up from the focused control, so a cell editor inside the table counts as the grid.
  bool inGrid = false;
  for (const TControl* c = ActiveControl(); c != nullptr && !inGrid; c = c->Parent()) inGrid = c == IngredientTable;
  if (!inGrid) return;
  static constexpr const char* kColumnHints[] = {"Ingredient qty in the original recipe.",
                                                 "Enter the name of the ingredient.",
                                                 "Ingredient preparation (chopped etc)."};
  const int32_t col = IngredientTable->ActiveCol();
  // The ReCalc column has no hint of its own, so the last hint stays.
  if (col >= kColQty && col <= kColPrep) SetHint(kColumnHints[col]);
}

// The active cell never lands on ReCalc: from row 5 it goes to row 6's quantity cell; on the last
// row it goes back to that row's name cell.
void Teditdlg::IngredientTableActiveCellMoving(TObject*, uint16_t, int32_t& RowNum, int32_t& ColNum) {
  if (ColNum < kColReCalc) return;
  if (RowNum < kEditorLines) {
    ++RowNum;
    ColNum = kColQty;
  } else {
    ColNum = kColName;
  }
}

// Leaving an edited column repaints that row's ReCalc cell so it shows the new quantity.
void Teditdlg::IngredientTableLeavingColumn(TObject*, int32_t ColNum) {
  if (ColNum >= kColQty && ColNum <= kColPrep) IngredientTable->InvalidateCell(IngredientTable->ActiveRow(), kColReCalc);
}

void Teditdlg::IngredientTableLeavingRow(TObject*, int32_t RowNum) {
  if (IngredientTable->ActiveCol() <= kColPrep) IngredientTable->InvalidateCell(RowNum, kColReCalc);
}

void Teditdlg::IngredientTableEnteringRow(TObject*, int32_t RowNum) {
  // Row entries are not reported while rowEntryAttached_ is off (compacting the lines,
  // recalculating), for rows outside the lines, or when no hook is set.
  if (!rowEntryAttached_ || RowNum < 1 || RowNum > kEditorLines || !TheEditorLinks().LineEntered) return;
  // The link is passed as empty while noAutoConnect_ is set, so LineEntered gets the name alone.
  TheEditorLinks().LineEntered(EditIngName[RowNum].str(), noAutoConnect_ ? "" : Trim(EditLink[RowNum].str()));
}

// The table tells of a row entered only when a cell's edit starts or ends; moving the
// active cell to another row (keys, mouse, code) enters that row as well.
void Teditdlg::IngredientTableActiveCellChanged(TObject* Sender, int32_t RowNum, int32_t) {
  ShowGridHint();
  // enteredRow_ keeps the same row from being reported twice; FormClose sets it to -1.
  if (RowNum == enteredRow_) return;
  enteredRow_ = RowNum;
  IngredientTableEnteringRow(Sender, RowNum);
}

// Runs after a cell's text is stored. Each column's text loses its field separators before
// anything else uses it.
void Teditdlg::IngredientTableDoneEdit(TObject*, int32_t RowNum, int32_t ColNum) {
  if (RowNum < 1 || RowNum > kEditorLines) return;
  if (ColNum == kColQty) {
    EditQty[RowNum] = WithoutFieldSeparators(EditQty[RowNum].str());
    // The new quantity scaled as one operation: a quantity over the limit is told here.
    EditReCalc[RowNum] = ReCalcText(Quantities(), EditQty[RowNum].str(),
                                    ServingsFactor(editservings->Caption(), editrecalc->Caption()));
  } else if (ColNum == kColName) {
    EditIngName[RowNum] = WithoutFieldSeparators(EditIngName[RowNum].str());
    // Linking and remembering the preparation are skipped when KeepCellEditQuietly is storing the
    // edit on close.
    if (cellEditFeedsLists_) LinkLineByName(RowNum);
  } else if (ColNum == kColPrep) {
    EditPrep[RowNum] = WithoutFieldSeparators(EditPrep[RowNum].str());
    if (cellEditFeedsLists_) RememberLinePreparation(RowNum);
  }
}

void Teditdlg::IngredientTableKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // Up without modifiers on the first line stores the cell's text and goes to the notes; if the
  // text cannot be stored the key is left for the table. Ctrl+Enter is OK.
  if (Key == VK_UP && Shift == 0 && IngredientTable->ActiveRow() <= 1) {
    if (!EndCellEdit()) return;
    EditNote->SetFocus();
    Key = 0;
  } else if (Key == VK_RETURN && Shift == ssCtrl) {
    Key = 0;
    OKBtnClick(this);
  }
}

// A table takes the focus alone on the first press; here that press also goes to the cell
// under the mouse, so typing lands where the person clicked.
void Teditdlg::IngredientTableMouseDown(TMouseButton Button) {
  if (Button == TMouseButton::mbLeft && !IngredientTable->Focused() && IngredientTable->CanFocus())
    IngredientTable->SetFocus();
}

// On the last line the row stays as it is.
void Teditdlg::MoveDown() {
  if (!EndCellEdit()) return;  // the typed text is stored before the row changes
  const int32_t row = IngredientTable->ActiveRow();
  if (row < kEditorLines) IngredientTable->SetActiveRow(row + 1);
}

void Teditdlg::IngredientTableUserCommand(TObject*, uint16_t Command) {
  switch (Command) {
    case kCmdUp:
      // On the first line Up goes to the notes instead of a row above.
      if (!EndCellEdit()) break;  // the typed text is stored before the row changes
      if (IngredientTable->ActiveRow() <= 1) EditNote->SetFocus();
      else IngredientTable->SetActiveRow(IngredientTable->ActiveRow() - 1);
      break;
    case kCmdDown: MoveDown(); break;
    case kCmdOk: OKBtnClick(this); break;
    case kCmdPrepMemo: NonIngredientTableUserCommand(this, kCmdPrepMemo); break;
    case kCmdDeleteLine: DeleteIngredientLine1Click(this); break;
    case kCmdInsertLine: InsertIngredientLine1Click(this); break;
    case kCmdAccent:
      // Works only in the name column: the name is trimmed, so trailing blanks go, and the
      // accented character is appended.
      if (IngredientTable->ActiveCol() == kColName) {
        EndCellEdit();
        const int32_t row = IngredientTable->ActiveRow();
        EditIngName[row] = Trim(EditIngName[row].str()) + kAccentE;
        IngredientTable->InvalidateCell(row, kColName);
      }
      break;
    default: break;
  }
}

// A blank line is deleted without asking; otherwise the confirmation shows its quantity and name.
void Teditdlg::DeleteIngredientLine1Click(TObject*) {
  EndCellEdit();
  const int32_t row = IngredientTable->ActiveRow();
  if (!LineIsBlank(row) &&
      Dialogs().MessageBox("Delete " + EditQty[row].str() + " " + EditIngName[row].str() + "?", "",
                           MessageKind::Confirmation, MessageButtons::YesNo) != DialogResult::Yes)
    return;
  DeleteEditorLine(row);
  IngredientTable->InvalidateTable();
}

void Teditdlg::InsertIngredientLine1Click(TObject*) {
  EndCellEdit();
  const int32_t row = IngredientTable->ActiveRow();
  // The last line counts as used when its quantity or name is non-blank, since inserting pushes it
  // out of the grid; a preparation alone does not count.
  const bool lastUsed = !Trim(EditQty[kEditorLines].str()).empty() || !Trim(EditIngName[kEditorLines].str()).empty();
  if (lastUsed && Dialogs().MessageBox("Inserting a new ingredient will bump off " + EditQty[kEditorLines].str() + " " +
                                           EditIngName[kEditorLines].str() + ", OK?",
                                       "", MessageKind::Confirmation, MessageButtons::YesNo) != DialogResult::Yes)
    return;
  InsertEditorLine(row);
  IngredientTable->InvalidateTable();
}

void Teditdlg::DropNutritionConnection1Click(TObject*) {
  // Repainting returns the name cell to its plain colour; the hook, if set, is told afterwards.
  EditLink[IngredientTable->ActiveRow()].clear();
  IngredientTable->InvalidateTable();
  if (TheEditorLinks().LinkDropped) TheEditorLinks().LinkDropped();
}

// Recalculates the ReCalc column from both fields. It runs on leaving either field and on each
// activation.
void Teditdlg::editservingsexit(TObject*) {
  const std::string servings = editservings->Caption();
  const std::string recalc = editrecalc->Caption();
  const double factor = ServingsFactor(servings, recalc);
  // Compared with the values remembered on entry (or set by FormActivate), then remembered anew so
  // the next exit compares against these.
  const bool changed = servings != rememberedServings_ || recalc != rememberedReCalc_;
  rememberedServings_ = servings;
  rememberedReCalc_ = recalc;
  // Row-entry notices are off while the lines are recalculated.
  rowEntryAttached_ = false;
  {
    // Leaving the fields unchanged tells nothing new about the quantities.
    std::optional<recipe::QuantityDisplay> quiet;
    if (!changed) quiet.emplace(Quantities());
    RecalculateLines(Quantities(), factor);
  }
  IngredientTable->InvalidateColumn(kColReCalc);
  // The nutrition notice comes only for a change the person typed into the servings field.
  // Preparation lines are searched from the second on for "Per ", and clearing Modified makes one
  // notice per edit.
  if (changed && editservings->Modified()) {
    const std::vector<std::string>& lines = PreparationMemo()->Lines().Items();
    for (size_t i = 1; i < lines.size(); ++i)
      if (lines[i].find("Per ") != std::string::npos) {
        Dialogs().MessageBox(
            "This recipe appears to have nutritional values\rlisted in the preparations text which may be\r"
            "affected by this change.  Be sure to re-analyze\rthe nutritional values if necessary.",
            "", MessageKind::Information, MessageButtons::OK);
        break;
      }
    editservings->SetModified(false);
  }
  rowEntryAttached_ = true;
}

void Teditdlg::SwitchServings1Click(TObject*) {
  const std::string servings = Trim(editservings->Caption());
  const std::string recalc = Trim(editrecalc->Caption());
  // Both fields must hold positive numbers; otherwise nothing changes and the reason is shown.
  if (servings.empty() || recalc.empty() || recipe::TextToReal(servings) <= 0 || recipe::TextToReal(recalc) <= 0) {
    Dialogs().MessageBox("Yield and ReCalc fields cannot be zero or empty.", "", MessageKind::Information,
                         MessageButtons::OK);
    return;
  }
  EndCellEdit();
  // E.g. servings 4 and ReCalc 8 give a factor of 2: a quantity of "1" becomes "2" and the ReCalc
  // column takes the old "1"; with the fields swapped to 8 and 4, the ReCalc column shows the old
  // quantities.
  const double factor = recipe::TextToReal(recalc) / recipe::TextToReal(servings);
  {
    // One operation: a quantity over the limit is told once, and its line keeps the
    // quantity it had rather than the empty text the limit reads as.
    recipe::QuantityOperation operation(Quantities());
    for (int i = 1; i <= kEditorLines; ++i) {
      // A rise in qtyLimitCount during this line's scaling means the quantity was over the limit,
      // so that line keeps its quantity.
      const int overBefore = Quantities().qtyLimitCount;
      const std::string scaled = ReCalcText(Quantities(), EditQty[i].str(), factor);
      EditReCalc[i] = EditQty[i];
      if (Quantities().qtyLimitCount == overBefore) EditQty[i] = scaled;
    }
  }
  editservings->SetCaption(recalc);
  editrecalc->SetCaption(servings);
  // Remembered as the new captions, so the next exit from either field sees no change and gives no
  // notices.
  rememberedServings_ = recalc;
  rememberedReCalc_ = servings;
  IngredientTable->InvalidateTable();
  Invalidate();
}

// The preparation text is in editpreparation2 while SPF is checked, and in editpreparation
// otherwise.
TMemo* Teditdlg::PreparationMemo() { return SPF->Checked() ? editpreparation2 : editpreparation; }

}  // namespace app
