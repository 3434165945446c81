/*
 * Runs the program's recipe printouts, previews, index-card runs, RTF files and table of contents.
 * A printout takes a print turn, clears the RTF/HTML choice for its own span, and sets the current
 * paper and editor flag through scopes. It then builds a RecipePrintJob from Options and the
 * cookbook state and records it through a report filer into the work folder's report file. That
 * file is then played to the printer or handed to the preview link. The forms behind setup,
 * preview, card choice, status and the hourglass are reached through ThePrintLinks; empty entries
 * are checked and either skipped or reported as not available.
 */
#include "app/ui/recipe_printing.h"

#include <fstream>

#include "app/print_flags.h"
#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/printout_turn.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "recipe/export/rtf_recipe.h"
#include "recipe/quantity_context.h"
#include "recipe/recipe_text.h"
#include "recipe/report/custom_report.h"
#include "reports/file_printer.h"
#include "reports/device.h"
#include "reports/html_filer.h"
#include "reports/report_error.h"
#include "reports/report_filer.h"
#include "storage/cookbook/cookbook_check.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;

// Asked by a print run whether the recalculated quantities are used; while the hook is empty the
// run gets false, the entered quantities (see host.AskRecalc).
platform::ProgramHook<bool(const std::string&, const std::string&, const std::string&)> HowManyQuestion{
    "app::HowManyQuestion"};

namespace {

// Read by the printing forms through CurrentPrintPaper and EditorPrintRunning; set only by
// PrintoutScope.
recipe::PaperMode currentPaper = recipe::PaperMode::Page;
bool editorPrinting = false;

// The paper and the editor flag of a printout while it runs.
class PrintoutScope {
 public:
  // The previous values are saved first, so a scope nested inside another (PreviewInTurn calling
  // PrintInTurn) gives the outer printout its values back when it ends.
  PrintoutScope(recipe::PaperMode paper, bool editor)
      : paper_(currentPaper), editor_(editorPrinting) {
    currentPaper = paper;
    editorPrinting = editor;
  }
  ~PrintoutScope() {
    currentPaper = paper_;
    editorPrinting = editor_;
  }

 private:
  recipe::PaperMode paper_;
  bool editor_;
};

// Index cards come on letter-size sheets whatever paper the printer was left on: a card run
// opens the chosen printer (the system's default when none was chosen) on that paper, so the
// cards' places on the sheet hold on a queue set to another paper. The paper the person had
// is given back when the run ends, for the printouts after it.
constexpr const char* kCardSheetPaper = "Letter";

// Switches the printer to letter paper for a card run and puts the earlier paper back when the run
// ends.
class CardSheetScope {
 public:
  CardSheetScope() {
    reports::TRPDevice& dev = reports::RPDev();
    // A printout under way keeps its device as it is; selected_ stays false, so the destructor
    // changes nothing either.
    if (dev.Printing()) return;
    dev.DeviceIndex();
    // No device name, or a printer that cannot be selected, leaves the paper alone.
    if (dev.Device().empty() || !dev.SelectPrinter(dev.Device(), true)) return;
    const reports::TRPDevMode* mode = dev.DevMode();
    if (mode == nullptr) return;
    // Size code and custom width and length are saved before the switch, so a custom paper comes
    // back with its dimensions.
    paper_ = mode->PaperSize;
    width_ = mode->PaperWidth;
    length_ = mode->PaperLength;
    // selected_ is true only when the switch to letter worked; only then is anything given back.
    selected_ = dev.SelectPaper(kCardSheetPaper, false);
  }
  ~CardSheetScope() {
    reports::TRPDevice& dev = reports::RPDev();
    if (!selected_ || dev.Printing()) return;
    dev.SetPaperSize(paper_);
    dev.SetCustomPaperSize(width_, length_);
  }
  CardSheetScope(const CardSheetScope&) = delete;
  CardSheetScope& operator=(const CardSheetScope&) = delete;

