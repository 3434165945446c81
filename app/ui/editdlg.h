// The recipe editor: one dialog in which a recipe is typed and changed, created once and
// shown modally by whoever needs it. The dialog keeps no recipe of its own: the record
// is copied into its controls and the editor's line arrays before it is shown
// (RecipeToEditor) and read back afterwards (EditorToRecipe). The ingredient grid edits
// the line arrays of app/editor_lines.h in place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/editor_layout.h"
#include "platform/base/program_hook.h"

#include "controls/ui/table.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "recipe/import/import_host.h"
#include "storage/cookbook/recipe_record.h"

namespace controls {
class TOvcController;
class TOvcPictureField;
class TOvcTCPictureField;
class TOvcTCColHead;
}  // namespace controls

namespace app {

// Commands of the editor that open forms built elsewhere (printing, nutrition, shopping,
// spelling, help). Each is empty until its form is built; the editor then says so.
struct EditorLinks {
  platform::ProgramHook<void()> PrinterSetup{"app::EditorLinks::PrinterSetup"};
  platform::ProgramHook<void()> PrintPreview{"app::EditorLinks::PrintPreview"};
  platform::ProgramHook<void()> Print{"app::EditorLinks::Print"};
  platform::ProgramHook<void()> PrintCard3x5{"app::EditorLinks::PrintCard3x5"};
  platform::ProgramHook<void()> PrintCard4x6{"app::EditorLinks::PrintCard4x6"};
  platform::ProgramHook<void()> PrintCustom{"app::EditorLinks::PrintCustom"};
  platform::ProgramHook<void()> CalcNutrition{"app::EditorLinks::CalcNutrition"};
  platform::ProgramHook<void()> NutritionLink{"app::EditorLinks::NutritionLink"};
  platform::ProgramHook<void()> EditNutritionalData{"app::EditorLinks::EditNutritionalData"};
  platform::ProgramHook<void()> EditCoupons{"app::EditorLinks::EditCoupons"};
  platform::ProgramHook<void()> AddToShoppingList{"app::EditorLinks::AddToShoppingList"};
  platform::ProgramHook<void()> EditShoppingList{"app::EditorLinks::EditShoppingList"};
  platform::ProgramHook<void()> SpellCheck{"app::EditorLinks::SpellCheck"};
  platform::ProgramHook<void()> SpellCheckPreparation{"app::EditorLinks::SpellCheckPreparation"};
  platform::ProgramHook<void()> Help{"app::EditorLinks::Help"};
  platform::ProgramHook<void()> Glossary{"app::EditorLinks::Glossary"};
  platform::ProgramHook<void()> About{"app::EditorLinks::About"};
  platform::ProgramHook<void()> Options{"app::EditorLinks::Options"};
  // Help's keyword search, and the page of a help topic (F1).
  platform::ProgramHook<void()> HelpIndex{"app::EditorLinks::HelpIndex"};
  platform::ProgramHook<void(const std::string& topic)> HelpTopic{"app::EditorLinks::HelpTopic"};
  // A grid line was entered: the nutrient database window, when it is shown, labels it with
  // the ingredient name and the line's link ("" while auto-connect is off).
  platform::ProgramHook<void(const std::string& name, const std::string& link)>
      LineEntered{"app::EditorLinks::LineEntered"};
  // The current line's link was dropped: the database window, when shown, empties the
  // description of the item it was linked to.
  platform::ProgramHook<void()> LinkDropped{"app::EditorLinks::LinkDropped"};
  // The editor closed: the nutrient database window beside it closes with it.
  platform::ProgramHook<void()> EditorClosed{"app::EditorLinks::EditorClosed"};
};
EditorLinks& TheEditorLinks();

class Teditdlg : public platform::TForm {
 public:
  explicit Teditdlg(platform::TComponent* owner);
  ~Teditdlg() override;

