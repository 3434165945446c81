// The nutrient database window (see usda.h).
#include "app/ui/usda.h"

#include <optional>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/trace.h"
#include "app/ui/editdlg.h"
#include "app/ui/fnutri.h"
#include "app/ui/nutform.h"
#include "app/ui/nutriform.h"
#include "controls/browser/fvc_browser.h"
#include "planning/nutrient_links.h"
#include "planning/usda_import.h"
#include "platform/base/dialogs.h"
#include "platform/base/exception.h"
#include "platform/base/folders.h"
#include "recipe/quantity_context.h"
#include "recipe/text_file_lines.h"
#include "storage/cookbook/browse_list.h"
#include "storage/cookbook/engine_rebuilder.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;
using planning::TNutrientRecord;

// Only the first window constructed takes this global (see the end of the constructor), and the
// destructor clears it only if it still points at that window.
TUSDA* USDA = nullptr;

namespace {

// FormShow pins the window to the right edge of the screen at this width; with a screen 1920 wide,
// left = 1920 - 244 = 1676.
constexpr int kWindowWidth = 244;
// FormResize measures these from the client area's bottom. With a client height of 600, the status
// line's top is 538 and the list is 600 - 205 = 395 high. Both the height and the width (client
// width - 15) are clamped at 0.
constexpr int kStatusFromBottom = 62;
constexpr int kListFromBottom = 205;
constexpr int kListSideMargin = 15;
// The number of rows TBrowseList::Init is given for one page.
constexpr int kPageRows = 50;
// Past this length, further letters are dropped, but the list still jumps to the text held so far.
constexpr size_t kJumpTextMax = 100;
constexpr const char* kDescriptionsFile = "descr.lst";
// The message box breaks lines at each \r.
constexpr const char* kNoEditor =
    "First, edit a recipe by double clicking\ron it in the browser or by highlighting\rit and pressing the Enter key.";
// Characters of the jump text besides A-Z, as typed (capitals).
constexpr unsigned char kJumpExtras[] = {196, 214, 220, 223, 228, 246, 252, ',', ' '};
// Key codes from here on are the letters of the upper half of Windows-1252.
constexpr uint16_t kFirstAccentedKey = 0xC0;

// Informational box with only an OK button; the result is ignored.
void Message(const std::string& text) {
  Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK);
}

// True only when the answer is Yes; closing the box any other way counts as No.
bool Confirm(const std::string& question) {
  return Dialogs().MessageBox(question, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

// The label is taken by reference to the pointer, not by value. The constructor builds these
// prompts before LoadLayout has found the label, and the status lambda reads the pointer each time
// it runs, so it picks the label up later.
planning::NutrientPrompts WindowPrompts(TLabel*& status) {
  planning::NutrientPrompts p;
  p.AskYesNo = Confirm;
  p.ShowMessage = Message;
  // Long commands (import, deleting the unlocked items) show their progress by painting
  // the status line at once; no other message is let through, so no click reaches the
  // window while they change the files.
  p.ShowStatus = [&status](const std::string& text) {
    // Before the layout is loaded the pointer is null, and status text is then dropped.
    if (status == nullptr) return;
    status->SetCaption(text);
    status->Repaint();
  };
  return p;
}

// Works on Windows-1252 bytes: a-z and 224..254, except 247, move down by 32 to their capitals.
// For example 'q' becomes 'Q'; 255 and every other byte come back unchanged.
unsigned char UpperChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 224 && c <= 254 && c != 247)) return c - 32;
  return c;
}

// The reverse of UpperChar over the capital range 192..222, except 215. Each changed byte moves up
// by 32.
std::string Lower(std::string s) {
  for (char& ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215)) ch = char(c + 32);
  }
  return s;
}

// Expects a character that UpperChar has already raised to a capital.
bool IsJumpChar(unsigned char upper) {
  if (upper >= 'A' && upper <= 'Z') return true;
  for (unsigned char c : kJumpExtras)
    if (c == upper) return true;
  return false;
}

