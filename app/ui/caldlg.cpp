// The meal planner (see caldlg.h).
#include "app/ui/caldlg.h"

#include <exception>

#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/planning_report.h"
#include "app/ui/typemeal.h"
#include "controls/date_util.h"
#include "planning/meal_plan.h"
#include "planning/text_file.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "reports/base_report.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "storage/util/shortstring.h"
#include "widgets/ui/es_calendar.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kPlanFilter = "Meal Plans|*.pln";
constexpr const char* kPlanDefaultExt = "pln";
constexpr const char* kPreviewTitle = "Meal Plan Preview";
constexpr const char* kReportTitle = "Brimvale Menu Planner";
constexpr const char* kFooterLine = "Planned with Brimvale";
constexpr int kNameKey = 1;
// The plan's name and each key are both cut to this width before trimming and comparing; the first
// key equal on these characters wins.
constexpr size_t kKeyNameWidth = 35;
// Layout of the planner's controls as the form's size changes.
constexpr int kCalendarSpare = 107;
// Buttons sit this far right of the calendar: a form 600 wide gives a calendar 493 wide and
// buttons at left 511.
constexpr int kButtonGap = 18;
constexpr int kMemoSpareWidth = 20;
// The memo is the form's size less these: a 600 by 500 form gives a memo 580 by 300.
constexpr int kMemoSpareHeight = 200;
// The report's print section, as shares of the page.
constexpr double kSectionTop = 0.09, kSectionBottom = 0.95;
// Shares of the page width and height, multiplied in PlannerHeading on every page.
constexpr double kSectionLeft = 0.117, kSectionRight = 0.8823;

void Message(const std::string& text) { Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK); }

bool Confirm(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

}  // namespace

// Handlers go into the event table under their layout names before LoadLayout; the control
// pointers are looked up only after it.
TCalDialog::TCalDialog(TComponent* owner, Tmealtype* mealType, PlannerHost host)
    : TTraceForm(owner, "CalDialog"), mealType_(mealType), host_(std::move(host)) {
  widgets::RegisterEsCalendarClasses();
  // Turns a member-function pointer into a notify handler bound to this dialog, one line per
  // handler.
  auto notify = [this](const char* name, void (TCalDialog::*member)(TObject*)) {
    Events().Add<TNotifyEvent>(name, [this, member](TObject* s) { (this->*member)(s); });
  };
  notify("AddbtnClick", &TCalDialog::AddbtnClick);
  notify("removebtnClick", &TCalDialog::removebtnClick);
  notify("DeletAllbtnClick", &TCalDialog::DeletAllbtnClick);
  notify("PrintbtnClick", &TCalDialog::PrintbtnClick);
  notify("ClosebtnClick", &TCalDialog::ClosebtnClick);
  notify("Open1Click", &TCalDialog::Open1Click);
  notify("SaveAs1Click", &TCalDialog::SaveAs1Click);
  notify("Help1Click", &TCalDialog::Help1Click);
  notify("FormResize", &TCalDialog::FormResize);
  notify("FormActivate", &TCalDialog::FormActivate);
  Events().Add<TKeyEvent>("FormKeyDown", [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); });
  LoadLayout("CALDIALOG");
  PlanCalendar = Find<widgets::TEsCalendar>("PlanCalendar");
  Memo1 = Find<TMemo>("Memo1");
  Addbtn = Find<TButton>("Addbtn");
  removebtn = Find<TButton>("removebtn");
  DeletAllbtn = Find<TButton>("DeletAllbtn");
  Printbtn = Find<TButton>("Printbtn");
  Closebtn = Find<TButton>("Closebtn");
  MainMenu1 = Find<TMainMenu>("MainMenu1");
  Open1 = MainMenu1->FindItem("Open1");
  SaveAs1 = MainMenu1->FindItem("SaveAs1");
  Help1 = MainMenu1->FindItem("Help1");
  PlanCalendar->SetDate(controls::DateToDateTime(controls::CurrentDate()));
}

TCalDialog::~TCalDialog() = default;

// The plan is kept only as the memo's lines; editing methods take this copy, change it and write
// it back with SetPlan.
std::vector<std::string> TCalDialog::Plan() const { return Memo1->Lines().Items(); }
void TCalDialog::SetPlan(const std::vector<std::string>& plan) { Memo1->Lines().Assign(plan); }

int32_t TCalDialog::SelectedDay() const { return controls::DateTimeToDate(PlanCalendar->Date()); }