 private:
  bool selected_ = false;
  int paper_ = 0, width_ = 0, length_ = 0;
};

// The RTF or HTML file chosen in the setup form is the choice of the printout that showed
// the form: it starts every printout cleared and is cleared when the printout ends, so a
// later Print prints (or asks) instead of writing that file again.
class FileOutputChoiceScope {
 public:
  // Cleared at both ends: the choice made in this printout's setup form lasts only as long as this
  // printout.
  FileOutputChoiceScope() { Clear(); }
  ~FileOutputChoiceScope() { Clear(); }
  FileOutputChoiceScope(const FileOutputChoiceScope&) = delete;
  FileOutputChoiceScope& operator=(const FileOutputChoiceScope&) = delete;

 private:
  static void Clear() { RtfOutput = HtmlOutput = false; }
};

constexpr const char* kReportFile = "recipe.rpt";
constexpr const char* kReportTitle = "Brimvale Recipe";
constexpr const char* kRecipeRtf = "RECIPE.RTF";
constexpr const char* kCookbookRtf = "COOKBOOK.RTF";
constexpr const char* kTocFile = "toc.out";
constexpr const char* kNoRecipeToWrite = "There is no recipe to write: ";
// Keys 1 to 3 are the sort orders usable for a whole-cookbook printout; key 4 walks the filtered
// recipes.
constexpr int kNameKey = 1, kCategoryKey = 2, kMainKey = 3, kFilterKey = 4;
// Table of contents widths: the heading is the key's first 10 (category) or 15 (main ingredient)
// characters, and an entry takes at most 35.
constexpr std::size_t kCategoryHeading = 10, kMainHeading = 15, kTocEntry = 35;

bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

void Say(const std::string& text) { Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK); }

// False with no cookbook open, on an ISAM error, or when the record does not unpack; the buffer is
// zeroed first so an earlier record's bytes never mix into a shorter one.
bool FetchRecipe(std::int32_t ref, storage::TRecipeRec& recipe) {
  if (storage::CookbookFileBlock == nullptr) return false;
  uint16_t length = static_cast<uint16_t>(storage::PackedBuf.size());
  storage::PackedBuf.fill(0);
  storage::BTGetVariableRecPart(storage::CookbookFileBlock, ref, storage::PackedBuf.data(), length);
  if (!storage::IsamStatus.Ok) return false;
  return storage::UnpackRecipeRecord(storage::PackedBuf.data(), length, recipe);
}

// The references under a key in its order. A walk that meets damage gives none (a
// cookbook printed in part would pass for the whole): the damage is said and the rebuild
// offered.
std::vector<std::int32_t> KeyRefs(int key) {
  if (storage::CookbookFileBlock == nullptr) return {};
  storage::KeyWalk walk = storage::WalkKey(storage::CookbookFileBlock, key);
  if (!walk.Damaged) return std::move(walk.Refs);
  if (TBrowser* browser = Browser()) browser->ReportWalkDamage("Print");
  return {};
}

// Zero slots in MarkTable are empty and are skipped.
std::vector<std::int32_t> MarkedRefs() {
  std::vector<std::int32_t> refs;
  for (std::int32_t ref : storage::MarkTable)
    if (ref != 0) refs.push_back(ref);
  return refs;
}

recipe::PrintFont FontOf(const FontSetting& f) {
  recipe::PrintFont out;
  out.Name = f.Name;
  out.Size = f.Size;
  out.Bold = f.Bold;
  out.Italic = f.Italic;
  out.Underline = f.Underline;
  out.StrikeOut = f.Strikeout;
  out.Color = f.Color;
  return out;
}

recipe::RtfRecipeOptions RtfOptions() {
  recipe::RtfRecipeOptions o;
  o.PrintSubtitle = Options.PSubtitle;
  o.PrintFooter = Options.PrintCR;
  o.PrintNotes = Options.PrintNotes;
  o.PrintCat = Options.PrintCat;
  o.Subtitle = Options.SubTitle;
  o.ThirdKeyHeading = storage::ThirdKeyHeading;
  o.CookbookPath = storage::CookbookPath;
  return o;
}

// With nothing to write the person is told, and a file of an earlier run stays as it was.
bool WriteRtf(const std::string& file, const std::vector<storage::TRecipeRec>& recipes) {
  if (recipes.empty()) {
    Say(std::string(kNoRecipeToWrite) + file + " was not written.");
    return false;
  }
  if (recipe::WriteRecipesRtf(file, recipe::RtfLayout::Table, recipes, RtfOptions(), recipe::ProgramQuantityContext()))
    return true;
  Say("Unable to write " + file);
  return false;
}

}  // namespace