  // Header fields.
  controls::TOvcPictureField* editname;
  platform::TComboBox* combocategory;
  platform::TLabel* Label3;
  controls::TOvcPictureField* editmaining;
  controls::TOvcPictureField* editservings;
  platform::TComboBox* EditYield;
  controls::TOvcPictureField* editrecalc;
  controls::TOvcPictureField* dao;
  controls::TOvcPictureField* editPrepTime;
  platform::TRadioButton* USButton;
  platform::TRadioButton* MetricButton;
  platform::TMemo* EditNote;
  platform::TButton* Picture;
  platform::TButton* SoundButton;
  platform::TButton* BmpBtn;
  platform::TButton* WavBtn;
  platform::TPanel* HintPanel;
  platform::TPanel* Panel5;
  platform::TCheckBox* markbox;
  platform::TCheckBox* picturecheckbox;
  platform::TCheckBox* soundcheckbox;
  // Tabs, grid and memos.
  platform::TPageControl* tabs;
  platform::TTabSheet* TabSheet1;
  platform::TTabSheet* TabSheet2;
  controls::TOvcTable* IngredientTable;
  platform::TMemo* editpreparation;
  platform::TMemo* editpreparation2;
  controls::TOvcTCPictureField* OvcTCPictureField1;  // Original Qty
  controls::TOvcTCPictureField* OvcTCPictureField2;  // Ingredient Name
  controls::TOvcTCPictureField* OvcTCPictureField5;  // Preparation
  controls::TOvcTCPictureField* OvcTCPictureField3;  // ReCalc Qty
  controls::TOvcController* OvcController1;
  // Buttons and menu items.
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;
  platform::TButton* SpellBtn;
  platform::TButton* ShopButton;
  platform::TButton* spellcheckprep;
  platform::TMenuItem* Menucapword;
  platform::TMenuItem* SPF;
  platform::TMenuItem* autoguess;
  platform::TMenuItem* AutoConnect1;
  platform::TMenuItem* dbl;
  platform::TMenuItem* dwl;

  // True while the dialog is shown to add a new recipe.
  bool AddMode = false;