std::string Trim(std::string_view s) { return storage::TrimBlanks(s); }

}  // namespace

// Whatever value tmp held is replaced by null at once, so a status message sent during
// construction cannot touch a label that does not exist yet.
TUSDA::TUSDA(TComponent* owner) : TForm(owner), db_(DataDir(), WindowPrompts(tmp)) {
  tmp = nullptr;
  storage::RegisterBrowserClass();
  TEventTable& e = Events();
  // Binds each named layout event to a member function of this form through a member pointer.
  auto notify = [&](const char* name, void (TUSDA::*m)(TObject*)) {
    e.Add<TNotifyEvent>(name, [this, m](TObject* s) { (this->*m)(s); });
  };
  notify("FormShow", &TUSDA::FormShow);
  notify("FormActivate", &TUSDA::FormActivate);
  notify("FormHide", &TUSDA::FormHide);
  notify("FormResize", &TUSDA::FormResize);
  e.Add<TNotifyEvent>("FormDestroy", [](TObject*) {});  // written by the destructor
  e.Add<storage::TBuildRowEvent>("FvcBrowser1BuildRow",
                                 [this](TObject* s, storage::RowRec& r) { return FvcBrowser1BuildRow(s, r); });
  e.Add<TKeyPressEvent>("FvcBrowser1KeyPress", [this](TObject* s, char& k) { FvcBrowser1KeyPress(s, k); });
  e.Add<TKeyEvent>("FvcBrowser1KeyDown",
                   [this](TObject* s, uint16_t& k, TShiftState sh) { FvcBrowser1KeyDown(s, k, sh); });
  notify("Find", &TUSDA::Find);
  notify("FindNext1Click", &TUSDA::FindNext1Click);
  notify("BConnectClick", &TUSDA::BConnectClick);
  notify("BDropClick", &TUSDA::BDropClick);
  notify("BAutolinkClick", &TUSDA::BAutolinkClick);
  notify("BNutriCalcClick", &TUSDA::BNutriCalcClick);
  notify("BEditClick", &TUSDA::BEditClick);
  notify("BInsertClick", &TUSDA::BInsertClick);
  notify("BDeleteClick", &TUSDA::BDeleteClick);
  notify("Import1Click", &TUSDA::Import1Click);
  notify("Button6Click", &TUSDA::Button6Click);
  LoadLayout("USDA");
  FvcBrowser1 = TForm::Find<storage::TFvcBrowser>("FvcBrowser1");
  tmp = TForm::Find<TLabel>("tmp");
  lblsearchstring = TForm::Find<TLabel>("lblsearchstring");
  recipeing = TForm::Find<TEdit>("recipeing");
  connectto = TForm::Find<TEdit>("connectto");
  BConnect = TForm::Find<TButton>("BConnect");
  BDrop = TForm::Find<TButton>("BDrop");
  BFind = TForm::Find<TButton>("BFind");
  BFindNext = TForm::Find<TButton>("BFindNext");
  BAutolink = TForm::Find<TButton>("BAutolink");
  BNutriCalc = TForm::Find<TButton>("BNutriCalc");
  BEdit = TForm::Find<TButton>("BEdit");
  BInsert = TForm::Find<TButton>("BInsert");
  BDelete = TForm::Find<TButton>("BDelete");
  Import1 = TForm::Find<TMenuItem>("Import1");
  Rebuild1 = TForm::Find<TMenuItem>("Rebuild1");
  Find1 = TForm::Find<TMenuItem>("Find1");
  FindNext1 = TForm::Find<TMenuItem>("FindNext1");
  // A second window made while one exists works normally but is not reachable through USDA.
  if (USDA == nullptr) USDA = this;
}

// FormDestroy runs first, freeing the window's own rebuilder. The list is then detached before the
// database closes, so the browser never reads from a closed file block.
TUSDA::~TUSDA() {
  FormDestroy(this);
  DetachList();
  db_.Close();
  if (USDA == this) USDA = nullptr;
}

