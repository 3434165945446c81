// The configuration editor: every setting of "BRIMVALE.INI" on four pages (general,
// printing, index cards, nutrition). Made once at start-up, where it reads the settings
// and settles the start cookbook; shown modally by "Defaults/Options", where OK applies
// and writes the settings and Cancel puts the controls back as they were.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/ui/trace_form.h"
#include "platform/ui/stdctrls.h"

namespace controls {
class TOvcPictureField;
class TOvcNumericField;
class TOvcController;
}  // namespace controls

namespace app {

class TEditCfg : public TTraceForm {
 public:
  explicit TEditCfg(platform::TComponent* owner);

  platform::TPageControl* PageControl1;
  // General
  controls::TOvcPictureField* cfgTheFileblockName;
  platform::TButton* Button3;
  platform::TComboBox* cfgEngorNot;
  platform::TCheckBox* Cvt2Gals;
  platform::TCheckBox* c10box;
  platform::TComboBox* cfgBrowserOrder;
  platform::TCheckBox* SaveFont;
  platform::TCheckBox* SaveEditFont;
  platform::TCheckBox* EditTab;
  platform::TCheckBox* zipit;
  platform::TCheckBox* ziponly;
  platform::TCheckBox* CfgAutoSave;
  platform::TCheckBox* CfgSaveWindow;
  platform::TCheckBox* cfgtips;
  platform::TCheckBox* origqty;
  platform::TEdit* wavfile;
  platform::TButton* Button8;
  platform::TButton* Button9;
  // Printing
  controls::TOvcPictureField* CfgSubtitle;
  platform::TCheckBox* AutoSize;
  platform::TCheckBox* Italicize;
  platform::TCheckBox* PSubtitle;
  platform::TCheckBox* cfgpbp;
  platform::TCheckBox* cfgprintcat;
  platform::TCheckBox* cfgprintcr;
  platform::TCheckBox* cfgprintnotes;
  platform::TCheckBox* BordersCheckBox;
  platform::TCheckBox* rpttypecheck;
  platform::TCheckBox* MultipleCheck;
  platform::TRadioButton* PrepLeft;
  platform::TRadioButton* PrepCenter;
  platform::TRadioButton* PrepRight;
  platform::TRadioButton* PrepBlock;
  controls::TOvcNumericField* tmargin;
  controls::TOvcNumericField* bmargin;
  controls::TOvcNumericField* rmargin;
  controls::TOvcNumericField* lmargin;
  controls::TOvcNumericField* wrap8x11;
  platform::TButton* Button1;
  platform::TButton* Button2;
  platform::TCheckBox* cfgsavetitlefont;
  platform::TCheckBox* cfgsavedetailfont;
  // Index cards
  controls::TOvcNumericField* tweaktop;
  controls::TOvcNumericField* tweakbottom;
  controls::TOvcNumericField* tweakright;
  controls::TOvcNumericField* tweakleft;
  controls::TOvcNumericField* t4x6t;
  controls::TOvcNumericField* t4x6b;
  controls::TOvcNumericField* t4x6r;
  controls::TOvcNumericField* t4x6l;
  controls::TOvcNumericField* wrap3x5;
  controls::TOvcNumericField* wrap4x6;
  platform::TCheckBox* pml3x5;
  platform::TCheckBox* pml4x6;
  platform::TButton* Button6;
  platform::TButton* Button7;
  platform::TButton* Button4;
  platform::TButton* Button5;
  platform::TCheckBox* Avery3x5TitleCheckBox;
  platform::TCheckBox* Avery3x5FieldCheckBox;
  platform::TCheckBox* Avery4x6TitleCheckBox;
  platform::TCheckBox* Avery4x6FieldCheckBox;
  // Nutrition: one box per nutrient, in the nutrient set's order.
  std::array<platform::TCheckBox*, kNutrientCount> NutrientBoxes{};
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;
  controls::TOvcController* OvcController1;

  // Reads the settings (LoadSettings) and shows them.
  void LoadConfiguration(const std::vector<std::string>& args);
  // Runs the editor modally: OK takes the controls into the settings and writes them;
  // Cancel shows the settings as they were. True on OK.
  bool ShowConfigurationEditor();

  // The controls from the settings, and the settings from the controls.
  void ShowConfigurationFlags();
  void StoreConfigurationFlags();
  // A report or card font or a wrap width was changed elsewhere (the preview): the
  // editor's copies follow, so that its OK keeps the new value.
  void PrintingSettingsChanged();
  // Takes the windows' current places into the settings (with "Save Window Settings"
  // on) before OK writes them; set by whoever made the windows.
  std::function<void()> TakeWindowPlaces;

  void OKBtnClick(platform::TObject* Sender);
  void fFormShow(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void Button3Click(platform::TObject* Sender);
  void Button8Click(platform::TObject* Sender);
  void Button9Click(platform::TObject* Sender);
  void cfgBrowserOrderChange(platform::TObject* Sender);
  void Cvt2GalsClick(platform::TObject* Sender);
  void c10boxClick(platform::TObject* Sender);
  // The font buttons: the slot's font through the font dialog.
  void EditFont(FontSlot slot);

 private:
  void BindEvents();
  void FindControls();
  std::array<platform::TCheckBox*, kFontSlots> FontSaveBoxes() const;
  std::array<controls::TOvcNumericField*, kMarginSlots> MarginFields() const;
  // Fonts chosen while the editor runs; taken on OK.
  std::array<FontSetting, kFontSlots> fonts_{};
};

}  // namespace app
