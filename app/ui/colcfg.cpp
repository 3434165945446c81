// The column configurator.
#include "app/ui/colcfg.h"

#include <string>

#include "app/settings.h"
#include "app/ui/editdlg.h"
#include "controls/ui/table_cells.h"
#include "platform/base/profile.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kColumnsSection = "Columns";
// The order of these names is also the order of Radios and of the settings keys built by KeyOf.
constexpr std::array<const char*, 22> kRadioNames = {
    "threed", "both", "horizontal", "vertical", "none", "clear", "dashed", "dotted", "inside", "solid", "L1",
    "C1",     "R1",   "L2",         "C2",       "R2",   "L3",    "C3",     "R3",     "L4",     "C4",    "R4"};
// Start indexes of the groups: 0-4 effects, 5-9 styles, 10-21 the L/C/R triples of columns 1 to 4.
constexpr int kEffects = 0, kStyles = 5, kColumns = 10;
constexpr std::array<controls::TGridEffect, 5> kEffectOf = {
    controls::TGridEffect::ge3D, controls::TGridEffect::geBoth, controls::TGridEffect::geHorizontal,
    controls::TGridEffect::geVertical, controls::TGridEffect::geNone};
constexpr std::array<TPenStyle, 5> kStyleOf = {TPenStyle::psClear, TPenStyle::psDash, TPenStyle::psDot,
                                               TPenStyle::psInsideFrame, TPenStyle::psSolid};
constexpr std::array<controls::TOvcTblAdjust, 3> kAdjustOf = {
    controls::TOvcTblAdjust::otaCenterLeft, controls::TOvcTblAdjust::otaCenter, controls::TOvcTblAdjust::otaCenterRight};
// Left, Center, Right: a centred or right column's editor keeps the text at its right too.
constexpr std::array<bool, 3> kRightJustifyOf = {false, true, true};

// i 2 gives "Effect3", i 7 gives "Style3", i 13 gives kRadioNames[13], "L2".
std::string KeyOf(int i) {
  if (i < kStyles) return "Effect" + std::to_string(i - kEffects + 1);
  if (i < kColumns) return "Style" + std::to_string(i - kStyles + 1);
  return kRadioNames[static_cast<size_t>(i)];
}

}  // namespace

TColCfg::TColCfg(TComponent* owner, Teditdlg* editor) : TForm(owner), editor_(editor) {
  Events().Add<TNotifyEvent>("Button1Click", [this](TObject* s) { Button1Click(s); });
  LoadLayout("COLCFG");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  for (size_t i = 0; i < Radios.size(); ++i) Radios[i] = Find<TRadioButton>(kRadioNames[i]);
  // Settings are read and applied to the editor's table as soon as the controls are found.
  FormCreate(this);
}

TColCfg::~TColCfg() { FormDestroy(this); }

void TColCfg::FormCreate(TObject*) {
  // A missing key reads as unchecked.
  const TIniFile ini(kSettingsFile);
  for (size_t i = 0; i < Radios.size(); ++i)
    Radios[i]->SetChecked(ini.ReadBool(kColumnsSection, KeyOf(static_cast<int>(i)), false));
  Apply();
}

void TColCfg::Button1Click(TObject*) { Apply(); }

void TColCfg::FormDestroy(TObject*) {
  TIniFile ini(kSettingsFile);
  for (size_t i = 0; i < Radios.size(); ++i)
    ini.WriteBool(kColumnsSection, KeyOf(static_cast<int>(i)), Radios[i]->Checked());
}

void TColCfg::Apply() {
  if (editor_ == nullptr) return;
  controls::TOvcTable& table = *editor_->IngredientTable;
  for (int i = 0; i < 5; ++i) {
    // An unchecked group leaves the table's setting as it is; if several in a group are checked,
    // the last one's setting stays.
    if (Radios[static_cast<size_t>(kEffects + i)]->Checked()) table.GridPenSet.NormalGrid.SetEffect(kEffectOf[static_cast<size_t>(i)]);
    if (Radios[static_cast<size_t>(kStyles + i)]->Checked()) table.GridPenSet.NormalGrid.SetStyle(kStyleOf[static_cast<size_t>(i)]);
  }
  // Fields 1, 2, 5 and 3 are columns 1 to 4 in that order.
  controls::TOvcTCPictureField* cells[] = {editor_->OvcTCPictureField1, editor_->OvcTCPictureField2,
                                           editor_->OvcTCPictureField5, editor_->OvcTCPictureField3};
  for (int col = 0; col < 4; ++col)
    for (size_t a = 0; a < kAdjustOf.size(); ++a) {
      // Column index 2 with a 1 reads Radios[17], "C3".
      if (!Radios[static_cast<size_t>(kColumns + col * 3) + a]->Checked()) continue;
      cells[col]->Adjust = kAdjustOf[a];
      cells[col]->SetRightJustify(kRightJustifyOf[a]);
    }
  // Repaints the table with the new grid and alignment.
  table.InvalidateTable();
}

}  // namespace app
