// The main window's life cycle, list rows, status line, jumps and marks.
#include "app/ui/browser.h"

#include <cstdio>

#include <algorithm>
#include <cctype>

#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/startup_folders.h"
#include "app/support_lists.h"
#include "app/tips.h"
#include "app/trace.h"
#include "app/ui/editdlg.h"
#include "app/ui/help.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/tipsform.h"
#include "app/ui/window_places.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/meter.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_check.h"
#include "zip/ui/meter_control.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"

namespace app {

using namespace platform;
using storage::CookbookFileBlock;
using storage::MarkCount;
using storage::MarkTable;

namespace {

TBrowser* browserWindow = nullptr;

constexpr const char* kJumpCaption = " Jump=";
constexpr int kPageBuffers = 16;
constexpr int kTabCount = 26;
constexpr size_t kSortHintMax = 19;
constexpr size_t kKeyPanelMax = 16;
// The print run's work files, erased at the end.
constexpr const char* kWorkFiles[] = {"recipe.rpt", "recipe.1", "recipe.2", "recipe.toc"};
constexpr const char* kResultsFile = "results.txt";

// Letters and marks that extend the jump text (besides A..Z).
bool IsJumpChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || c == ' ' || c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF ||
         c == 0xE4 || c == 0xF6 || c == 0xFC;
}

unsigned char UpCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
unsigned char LowCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c == 0xC4 || c == 0xD6 || c == 0xDC) return c + 0x20;
  return c;
}

// Every word's first letter upper case, the rest lower case.
std::string WordCase(const std::string& text) {
  std::string out = text;
  bool start = true;
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      start = true;
      continue;
    }
    ch = static_cast<char>(start ? (c == 0xE4 || c == 0xF6 || c == 0xFC ? c - 0x20 : UpCase(c)) : LowCase(c));
    start = false;
  }
  return out;
}

std::string PadTo(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string DataFile(const std::string& name) { return DataDir() + name; }

}  // namespace

TBrowser* Browser() { return browserWindow; }

TBrowser::TBrowser(TComponent* owner) : TTraceForm(owner, "Browser") {
  storage::RegisterBrowserClass();
  controls::RegisterMeterClasses();
  zip::RegisterZipMeterClass();
  browserWindow = this;
  BindEvents();
  BindCommands();
  LoadLayout("BROWSER");
  FindControls();
  FvcBrowser1->OnDefectFound = [this](TObject*) { NoteIndexDamage(); };
  previousHost_ = storage::StoreServices().Host;
  storage::StoreServices().Host = &host_;
}

TBrowser::~TBrowser() {
  // A window that never closed (start-up failed or the program was ended) still lets
  // the cookbook and the engine go. Nothing may leave a destructor: a cookbook that could
  // not be closed or packed is reported and the program ends anyway.
  try {
    ShutDownCookbook();
  } catch (const std::exception& e) {
    try {
      Dialogs().MessageBox(e.what(), "", MessageKind::Error, MessageButtons::OK);
    } catch (...) {
      std::fprintf(stderr, "Brimvale: %s\n", e.what());
    }
  }
  FormDestroy(this);
  if (storage::StoreServices().Host == &host_) storage::StoreServices().Host = previousHost_;
  if (browserWindow == this) browserWindow = nullptr;
}