void TUSDA::FormDestroy(TObject*) {
  TraceLine("Freeing DA (AnalysisDlg)");
  ownRebuilder_.reset();
  TraceDestroying("AnalysisDlg");
}

// ---- the list ----

bool TUSDA::AttachList() {
  // Rows are read into rowBuffer_ in description-key order; FvcBrowser1BuildRow and
  // FetchHighlighted decode them from there. When Init fails, false is returned and the list
  // already attached is left in place.
  auto list = storage::TBrowseList::Init(FvcBrowser1, db_.FileBlock(), 1, kPageRows, planning::kDescriptionKey, "",
                                         "", rowBuffer_.data(), uint32_t(rowBuffer_.size()), false);
  if (!list) return false;
  FvcBrowser1->AttachBrowseList(std::move(list));
  // An empty key with reference 0 places the list on the first item.
  FvcBrowser1->GoToKey("", 0);
  return true;
}

void TUSDA::DetachList() {
  // The null check covers a layout that never supplied the browser, since the destructor calls
  // this unconditionally.
  if (FvcBrowser1 != nullptr) FvcBrowser1->AttachBrowseList(nullptr);
}

void TUSDA::ReleaseDatabase() {
  DetachList();
  db_.Close();
}

void TUSDA::RetakeDatabase() {
  // A hidden window does nothing here, because the next FormShow opens the database itself.
  if (showing_ && !db_.IsOpen()) ReattachList();
}

void TUSDA::ReattachList() {
  // An already open database is kept as it is, and only the list is attached again.
  if (!db_.IsOpen() && !db_.OpenNutrientDatabase()) return Message("Error re-initializing nutritional database.");
  if (!AttachList()) return Message("Error re-initializing the browser.");
  ShowEntries();
}

void TUSDA::ShowEntries() {
  // A closed database shows "Entries: 0" rather than reading a file block that is gone.
  const int32_t count = db_.IsOpen() ? storage::BTUsedKeys(db_.FileBlock(), planning::kDescriptionKey) : 0;
  tmp->SetCaption("Entries: " + std::to_string(count));
}

int32_t TUSDA::FvcBrowser1BuildRow(TObject*, storage::RowRec& RR) {
  // The browser has just filled rowBuffer_ with this row's record. The description is padded with
  // blanks or cut to exactly kRowEltLength.
  const TNutrientRecord rec = planning::DecodeNutrient(rowBuffer_.data());
  std::string text = rec.Description.str();
  text.resize(storage::kRowEltLength, ' ');
  // Makes sure there is one cell to write into.
  if (RR.Strings.empty()) RR.Strings.resize(1);
  RR.Strings[0] = text;
  return 0;
}

void TUSDA::FvcBrowser1RowChanged(TObject*) {
  FetchHighlighted();
  ShowEntries();
}

int32_t TUSDA::FetchHighlighted() {
  bool same = false;
  // 0 is returned when there is no list or the current record cannot be read; in that case
  // CurNutrient keeps its previous contents.
  if (FvcBrowser1->BrowseList() == nullptr || FvcBrowser1->GetCurrentRec(same) != 0) return 0;
  const int32_t ref = FvcBrowser1->CurrentRef();
  if (ref != 0) db_.CurNutrient = planning::DecodeNutrient(rowBuffer_.data());
  return ref;
}

void TUSDA::GoToItem(const TNutrientRecord& rec, int32_t ref) {
  // The description key finds the item's place in the list, and the reference picks it out among
  // items with the same description.
  FvcBrowser1->GoToKey(planning::BuildNutrientKey(rec, planning::kDescriptionKey), ref);
}

// ---- showing, activation, hiding ----