// One set of links for the whole program: filled by the print forms at start-up, emptied again at
// the end.
PrintLinks& ThePrintLinks() {
  static PrintLinks links;
  return links;
}

std::string ReportFileName() { return WorkFolder() + "/" + kReportFile; }

// The program's writer holds the settings chosen in the setup form; Record copies them into a
// fresh filer for each recording.
reports::TBaseReport& ReportWriter() {
  static reports::TReportFiler filer(nullptr);
  return filer;
}

void ShowPrintStatus(const std::string& text) {
  if (ThePrintLinks().ShowStatus) ThePrintLinks().ShowStatus(text);
}

recipe::PaperMode CurrentPrintPaper() { return currentPaper; }
bool EditorPrintRunning() { return editorPrinting; }

recipe::RecipePrintSettings PrintSettingsFromOptions() {
  const AppSettings& o = Options;
  recipe::RecipePrintSettings s;
  // Font roles map in order onto Options.Fonts from kTitleFont on: role 0 is Fonts[kTitleFont],
  // role 1 is Fonts[kTitleFont + 1].
  for (int role = 0; role < recipe::kPrintFontRoles; ++role) s.Fonts[role] = FontOf(o.Fonts[kTitleFont + role]);
  s.AutoSize = o.AutoSize;
  s.PrintSubtitle = o.PSubtitle;
  s.Subtitle = o.SubTitle;
  s.PrintCategory = o.PrintCat;
  s.PrintCookbookLine = o.PrintCR;
  s.PrintNotes = o.PrintNotes;
  s.ItalicNotes = o.Italicize;
  // Only report type 1 prints both quantities.
  s.BothQuantities = o.ReportType == 1;
  s.Borders = o.Borders;
  s.OrigQty = o.OrigQty;
  // The first flag set wins: with PrepCenter and PrepRight both on, the preparation text is
  // centered.
  s.Prep = o.PrepCenter ? recipe::PrepAlign::Center
           : o.PrepRight ? recipe::PrepAlign::Right
           : o.PrepBlock ? recipe::PrepAlign::Block
                         : recipe::PrepAlign::Left;
  for (int i = 0; i < recipe::kPrintMarginSlots; ++i) s.Margins[i] = o.Margins[i];
  s.Wrap8x11 = o.Wrap8x11;
  s.Wrap3x5 = o.Wrap3x5;
  s.Wrap4x6 = o.Wrap4x6;
  s.CutLines3x5 = o.Pml3x5;
  s.CutLines4x6 = o.Pml4x6;
  s.MultiplePerPage = o.MultiplePerPage;
  s.ThirdKeyHeading = storage::ThirdKeyHeading;
  // The opened cookbook's name is used when there is one, else the cookbook path.
  s.CookbookPath = storage::OpenName.empty() ? storage::CookbookPath : storage::OpenName;
  return s;
}

std::unique_ptr<recipe::RecipePrintJob> MakeProgramPrintJob() {
  recipe::PrintRunHost host;
  host.Ask = Ask;
  host.Message = Say;
  host.Status = ShowPrintStatus;
  host.Busy = [](bool busy) {
    if (ThePrintLinks().ShowBusy) ThePrintLinks().ShowBusy(busy);
  };
  host.AskRecalc = [](const std::string& title, const std::string& servings, const std::string& recalc) {
    // With no HowManyQuestion hook the answer is false, the entered quantities.
    return HowManyQuestion && HowManyQuestion(title, servings, recalc);
  };
  auto job = std::make_unique<recipe::RecipePrintJob>(PrintSettingsFromOptions(), host,
                                                      recipe::ProgramQuantityContext());
  job->WorkFolder = WorkFolder();
  job->PictureFolder = DataFolder();
  job->FileOutput = RtfOutput || HtmlOutput;
  job->Current = storage::CurRecipe;
  job->Marks.assign(storage::MarkTable.begin(), storage::MarkTable.end());
  job->Fetch = FetchRecipe;
  job->Selection = [](recipe::BookRecipes which) {
    switch (which) {
      case recipe::BookRecipes::Marked: return MarkedRefs();
      case recipe::BookRecipes::Filtered: return KeyRefs(kFilterKey);
      case recipe::BookRecipes::All: break;
    }
    // A sort key outside 1 to 3 falls back to the name key: SortKeyNr 4 gives the recipes in name
    // order.
    return KeyRefs(storage::SortKeyNr >= kNameKey && storage::SortKeyNr <= kMainKey ? storage::SortKeyNr : kNameKey);
  };
  job->HtmlOutput = HtmlOutput;
  // The quantity questions are asked only on a first recording; a rebuild or a print requested
  // from the preview uses the answers already kept.
  job->AskQuantities = !RebuildReport && !PrintRequested;
  job->CutLinesAllowed = CutLinesAllowed;
  return job;
}