void TBrowser::BindEvents() {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormCreate", [this](TObject* s) { FormCreate(s); });
  e.Add<TNotifyEvent>("FormShow", [this](TObject* s) { FormShow(s); });
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  e.Add<TNotifyEvent>("FormResize", [this](TObject* s) { FormResize(s); });
  e.Add<TCloseEvent>("FormClose", [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
  e.Add<storage::TBuildRowEvent>("FvcBrowser1BuildRow",
                                 [this](TObject* s, storage::RowRec& r) { return FvcBrowser1BuildRow(s, r); });
  e.Add<TNotifyEvent>("FvcBrowser1RowChanged", [this](TObject* s) { FvcBrowser1RowChanged(s); });
  e.Add<TKeyEvent>("FvcBrowser1KeyDown",
                   [this](TObject* s, uint16_t& k, TShiftState sh) { FvcBrowser1KeyDown(s, k, sh); });
  e.Add<TKeyPressEvent>("FvcBrowser1KeyPress", [this](TObject* s, char& k) { FvcBrowser1KeyPress(s, k); });
  e.Add<TTabChangeEvent>("TabsClick", [this](TObject*, int tab, bool&) { TabsClick(tab); });
  e.Add<TNotifyEvent>("Button1Click", [this](TObject* s) { Button1Click(s); });
  e.Add<TNotifyEvent>("MarkUnmark", [this](TObject* s) { MarkUnmark(s); });
  e.Add<TNotifyEvent>("ClearMarks", [this](TObject* s) { ClearMarks(s); });
}

void TBrowser::FindControls() {
  MainMenu1 = Find<TMainMenu>("MainMenu1");
  PopupMenu1 = Find<TPopupMenu>("PopupMenu1");
  ToolBar = Find<TPanel>("ToolBar");
  Panel2 = Find<TPanel>("Panel2");
  FvcBrowser1 = Find<storage::TFvcBrowser>("FvcBrowser1");
  CategoryLabel2 = Find<TPanel>("CategoryLabel2");
  BookName = Find<TPanel>("BookName");
  KeyPanel = Find<TPanel>("KeyPanel");
  Tabs = Find<TTabSet>("Tabs");
  Panel6 = Find<TPanel>("Panel6");
  Button1 = Find<TButton>("Button1");
  Panel1 = Find<TPanel>("Panel1");
  Panel3 = Find<TPanel>("Panel3");
  AbMeter = Find<zip::TAbMeterControl>("AbMeter");
  Panel4 = Find<TPanel>("Panel4");
  Panel5 = Find<TPanel>("Panel5");
  FilterOff = Find<TButton>("FilterOff");
  Rebuild1 = Find<TMenuItem>("Rebuild1");
  mslr = Find<TMenuItem>("mslr");
  SpeedButton11 = Find<TSpeedButton>("SpeedButton11");
}

// ---- life cycle ----

void TBrowser::FormCreate(TObject*) {
  StartTrace();
  MarkTable.fill(0);
  MarkCount = 0;
  Application().HelpFile = DataFile("BRIMHELP.HLP");
  tabSync_ = true;
  LoadSupportLists();
}

// The start cookbook is opened once the window is on the screen: its questions come
// from the message loop, over the painted window.
void TBrowser::FormShow(TObject*) {
  if (shownOnce_ || startPosted_) return;
  startPosted_ = PostMessage(Handle(), kOpenStartCookbook, 0, 0);
  if (!startPosted_) OpenStartCookbook();
}

LRESULT TBrowser::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kOpenStartCookbook) {
    startPosted_ = false;
    Application().Guard([this] { OpenStartCookbook(); });
    return 0;
  }
  if (msg == kOfferIndexRebuild) {
    damageOfferPosted_ = false;
    // A dialog over the book (the editor) keeps it open: the offer waits until it closes.
    if (holdDepth_ > 0) {
      damageOfferHeld_ = true;
      return 0;
    }
    Application().Guard([this] {
      if (storage::OfferRebuildOfDamagedIndex()) RebuildBook();
    });
    return 0;
  }
  return TTraceForm::WndProc(msg, wParam, lParam);
}

void TBrowser::OpenStartCookbook() {
  if (shownOnce_) return;
  SetBrowserHeader();
  bool declined = false;
  const bool opened = StartCookbook(declined);
  if (opened || declined) {
    if (opened)
      RefreshBrowser();
    else
      ShowNoBook();
    shownOnce_ = true;
    // Activation while the cookbook was being opened (its questions) did nothing.
    FormActivate(this);
    return;
  }
  if (!Application().Terminated())
    Dialogs().MessageBox("Unable to open database -" + std::to_string(storage::IsamStatus.Error), "",
                         MessageKind::Warning, MessageButtons::OK);
  Application().Terminate();
}

bool TBrowser::StartCookbook(bool& declined) {
  storage::IsamNetInit();
  storage::IsamInit(0, kPageBuffers);
  if (!storage::IsamStatus.Ok) return false;
  engineStarted_ = true;
  const storage::OpenOutcome outcome = storage::OpenCookbook();
  declined = outcome == storage::OpenOutcome::Terminate;
  if (outcome != storage::OpenOutcome::Opened) return false;
  if (Planning().RetakeNutrientDatabase) Planning().RetakeNutrientDatabase();
  return true;
}

