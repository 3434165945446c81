// The configuration editor over the settings (app/settings.h, app/startup_settings.h).
#include "app/ui/editcfg.h"

#include <algorithm>

#include "app/cookbook_files.h"
#include "app/program_state.h"
#include "app/sound.h"
#include "app/startup_settings.h"
#include "app/ui/report_preview_form.h"
#include "controls/ui/controller.h"
#include "controls/ui/entry_field.h"
#include "controls/ui/picture_field.h"
#include "platform/base/dialogs.h"
#include "platform/base/codepage.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "platform/ui/accelerators.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;
using controls::TOvcNumericField;
using controls::TOvcPictureField;

namespace {

// Longest caption of the print-category box; longer captions are cut to this length.
constexpr size_t kPrintCatCaptionMax = 26;
// Longest sound file name that is looked up; longer typed text is cut to this length.
constexpr size_t kNameMax = 255;

// A line-break column in the range the previewer keeps (its fields refuse a paste outside
// it); a value the field's check never saw, as when Enter closes the form, keeps `kept`.
int32_t WrapColumn(const TOvcNumericField& field, int32_t kept) {
  const int32_t v = field.AsInteger();
  // For example, a typed 500 outside the range gives back `kept`, the value the settings already
  // hold.
  return v >= kWrapMin && v <= kWrapMax ? v : kept;
}

// The check box name of each nutrient, in the nutrient set's order.
constexpr std::array<const char*, kNutrientCount> kNutrientBoxNames = {
    "cWater",     "CCalories",   "CProtein",  "CFat",       "CSatFat",    "CMonoFat",  "CPolyFat", "CCarb",
    "CFiber",     "cAsh",        "cPhosphorus", "cCalcium", "cIron",      "CSodium",   "CPotassium",
    "cMagnesium", "CZinc",       "cCopper",   "cManganese", "cSelenium",  "cVitA",     "cVitE",    "cThiamin",
    "cRiboflavin", "cNiacin",    "cPanto",    "cVitb6",     "cFolate",    "cVitb12",   "cVitc",    "CChol"};


// Starts from `before`, so any setting the font dialog does not carry keeps its old value.
FontSetting FromChoice(const FontChoice& c, const FontSetting& before) {
  FontSetting f = before;
  f.Name = c.name;
  f.Size = c.size;
  f.Bold = c.bold;
  f.Italic = c.italic;
  f.Underline = c.underline;
  f.Strikeout = c.strikeOut;
  f.Color = c.color;
  // Rounds points to the nearest pixel: size 10 gives (960+36)/72 = 13, and size 12 gives 1188/72
  // = 16. The sign is applied after the division.
  f.Height = -(c.size * 96 + 36) / 72;  // pixels at 96 dots per inch, as a font height
  return f;
}

}  // namespace

// Field classes and named handlers are registered before the layout loads, and controls are looked
// up only after it.
TEditCfg::TEditCfg(TComponent* owner) : TTraceForm(owner, "EditCfg") {
  controls::RegisterEntryFieldClasses();
  BindEvents();
  LoadLayout("EDITCFG");
  FindControls();
  // A working copy: the font buttons edit fonts_, and Options changes only when OK stores it.
  fonts_ = Options.Fonts;
}

void TEditCfg::BindEvents() {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("fFormShow", [this](TObject* s) { fFormShow(s); });
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  e.Add<TNotifyEvent>("OKBtnClick", [this](TObject* s) { OKBtnClick(s); });
  e.Add<TNotifyEvent>("Button3Click", [this](TObject* s) { Button3Click(s); });
  e.Add<TNotifyEvent>("Button8Click", [this](TObject* s) { Button8Click(s); });
  e.Add<TNotifyEvent>("Button9Click", [this](TObject* s) { Button9Click(s); });
  e.Add<TNotifyEvent>("cfgBrowserOrderChange", [this](TObject* s) { cfgBrowserOrderChange(s); });
  e.Add<TNotifyEvent>("Cvt2GalsClick", [this](TObject* s) { Cvt2GalsClick(s); });
  e.Add<TNotifyEvent>("c10boxClick", [this](TObject* s) { c10boxClick(s); });
  // Each font button edits one slot of fonts_.
  e.Add<TNotifyEvent>("Button1Click", [this](TObject*) { EditFont(kTitleFont); });
  e.Add<TNotifyEvent>("Button2Click", [this](TObject*) { EditFont(kFieldFont); });
  e.Add<TNotifyEvent>("Button6Click", [this](TObject*) { EditFont(kAvery3x5Title); });
  e.Add<TNotifyEvent>("Button7Click", [this](TObject*) { EditFont(kAvery3x5Field); });
  e.Add<TNotifyEvent>("Button4Click", [this](TObject*) { EditFont(kAvery4x6Title); });
  e.Add<TNotifyEvent>("Button5Click", [this](TObject*) { EditFont(kAvery4x6Field); });
}

