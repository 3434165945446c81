// The program block (see program.h).
#include "app/ui/program.h"

#include <algorithm>
#include <cstdio>

#include "app/cookbook_zip.h"
#include "zip/ui/meter_control.h"
#include "app/load_meter.h"
#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/sound.h"
#include "app/startup_folders.h"
#include "app/startup_settings.h"
#include "app/trace.h"
#include "app/ui/browser.h"
#include "app/ui/editcfg.h"
#include "app/ui/catform.h"
#include "app/ui/colcfg.h"
#include "app/ui/editdlg.h"
#include "app/ui/ingorder.h"
#include "app/ui/print_form_links.h"
#include "app/ui/program_areas.h"
#include "app/ui/quantity_links.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/tipsform.h"
#include "app/ui/window_places.h"
#include "platform/base/datadir_fill.h"
#include "platform/base/folders.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/forms.h"
#include "platform/ui/session_end.h"
#include "platform/ui/single_instance.h"
#include "storage/cookbook/cookbook_services.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "storage/util/shortstring.h"
#include "widgets/busycursor.h"

namespace app {

using namespace platform;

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
  // The picture box is made last; the editor reaches it once it is there.
  editor->ShowPicture = [this](const std::string& file) {
    if (!PictureBox || !PictureBox->LoadPicture(file)) return false;
    PictureBox->ShowModal();
    return true;
  };
}

void Program::Create(const std::vector<std::string>& args) {
  CookbookComponents& cookbookComponents = InstallCookbookServices();
  // The editor's and the viewer's long operations show the hourglass.
  widgets::SetBusyCursorHandler([](bool busy) { Screen().SetCursor(busy ? crHourGlass : crDefault); });
  const DataFillResult fill = FillDataFolder();
  for (const DataFillProblem& problem : fill.problems)
    std::fprintf(stderr, "%s\n", DescribeDataFillProblem(problem).c_str());
  // Told before anything says what is missing from it.
  if (const uint32_t error = DataFolderWriteError(fill.problems); error != 0) TellDataFolderNotWritable(error);

  Browser = std::make_unique<TBrowser>(nullptr);
  cookbookComponents.UseMeter(&Browser->AbMeter->Meter());  // packing a book shows it
  AboutBox = std::make_unique<TAboutBox>(nullptr);
  Browser->AboutBox = AboutBox.get();
  AboutBox->BeginSplash();
  Application().SetTitle("Brimvale");
  Meter = std::make_unique<LoadMeter>([this](int percent) { AboutBox->SetLoadPercent(percent); });
  MeterFormsMade();
  try {
    CreateForms(args);
  } catch (...) {
    AboutBox->EndSplash(false);
    throw;
  }
  AboutBox->EndSplash(true);
}

// The program's own forms first (the settings before the editor, whose making reads
// them; the dialogs the areas hold on to before the areas), then each area's forms, the
// picture box last.
void Program::CreateForms(const std::vector<std::string>& args) {
  Tips = std::make_unique<Ttips>(nullptr);
  Browser->Tips = Tips.get();
  MeterFormsMade();
  EditCfg = std::make_unique<TEditCfg>(nullptr);
  EditCfg->LoadConfiguration(args);
  MeterFormsMade();
  EditDlg = std::make_unique<Teditdlg>(nullptr);
  EditDlg->combocategory->Items().Assign(CategoryList);
  EditDlg->EditYield->Items().Assign(YieldList);
  EditDlg->TakeMenuSettings();
  Tips->showonstart->SetChecked(Options.TipsOn);
  ConnectProgramQuantities();
  MeterFormsMade();
  IngOrder = std::make_unique<Tingorder>(nullptr);
  CatForm = std::make_unique<TCatForm>(nullptr);
  ColCfg = std::make_unique<TColCfg>(nullptr, EditDlg.get());
  ConnectEditor();
  MeterFormsMade();
  HowManyDlg = std::make_unique<THowManyDlg>(nullptr);
  PrintStatusForm = std::make_unique<TPrintStatusForm>(nullptr);
  StatForm = std::make_unique<TStatForm>(nullptr);
  storage::StoreServices().Progress = &StatForm->Progress();
  MsgBox = std::make_unique<Tmsgbox>(nullptr);
  MeterFormsMade();
  for (void (*create)(Program&) : {CreatePrintForms, CreateSearchForms, CreateShoppingForms, CreatePlannerForms,
                                   CreateNutritionForms, CreateSpellForms, CreateCookbookForms, CreateTransferForms,
                                   CreateListForms}) {
    create(*this);
    MeterFormsMade();
  }
  Browser->ShowConfigurationEditor = [this] {
    Browser->TakeListSettings();
    if (!EditCfg->ShowConfigurationEditor()) return;
    Tips->showonstart->SetChecked(Options.TipsOn);
    // The editor's unit buttons follow the measurement system at once: printing and
    // shopping write quantities in the editor's system even while it is hidden.
    EditDlg->USButton->SetChecked(USMeasures());
    EditDlg->MetricButton->SetChecked(!USMeasures());
  };
  EditCfg->TakeWindowPlaces = [this] { Browser->SaveWindowPlace(); };
  PrintFormLinks().SettingsChanged = [this] { EditCfg->PrintingSettingsChanged(); };
  PlaceMainWindow();
  PictureBox = std::make_unique<TPictureBox>(nullptr);
  MeterFormsMade();
}