void TUSDA::FormShow(TObject*) {
  // The window layer may activate a window before it reports it shown: whichever comes
  // first opens the database, once per showing.
  if (showing_) return;
  // The flag is set before the database is opened. If opening fails, later activations do not
  // retry until the window has been hidden once.
  showing_ = true;
  // The row-changed handler is off during setup, so moving the list does not fetch records or
  // repaint the count. It is set back only at the end; after a failure it stays off.
  FvcBrowser1->OnRowChanged = nullptr;
  if (!db_.IsOpen() && !db_.OpenNutrientDatabase()) return Message("Error initializing nutribase");
  if (!AttachList()) return Message("Error initializing the browser");
  ShowEntries();
  FvcBrowser1->SetFocus();
  FindText.clear();
  // The editor's height, and the frame (title bar included) level with the editor's frame.
  const int height = editdlg != nullptr ? editdlg->Height() : Height();
  const int top = editdlg != nullptr ? editdlg->FrameRect().Top : FrameRect().Top;
  // The width stays fixed while the height follows the editor (or this form when there is no
  // editor).
  const int left = Screen().Width() - kWindowWidth;
  SetBounds(left, Top(), kWindowWidth, height);
  PlaceFrame(left, top);
  // Lays out the status line and the list for the new height.
  FormResize(this);
  FvcBrowser1->OnRowChanged = [this](TObject* s) { FvcBrowser1RowChanged(s); };
}

void TUSDA::FormResize(TObject*) {
  if (tmp == nullptr || FvcBrowser1 == nullptr) return;
  const int clientHeight = ClientRect().Height();
  tmp->SetTop(clientHeight - kStatusFromBottom);
  FvcBrowser1->SetHeight(std::max(0, clientHeight - kListFromBottom));
  FvcBrowser1->SetWidth(std::max(0, ClientRect().Width() - kListSideMargin));
}

void TUSDA::FormActivate(TObject*) {
  // Does nothing when FormShow has already run for this showing.
  FormShow(this);
  if (!descriptionsLoaded_) {
    descriptionsLoaded_ = true;
    // Read once per showing; FormHide empties the list and lets it be read again next time.
    recipe::ReadTextFileLines(DataDir() + kDescriptionsFile, DescriptionList);
  }
  // The lookup is switched on while the linked item is looked up, because FindNutrientByNumber
  // passes the flag to the database. The caller's setting is put back afterwards.
  const bool suppressed = SuppressNutrientLookup;
  // Opened from the editor: its lines are linked where the aisle list knows them.
  if (!suppressed && EditorOpen()) BAutolinkClick(this);
  SuppressNutrientLookup = false;
  if (!NoRecipeLink && editdlg != nullptr) {
    connectto->SetEnabled(true);
    // The link of the ingredient line the editor's cursor is on.
    const std::string link = Trim(EditLink[editdlg->IngredientTable->ActiveRow()].view());
    connectto->SetCaption(link.empty() ? "" : FindNutrientByNumber(link));
  } else {
    connectto->SetCaption("");
    connectto->SetEnabled(false);
  }
  SuppressNutrientLookup = suppressed;
  // Each activation starts a new jump.
  JumpText.clear();
  lblsearchstring->SetCaption("Jump=");
  if (FvcBrowser1->Ready()) FvcBrowser1->RefreshPage();
  FvcBrowser1->SetFocus();
}

void TUSDA::FormHide(TObject*) {
  showing_ = false;
  DescriptionList.clear();
  descriptionsLoaded_ = false;
  FvcBrowser1->OnRowChanged = nullptr;
  DetachList();
  db_.Close();
}

// ---- jump and find ----

void TUSDA::FvcBrowser1KeyPress(TObject*, char& Key) {
  // Setting Key to 0 swallows the key, so the browser never handles it itself. Typing 'a' then 'P'
  // gives JumpText "ap", and the list jumps to the first key at or after it.
  const unsigned char c = UpperChar(static_cast<unsigned char>(Key));
  Key = 0;
  if (IsJumpChar(c)) {
    if (JumpText.size() < kJumpTextMax) JumpText += char(c);
    // The whole text is lowered again, because characters are appended as capitals.
    JumpText = Lower(JumpText);
  } else if (c == '\b') {
    if (!JumpText.empty()) JumpText.pop_back();
  } else if (c == '+') {
    if (FvcBrowser1->Ready()) FvcBrowser1->RefreshPage();
  } else {
    // Any other key ends the jump, and the list goes back to its start.
    JumpText.clear();
  }
  lblsearchstring->SetCaption("Jump=" + JumpText);
  // When backspace empties the text, the jump to "" goes to the first item.
  if (FvcBrowser1->Ready()) FvcBrowser1->GoToKey(JumpText, 0);
}