void TEditCfg::FindControls() {
  PageControl1 = Find<TPageControl>("PageControl1");
  cfgTheFileblockName = Find<TOvcPictureField>("cfgTheFileblockName");
  Button3 = Find<TButton>("Button3");
  cfgEngorNot = Find<TComboBox>("cfgEngorNot");
  Cvt2Gals = Find<TCheckBox>("Cvt2Gals");
  c10box = Find<TCheckBox>("c10box");
  cfgBrowserOrder = Find<TComboBox>("cfgBrowserOrder");
  SaveFont = Find<TCheckBox>("SaveFont");
  SaveEditFont = Find<TCheckBox>("SaveEditFont");
  EditTab = Find<TCheckBox>("EditTab");
  zipit = Find<TCheckBox>("zipit");
  ziponly = Find<TCheckBox>("ziponly");
  CfgAutoSave = Find<TCheckBox>("CfgAutoSave");
  CfgSaveWindow = Find<TCheckBox>("CfgSaveWindow");
  cfgtips = Find<TCheckBox>("cfgtips");
  origqty = Find<TCheckBox>("origqty");
  wavfile = Find<TEdit>("wavfile");
  Button8 = Find<TButton>("Button8");
  Button9 = Find<TButton>("Button9");
  CfgSubtitle = Find<TOvcPictureField>("CfgSubtitle");
  AutoSize = Find<TCheckBox>("AutoSize");
  Italicize = Find<TCheckBox>("Italicize");
  PSubtitle = Find<TCheckBox>("PSubtitle");
  cfgpbp = Find<TCheckBox>("cfgpbp");
  cfgprintcat = Find<TCheckBox>("cfgprintcat");
  cfgprintcr = Find<TCheckBox>("cfgprintcr");
  cfgprintnotes = Find<TCheckBox>("cfgprintnotes");
  BordersCheckBox = Find<TCheckBox>("BordersCheckBox");
  rpttypecheck = Find<TCheckBox>("rpttypecheck");
  MultipleCheck = Find<TCheckBox>("MultipleCheck");
  PrepLeft = Find<TRadioButton>("PrepLeft");
  PrepCenter = Find<TRadioButton>("PrepCenter");
  PrepRight = Find<TRadioButton>("PrepRight");
  PrepBlock = Find<TRadioButton>("PrepBlock");
  tmargin = Find<TOvcNumericField>("tmargin");
  bmargin = Find<TOvcNumericField>("bmargin");
  rmargin = Find<TOvcNumericField>("rmargin");
  lmargin = Find<TOvcNumericField>("lmargin");
  wrap8x11 = Find<TOvcNumericField>("wrap8x11");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  cfgsavetitlefont = Find<TCheckBox>("cfgsavetitlefont");
  cfgsavedetailfont = Find<TCheckBox>("cfgsavedetailfont");
  tweaktop = Find<TOvcNumericField>("tweaktop");
  tweakbottom = Find<TOvcNumericField>("tweakbottom");
  tweakright = Find<TOvcNumericField>("tweakright");
  tweakleft = Find<TOvcNumericField>("tweakleft");
  t4x6t = Find<TOvcNumericField>("t4x6t");
  t4x6b = Find<TOvcNumericField>("t4x6b");
  t4x6r = Find<TOvcNumericField>("t4x6r");
  t4x6l = Find<TOvcNumericField>("t4x6l");
  wrap3x5 = Find<TOvcNumericField>("wrap3x5");
  wrap4x6 = Find<TOvcNumericField>("wrap4x6");
  pml3x5 = Find<TCheckBox>("pml3x5");
  pml4x6 = Find<TCheckBox>("pml4x6");
  Button6 = Find<TButton>("Button6");
  Button7 = Find<TButton>("Button7");
  Button4 = Find<TButton>("Button4");
  Button5 = Find<TButton>("Button5");
  Avery3x5TitleCheckBox = Find<TCheckBox>("Avery3x5TitleCheckBox");
  Avery3x5FieldCheckBox = Find<TCheckBox>("Avery3x5FieldCheckBox");
  Avery4x6TitleCheckBox = Find<TCheckBox>("Avery4x6TitleCheckBox");
  Avery4x6FieldCheckBox = Find<TCheckBox>("Avery4x6FieldCheckBox");
  // Looked up in kNutrientBoxNames order, so NutrientBoxes[i] shows Nutrients[i] of the settings.
  for (int i = 0; i < kNutrientCount; ++i) NutrientBoxes[size_t(i)] = Find<TCheckBox>(kNutrientBoxNames[size_t(i)]);
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
  OvcController1 = Find<controls::TOvcController>("OvcController1");
}

