// The recipe editor's text tools, layout switches and its picture and sound links.
#include <algorithm>

#include "app/editor_lines.h"
#include "app/editor_text_tools.h"
#include "app/program_state.h"
#include "app/sound.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table_cells.h"
#include "platform/base/dialogs.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"

namespace app {

using namespace platform;

namespace {

constexpr size_t kFileNameWidth = 20;
constexpr size_t kNameFieldWidth = 70, kMainIngWidth = 15;

bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

void Tell(const std::string& text) {
  Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK);
}

// The open cookbook's folder, with its trailing separator.
std::string CookbookFolder() {
  const std::string folder = ExtractFolder(storage::ResolveCookbookName(storage::CookbookPath));
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The file a recipe names: only its base name counts, inside the cookbook's folder.
std::string LinkedFile(const std::string& name) {
  const std::string base = ExtractName(name);
  if (base.empty() || base == "." || base == "..") return {};
  return CookbookFolder() + base;
}

// Picks a file of the cookbook's folder; its bare name, or nothing.
std::optional<std::string> PickLinkedFile(const char* filter) {
  FileDialogOptions options;
  options.filter = filter;
  options.initialDir = CookbookFolder();
  const std::optional<std::string> chosen = Dialogs().OpenFile(options);
  if (!chosen || chosen->empty()) return std::nullopt;
  // The folder must be the cookbook's own, compared whole.
  if (ExtractFolder(*chosen) + "/" != CookbookFolder()) {
    Tell("BMP and WAV files must be in the\rsame directory as the cookbook.");
    return std::nullopt;
  }
  return ExtractName(*chosen).substr(0, kFileNameWidth);
}

std::string Mask(char c, size_t n) { return std::string(n, c); }

}  // namespace

void Teditdlg::ApplyCaseMasks(bool capitals) {
  EndCellEdit();
  const char c = capitals ? 'x' : 'X';
  // The texts stay as typed: the new rule applies only to letters typed from now on.
  for (auto [field, width] : {std::pair{editname, kNameFieldWidth}, std::pair{editmaining, kMainIngWidth}}) {
    const std::string text = field->GetEditText();
    const int caret = field->CurrentPosition();
    field->Picture().SetPictureMask(Mask(c, width));
    field->SetEditText(text);
    if (caret >= 0) field->SetCaretPosition(caret);
  }
  OvcTCPictureField1->SetPictureMask(Mask(c, kQtyWidth));
  OvcTCPictureField2->SetPictureMask(Mask(c, kNameWidth));
  OvcTCPictureField5->SetPictureMask(Mask(c, kPrepWidth));
  OvcTCPictureField3->SetPictureMask(Mask(c, kQtyWidth));
  IngredientTable->InvalidateTable();
}

// The four switches of the Tools menu are settings: each click is kept in the live
// settings at once, and TakeMenuSettings puts the items back from them.
void Teditdlg::MenucapwordClick(TObject*) { SetCapitalizeWords(!Menucapword->Checked()); }

void Teditdlg::autoguessClick(TObject*) {
  autoguess->SetChecked(!autoguess->Checked());
  Options.AutoGuess = autoguess->Checked();
}

void Teditdlg::AutoConnect1Click(TObject*) { SetAutoConnect(!AutoConnect1->Checked()); }

void Teditdlg::SPFClick(TObject*) { SetSinglePage(!SPF->Checked()); }

void Teditdlg::TakeMenuSettings() {
  SetCapitalizeWords(Options.CapWord);
  autoguess->SetChecked(Options.AutoGuess);
  SetAutoConnect(Options.AutoOn);
  if (SPF->Checked() != Options.SinglePage) SetSinglePage(Options.SinglePage);
  SPF->SetChecked(Options.SinglePage);  // a switch shown as it stands, also when it stays off
  USButton->SetChecked(USMeasures());
  MetricButton->SetChecked(!USMeasures());
}

void Teditdlg::SetCapitalizeWords(bool on) {
  Menucapword->SetChecked(on);
  Options.CapWord = on;
  Panel5->SetCaption(on ? "Caps" : "");
  ApplyCaseMasks(on);
}

void Teditdlg::SetAutoConnect(bool on) {
  AutoConnect1->SetChecked(on);
  Options.AutoOn = on;
  noAutoConnect_ = !on;
}

void Teditdlg::SetSinglePage(bool single) {
  const std::string text = PreparationMemo()->Caption();
  SPF->SetChecked(single);
  Options.SinglePage = single;
  PreparationMemo()->SetCaption(text);
  editpreparation2->SetVisible(single);
  // In single-page format the text is edited on the first tab only: a "Preparation" tab
  // left showing would take typing that the recipe never keeps.
  TabSheet2->SetTabVisible(!single);
  TabSheet1->SetCaption(single ? "Ingredients / Preparation" : "Ingredients");
  LayOutPages();
  if (single) tabs->SetActivePage(TabSheet1);
}

void Teditdlg::Reformat1Click(TObject*) {
  if (!Ask("Reformat this recipe?")) return;
  const bool mixedCase = Ask("Force the preparations text to mixed case?");
  const bool structure = Ask("Do you want the preparations text structure reformatted?");
  ReformatRecipe(mixedCase, structure);
}

void Teditdlg::ReformatRecipe(bool mixedCase, bool structure) {
  EndCellEdit();
  TMemo* memo = PreparationMemo();
  memo->SetCaption(ReformatPreparation(memo->Caption(), mixedCase, structure));
  EditNote->Lines().Assign(SentenceCaseLines(EditNote->Lines().Items()));
  editname->SetCaption(CapitalizeField(editname->Caption(), 70));
  combocategory->SetCaption(CapitalizeField(combocategory->Caption(), 15));
  editmaining->SetCaption(CapitalizeField(editmaining->Caption(), 15));
  rowEntryAttached_ = false;
  for (int i = 1; i <= kEditorLines; ++i) {
    EditQty[i] = CapitalizeField(EditQty[i].str(), kQtyWidth);
    EditIngName[i] = CapitalizeField(EditIngName[i].str(), kNameWidth);
    EditPrep[i] = CapitalizeField(EditPrep[i].str(), kPrepWidth);
  }
  rowEntryAttached_ = true;
  IngredientTable->InvalidateTable();
}

void Teditdlg::ReorderIngredients1Click(TObject*) {
  if (ReorderLines) ReorderLines();
  else RunLink({}, "Reorder Ingredients");
}

void Teditdlg::EditDescriptionsList1Click(TObject*) {
  if (EditSupportList) EditSupportList(4);
  else RunLink({}, "Edit Descriptions List");
}

void Teditdlg::ColumnConfiguration1Click(TObject*) {
  if (ConfigureColumns) ConfigureColumns();
  else RunLink({}, "Column Configuration");
}

void Teditdlg::BmpBtnClick(TObject*) {
  if (const auto name = PickLinkedFile("BMP Files|*.BMP")) {
    PictureName = *name;
    Picture->SetEnabled(true);
    dbl->SetEnabled(true);
  }
}

void Teditdlg::WavBtnClick(TObject*) {
  if (const auto name = PickLinkedFile("WAV Files|*.WAV")) {
    SoundName = *name;
    SoundButton->SetEnabled(true);
    dwl->SetEnabled(true);
  }
}

void Teditdlg::PictureClick(TObject*) {
  const std::string name = PictureName.str();
  const std::string file = LinkedFile(name);
  if (file.empty() || !FileExists(file)) {
    Tell(name + " not found...");
    return;
  }
  if (!ShowPicture) RunLink({}, "Picture");
  else if (!ShowPicture(file)) Tell("Unable to load " + name + "...");
}

void Teditdlg::SoundButtonClick(TObject*) {
  const std::string name = SoundName.str();
  const std::string file = LinkedFile(name);
  if (file.empty() || !FileExists(file)) {
    Tell(name + " not found...");
    return;
  }
  if (!PlaySoundFile(file)) Tell("Unable to play " + name + "...");
}

void Teditdlg::dblClick(TObject*) {
  if (!Ask("Drop the bitmap (picture) association\rto " + PictureName.str() + "?")) return;
  PictureName.clear();
  dbl->SetEnabled(false);
  Picture->SetEnabled(false);
}

void Teditdlg::dwlClick(TObject*) {
  if (!Ask("Drop the WAV (sound file) association\rto " + SoundName.str() + "?")) return;
  SoundName.clear();
  dwl->SetEnabled(false);
  SoundButton->SetEnabled(false);
}

}  // namespace app