bool TBrowser::RefreshBrowser() {
  auto list = storage::TBrowseList::Init(FvcBrowser1, CookbookFileBlock, 1, kBrowsePageRows, storage::SortKeyNr,
                                         "", "", storage::PackedBuf.data(), uint32_t(storage::PackedBuf.size()), true);
  if (list) {
    FvcBrowser1->AttachBrowseList(std::move(list));
    FvcBrowser1->GoToKey("", 0);
  }
  Rebuild1->SetEnabled(!storage::IsamNetActive());
  SetBrowserHeader();
  return true;
}

void TBrowser::SetBrowserHeader() {
  if (const auto header = storage::BrowserHeaderText(storage::SortKeyNr, storage::ThirdKeyHeading))
    FvcBrowser1->SetHeader(*header);
}

void TBrowser::FormActivate(TObject*) {
  if (!shownOnce_) return;
  if (Options.TipsOn && !tipShown_ && FileExists(DataFile(kTipsFile)) && Tips != nullptr) {
    tipShown_ = true;
    Tips->ShowModal();
  }
  mslr->SetEnabled(FileExists(DataFile(kResultsFile)));
  SpeedButton11->SetHint(("Sort by " + storage::ThirdKeyHeading).substr(0, kSortHintMax));
}

void TBrowser::FormResize(TObject*) {
  constexpr int kPanel2Side = 8, kListMargin = 52, kListSide = 9, kResetFromRight = 43;
  constexpr double kTabsShare = 0.7642;
  // The status line lies along the bottom of the client area, across its whole width,
  // whatever frame the window system draws; the work area takes the height above it.
  Panel2->SetHeight(std::max(0, ClientHeight() - Panel2->Top() - Panel1->Height()));
  Panel2->SetWidth(std::max(0, Width() - kPanel2Side));
  Panel1->SetTop(Panel2->Top() + Panel2->Height());
  Panel1->SetWidth(ClientWidth());
  FvcBrowser1->SetHeight(std::max(0, Panel2->Height() - kListMargin));
  FvcBrowser1->SetWidth(std::max(0, Panel2->Width() - kListSide));
  Tabs->SetTop(FvcBrowser1->Top() + FvcBrowser1->Height());
  Tabs->SetWidth(int(kTabsShare * FvcBrowser1->Width() + 0.5));
  Panel6->SetTop(Tabs->Top());
  Panel6->SetLeft(Tabs->Left() + Tabs->Width());
  Panel6->SetWidth(FvcBrowser1->Width() - Tabs->Width());
  Button1->SetLeft(Panel6->Width() - kResetFromRight);
}

void TBrowser::FormClose(TObject*, TCloseAction& Action) {
  closed_ = true;
  SaveWindowPlace();
  // A cookbook that could not be closed (or packed) is let go all the same: the failure
  // is said and the window closes with no book, as it would after a clean close.
  try {
    ShutDownCookbook();
  } catch (const std::exception& e) {
    ShowNoBook();
    Dialogs().MessageBox(e.what(), "", MessageKind::Error, MessageButtons::OK);
  }
  Action = TCloseAction::caFree;
  shownOnce_ = false;
  if ((Options.ZipOnExit || Options.ZipOnly) && !noBook_) {
    try {
      storage::ZipCookbook(storage::CookbookPath);
    } catch (const std::exception& e) {
      Dialogs().MessageBox(e.what(), "", MessageKind::Error, MessageButtons::OK);
    }
  }
}

void TBrowser::CloseWithoutQuestions() {
  if (closed_) return;
  // Ended while the program started: no cookbook was opened, none is closed or packed.
  if (!engineStarted_) {
    closed_ = true;
    return;
  }
  TCloseAction action = TCloseAction::caFree;
  FormClose(this, action);
  Hide();
}

void TBrowser::SaveWindowPlace() {
  TakeListSettings();
  if (!Options.SaveWindow) return;
  // A window never shown keeps the place it was given (or the default).
  const auto keep = [](WindowSlot slot, const std::optional<WindowPlace>& place) {
    if (place) Options.Windows[slot] = *place;
  };
  keep(kBrowseWindow, PlaceOfWindow(*this));
  if (editdlg != nullptr) keep(kEditWindow, PlaceOfWindow(*editdlg));
  if (Planning().ShopPlace) keep(kShopWindow, Planning().ShopPlace());
  if (Planning().CalPlace) keep(kCalWindow, Planning().CalPlace());
}

void TBrowser::ShutDownCookbook() {
  if (!engineStarted_) return;
  engineStarted_ = false;
  if (Planning().ReleaseNutrientDatabase) Planning().ReleaseNutrientDatabase();
  // The engine shuts down even when closing or packing the cookbook failed.
  struct EngineExit {
    ~EngineExit() { storage::IsamExit(); }
  } engineExit;
  if (!noBook_) storage::CloseCookbook();
}