// The order must match the FontSaved and Fonts slots, because Show and Store pair them by index.
std::array<TCheckBox*, kFontSlots> TEditCfg::FontSaveBoxes() const {
  return {SaveFont, SaveEditFont, cfgsavetitlefont, cfgsavedetailfont, Avery3x5TitleCheckBox,
          Avery3x5FieldCheckBox, Avery4x6TitleCheckBox, Avery4x6FieldCheckBox};
}

// Twelve fields in the order of the settings' Margins array, each group given as top, bottom,
// right and left.
std::array<TOvcNumericField*, kMarginSlots> TEditCfg::MarginFields() const {
  return {tmargin, bmargin, rmargin, lmargin, tweaktop, tweakbottom, tweakright, tweakleft,
          t4x6t,   t4x6b,   t4x6r,   t4x6l};
}

void TEditCfg::LoadConfiguration(const std::vector<std::string>& args) {
  // Settings are read from the arguments first, then shown in the controls.
  LoadSettings(args);
  ShowConfigurationFlags();
}

void TEditCfg::ShowConfigurationFlags() {
  const AppSettings& s = Options;
  cfgTheFileblockName->SetAsString(s.CookBook);
  // Only system 1 selects the second item; any other number shows as the first.
  cfgEngorNot->SetItemIndex(s.MeasurementSystem == 1 ? 1 : 0);
  // ReturnKeyNr 1..3 becomes index 0..2; a stored 0 shows as index 0 and a 5 as index 2.
  cfgBrowserOrder->SetItemIndex(std::clamp(ReturnKeyNr - 1, 0, 2));
  Cvt2Gals->SetChecked(s.Cvt2Gals);
  // The two conversions exclude each other, so gallons wins when both are stored.
  c10box->SetChecked(s.Cvt2Can10 && !s.Cvt2Gals);
  CfgSubtitle->SetAsString(s.SubTitle);
  wavfile->SetText(s.Wavfile);
  CfgSaveWindow->SetChecked(s.SaveWindow);
  CfgAutoSave->SetChecked(s.AutoSave);
  Italicize->SetChecked(s.Italicize);
  PSubtitle->SetChecked(s.PSubtitle);
  PrepLeft->SetChecked(s.PrepLeft);
  PrepCenter->SetChecked(s.PrepCenter);
  PrepRight->SetChecked(s.PrepRight);
  PrepBlock->SetChecked(s.PrepBlock);
  // Opening a packed cookbook switches packing on for the rest of the run: the box shows
  // the switch as it stands.
  zipit->SetChecked(s.ZipOnExit || storage::ZipSettings.ZipOnClose);
  origqty->SetChecked(s.OrigQty);
  ziponly->SetChecked(s.ZipOnly);
  cfgtips->SetChecked(s.TipsOn);
  for (int i = 0; i < kNutrientCount; ++i) NutrientBoxes[size_t(i)]->SetChecked(s.Nutrients[size_t(i)]);
  controls::SetAsInteger(*wrap8x11, s.Wrap8x11);
  controls::SetAsInteger(*wrap3x5, s.Wrap3x5);
  controls::SetAsInteger(*wrap4x6, s.Wrap4x6);
  pml4x6->SetChecked(s.Pml4x6);
  pml3x5->SetChecked(s.Pml3x5);
  AutoSize->SetChecked(s.AutoSize);
  EditTab->SetChecked(s.UseTabs);
  cfgpbp->SetChecked(s.Pause);
  cfgprintcat->SetChecked(s.PrintCat);
  BordersCheckBox->SetChecked(s.Borders);
  // Only report type 1 checks the box; Store writes 1 or 2, so any other stored type becomes 2
  // after OK.
  rpttypecheck->SetChecked(s.ReportType == 1);
  MultipleCheck->SetChecked(s.MultiplePerPage);
  cfgprintnotes->SetChecked(s.PrintNotes);
  cfgprintcr->SetChecked(s.PrintCR);
  const auto margins = MarginFields();
  for (int m = 0; m < kMarginSlots; ++m) margins[size_t(m)]->SetAsFloat(s.Margins[size_t(m)]);
  const auto saves = FontSaveBoxes();
  for (int f = 0; f < kFontSlots; ++f) saves[size_t(f)]->SetChecked(s.FontSaved[size_t(f)]);
  // Drops any unsaved font edits from an earlier showing.
  fonts_ = s.Fonts;
}