// The program's job plus this printout's paper, card position and the quantity answers it kept
// from an earlier recording.
std::unique_ptr<recipe::RecipePrintJob> RecipePrintout::MakeJob() const {
  auto job = MakeProgramPrintJob();
  job->Paper = Paper;
  job->CardPosition = CardPosition;
  job->QuantityAnswers = answers_;
  job->AllMarkedAnswer = allMarked_;
  return job;
}

// Records the job into the report file; false when the run was aborted or the report system
// failed, the failure being told.
bool RecipePrintout::Record(recipe::RecipePrintJob& job) {
  const PrintStatusScope status;
  try {
    // A fresh writer each time, with the settings (copies) the setup form gave the
    // program's writer.
    reports::TReportFiler filer(nullptr);
    // The fresh filer takes the setup form's settings from the program's writer before its own
    // file, mode and title are set.
    ReportWriter().AssignTo(filer);
    filer.FileName = ReportFileName();
    filer.StreamMode = reports::smFile;
    filer.SetTitle(kReportTitle);
    filer.OnPrint = [&job](reports::TBaseReport* r) { job.PrintMarkedRecipes(*r); };
    filer.Execute();
    return !filer.Aborted();
  } catch (const reports::EReportError& e) {
    Say(std::string(kPrintDialogError) + "\r" + e.what());
    return false;
  }
}

// A refused print turn ends the printout before anything is shown or cleared.
bool RecipePrintout::Print() {
  const TPrintoutTurn turn;
  if (turn.Refused()) return false;
  const FileOutputChoiceScope fileOutput;
  return PrintInTurn();
}

bool RecipePrintout::Preview() {
  const TPrintoutTurn turn;
  if (turn.Refused()) return false;
  const FileOutputChoiceScope fileOutput;
  return PreviewInTurn();
}

// Shows the setup form when WithSetup is set, then either writes the RTF/HTML file chosen there or
// records the report file and plays it to the printer.
bool RecipePrintout::PrintInTurn() {
  PrintoutScope scope(Paper, FromEditor);
  PrintLinks& links = ThePrintLinks();
  // Cancelling the setup form ends the printout before a job is built.
  if (WithSetup && links.ShowSetup && !links.ShowSetup()) return false;
  auto job = MakeJob();
  if (RtfOutput || HtmlOutput) {
    // RTF wins when both outputs are set.
    auto& make = RtfOutput ? links.MakeRtfWriter : links.MakeHtmlWriter;
    if (!make) {
      if (Status) Status(std::string(RtfOutput ? "RTF" : "HTML") + " output: not available in this version yet");
      return false;
    }
    try {
      const PrintStatusScope status;
      std::unique_ptr<reports::TBaseReport> writer = make(OutputFileName);
      writer->OnPrint = [&job](reports::TBaseReport* r) {
        job->PrintMarkedRecipes(*r);
        // An HTML page is titled with what it shows, known once the run has asked.
        if (auto* html = dynamic_cast<reports::TRPHTMLFiler*>(r)) html->PageTitle = job->DocumentTitle();
      };
      writer->Execute();
      // Answers are kept only after a successful run, so a later rebuild or print does not ask
      // again.
      KeepAnswers(*job);
      return true;
    } catch (const reports::EReportError& e) {
      Say(e.what());
      return false;
    }
  }
  if (!Record(*job)) return false;
  KeepAnswers(*job);
  const PrintStatusScope shownStatus;
  // With pausing between pages on, the pause notice goes both to the caller's status and to the
  // Print Status window, and the caller's status is cleared after playback.
  if (Options.Pause) {
    if (Status) Status(kPausingStatus);
    ShowPrintStatus(kPausingStatus);
  }
  try {
    reports::TFilePrinter player(nullptr);
    player.FileName = ReportFileName();
    player.StreamMode = reports::smFile;
    player.Execute();
  } catch (const reports::EReportError& e) {
    Say(std::string(kPrintDialogError) + "\r" + e.what());
    return false;
  }
  if (Options.Pause && Status) Status("");
  return true;
}