// The list lets go of whatever it showed; what works on a cookbook goes off with it.
void TBrowser::ShowNoBook() {
  FvcBrowser1->AttachBrowseList(nullptr);
  BookName->SetCaption("");
  SetBookOpen(false);
}

void TBrowser::BookOpenedAgain() {
  if (noBook_) SetBookOpen(true);
}

// The trace line is the form base's, written as the form goes.
void TBrowser::FormDestroy(TObject*) {
  bool written = !Options.TipsOn || SaveTipNumber(TipNumber);
  uint32_t error = written ? 0 : GetLastError();
  for (const char* name : kWorkFiles) {
    const std::string path = JoinPath(WorkFolder(), name);
    if (FileExists(FromOsPath(path))) FileDelete(FromOsPath(path));
  }
  if (!SaveSupportLists() && written) {
    written = false;
    error = GetLastError();
  }
  if (!written) TellDataFolderNotWritable(error);
  if (FileExists(DataFile(kResultsFile))) FileDelete(DataFile(kResultsFile));
}

// ---- the list's font and colour ----

void TBrowser::ApplyListSettings() {
  if (Options.FontSaved[kBrowserFont]) {
    const FontSetting& f = Options.Fonts[kBrowserFont];
    TFont font = FvcBrowser1->Font();
    font.Name = f.Name;
    font.SetSize(f.Size);
    font.Color = TColor(f.Color);
    TFontStyles style = 0;
    if (f.Bold) style |= fsBold;
    if (f.Italic) style |= fsItalic;
    if (f.Underline) style |= fsUnderline;
    if (f.Strikeout) style |= fsStrikeOut;
    font.Style = style;
    FvcBrowser1->SetFont(font);
  }
  FvcBrowser1->SetColor(TColor(Options.BackgroundColor));
}

void TBrowser::TakeListSettings() {
  const TFont& font = FvcBrowser1->Font();
  FontSetting& f = Options.Fonts[kBrowserFont];
  f.Name = font.Name;
  f.Size = font.Size();
  f.Height = font.Height();
  f.Color = uint32_t(font.Color);
  f.Bold = (font.Style & fsBold) != 0;
  f.Italic = (font.Style & fsItalic) != 0;
  f.Underline = (font.Style & fsUnderline) != 0;
  f.Strikeout = (font.Style & fsStrikeOut) != 0;
  Options.BackgroundColor = uint32_t(FvcBrowser1->Color());
}

// ---- rows and the status line ----

// The list met an index entry or page that is damaged. The rebuild is offered from the
// message loop, once the list's operation is over: the rebuild closes the book under it.
void TBrowser::NoteIndexDamage() {
  if (!damageOfferPosted_) damageOfferPosted_ = PostMessage(Handle(), kOfferIndexRebuild, 0, 0);
}

void TBrowser::ReportWalkDamage(const std::string& command, const std::string& done) {
  Dialogs().MessageBox(command + ": the cookbook is damaged, and not every recipe could be reached.\r" +
                       (done.empty() ? "" : done + "\r") + "Rebuild the cookbook, then run it again.",
                       "", MessageKind::Error, MessageButtons::OK);
  NoteIndexDamage();
}

// True when the row's entry leads to the recipe it names (see EntryLeadsToItsRecipe).
bool TBrowser::RowLeadsToItsRecipe(const storage::RowRec& RR) const {
  const storage::TBrowseList* list = FvcBrowser1->BrowseList();
  const bool read = RR.ReadState == 0 && list != nullptr;
  return storage::EntryLeadsToItsRecipe(FvcBrowser1->KeyNr(), RR.Key, read ? storage::PackedBuf.data() : nullptr,
                                        read ? list->BytesRead() : 0);
}

int32_t TBrowser::FvcBrowser1BuildRow(TObject*, storage::RowRec& RR) {
  std::string text;
  const bool sound = RowLeadsToItsRecipe(RR);
  if (!sound) NoteIndexDamage();
  if (RR.ReadState != 0 || !sound)
    text = "!!! " + RR.Key;
  else if (MarkCount > 0 && std::find(MarkTable.begin(), MarkTable.end(), RR.Ref) != MarkTable.end())
    text = "---> " + RR.Key;
  else
    text = "     " + RR.Key;
  if (RR.Strings.empty()) RR.Strings.resize(1);
  RR.Strings[0] = PadTo(text, kRowTextLength);
  return 0;
}