void TEditCfg::StoreConfigurationFlags() {
  AppSettings& s = Options;
  // Blanks are trimmed before storing.
  s.CookBook = storage::TrimBlanks(cfgTheFileblockName->AsString());
  s.MeasurementSystem = cfgEngorNot->ItemIndex() == 1 ? 1 : 0;
  s.Cvt2Gals = Cvt2Gals->Checked();
  s.Cvt2Can10 = c10box->Checked();
  // Trimmed first, then cut to 80 characters.
  s.SubTitle = storage::TrimBlanks(CfgSubtitle->AsString()).substr(0, 80);
  s.Wavfile = wavfile->Text();
  s.SaveWindow = CfgSaveWindow->Checked();
  s.AutoSave = CfgAutoSave->Checked();
  s.Italicize = Italicize->Checked();
  s.PSubtitle = PSubtitle->Checked();
  s.PrepLeft = PrepLeft->Checked();
  s.PrepCenter = PrepCenter->Checked();
  s.PrepRight = PrepRight->Checked();
  s.PrepBlock = PrepBlock->Checked();
  s.ZipOnExit = zipit->Checked();
  s.OrigQty = origqty->Checked();
  s.ZipOnly = ziponly->Checked();
  s.TipsOn = cfgtips->Checked();
  for (int i = 0; i < kNutrientCount; ++i) s.Nutrients[size_t(i)] = NutrientBoxes[size_t(i)]->Checked();
  // A wrap value outside the allowed range leaves the stored column unchanged.
  s.Wrap8x11 = WrapColumn(*wrap8x11, s.Wrap8x11);
  s.Wrap3x5 = WrapColumn(*wrap3x5, s.Wrap3x5);
  s.Wrap4x6 = WrapColumn(*wrap4x6, s.Wrap4x6);
  s.Pml4x6 = pml4x6->Checked();
  s.Pml3x5 = pml3x5->Checked();
  s.AutoSize = AutoSize->Checked();
  s.UseTabs = EditTab->Checked();
  s.Pause = cfgpbp->Checked();
  s.PrintCat = cfgprintcat->Checked();
  s.Borders = BordersCheckBox->Checked();
  s.ReportType = rpttypecheck->Checked() ? 1 : 2;
  s.MultiplePerPage = MultipleCheck->Checked();
  s.PrintNotes = cfgprintnotes->Checked();
  s.PrintCR = cfgprintcr->Checked();
  const auto margins = MarginFields();
  // Stored narrowed to float.
  for (int m = 0; m < kMarginSlots; ++m) s.Margins[size_t(m)] = float(margins[size_t(m)]->AsFloat());
  const auto saves = FontSaveBoxes();
  for (int f = 0; f < kFontSlots; ++f) s.FontSaved[size_t(f)] = saves[size_t(f)]->Checked();
  // The report and card fonts are the editor's; the list and editor fonts belong to
  // their windows.
  for (int f = kTitleFont; f < kFontSlots; ++f) s.Fonts[size_t(f)] = fonts_[size_t(f)];
}

// The boxes are loaded from the live settings as the editor is shown (other windows
// change some of them meanwhile: the tip window's switch, the editor's font, the
// preview's fonts and wrap width), so OK writes back what the person saw and changed
// here, never a value from an earlier showing.
bool TEditCfg::ShowConfigurationEditor() {
  // cfgBrowserOrderChange writes ReturnKeyNr as soon as the choice changes, so the value is kept
  // here and put back on cancel.
  const int16_t returnKey = ReturnKeyNr;
  ShowConfigurationFlags();
  if (ShowModal() != mrOk) {
    ReturnKeyNr = returnKey;
    // Reloads the controls so they match the unchanged settings again.
    ShowConfigurationFlags();
    return false;
  }
  // Stores the controls, applies the packing settings and the window places, then writes the
  // settings out.
  StoreConfigurationFlags();
  ApplyZipSettings();
  // Called only when a handler is set.
  if (TakeWindowPlaces) TakeWindowPlaces();
  SaveSettings();
  return true;
}

// OK, clicked or by Enter from any field, ends the editor only when every field holds a
// value it allows. The first that does not is reported (once, also when leaving it for the
// button has reported it already) and gets the focus back on its page; the editor stays and
// nothing is taken or written.
void TEditCfg::OKBtnClick(TObject*) {
  // Only entry fields are checked; every other component is skipped.
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* field = dynamic_cast<controls::TOvcBaseEntryField*>(Components(i));
    if (field == nullptr || field->ValidateField(false)) continue;
    // Clearing the modal result keeps the form open.
    ModalResult = mrNone;
    // Every tab sheet among the field's parents becomes the active page, so the field's page is
    // the one shown.
    for (TControl* c = field->Parent(); c != nullptr; c = c->Parent())
      if (auto* sheet = dynamic_cast<TTabSheet*>(c)) PageControl1->SetActivePage(sheet);
    return;
  }
}