// step names the stage reported if anything below throws.
void TCalDialog::AddbtnClick(TObject*) {
  std::string step = "Getting recipe...";
  std::vector<std::string> plan = Plan();
  try {
    if (!host_.FetchCurrentRecipe || !host_.FetchCurrentRecipe()) return;
    // Cut to kPlanRecipeNameMax characters but not trimmed, while removebtnClick looks names up
    // trimmed.
    const std::string name = storage::CurRecipe.RecipeName.str().substr(0, planning::kPlanRecipeNameMax);
    // The mark is toggled as soon as the recipe is read, before the meal type is asked.
    if (host_.MarkUnmark) host_.MarkUnmark();
    step = "Search 1...";
    // Cancelling the meal type dialog still adds the entry, with type 0.
    const int type = mealType_->ShowModal() == mrOk ? mealType_->CheckedType() : 0;
    planning::AddPlanEntry(plan, SelectedDay(), type, name, planning::ProgramShortDate(), step);
    SetPlan(plan);
  } catch (const std::exception&) {
    // The working copy, with whatever AddPlanEntry did to it before throwing, goes back to the
    // memo.
    SetPlan(plan);
    Message("Menu planner error, unable to process.");
    Message("Error - " + step);
  }
}

void TCalDialog::removebtnClick(TObject*) {
  if (!host_.FetchCurrentRecipe || !host_.FetchCurrentRecipe()) return;
  const std::string name = storage::TrimBlanks(storage::CurRecipe.RecipeName.str());
  std::vector<std::string> plan = Plan();
  // Negative when the trimmed name is not in the plan.
  const int at = planning::FindPlanEntry(plan, name);
  if (at < 0) {
    Message(name + "\ris not in the current plan");
    return;
  }
  planning::RemovePlanEntry(plan, at);
  SetPlan(plan);
  // The mark is toggled only after a removal; a name not in the plan leaves it as it was.
  if (host_.MarkUnmark) host_.MarkUnmark();
}

void TCalDialog::DeletAllbtnClick(TObject*) {
  // Every mark is cleared, not only those of planned recipes, then the list is redrawn on the
  // current recipe.
  if (!Confirm("Clear all entries & unmark recipes?")) return;
  ClearPlan();
  storage::MarkTable.fill(0);
  storage::MarkCount = 0;
  if (host_.ReturnToCurrentRecipe) host_.ReturnToCurrentRecipe();
}

void TCalDialog::ClearPlan() { Memo1->Lines().Clear(); }

void TCalDialog::SaveAs1Click(TObject*) {
  FileDialogOptions o;
  o.filter = kPlanFilter;
  o.defaultExt = kPlanDefaultExt;
  o.fileMustExist = false;
  const std::optional<std::string> chosen = Dialogs().SaveFile(o);
  if (!chosen) return;
  // Empty when the chosen name is too long for a plan file name.
  const std::string name = planning::PlanFileName(*chosen);
  if (name.empty()) {
    Message("The file name is too long (at most " + std::to_string(planning::kPlanFileNameMax) +
         " characters):\r" + *chosen);
    return;
  }
  if (!planning::WriteTextFileLines(name, Plan()))
    Message("Unable to write " + name);
}

void TCalDialog::Open1Click(TObject*) {
  FileDialogOptions o;
  o.filter = kPlanFilter;
  o.defaultExt = kPlanDefaultExt;
  o.initialDir = DataDir();
  const std::optional<std::string> chosen = Dialogs().OpenFile(o);
  if (!chosen) return;
  // Here the chosen path itself is held to the limit.
  if (chosen->size() > planning::kPlanFileNameMax) {
    Message("The file name is too long (at most " + std::to_string(planning::kPlanFileNameMax) +
         " characters):\r" + *chosen);
    return;
  }
  // Read before the plan on the screen is replaced: a file that cannot be read keeps it.
  std::vector<std::string> lines;
  if (!planning::ReadTextFileLines(*chosen, lines)) {
    Message("Unable to read " + *chosen);
    return;
  }
  ClearPlan();
  SetPlan(lines);
  // Marks already set stay; MarkPlanRecipe skips references that are already marked.
  MarkPlanRecipes();
}

// Marks the recipe of every plan line found by name in the open cookbook; failures are
// passed over.
void TCalDialog::MarkPlanRecipes() {
  if (storage::CookbookFileBlock == nullptr) return;
  for (const std::string& line : Plan()) {
    // The name key holds only the name's first characters: compare those.
    const std::string name = storage::TrimBlanks(planning::PlanRecipeName(line).substr(0, kKeyNameWidth));
    if (name.empty()) continue;
    // Each name restarts the walk at the first key, so every plan line scans the index from the
    // top until it matches or the walk stops.
    storage::BTClearKey(storage::CookbookFileBlock, kNameKey);
    int32_t ref = 0;
    std::string key;
    for (;;) {
      storage::BTNextKey(storage::CookbookFileBlock, kNameKey, ref, key);
      if (!storage::IsamStatus.Ok) break;
      // The break leaves IsamStatus Ok, so the check below passes on a match.
      if (storage::TrimBlanks(std::string_view(key).substr(0, kKeyNameWidth)) == name) {
        MarkPlanRecipe(ref);
        break;
      }
    }
    // A walk that ended on damage may have missed the plan's recipe, and the rest would
    // miss theirs too: said once, with the rebuild offered.
    if (!storage::IsamStatus.Ok && storage::IsamErrorClass() != 1) {
      if (TBrowser* browser = Browser()) browser->ReportWalkDamage("Meal Planner");
      return;
    }
  }
}