// Records the report file and shows it in a previewer that can rebuild it; printing asked for from
// the preview runs PrintInTurn.
bool RecipePrintout::PreviewInTurn() {
  PrintLinks& links = ThePrintLinks();
  if (!links.ShowPreviewRebuilding) {
    if (Status) Status("Print Preview: not available in this version yet");
    return false;
  }
  PrintoutScope scope(Paper, FromEditor);
  if (SetupBeforePreview) {
    if (links.ShowSetup && !links.ShowSetup()) return false;
    // A setup that chose RTF or HTML output writes the file instead of previewing; WithSetup is
    // cleared so the setup form is not shown a second time.
    if (RtfOutput || HtmlOutput) {
      WithSetup = false;
      return PrintInTurn();
    }
  }
  auto record = [this] {
    auto job = MakeJob();
    const bool recorded = Record(*job);
    KeepAnswers(*job);
    return recorded;
  };
  if (!record()) return false;
  // A setting changed in the preview: the same printout again, without its questions. When
  // that fails (the failure told) the preview ends rather than show what is left of the file.
  const bool print = links.ShowPreviewRebuilding(ReportFileName(), [&record] {
    // RebuildReport keeps the job from asking its questions again while the file is recorded anew.
    RebuildReport = true;
    const bool recorded = record();
    RebuildReport = false;
    if (!recorded) PreviewFinished = true;
  });
  // A preview closed without asking to print still counts as done.
  if (!print) return true;
  // PrintRequested keeps the questions away in the new recording PrintInTurn makes for the
  // printer.
  PrintRequested = true;
  const bool printed = PrintInTurn();
  PrintRequested = false;
  return printed;
}

void PrintCards(bool fourBySix, const std::function<void(const std::string&)>& status, bool fromEditor) {
  const TPrintoutTurn turn;
  if (turn.Refused()) return;
  const FileOutputChoiceScope fileOutput;
  PrintoutScope scope(fourBySix ? recipe::PaperMode::Card4x6 : recipe::PaperMode::Card3x5, fromEditor);
  PrintLinks& links = ThePrintLinks();
  // The sheet paper is switched before the card position is chosen and restored when the function
  // returns, on every path.
  const CardSheetScope sheet;
  if (!links.ChooseCard) {
    if (status) status("Avery Card Chooser: not available in this version yet");
    return;
  }
  const int position = links.ChooseCard(fourBySix);
  // Only positions 1 to 3 print; the chooser gives 0 when cancelled.
  if (position < 1 || position > 3) return;
  RecipePrintout printout;
  printout.Paper = fourBySix ? recipe::PaperMode::Card4x6 : recipe::PaperMode::Card3x5;
  printout.CardPosition = position;
  printout.Status = status;
  printout.FromEditor = fromEditor;
  // Only a run from the editor shows the setup form first.
  printout.WithSetup = fromEditor;
  // Cut lines are allowed only while this card run is previewed or printed; MakeProgramPrintJob
  // reads the flag.
  CutLinesAllowed = true;
  // The turn is already held here, so the in-turn form is called rather than Preview.
  printout.PreviewInTurn();
  CutLinesAllowed = false;
}