void TBrowser::FvcBrowser1RowChanged(TObject*) {
  Panel3->SetCaption("Recipes: " + std::to_string(storage::BTUsedKeys(CookbookFileBlock, FvcBrowser1->KeyNr())));
  Panel5->SetCaption(MarkCount >= 1 ? "Marked=" + std::to_string(MarkCount) : "");
  ShowKeyPanel();
  bool same = false;
  if (FvcBrowser1->GetCurrentRec(same) == 0 && FvcBrowser1->BrowseList() != nullptr) {
    storage::TRecipeRec recipe;
    if (storage::UnpackRecipeRecord(storage::PackedBuf.data(), FvcBrowser1->BrowseList()->BytesRead(), recipe)) {
      storage::CurRecipe = recipe;
      SyncTabToKey(storage::BuildBrowserKey(recipe, storage::SortKeyNr));
      return;
    }
  }
  tabSync_ = true;
}

bool TBrowser::ReadHighlightedRecipe(storage::TRecipeRec& recipe) {
  bool same = false;
  if (!FvcBrowser1->Ready() || FvcBrowser1->GetCurrentRec(same) != 0) return false;
  return storage::UnpackRecipeRecord(storage::PackedBuf.data(), FvcBrowser1->BrowseList()->BytesRead(), recipe);
}

void TBrowser::TakeHighlightedRecipe() {
  storage::TRecipeRec recipe;
  if (!ReadHighlightedRecipe(recipe)) {
    recipe = storage::TRecipeRec{};
    recipe.Directions[0] = storage::kDirectionsEnd;
    recipe.PrepLen = 1;
  }
  storage::CurRecipe = recipe;
}

// The recipe is read into a record of its own: switching the key refreshes the page, and
// the row-changed handler overwrites CurRecipe before the new key could be built from it.
// The recipe keeps its screen row: the page rebuilt under the new key around the old key's
// text may have moved the highlight.
void TBrowser::SwitchListKey(int16_t keyNr) {
  const int32_t ref = FvcBrowser1->CurrentRef();
  const int row = FvcBrowser1->CurRow();
  storage::TRecipeRec recipe;
  const bool haveRecipe = ReadHighlightedRecipe(recipe);
  storage::SortKeyNr = keyNr;
  SetBrowserHeader();
  if (!FvcBrowser1->Ready()) return;
  FvcBrowser1->SetKeyNr(keyNr);
  FvcBrowser1->GoToKey(haveRecipe ? storage::BuildBrowserKey(recipe, keyNr) : std::string(), haveRecipe ? ref : 0,
                       row);
  FvcBrowser1RowChanged(this);
}

void TBrowser::ShowKeyPanel() {
  switch (storage::SortKeyNr) {
    case 1: KeyPanel->SetCaption("Key: Name"); break;
    case 2: KeyPanel->SetCaption("Key: Category"); break;
    case 3: KeyPanel->SetCaption(("Key: " + storage::ThirdKeyHeading).substr(0, kKeyPanelMax)); break;
    default: KeyPanel->SetCaption("Key: Filter"); break;
  }
}

void TBrowser::SyncTabToKey(const std::string& key) {
  tabSync_ = false;
  const unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key.front());
  Tabs->SetTabIndex(first >= 'A' && first <= 'Z' ? first - 'A' : 0);
  tabSync_ = true;
}

void TBrowser::SetStatusText(const std::string& text) { Panel1->SetCaption(text); }
std::string TBrowser::StatusText() const { return Panel1->Caption(); }

// ---- keys and jumps ----

void TBrowser::FvcBrowser1KeyDown(TObject*, uint16_t& Key, TShiftState) {
  const unsigned char c = UpCase(static_cast<unsigned char>(Key & 0xFF));
  const bool plus = Key == VK_ADD || Key == VK_OEM_PLUS;
  // Shift, Ctrl, Alt and Caps Lock on their own are part of typing, not a new key.
  const bool modifier = Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Key == VK_CAPITAL;
  if (!modifier && (Key > 0xFF || (!IsJumpChar(c) && Key != VK_BACK && !plus))) {
    jump_.clear();
    ShowJumpText();
  }
  // The record keys do what their commands do, and nothing while those are off.
  switch (Key) {
    case VK_RETURN:
      Key = 0;
      if (CommandOn("E1")) EditRecipe();
      break;
    case VK_INSERT:
      Key = 0;
      if (CommandOn("Addarecipe1")) AddRecipe();
      break;
    case VK_DELETE:
      Key = 0;
      if (CommandOn("Deletethisrecipe1")) DeleteRecipes();
      break;
    case VK_F1:
      ShowHelpTopic("IDH_BROWSE");
      break;
    default:
      break;
  }
}

