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
#include "recipe/report/book_passes.h"
#include "recipe/report/recipe_print_settings.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"

namespace recipe {
class RecipePrintJob;
}

namespace reports {
class TBaseReport;
class TReportFiler;
class TFilePrinter;
}  // namespace reports

namespace app {

class TJMPreviewForm;
class TJMSetupF;

// What a book run is made with; the program's own unless set otherwise (tests).
struct TCookbookRun {
  // The print job of a run over the open cookbook.
  std::function<std::unique_ptr<recipe::RecipePrintJob>()> MakeJob;
  // The RTF writer of a file.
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

  TCookbookRun Run;
  // Set by the print area when it makes the forms.
  TJMPreviewForm* PreviewForm = nullptr;
  TJMSetupF* SetupForm = nullptr;

  void FormActivate(platform::TObject* Sender);
  void FormDeactivate(platform::TObject* Sender);
  void sortnameClick(platform::TObject* Sender);
  void sortcategoryClick(platform::TObject* Sender);
  void sortmainingClick(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);
  void Button3Click(platform::TObject* Sender);

  // The book as the controls choose it.
  recipe::BookOptions BookChoices() const;
  recipe::PrinterDefinition PrinterDefinition() const;

 private:
  void BindEvents();
  void FindControls();
  void MakeWriters();
  // One pass, or two with the table of contents in front.
  bool RecordBook(reports::TBaseReport& writer);
  void PrintRecordedBook();
  void SetStatus(const std::string& text);
  bool settingsRead_ = false;
};

}  // namespace app