  // Life cycle.
  void FormCreate(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);
  void FormShow(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
  void FormKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void FormKeyPress(platform::TObject* Sender, char& Key);
  // Ends a cell edit, compacts the lines and closes with OK when the recipe fits its
  // stored form; otherwise says what to shorten and stays open with every edit in place.
  void OKBtnClick(platform::TObject* Sender);
  // Empties the form (used by the callers that collect criteria).
  void SpellBtnClick(platform::TObject* Sender);

  // Header field handlers.
  void editnameenter(platform::TObject* Sender);
  void editPreparationEnter(platform::TObject* Sender);
  void editnameKeyPress(platform::TObject* Sender, char& Key);
  void editnameExit(platform::TObject* Sender);
  void editfieldexit(platform::TObject* Sender);
  void combocategoryExit(platform::TObject* Sender);
  void combocategoryDblClick(platform::TObject* Sender);
  void EditYieldDblClick(platform::TObject* Sender);
  void combocategoryKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void EditYieldKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void EditNoteKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void NonIngredientTableUserCommand(platform::TObject* Sender, uint16_t Command);

  // The grid.
  void IngredientTableGetCellData(platform::TObject* Sender, int32_t RowNum, int32_t ColNum,
                                  controls::TOvcCellData& Data, controls::TOvcCellDataPurpose Purpose);
  void IngredientTableGetCellAttributes(platform::TObject* Sender, int32_t RowNum, int32_t ColNum,
                                        controls::TOvcCellAttributes& CellAttr);
  void IngredientTableActiveCellMoving(platform::TObject* Sender, uint16_t Command, int32_t& RowNum,
                                       int32_t& ColNum);
  void IngredientTableLeavingColumn(platform::TObject* Sender, int32_t ColNum);
  void IngredientTableLeavingRow(platform::TObject* Sender, int32_t RowNum);
  void IngredientTableEnteringRow(platform::TObject* Sender, int32_t RowNum);
  // The active cell moved: a new row is entered as above.
  void IngredientTableActiveCellChanged(platform::TObject* Sender, int32_t RowNum, int32_t ColNum);
  void IngredientTableUserCommand(platform::TObject* Sender, uint16_t Command);
  // Up on line 1 goes to the notes; Ctrl+Enter ends a cell edit and runs OK.
  void IngredientTableKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void IngredientTableMouseDown(platform::TMouseButton Button);
  // After a cell's value is stored: "^" (the aisle list's field separator) is replaced.
  void IngredientTableDoneEdit(platform::TObject* Sender, int32_t RowNum, int32_t ColNum);
  void InsertIngredientLine1Click(platform::TObject* Sender);
  void DeleteIngredientLine1Click(platform::TObject* Sender);
  void DropNutritionConnection1Click(platform::TObject* Sender);
  // Recomputes the ReCalc column when servings, ReCalc or the unit system changed.
  void editservingsexit(platform::TObject* Sender);
  void SwitchServings1Click(platform::TObject* Sender);
  // Completion of the name and preparation cells from the aisle and preparation lists.
  void IngredientNameChange(platform::TObject* Sender);
  void PreparationChange(platform::TObject* Sender);
  void CellEditorKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  // Whether Ctrl with this letter key types a character of the editor's own (FormKeyPress).
  static bool TypesOwnCharacter(uint16_t key);
  // Leaving a name cell links the line from the aisle list (an unknown name is added to
  // the list, which is saved at once); leaving a preparation adds it to its list.
  void LinkLineByName(int line);
  void RememberLinePreparation(int line);

  // Text tools and looks.
  void MenucapwordClick(platform::TObject* Sender);
  void Reformat1Click(platform::TObject* Sender);
  // The reformat of the recipe in the dialog, without questions (also used for every
  // recipe of the cookbook by the main window).
  void ReformatRecipe(bool mixedCase, bool structure);
  void SPFClick(platform::TObject* Sender);
  // The Tools menu's switches ("Capitalize each word", "AutoGuess", "Auto Connect
  // Nutrition", "Single Page Format") and the unit system from the live settings; each
  // switch the person clicks goes back into them at once.
  void TakeMenuSettings();
  void SetCapitalizeWords(bool on);
  void SetAutoConnect(bool on);
  void SetSinglePage(bool single);
  void autoguessClick(platform::TObject* Sender);
  void AutoConnect1Click(platform::TObject* Sender);
  void ReorderIngredients1Click(platform::TObject* Sender);
  void EditDescriptionsList1Click(platform::TObject* Sender);
  void ColumnConfiguration1Click(platform::TObject* Sender);
  void Exit1Click(platform::TObject* Sender);
  void EditorColor1Click(platform::TObject* Sender);
  void NutriLinkColor1Click(platform::TObject* Sender);
  void Edi1Click(platform::TObject* Sender);
  // The editor font and background colour of the settings on every edit control; the
  // date and preparation time fields keep their own size.
  void ApplyEditorFont();
  // The header fields, tabs, grid and memos in proportion to the client size.
  void FormResize(platform::TObject* Sender);
  // The grid and the preparation memos filling the tabs' pages (see LayOutPages in
  // app/editor_layout.h).
  void LayOutPages();

  // Picture and sound.
  void BmpBtnClick(platform::TObject* Sender);
  void WavBtnClick(platform::TObject* Sender);
  void PictureClick(platform::TObject* Sender);
  void SoundButtonClick(platform::TObject* Sender);
  void dblClick(platform::TObject* Sender);
  void dwlClick(platform::TObject* Sender);

  // The editor as the importer's preview: the buttons become "Accept", "Reject" and
  // "Cancel" (which ends the import) and back.
  void SetPreviewButtons(bool preview);
  // Shows the recipe as "Import Preview"; the person's edits go back into it.
  recipe::PreviewAnswer PreviewImportedRecipe(storage::TRecipeRec& recipe);

  // Ends a pending cell edit, storing it; false when the value is refused.
  bool EndCellEdit();
  // Closing without OK: a pending cell edit is stored in its line, so that the caller sees
  // the change and asks before dropping it, but it reaches neither the aisle nor the
  // preparation list (nor links the line). False when the value is refused.
  bool KeepCellEditQuietly();
  // False (after saying why) when the edited recipe would not fit a stored record.
  bool RecipeFitsRecord();
  // Sets the "x" (capitals) or "X" (plain) masks of the name fields and grid cells.
  void ApplyCaseMasks(bool capitals);
  // The preparation memo in use (the first tab's in single-page format).
  platform::TMemo* PreparationMemo();
  // Shows the text in the hint panel (once a warning held there has had its time).
  void SetHint(const std::string& text);
  // A warning in red in the hint panel, with a beep; it stays kWarningMs before the hint of
  // the field entered meanwhile replaces it and the colour returns.
  void ShowHintWarning(const std::string& text);
  static constexpr unsigned kWarningMs = 2500;
  // The supporting-list editor on one of its lists; true after Save.
  std::function<bool(int mode)> EditSupportList;
  // The reorder dialog over the lines, the column configuration dialog and the picture
  // box, connected by whoever creates those forms.
  std::function<void()> ReorderLines;
  std::function<void()> ConfigureColumns;
  // Shows the picture file modally; false when it holds no picture that can be shown.
  platform::ProgramHook<bool(const std::string& file)> ShowPicture{"app::Teditdlg::ShowPicture"};

 private:
  void BindEvents();
  void FindControls();
  void MoveDown();
  // Tab and Shift+Tab leave the grid for the next or previous control when Tab does not
  // move between its cells; true when the key was used.
  bool LeaveGridByTab(bool forward);
  // The next (step 1) or previous (-1) page of the notebook while the focus is on it; focus
  // that was on the page left goes to the first control of the page shown. True when the
  // key was used.
  bool TurnPage(int step);
  // A command of another part of the program that is not built yet says so.
  void RunLink(const std::function<void()>& link, const std::string& command);
  // Typing "^" in a grid cell is replaced (it separates the aisle list's fields).
  void CompleteCell(controls::TOvcPictureField& field, const std::vector<std::string>& list, bool aisle);
  void RememberDesignedBounds();
  void ShowGridHint();
  void EndHintWarning();
  platform::TTimer* warningTimer_ = nullptr;
  bool warningHeld_ = false;
  std::string hintAfterWarning_;
  platform::TColor hintColor_ = 0;
  std::string rememberedServings_, rememberedReCalc_;
  std::string categoryOnEntry_;
  bool noAutoComplete_ = false;
  bool completing_ = false;
  struct DesignedPlace {
    platform::TControl* control;
    ControlBounds bounds;
    Stretch stretch;
  };
  std::vector<DesignedPlace> designed_;
  int designedWidth_ = 0, designedHeight_ = 0;
  bool rowEntryAttached_ = true;
  bool noAutoConnect_ = false;
  bool cellEditFeedsLists_ = true;
  int32_t enteredRow_ = -1;
  bool activatedThisShowing_ = false;
};

// The form global: the one editor of the program (null while none exists).
extern Teditdlg* editdlg;

// The record transfer between CurRecipe and the editor. EditorToRecipe keeps the value
// put in by the last RecipeToEditor for every field that still reads as it did then, so
// that a stored recipe opened and saved changes only where it was edited.
void RecipeToEditor();
void EditorToRecipe();
// CurRecipe from the controls as they read, every value in the form the editor gives it
// (what a recipe typed in would store; a yield typed over the list is kept as typed).
void EditorAsShown();
// What the editor's entry fields gave back for the value each was given last. A field's
// answer follows from its value alone, and most recipes of an import repeat their
// servings, times and dates: a field given the same value again is not asked again.
struct EditorFieldAnswers {
  struct Answer {
    std::string given, answer;
    bool known = false;
  };
  struct DateAnswer {
    int32_t given = 0, answer = 0;
    bool known = false;
  };
  Answer name, mainIng, servings, reCalc, prepTime;
  DateAnswer date;
};
// CurRecipe brought into the editor's normal form: the same record as RecipeToEditor
// followed by EditorAsShown, without putting the texts and boxes on screen. `answers`
// serve one run of many recipes (an import) while the editor's settings stay as they are.
void NormalizeInEditor(EditorFieldAnswers& answers);
// Set while the editor is filled as an empty form for search criteria: the yield keeps
// empty instead of becoming "Servings".
extern bool CriteriaMode;

}  // namespace app