void Program::MeterFormsMade() {
  for (const TForm* form : Screen().AllForms()) {
    if (std::find(metered_.begin(), metered_.end(), form) != metered_.end()) continue;
    metered_.push_back(form);
    Meter->FormMade(form->Name());
  }
}

void Program::PlayStartupSound() {
  if (EditCfg != nullptr) app::PlayStartupSound(EditCfg->wavfile->Text(), storage::CookbookPath);
}

void Program::PlaceMainWindow() {
  Browser->ApplyListSettings();
  if (!Options.SaveWindow) return;
  const auto place = [](WindowSlot slot) {
    return ClampToScreen(Options.Windows[slot], Screen().Width(), Screen().Height());
  };
  if (Planning().SetShopPlace) Planning().SetShopPlace(place(kShopWindow));
  if (Planning().SetCalPlace) Planning().SetCalPlace(place(kCalWindow));
  PutWindow(*EditDlg, place(kEditWindow));
  PutWindow(*Browser, place(kBrowseWindow));
  Browser->FormResize(Browser.get());
}

void Program::Run() { Application().Run(Browser.get()); }

void Program::EndSession() {
  if (finished_) return;
  if (Browser) Browser->CloseWithoutQuestions();
  if (Application().WindowSystemIsGone())
    WriteEndFiles();
  else
    Finish();
}

// The files Finish writes and the forms write as they are freed (the settings, the tip
// number and lists, the editor's columns), without freeing the forms.
void Program::WriteEndFiles() {
  finished_ = true;
  if (Browser && EditCfg && Options.AutoSave) SaveSettings();
  if (Browser) Browser->FormDestroy(Browser.get());
  if (ColCfg) ColCfg->FormDestroy(ColCfg.get());
  if (EditDlg) EditDlg->FormDestroy(EditDlg.get());
  StopTrace();
}

void Program::Finish() {
  if (finished_) return;
  finished_ = true;
  if (Browser && EditCfg && Options.AutoSave) SaveSettings();
  DisconnectProgramQuantities();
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
  InstallCookbookServices().UseMeter(nullptr);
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
  widgets::SetBusyCursorHandler({});
  StopTrace();
}

int RunProgram(int argc, char** argv) {
  TApplication::Initialize(argc, argv);
  // The window system is up: a refused folder is shown in a box as well.
  InstallQtDialogs();
  if (!CheckStartupFolders(&Dialogs())) return 1;
  // Named before the program sets its title: copies under other program names run apart.
  InstanceGuard guard(InstanceName());
  // The engine's exit procedure closes every fileblock still open when the program ends.
  storage::IsamUnitInit();
  if (!guard.IsOnlyInstance()) {
    guard.ActivateRunningInstance();
    return 0;
  }
  guard.Listen();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  Program program;
  SessionEndWatch sessionEnd([&program] { program.EndSession(); });
  try {
    program.Create(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Brimvale could not start: %s\n", e.what());
    return 1;
  }
  program.PlayStartupSound();
  program.Run();
  if (Application().SessionEnding())
    program.EndSession();
  else
    program.Finish();
  return 0;
}

}  // namespace app
