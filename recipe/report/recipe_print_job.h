// A recipe printout on a report: the page layout of one recipe (on a page or on an index
// card of a 3x5 or 4x6 sheet) and the print run around it (the current recipe, the marked
// recipes on pages or cards, a whole cookbook with heading pages, page numbers, header,
// footer and a table of contents).
//
// The job draws through the report it is given (printer, report file, RTF or HTML
// writer), inside the report's OnPrint. Positions are inches, font sizes points.
//
// Card sheets: a 3x5 sheet holds three cards 3 in high and 5 in wide, a 4x6 sheet two
// cards 4 in high and 6 in wide. The sheet is laid out on the printer's chosen paper with
// the letter sheet's distances from the paper's centre, so on letter paper the 3x5 cards
// start at 1, 4 and 7 in from the top and 1.8 in from the left, the 4x6 cards at 1.5 and
// 5.5 in from the top and 1.25 in from the left.
//
// Work files of a cookbook run (text, CR LF, in the work folder):
//   recipe.1, recipe.2  92 characters a line: the sort field and the name field in the
//                       order of the sort (name padded to 70, category or main ingredient
//                       to 15), then the record reference right-aligned in 7 characters;
//                       recipe.2 is recipe.1 sorted, letter case ignored
//   recipe.toc          headings (the trimmed category or main ingredient; an empty line
//                       before each heading after the first) and entries: four blanks, the
//                       name padded to 70, the page number right-aligned in 5
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recipe/quantity_context.h"
#include "recipe/report/ingredient_rows.h"
#include "recipe/report/recipe_print_settings.h"
#include "reports/base_report.h"
#include "reports/memo_buf.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

inline constexpr int kSelectionLineLength = 92;
inline constexpr int kTocEntryLength = 79;
inline constexpr int kMaxCardMarks = 6;
inline constexpr int kMaxCardPasses = 20;
// The card pass that draws nothing: it counts the cards a recipe takes.
inline constexpr int kDryCardPass = 1000;
inline constexpr const char* kMsgUnableToc = "Unable to open TOC file.";
inline constexpr const char* kMsgUnableIntermediate =
    "Unable to open an intermediate file.\rTry re-starting Brimvale to correct this problem.";
inline constexpr const char* kMsgUnableWriteIntermediate = "Unable to open intermediate file...";
inline constexpr const char* kMsgTooManyCards =
    "Max number marked for multi\rindex card printing is six.\rDefaulting to current recipe.";
inline constexpr const char* kAskAllMarked = "Print/Preview all marked recipes?";

// The 92-character selection line of a recipe for the sort.
std::string SelectionLine(const storage::TRecipeRec& recipe, std::int32_t ref, BookSort sort);
// The reference of a selection line (characters 86-92, trimmed); 0 when there is none.
std::int32_t SelectionRef(const std::string& line);
// A table-of-contents entry line.
std::string TocEntryLine(const std::string& name, int page);

class TRecipeHtmlWriter;

class RecipePrintJob {
 public:
  RecipePrintJob(RecipePrintSettings settings, PrintRunHost host, QuantityContext& quantities);
  ~RecipePrintJob();

  RecipePrintSettings Settings;
  PrintRunHost Host;
  BookOptions Book;

  // Output switches of the setup form and the preview. With HtmlOutput the recipes are
  // written as HTML pages (an index first when all marked recipes are printed).
  bool HtmlOutput = false;
  bool AskQuantities = true;  // false while a report is built again or printed from the preview
  // The quantity answers of the printout, by trimmed recipe name (true: the original
  // quantities). A run that asks records each answer here; a run that does not ask (the
  // preview's rebuild, its print) takes the answer kept for the recipe.
  std::map<std::string, bool> QuantityAnswers;
  // The answer to the all-marked question, kept the same way: a run that asks records it,
  // a run that does not ask takes it (and says nothing of too many cards again).
  std::optional<bool> AllMarkedAnswer;
  bool FileOutput = false;    // an RTF or HTML file was chosen instead of paper
  bool CutLinesAllowed = true;

  // Run state.
  PaperMode Paper = PaperMode::Page;
  int CardPosition = 1;  // 1 top, 2 middle, 3 bottom
  int PageNumber = 1;
  bool UseOriginalQty = true;
  bool SingleRun = true;
  bool TocPass = false;
  bool AllMarked = false;
  int IndexAnchor = 1;
  double CentreX = 0, ColumnUnit = 0;
  bool TitleBold = false, TitleItalic = false, DetailBold = false, DetailItalic = false;

  // The recipe of a run of one, the marks in table order (record references, 0 = free),
  // and how a reference is read.
  storage::TRecipeRec Current;
  std::vector<std::int32_t> Marks;
  std::function<bool(std::int32_t ref, storage::TRecipeRec& recipe)> Fetch;
  // The recipes a cookbook run may take, in the index order of each choice.
  std::function<std::vector<std::int32_t>(BookRecipes which)> Selection;