void TUSDA::FvcBrowser1KeyDown(TObject*, uint16_t& Key, TShiftState) {
  // Shift, Ctrl, Alt and Caps Lock on their own are part of typing, not a new key.
  const bool modifier = Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Key == VK_CAPITAL;
  // A letter with an umlaut (or the sharp s) arrives as its own Windows-1252 capital.
  const bool accented = Key >= kFirstAccentedKey && Key <= 0xFF && IsJumpChar(UpperChar(uint8_t(Key)));
  // These keys come through FvcBrowser1KeyPress as well and are left for it. Any other key, such
  // as an arrow, only resets the jump.
  const bool typing = (Key >= 'A' && Key <= 'Z') || accented || Key == VK_BACK || Key == VK_SPACE ||
                      Key == VK_ADD || Key == VK_OEM_PLUS || Key == VK_OEM_COMMA;
  if (modifier || typing) return;
  JumpText.clear();
  lblsearchstring->SetCaption("Jump=");
}

void TUSDA::SearchFrom(const std::string& startKey, int32_t startRef) {
  // Walks every description key from the first one. Until the starting (key, ref) pair has been
  // passed, keys are skipped, so Find Next never matches the item it starts on. The search does
  // not wrap, and a start that is never met ends in "not found".
  storage::IsamFileBlockPtr fb = db_.FileBlock();
  if (fb == nullptr) return;
  bool passed = startRef == 0;
  int32_t ref = 0;
  std::string key;
  storage::BTClearKey(fb, planning::kDescriptionKey);
  for (;;) {
    storage::BTNextKey(fb, planning::kDescriptionKey, ref, key);
    if (!storage::IsamStatus.Ok) break;
    if (!passed) {
      passed = ref == startRef && key == startKey;
      continue;
    }
    // A plain substring test on the stored key, with FindText in lower case.
    if (key.find(FindText) != std::string::npos) {
      FvcBrowser1->GoToKey(key, ref);
      return;
    }
  }
  Message(FindText + " not found.");
}

void TUSDA::Find(TObject*) {
  const std::optional<std::string> answer =
      Dialogs().InputBox("Find", "Find what? ", planning::FindProposal(recipeing->Caption()));
  if (!answer) return;
  FindText = Lower(*answer);
  SearchFrom("", 0);
}

void TUSDA::FindNext1Click(TObject*) {
  if (FindText.empty()) return Message("No find string defined, pick \"Find\" first.");
  const storage::TBrowseList* list = FvcBrowser1->BrowseList();
  if (list == nullptr) return;
  // Continues after the highlighted item.
  SearchFrom(list->CurrentKey(), list->CurrentRef());
}

std::string TUSDA::FindNutrientByNumber(const std::string& itemNumber) {
  db_.SuppressNutrientLookup = SuppressNutrientLookup;
  const std::string description = db_.FindNutrientByNumber(itemNumber);
  if (description.empty()) return "";
  int32_t ref = 0;
  // The item number key gives the reference. The list is moved only when that key is found and the
  // browser is ready.
  storage::BTFindKey(db_.FileBlock(), planning::kItemNumberKey, ref, Trim(itemNumber));
  if (storage::IsamStatus.Ok && FvcBrowser1->Ready()) GoToItem(db_.CurNutrient, ref);
  return description;
}

// ---- links to the recipe editor ----

bool TUSDA::EditorOpen() const { return editdlg != nullptr && editdlg->Visible(); }

void TUSDA::RedrawEditorLines() {
  if (editdlg != nullptr) editdlg->IngredientTable->InvalidateTable();
}