void TCalDialog::MarkPlanRecipe(int32_t reference) {
  auto& marks = storage::MarkTable;
  // An already marked reference returns with no redraw; a reference of 0 matches a free slot here
  // and so is never stored.
  for (int32_t ref : marks)
    if (ref == reference) return;
  // A slot holding 0 is free; the first one found takes the reference.
  for (int32_t& slot : marks) {
    if (slot != 0) continue;
    slot = reference;
    ++storage::MarkCount;
    if (host_.RedrawList) host_.RedrawList();
    return;
  }
  Message("No more slots available for marking (max=" + std::to_string(storage::kMaxMarks) + ")");
  if (host_.RedrawList) host_.RedrawList();
}

void TCalDialog::PrintbtnClick(TObject*) {
  if (Plan().empty()) return Message(kNothingToPrint);
  RunPlanningReport(kPreviewTitle, [this](reports::TBaseReport* r) { PlannerReport2Print(r); });
}

void TCalDialog::PlannerHeading(reports::TBaseReport& r, double titleSize, double bodySize) {
  UsePlanningFont(r, true, titleSize);
  const double width = r.PageWidth(), height = r.PageHeight();
  r.SetSectionTop(height * kSectionTop);
  r.SetSectionBottom(height * kSectionBottom);
  r.SetSectionLeft(width * kSectionLeft);
  r.SetSectionRight(width * kSectionRight);
  r.SetLineNum(1);
  // From the second page on, the title ends in " (cont.)".
  r.PrintCentered(std::string(kReportTitle) + (r.CurrentPage() > 1 ? " (cont.)" : ""), width / 2);
  UsePlanningFont(r, false, bodySize);
  r.NewLine();
  r.NewLine();
  // The footer line goes with the cookbook line of the recipe printouts.
  if (Options.PrintCR) {
    r.PrintCentered(kFooterLine, width / 2);
    r.NewLine();
  }
  // Title, two blank lines, the optional footer line, then two more blank lines come before the
  // plan.
  r.NewLine();
  r.NewLine();
}

void TCalDialog::PlannerReport2Print(reports::TBaseReport* r) {
  const std::vector<std::string> plan = Plan();
  // Sizes are worked out once, so continuation headings match the first.
  const ReportFontSizes sizes = PlanningFontSizes(*r, false);
  PlannerHeading(*r, sizes.Title, sizes.Body);
  for (const std::string& line : plan) {
    // A line starting with a non-blank is a day heading; an empty line or one starting with a
    // blank is not.
    const bool dayHeading = !line.empty() && line[0] != ' ';
    if (dayHeading) r->NewLine();
    // Checked after that blank line, so when no lines are left a new page and heading come before
    // the line is printed.
    if (r->LinesLeft() <= 0) {
      r->NewPage();
      PlannerHeading(*r, sizes.Title, sizes.Body);
    }
    r->PrintLn(line);
  }
}

// Hiding keeps the form, so the plan is still there at the next showing.
void TCalDialog::ClosebtnClick(TObject*) { Hide(); }

void TCalDialog::Help1Click(TObject*) {
  if (host_.ShowHelp) host_.ShowHelp(std::to_string(kPlannerHelpContext));
}

void TCalDialog::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
  if (Key != VK_F1) return;
  if (host_.ShowHelp) host_.ShowHelp("IDH_CALENDAR");
  // Key 0 marks the F1 press as handled.
  Key = 0;
}

void TCalDialog::FormResize(TObject*) {
  PlanCalendar->SetWidth(Width() - kCalendarSpare);
  for (TButton* b : {Addbtn, removebtn, DeletAllbtn, Printbtn, Closebtn}) b->SetLeft(PlanCalendar->Width() + kButtonGap);
  Memo1->SetWidth(Width() - kMemoSpareWidth);
  Memo1->SetHeight(Height() - kMemoSpareHeight);
}

void TCalDialog::FormActivate(TObject*) {
  // Without a saved editor font the memo keeps its layout font; with one, it is applied on every
  // activation.
  if (!Options.FontSaved[kEditorFont]) return;
  const FontSetting& f = Options.Fonts[kEditorFont];
  TFont font = Memo1->Font();
  font.Name = f.Name;
  font.SetSize(f.Size);
  font.Color = TColor(f.Color);
  // Style starts empty, so flags off in the setting remove that style.
  TFontStyles style = 0;
  if (f.Bold) style |= fsBold;
  if (f.Italic) style |= fsItalic;
  if (f.Underline) style |= fsUnderline;
  if (f.Strikeout) style |= fsStrikeOut;
  font.Style = style;
  Memo1->SetFont(font);
}

}  // namespace app
