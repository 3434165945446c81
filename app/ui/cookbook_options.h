// The cookbook options ("CookBook Options"): prints a whole cookbook, the marked recipes or
// the filtered view as one book (sort order, heading pages, page numbers, header, footer,
// pictures, table of contents); previews it, prints it single-sided or in two passes for
// double-sided printing, or writes it as an RTF file. The printer definition is kept in the
// settings' "PrintOrder" section.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/trace_form.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"

namespace reports {
class TBaseReport;
class TReportFiler;
class TFilePrinter;
}  // namespace reports

namespace app {

class TJMPreviewForm;
class TJMSetupF;

// Which recipes the book holds.
enum TBookSelection { bsAllRecipes = 1, bsMarkedRecipes = 2, bsFilteredRecipes = 3 };

// How the printer takes paper for the second side.
enum class TPrinterDefinition { Single, BottomFaceUpRev, BottomFaceDownCorrect, TopFaceDownCorrect, TopFaceUpRev };

// The pages of the two passes of double-sided printing, in the order they are printed;
// 0 stands for an empty page (the back of an odd last page).
struct TDuplexPasses {
  std::vector<int> first, second;
};
TDuplexPasses DuplexPassPages(TPrinterDefinition definition, int pages);

// The print run of a whole book, as the print area provides it.
struct TCookbookRun {
  // Writes the chosen recipes' keys to the selection work file.
  std::function<void(TBookSelection which)> WriteSelectionFile;
  // Sorts the selection work file by the chosen order.
  std::function<void()> SortSelectionFile;
  // Lays the book out on the report (the writer's print event).
  std::function<void(reports::TBaseReport* report)> BuildBookReport;
  // Sets the run's table-of-contents pass.
  std::function<void(bool on)> SetTocPass;
  // Makes the RTF writer of a file.
  std::function<std::unique_ptr<reports::TBaseReport>(const std::string& fileName)> MakeRtfWriter;
};

class Tcookbookoptions : public TTraceForm {
 public:
  explicit Tcookbookoptions(platform::TComponent* owner);
  ~Tcookbookoptions() override;

  platform::TGroupBox* GroupBox1;
  platform::TRadioButton* sortname;
  platform::TRadioButton* sortcategory;
  platform::TRadioButton* sortmaining;
  platform::TGroupBox* GroupBox2;
  platform::TRadioButton* printall;
  platform::TRadioButton* printmarked;
  platform::TRadioButton* printfiltered;
  platform::TCheckBox* toc;
  platform::TCheckBox* break_;  // "break" in the layout
  platform::TCheckBox* pageno;
  platform::TCheckBox* pictures;
  platform::TGroupBox* GroupBox3;
  platform::TRadioButton* origqty;
  platform::TRadioButton* recalcqty;
  platform::TRadioButton* askqty;
  platform::TLabel* Label1;
  platform::TEdit* header;
  platform::TLabel* Label2;
  platform::TEdit* footer;
  platform::TGroupBox* GroupBox4;
  platform::TRadioButton* SingleB;
  platform::TRadioButton* PBFUR;
  platform::TRadioButton* PBFDC;
  platform::TRadioButton* PTFDC;
  platform::TRadioButton* PTFUR;
  platform::TButton* Button1;
  platform::TButton* Button2;
  platform::TButton* Button3;
  platform::TPanel* Status;
  platform::TSaveDialog* saveas;
  // The book recorded for the preview, and its player.
  std::unique_ptr<reports::TReportFiler> CreateBook;
  std::unique_ptr<reports::TFilePrinter> printit;

  // Set by the print area when it makes the forms.
  TCookbookRun Run;
  TJMPreviewForm* PreviewForm = nullptr;
  TJMSetupF* SetupForm = nullptr;

  void FormActivate(platform::TObject* Sender);
  void FormDeactivate(platform::TObject* Sender);
  void sortnameClick(platform::TObject* Sender);
  void sortcategoryClick(platform::TObject* Sender);
  void sortmainingClick(platform::TObject* Sender);
  // The writers' print event: selection, sorting, then the book.
  void CreateBookPrint(reports::TBaseReport* Sender);
  void Button2Click(platform::TObject* Sender);
  void Button3Click(platform::TObject* Sender);

  TBookSelection Selection() const;
  TPrinterDefinition PrinterDefinition() const;

 private:
  void BindEvents();
  void FindControls();
  void MakeWriters();
  // One pass, or two with the table of contents in front.
  void RecordBook(reports::TBaseReport& writer);
  void PrintRecordedBook();
  void PlayPage(int page);
  void SetStatus(const std::string& text);
  bool settingsRead_ = false;
};

}  // namespace app