void TUSDA::BConnectClick(TObject*) {
  if (!EditorOpen()) return Message(kNoEditor);
  if (FetchHighlighted() == 0) return;
  const std::string number = db_.CurNutrient.ItemNumber.str();
  // EditLink is indexed by the editor's active row.
  EditLink[editdlg->IngredientTable->ActiveRow()] = number;
  connectto->SetCaption(db_.CurNutrient.Description.str());
  RedrawEditorLines();
  // The ingredient's base name is remembered in the aisle list with this item number.
  // BAutolinkClick later links the same base name automatically, and the list is written to disk
  // at once.
  const std::string base = Trim(planning::IngredientBaseName(recipeing->Caption(), DescriptionList));
  if (base.empty()) return;
  planning::RememberAisleLink(AisleList.Lines, base, number);
  AisleList.Changed = true;
  if (!SaveSupportList(AisleList)) Message("Unable to write " + DataDir() + AisleList.FileName);
}

void TUSDA::BDropClick(TObject*) {
  if (!EditorOpen()) return Message(kNoEditor);
  EditLink[editdlg->IngredientTable->ActiveRow()].clear();
  connectto->SetCaption("");
  RedrawEditorLines();
}

void TUSDA::BAutolinkClick(TObject*) {
  if (!EditorOpen()) return Message(kNoEditor);
  for (int i = 1; i <= kEditorLines; ++i) {
    // Lines already linked, and lines with no ingredient name, are left alone.
    if (!Trim(EditLink[i].view()).empty() || Trim(EditIngName[i].view()).empty()) continue;
    const std::string base = Trim(planning::IngredientBaseName(EditIngName[i].str(), DescriptionList));
    if (base.empty()) continue;
    const std::string link = planning::AisleLinkFor(AisleList.Lines, base);
    // A base name that the aisle list does not know leaves its line unlinked.
    if (!link.empty()) EditLink[i] = link;
  }
  RedrawEditorLines();
}

void TUSDA::BNutriCalcClick(TObject*) {
  if (!EditorOpen()) return Message(kNoEditor);
  if (!db_.IsOpen() && !db_.OpenNutrientDatabase()) return Message("Error initializing nutribase");
  // The calculation works on what the editor holds; the record being edited stays as it
  // was, so the editor still sees its own changes when it closes.
  const storage::TRecipeRec edited = storage::CurRecipe;
  // Ends the cell being typed first, so that EditorToRecipe picks up its text.
  editdlg->EndCellEdit();
  EditorToRecipe();
  LastRecipe = storage::CurRecipe;
  storage::CurRecipe = edited;
  // Without an analysis form, the calculation is per serving and starts at ingredient 1.
  const planning::NutritionMode mode = Analysis != nullptr ? Analysis->Mode() : planning::NutritionMode::PerServing;
  const int current = Analysis != nullptr ? Analysis->CurrentIngredient : 1;
  // Lookups must work during the calculation, whatever the flag was before.
  db_.SuppressNutrientLookup = false;
  LastResult = planning::CalculateRecipeNutrition(db_, recipe::ProgramQuantityContext(), LastRecipe, mode, current);
  if (Excluded != nullptr) Excluded->IngredientList->Items().Assign(LastResult.Excluded);
  if (Analysis == nullptr) return;
  Analysis->OfferPerServing(LastResult.PerServingEnabled);
  // The analysis is shown modally only from a visible window, and not while it is already showing.
  if (Visible() && !Analysis->Visible()) Analysis->ShowModal();
}

// ---- items ----