void TBrowser::FvcBrowser1KeyPress(TObject*, char& Key) {
  const unsigned char c = UpCase(static_cast<unsigned char>(Key));
  if (IsJumpChar(c)) {
    if (jump_.size() < size_t(kJumpTextMax)) jump_ += char(c);
    jump_ = WordCase(jump_);
    if (FvcBrowser1->Ready()) FvcBrowser1->GoToKey(jump_, 0);
  } else if (c == '\b') {
    if (!jump_.empty()) jump_.pop_back();
  } else if (c == '+') {
    if (FvcBrowser1->Ready()) FvcBrowser1->RefreshPage();
  } else {
    jump_.clear();
  }
  if (jump_.size() == 1 && jump_[0] >= 'A' && jump_[0] <= 'Z') {
    tabSync_ = false;
    Tabs->SetTabIndex(jump_[0] - 'A');
    tabSync_ = true;
  }
  Key = 0;
  ShowJumpText();
}

void TBrowser::ShowJumpText() { Panel6->SetCaption(kJumpCaption + jump_); }

void TBrowser::TabsClick(int tab) {
  if (!tabSync_ || tab < 0 || tab >= kTabCount || !FvcBrowser1->Ready()) return;
  FvcBrowser1->GoToKey(std::string(1, char('A' + tab)), 0);
}

void TBrowser::Button1Click(TObject*) {
  jump_.clear();
  ShowJumpText();
}

// ---- marks ----

void TBrowser::MarkUnmark(TObject*) {
  const int32_t ref = FvcBrowser1->CurrentRef();
  if (ref == 0) return;
  int firstFree = -1;
  for (int i = 0; i < storage::kMaxMarks; ++i) {
    if (MarkTable[size_t(i)] == ref && MarkCount > 0) {
      MarkTable[size_t(i)] = 0;
      --MarkCount;
      FvcBrowser1->RefreshPage();
      FvcBrowser1RowChanged(this);
      return;
    }
    if (MarkTable[size_t(i)] == 0 && firstFree < 0) firstFree = i;
  }
  if (firstFree < 0) {
    Dialogs().MessageBox("No more slots available for marking (max=" + std::to_string(storage::kMaxMarks) + ")", "",
                         MessageKind::Information, MessageButtons::OK);
    return;
  }
  MarkTable[size_t(firstFree)] = ref;
  ++MarkCount;
  FvcBrowser1->RefreshPage();
  FvcBrowser1RowChanged(this);
}

void TBrowser::ClearMarks(TObject*) {
  bool same = false;
  const int32_t ref = FvcBrowser1->CurrentRef();
  if (FvcBrowser1->GetCurrentRec(same) == 0 && FvcBrowser1->BrowseList() != nullptr)
    storage::UnpackRecipeRecord(storage::PackedBuf.data(), FvcBrowser1->BrowseList()->BytesRead(), storage::CurRecipe);
  if (MarkCount <= 0) {
    Dialogs().MessageBox("No recipes marked (Ctrl+M),", "", MessageKind::Information, MessageButtons::OK);
    return;
  }
  if (Dialogs().MessageBox("Unmark all Recipes?", "", MessageKind::Confirmation, MessageButtons::YesNo) !=
      DialogResult::Yes)
    return;
  if (Planning().ClearMealPlan) Planning().ClearMealPlan();
  MarkTable.fill(0);
  MarkCount = 0;
  if (FvcBrowser1->Ready())
    FvcBrowser1->GoToKey(storage::BuildBrowserKey(storage::CurRecipe, FvcBrowser1->KeyNr()), ref);
  Panel5->SetCaption("");
  Panel5->Repaint();
}

// ---- the store's view of the window ----

void TBrowser::StoreHost::ShowBookName(const std::string& path) { window_.BookName->SetCaption(path); }
void TBrowser::StoreHost::SetStatus(const std::string& text) { window_.SetStatusText(text); }
void TBrowser::StoreHost::SetBusyCursor(bool busy) { Screen().SetCursor(busy ? crHourGlass : crDefault); }

}  // namespace app