  // Folder of the work files (the private work folder by default).
  std::string WorkFolder;
  // Folder the recipes' pictures are looked for in (the data folder), by the base name of
  // the recipe's picture file.
  std::string PictureFolder;
  // The picture file of a recipe: its base name in PictureFolder (letter case ignored when
  // the exact name is not there); empty when there is none.
  std::string PictureFile(const storage::TRecipeRec& recipe) const;
  std::string SelectionFile1() const { return WorkFolder + "/recipe.1"; }
  std::string SelectionFile2() const { return WorkFolder + "/recipe.2"; }
  std::string TocFile() const { return WorkFolder + "/recipe.toc"; }

  // Where each recipe of the last cookbook run began (report page) - for the book's own
  // checks and the preview's page count.
  std::vector<std::pair<std::string, int>> BookEntries;
  // The page number the last recipe laid out began on.
  int RecipeStartPage = 1;

  // ---- layout
  void LayoutRecipePage(reports::TBaseReport& report, const storage::TRecipeRec& recipe, int cardPass);
  int LinesNeeded(reports::TBaseReport& report, const storage::TRecipeRec& recipe);
  void SetCardMargins(reports::TBaseReport& report);

  // ---- run
  void PrintMarkedRecipes(reports::TBaseReport& report);
  // The title of the document the last run made: the recipe's name, or the cookbook's
  // (its file's name) when all marked recipes were printed.
  std::string DocumentTitle() const;
  bool WriteSelectionFile(BookRecipes which);
  bool SortSelectionFile();
  void BuildBookReport(reports::TBaseReport& report);
  // The cookbook options' print body: selection, sort and the book.
  void CreateBookPrint(reports::TBaseReport& report);
  // Runs the book through `execute` (which executes a report whose OnPrint calls
  // CreateBookPrint) once, and a second time with the contents in front when they are
  // wanted. False when the book stopped on a work file (the failure told): the report
  // holds no book then.
  bool RunBook(const std::function<void()>& execute);

 private:
  struct Sizes {
    int Title = 8, Subtitle = 5, Detail = 8;
  };
  const PrintFont& ModeFont(int which) const;  // 1 title, 2 detail
  void UseFont(int which, double size);
  void ApplyFontStyle(int which);
  void ComputeSizes();
  void DrawCardCutLines();
  void Home();
  bool CheckPageBreak(int lines);
  void FinishPage();
  void PrintPageNumber();
  void PrintPageFooter();
  void PrintPageHeader();
  double FurnitureBottom() const;
  bool FurnitureWanted() const;
  void Text(const std::string& text, double x);
  void Centred(const std::string& text);
  void CentredLines(const std::string& text);
  void NewLine();
  // Prints memo lines over the section with page and card breaks; `cont` is printed on a
  // continued page of the three-column layout.
  void PrintMemoText(const std::string& text, unsigned char justify, bool directions);
  void PrintIngredientHeader(const storage::TRecipeRec& recipe);
  void SetTableTabs();
  void SetTwoColumnTabs();
  void FitToColumn(std::vector<IngredientRow>& rows, double columns);
  void LayoutTable(const storage::TRecipeRec& recipe, const RecalcColumn& recalc);
  void LayoutList(const storage::TRecipeRec& recipe, const RecalcColumn& recalc);
  // The picture to print with the recipe (asked once per recipe outside a cookbook run).
  std::string WantedPicture(const storage::TRecipeRec& recipe);
  void PrintPicture(const std::string& file);
  void ChooseQuantities(const storage::TRecipeRec& recipe);
  std::string YieldWord(const storage::TRecipeRec& recipe, const std::string& count) const;
  std::string YieldLine(const storage::TRecipeRec& recipe) const;
  int MemoLines(const std::string& text, double left, double right);
  unsigned char PrepJustify() const;
  int WrapWidth() const;
  bool Drawing() const { return drawing_; }
  void PrintToc();
  void PrintSingleRun();
  void PrintCardRun();
  void PrintBook();
  // Ends the book's run on a failure already told.
  void StopBook();
  void HeadingPage(const std::string& heading, bool first, std::ofstream* toc);
  bool LoadMarkedRecipe(int n, storage::TRecipeRec& recipe);
  TRecipeHtmlWriter& HtmlWriter();
  void LayoutRecipeHtml(const storage::TRecipeRec& recipe, const RecalcColumn& recalc);

  QuantityContext& quantities_;
  reports::TBaseReport* r_ = nullptr;
  Sizes sizes_;
  bool drawing_ = true;
  bool stopped_ = false;     // the card pass being drawn is complete
  bool bookStopped_ = false;  // the book's run ended on a work file
  int cardPass_ = 0, cardCounter_ = 1;
  bool pageFresh_ = true;    // nothing laid out on the page yet
  bool drewAnything_ = false;
  bool inTable_ = false;
  storage::TRecipeRec recipe_;
  std::map<std::string, bool> cardAnswers_;
  std::map<std::string, bool> pictureAnswers_;
  std::unique_ptr<TRecipeHtmlWriter> html_;
  reports::TBaseReport* htmlReport_ = nullptr;
};

}  // namespace recipe
