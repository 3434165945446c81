// The recipe editor's look: its background colour with the colour dialog's custom colours,
// the nutrition-link colour, the editor font and the layout kept in proportion when the
// window is resized.
#include <algorithm>
#include <iterator>

#include "app/editor_layout.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "platform/base/dialogs.h"
#include "platform/base/profile.h"

namespace app {

using namespace platform;

namespace {

constexpr int kPointsPerInch = 72, kScreenDotsPerInch = 96;

FontSetting SettingOf(const FontChoice& c) {
  FontSetting f;
  f.Name = c.name;
  f.Size = c.size;
  f.Height = -(c.size * kScreenDotsPerInch + kPointsPerInch / 2) / kPointsPerInch;
  f.Bold = c.bold;
  f.Italic = c.italic;
  f.Underline = c.underline;
  f.Strikeout = c.strikeOut;
  f.Color = c.color;
  return f;
}

TFont FontOf(const FontSetting& f, TFont font) {
  font.Name = f.Name;
  font.SetSize(f.Size);
  font.Color = TColor(f.Color);
  TFontStyles style = 0;
  if (f.Bold) style |= fsBold;
  if (f.Italic) style |= fsItalic;
  if (f.Underline) style |= fsUnderline;
  if (f.Strikeout) style |= fsStrikeOut;
  font.Style = style;
  return font;
}

}  // namespace

void Teditdlg::EditorColor1Click(TObject*) {
  TIniFile ini(kSettingsFile);
  ColorChoice choice;
  choice.customColors = ReadCustomColors(ini);
  choice.color = uint32_t(editname->Color());
  if (!Dialogs().ChooseColor(choice)) return;
  WriteCustomColors(ini, choice.customColors);
  Options.EditBackColor = choice.color;
  editname->SetColor(TColor(choice.color));
  ApplyEditorFont();
}

void Teditdlg::NutriLinkColor1Click(TObject*) {
  ColorChoice choice;
  choice.color = Options.NutriLinkColor;
  if (!Dialogs().ChooseColor(choice)) return;
  Options.NutriLinkColor = choice.color;
  IngredientTable->InvalidateTable();
}

void Teditdlg::Edi1Click(TObject*) {
  FontChoice choice = FontChoiceOf(Options.Fonts[kEditorFont]);
  if (!Dialogs().ChooseFont(choice)) return;
  Options.Fonts[kEditorFont] = SettingOf(choice);
  Options.FontSaved[kEditorFont] = true;
  ApplyEditorFont();
}

void Teditdlg::ApplyEditorFont() {
  const TColor background = TColor(Options.EditBackColor);
  const bool fontChosen = Options.FontSaved[kEditorFont];
  TControl* const edits[] = {editname,     combocategory, editmaining,     editservings,    EditYield, editrecalc,
                             dao,          editPrepTime,  EditNote,        editpreparation, editpreparation2};
  for (TControl* c : edits) {
    if (fontChosen) {
      TFont font = FontOf(Options.Fonts[kEditorFont], c->Font());
      // The date and the preparation time keep their size: their fields are narrow.
      if (c == dao || c == editPrepTime) font.SetHeight(c->Font().Height());
      c->SetFont(font);
    }
    c->SetColor(background);
  }
}

// ---- proportional layout ----

void Teditdlg::RememberDesignedBounds() {
  designed_.clear();
  designedWidth_ = ClientWidth();
  designedHeight_ = ClientHeight();
  // The tabs and the notes grow both ways; every other control of the window (header
  // fields, labels, buttons) moves and widens, keeping its height. Controls aligned to an
  // edge are placed by their alignment; the grid and the memos fill the tabs' pages.
  const TControl* const growing[] = {tabs, EditNote};
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() != TAlign::alNone) continue;
    const bool grows = std::find(std::begin(growing), std::end(growing), c) != std::end(growing);
    designed_.push_back({c, {c->Left(), c->Top(), c->Width(), c->Height()}, grows ? Stretch::Both : Stretch::WidthOnly});
  }
  LayOutPages();
}

void Teditdlg::FormResize(TObject*) {
  if (designed_.empty() || designedWidth_ <= 0 || designedHeight_ <= 0) return;
  for (const DesignedPlace& p : designed_) {
    const ControlBounds b =
        ProportionalBounds(p.bounds, designedWidth_, designedHeight_, ClientWidth(), ClientHeight(), p.stretch);
    p.control->SetBounds(b.Left, b.Top, b.Width, b.Height);
  }
  LayOutPages();
}

void Teditdlg::LayOutPages() {
  const TRect page = tabs->ClientRect();
  const PagesLayout l = app::LayOutPages(page.Width(), page.Height(), SPF->Checked());
  auto place = [](TControl* c, const ControlBounds& b) { c->SetBounds(b.Left, b.Top, b.Width, b.Height); };
  place(IngredientTable, l.grid);
  place(editpreparation, l.memo);
  place(editpreparation2, l.firstPageMemo);
}

}  // namespace app
