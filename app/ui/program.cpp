// The program block (see program.h).
#include "app/ui/program.h"

#include <cstdio>

#include "app/cookbook_zip.h"
#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/startup_settings.h"
#include "app/trace.h"
#include "app/ui/browser.h"
#include "app/ui/editcfg.h"
#include "app/ui/catform.h"
#include "app/ui/colcfg.h"
#include "app/ui/editdlg.h"
#include "app/ui/ingorder.h"
#include "app/ui/program_areas.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/tipsform.h"
#include "platform/base/datadir_fill.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/forms.h"
#include "storage/cookbook/cookbook_services.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;

namespace {

// Load meter after each form, as the forms that exist so far are made.
constexpr int kAfterTips = 48;
constexpr int kAfterSettings = 51;
constexpr int kAfterHowMany = 66;
constexpr int kAfterPrintStatus = 69;
constexpr int kAfterStatForm = 72;
constexpr int kAfterMsgBox = 98;
constexpr int kAfterPictureBox = 100;

}  // namespace

Program::Program() = default;

Program::~Program() { Finish(); }

// The recipe editor's dialogs: reorder, supporting lists, column configuration.
void Program::ConnectEditor() {
  Teditdlg* editor = EditDlg.get();
  editor->ReorderLines = [this, editor] {
    if (!editor->EndCellEdit()) return;
    if (IngOrder->Run(storage::TrimBlanks(editor->editname->Caption()))) editor->IngredientTable->InvalidateTable();
  };
  editor->EditSupportList = [this](int mode) { return CatForm->Edit(mode); };
  CatForm->OnYieldsSaved = [editor](const std::vector<std::string>& lines) { editor->EditYield->Items().Assign(lines); };
  editor->ConfigureColumns = [this] { ColCfg->ShowModal(); };
}

void Program::Create(const std::vector<std::string>& args) {
  InstallCookbookServices();
  for (const DataFillProblem& problem : FillDataFolder().problems)
    std::fprintf(stderr, "%s\n", DescribeDataFillProblem(problem).c_str());

  Browser = std::make_unique<TBrowser>(nullptr);
  AboutBox = std::make_unique<TAboutBox>(nullptr);
  Browser->AboutBox = AboutBox.get();
  AboutBox->BeginSplash();
  Application().SetTitle("Brimvale");
  bool finished = false;
  try {
    Tips = std::make_unique<Ttips>(nullptr);
    Browser->Tips = Tips.get();
    AboutBox->SetLoadPercent(kAfterTips);
    EditCfg = std::make_unique<TEditCfg>(nullptr);
    EditCfg->LoadConfiguration(args);
    EditDlg = std::make_unique<Teditdlg>(nullptr);
    EditDlg->combocategory->Items().Assign(CategoryList);
    EditDlg->EditYield->Items().Assign(YieldList);
    IngOrder = std::make_unique<Tingorder>(nullptr);
    CatForm = std::make_unique<TCatForm>(nullptr);
    ColCfg = std::make_unique<TColCfg>(nullptr, EditDlg.get());
    ConnectEditor();
    CreatePrintForms(*this);
    CreateSearchForms(*this);
    CreateShoppingForms(*this);
    CreatePlannerForms(*this);
    CreateNutritionForms(*this);
    CreateSpellForms(*this);
    CreateCookbookForms(*this);
    CreateTransferForms(*this);
    CreateListForms(*this);
    Browser->ShowConfigurationEditor = [this] {
      Browser->TakeListSettings();
      if (EditCfg->ShowConfigurationEditor()) Tips->showonstart->SetChecked(Options.TipsOn);
    };
    PlaceMainWindow();
    AboutBox->SetLoadPercent(kAfterSettings);
    HowManyDlg = std::make_unique<THowManyDlg>(nullptr);
    AboutBox->SetLoadPercent(kAfterHowMany);
    PrintStatusForm = std::make_unique<TPrintStatusForm>(nullptr);
    AboutBox->SetLoadPercent(kAfterPrintStatus);
    StatForm = std::make_unique<TStatForm>(nullptr);
    storage::StoreServices().Progress = &StatForm->Progress();
    AboutBox->SetLoadPercent(kAfterStatForm);
    MsgBox = std::make_unique<Tmsgbox>(nullptr);
    AboutBox->SetLoadPercent(kAfterMsgBox);
    PictureBox = std::make_unique<TPictureBox>(nullptr);
    AboutBox->SetLoadPercent(kAfterPictureBox);
    finished = true;
  } catch (...) {
    AboutBox->EndSplash(false);
    throw;
  }
  AboutBox->EndSplash(finished);
}

void Program::PlaceMainWindow() {
  Browser->ApplyListSettings();
  if (!Options.SaveWindow) return;
  const auto place = [](WindowSlot slot) {
    return ClampToScreen(Options.Windows[slot], Screen().Width(), Screen().Height());
  };
  if (Planning().SetShopPlace) Planning().SetShopPlace(place(kShopWindow));
  if (Planning().SetCalPlace) Planning().SetCalPlace(place(kCalWindow));
  const WindowPlace p = ClampToScreen(Options.Windows[kBrowseWindow], Screen().Width(), Screen().Height());
  Browser->Position = TPosition::poDesigned;
  Browser->SetBounds(p.Left, p.Top, p.Width, p.Height);
  Browser->FormResize(Browser.get());
}

void Program::Run() { Application().Run(Browser.get()); }

void Program::Finish() {
  if (finished_) return;
  finished_ = true;
  if (Browser && EditCfg && Options.AutoSave) SaveSettings();
  if (storage::StoreServices().Progress != nullptr && StatForm &&
      storage::StoreServices().Progress == &StatForm->Progress())
    storage::StoreServices().Progress = nullptr;
  FreeListForms();
  FreeTransferForms();
  FreeCookbookForms();
  FreeSpellForms();
  FreeNutritionForms();
  FreePlannerForms();
  FreeShoppingForms();
  FreeSearchForms();
  FreePrintForms();
  Browser.reset();
  PictureBox.reset();
  ColCfg.reset();
  CatForm.reset();
  IngOrder.reset();
  EditDlg.reset();
  MsgBox.reset();
  StatForm.reset();
  PrintStatusForm.reset();
  HowManyDlg.reset();
  EditCfg.reset();
  Tips.reset();
  AboutBox.reset();
  StopTrace();
}

int RunProgram(int argc, char** argv) {
  TApplication::Initialize(argc, argv);
  InstallQtDialogs();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  Program program;
  try {
    program.Create(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Brimvale could not start: %s\n", e.what());
    return 1;
  }
  program.Run();
  program.Finish();
  return 0;
}

}  // namespace app