void TEditCfg::fFormShow(TObject*) {
  // On each showing the measurement choice follows USMeasures(), with index 0 for US measures,
  // rather than the stored number alone.
  cfgEngorNot->SetItemIndex(USMeasures() ? 0 : 1);
  CfgSubtitle->SetAsString(Options.SubTitle);
}

// Activation comes back after every dialog opened from here (font, file, message): the
// fields keep what the person typed; they were loaded when the editor was shown.
void TEditCfg::FormActivate(TObject*) {
  // "Print Category/" takes 15 of the 26 characters, so only the first 11 characters of the
  // heading show.
  cfgprintcat->SetCaption(LiteralCaption(("Print Category/" + storage::ThirdKeyHeading).substr(0, kPrintCatCaptionMax)));
}

// Another window changed the fonts or wrap widths: the working fonts and the three wrap fields are
// reloaded, replacing font edits not yet confirmed with OK.
void TEditCfg::PrintingSettingsChanged() {
  fonts_ = Options.Fonts;
  controls::SetAsInteger(*wrap8x11, Options.Wrap8x11);
  controls::SetAsInteger(*wrap3x5, Options.Wrap3x5);
  controls::SetAsInteger(*wrap4x6, Options.Wrap4x6);
}

void TEditCfg::Button3Click(TObject*) {
  FileDialogOptions options;
  options.title = "Default Cookbook?";
  options.filter = "Cookbooks|*.RWZ;*.ZIP";
  options.initialDir = CookbookDialogFolder;
  const std::optional<std::string> chosen = Dialogs().OpenFile(options);
  // Cancel or an empty choice leaves the field as it was.
  if (!chosen || chosen->empty()) return;
  if (IsNutrientDatabase(*chosen)) {
    Dialogs().MessageBox("USDA.RWZ is the nutritional database and\rcan't be assigned as the default cookbook.", "",
                         MessageKind::Information, MessageButtons::OK);
    return;
  }
  // Only the field changes; the default cookbook is taken when OK stores the settings.
  cfgTheFileblockName->SetAsString(*chosen);
}

void TEditCfg::Button8Click(TObject*) {
  FileDialogOptions options;
  options.filter = "WAV Files|*.wav";
  // Cancel leaves the typed name as it was.
  if (const std::optional<std::string> chosen = Dialogs().OpenFile(options)) wavfile->SetText(*chosen);
}

void TEditCfg::Button9Click(TObject*) {
  const std::string typed = wavfile->Text().substr(0, kNameMax);
  // An empty result means the file was found neither as typed nor in the cookbook's folder.
  const std::string name = FindSoundFile(typed, storage::CookbookPath);
  if (name.empty()) {
    // Not found as typed: the name was looked for in the cookbook's folder too.
    Dialogs().MessageBox(SoundFileInFolder(typed, storage::CookbookPath) + "\r not found...", "",
                         MessageKind::Information, MessageButtons::OK);
    return;
  }
  if (!PlaySoundFile(name))
    Dialogs().MessageBox("Unable to play " + name + "...", "", MessageKind::Information, MessageButtons::OK);
}

void TEditCfg::cfgBrowserOrderChange(TObject*) {
  // Index 0..2 becomes ReturnKeyNr 1..3; no selection, index -1, is clamped to 0 and gives 1.
  ReturnKeyNr = int16_t(std::clamp(cfgBrowserOrder->ItemIndex(), 0, 2) + 1);
}

void TEditCfg::Cvt2GalsClick(TObject*) {
  // Checking one conversion clears the other, so at most one is on.
  if (Cvt2Gals->Checked()) c10box->SetChecked(false);
}

void TEditCfg::c10boxClick(TObject*) {
  if (c10box->Checked()) Cvt2Gals->SetChecked(false);
}

void TEditCfg::EditFont(FontSlot slot) {
  FontChoice choice = FontChoiceOf(fonts_[size_t(slot)]);
  // A cancelled font dialog leaves the slot unchanged; a chosen font goes into fonts_ only.
  if (Dialogs().ChooseFont(choice)) fonts_[size_t(slot)] = FromChoice(choice, fonts_[size_t(slot)]);
}

}  // namespace app