// Marked recipes when there are marks and the person says yes; otherwise the current recipe when
// highlighted and its name is not blank; otherwise nothing, which WriteRtf reports.
void OutputRtfFile(const std::function<void(const std::string&)>& status, bool highlighted) {
  std::vector<storage::TRecipeRec> recipes;
  if (storage::MarkCount > 0 && Ask("Output all marked recipes?")) {
    storage::TRecipeRec r;
    for (std::int32_t ref : MarkedRefs())
      if (FetchRecipe(ref, r)) recipes.push_back(r);
  } else if (highlighted && !recipe::TrimText(storage::CurRecipe.RecipeName.view()).empty()) {
    recipes.push_back(storage::CurRecipe);
  }
  const std::string file = DataDir() + kRecipeRtf;
  if (WriteRtf(file, recipes) && status) status(file + " created.");
}

void OutputRtfCookbook(const std::function<void(const std::string&)>& status) {
  if (!Ask("Output every recipe of this cookbook to COOKBOOK.RTF?")) return;
  if (status) status("Creating COOKBOOK.RTF File");
  std::vector<storage::TRecipeRec> recipes;
  storage::TRecipeRec r;
  // Recipes follow the current sort key; a damaged walk gives none, so nothing is written.
  for (std::int32_t ref : KeyRefs(storage::SortKeyNr))
    if (FetchRecipe(ref, r)) recipes.push_back(r);
  const std::string file = DataDir() + kCookbookRtf;
  const bool written = WriteRtf(file, recipes);
  // On failure the status line is emptied rather than left at "Creating".
  if (status) status(written ? file + " created." : "");
}

void WriteTableOfContents() {
  if (!Ask("Output Table of Contents for this cookbook?")) return;
  if (storage::CookbookFileBlock == nullptr) {
    Say("Error fl001, unable to continue.");
    return;
  }
  const std::string name = DataDir() + kTocFile;
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) {
    Say("Unable to create " + name);
    return;
  }
  const int key = storage::SortKeyNr;
  // Name key and other keys list whole key texts; key 2 takes a 10-character heading and key 3 a
  // 15-character one.
  const std::size_t headingLength = key == kCategoryKey ? kCategoryHeading : key == kMainKey ? kMainHeading : 0;
  auto rtrim = [](std::string s) {
    // An all-blank string is emptied: find_last_not_of gives npos, and npos + 1 wraps to 0.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  // Puts the key at its start, so BTNextKey walks from the first entry.
  storage::BTClearKey(storage::CookbookFileBlock, key);
  std::string last;
  bool first = true;
  for (;;) {
    std::int32_t ref = 0;
    std::string keyText;
    storage::BTNextKey(storage::CookbookFileBlock, key, ref, keyText);
    if (!storage::IsamStatus.Ok) break;
    if (headingLength == 0) {
      out << rtrim(keyText) << "\r\n";
      continue;
    }
    const std::string heading = keyText.substr(0, headingLength);
    // A new heading block begins when the first characters change: "Desserts  " then "Soups     "
    // gives two blocks, each heading written once after a blank line.
    if (first || heading != last) {
      out << "\r\n" << rtrim(heading) << "\r\n";
      last = heading;
      first = false;
    }
    // The entry follows the blank that joins the key's fields.
    out << "  " << rtrim(keyText.size() > headingLength + 1 ? keyText.substr(headingLength + 1, kTocEntry) : "")
        << "\r\n";
  }
  // Error class 1 is taken as the normal end of the key; any other class means the walk met
  // damage.
  const bool damaged = storage::IsamErrorClass() != 1;
  // The file is closed before the damage is reported, so what was written so far is on disk.
  out.close();
  if (damaged) {
    if (TBrowser* browser = Browser()) browser->ReportWalkDamage("Table of Contents");
    return;
  }
  Say(DataDir() + "TOC.OUT created.");
}

// Takes a print turn but, unlike the other printouts, leaves the RTF/HTML choice as it is.
void PrintCustom() {
  const TPrintoutTurn turn;
  if (turn.Refused()) return;
  recipe::CustomReportContext context;
  context.DataDir = DataDir();
  context.Subtitle = Options.SubTitle;
  context.ThirdKeyHeading = storage::ThirdKeyHeading;
  context.CookbookPath = storage::CookbookPath;
  recipe::PrintCustomReport(storage::CurRecipe, context, recipe::ProgramQuantityContext());
}

}  // namespace app