void TUSDA::BEditClick(TObject*) {
  if (ItemEditor == nullptr) return;
  const int32_t ref = FetchHighlighted();
  if (ref == 0) return;
  // Read the editor straight back, so that the comparison sees the editor's rounding.
  ItemEditor->FillNutrientEditor(db_.CurNutrient);
  ItemEditor->ReadNutrientEditor(db_.CurNutrient);
  const TNutrientRecord before = db_.CurNutrient;
  const bool ok = ItemEditor->ShowModal() == mrOk;
  if (!ok) {
    // Cancelling puts back the record as the editor rounded it.
    db_.CurNutrient = before;
    return;
  }
  ItemEditor->ReadNutrientEditor(db_.CurNutrient);
  bool unlockRequested = false;
  // When nothing changed, nothing is written. The call also reports whether the Lock box asks for
  // the record to be unlocked.
  if (planning::RecordsEqual(before, db_.CurNutrient, ItemEditor->Lock->Checked(), unlockRequested)) return;
  // Any edit locks the record unless an unlock was asked for.
  if (!unlockRequested) db_.CurNutrient.Locked = 1;
  if (!db_.ModifyNutrient(ref, before, db_.CurNutrient)) throw Exception("Modify operation failed");
  // The description may have changed, so the list is placed again by the new key.
  GoToItem(db_.CurNutrient, ref);
}

void TUSDA::BInsertClick(TObject*) {
  if (ItemEditor == nullptr || !db_.IsOpen()) return;
  // A new record starts locked.
  db_.CurNutrient = TNutrientRecord{};
  db_.CurNutrient.Locked = 1;
  ItemEditor->FillNutrientEditor(db_.CurNutrient);
  if (ItemEditor->ShowModal() != mrOk) return;
  ItemEditor->ReadNutrientEditor(db_.CurNutrient);
  // "00000" is what comes back when no next number can be made.
  const std::string number = planning::NextNutrientKey(db_.LastItemNumber());
  if (number == "00000")
    return Message(
        "Unable to add a new nutritional record.\rNo more keys available or the nutritional\rdatabase is corrupt.");
  db_.CurNutrient.ItemNumber = number;
  int32_t ref = 0;
  if (!db_.AddNutrient(db_.CurNutrient, &ref)) return Message("Unable to add " + db_.CurNutrient.Description.str());
  GoToItem(db_.CurNutrient, ref);
  ShowEntries();
}

void TUSDA::BDeleteClick(TObject*) {
  const int32_t ref = FetchHighlighted();
  if (ref == 0) return;
  // A copy is taken, because CurNutrient may change while the confirmation is up.
  const TNutrientRecord rec = db_.CurNutrient;
  if (!Confirm("Delete " + rec.Description.str() + "?")) return;
  const bool deleted = db_.DeleteNutrient(ref, rec);
  // The list and the count are refreshed before a failure is thrown, so they show what is actually
  // in the file.
  FvcBrowser1->RefreshPage();
  ShowEntries();
  if (!deleted) throw Exception("Delete operation failed");
}

// ---- import and rebuild ----

storage::CookbookRebuilder& TUSDA::Rebuilder() {
  // The store's shared rebuilder is preferred. The window's own engine rebuilder is made only when
  // needed, and it is freed in FormDestroy.
  if (storage::StoreServices().Rebuilder != nullptr) return *storage::StoreServices().Rebuilder;
  if (!ownRebuilder_) ownRebuilder_ = std::make_unique<storage::EngineRebuilder>();
  return *ownRebuilder_;
}

void TUSDA::Import1Click(TObject*) {
  // The import rewrites the files, so the list lets go first. ReattachList then reopens the
  // database if the import left it closed.
  DetachList();
  planning::ImportAbbrevFile(db_, planning::AbbrevFilePath(DataDir()), DataDir(), WindowPrompts(tmp), &Rebuilder());
  ReattachList();
}

void TUSDA::Button6Click(TObject*) {
  if (!Confirm("Rebuild the nutritional database?")) return;
  DetachList();
  // The files are closed before they are rebuilt. If any step fails, the message is shown and the
  // window closes.
  db_.Close();
  std::string failure;
  if (!db_.RebuildNutrientFiles(Rebuilder(), storage::StoreServices().Progress))
    failure = "Error encountered during rebuild.";
  else if (!db_.OpenNutrientDatabase())
    failure = "Error re-initializing nutritional database.";
  else if (!AttachList())
    failure = "Error re-initializing the browser.";
  if (!failure.empty()) {
    Message(failure);
    Close();
    return;
  }
  ShowEntries();
  // An old search string from before the rebuild is cleared.
  FindText.clear();
}

}  // namespace app
