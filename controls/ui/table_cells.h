// Table cells: components on the form that paint and edit the data table's cells. One
// cell component serves any number of table cells (a column, the heading rows, single
// cells); it is handed the canvas, rectangle, row, column, resolved attributes and the
// owner's data loan, and never keeps a cell's value.
//   TOvcBaseTableCell   paints the background
//   TOvcTCBaseString    paints a string (length-prefixed or zero-terminated)
//   TOvcTCColHead       column headings (letters, given headings, active-column mark)
//   TOvcTCString        a string edited in a single-line edit
//   TOvcTCBaseEntryField / TOvcTCPictureField   values edited in a picture field
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/table_rows.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table_types.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/stringlist.h"

namespace controls {

class TOvcTable;

using TOwnerDrawEvent = std::function<void(platform::TObject* Sender, platform::TCanvas& TableCanvas,
                                           const platform::TRect& CellRect, int32_t RowNum, int32_t ColNum,
                                           const TOvcCellAttributes& CellAttr, const TOvcCellData& Data,
                                           bool& DoneIt)>;

// The table-side base of every cell: the table it serves and the change notice.
class TOvcTableCellAncestor : public platform::TComponent {
 public:
  using platform::TComponent::TComponent;
  std::function<void()> OnCellChanged;
  void DoCellChanged() {
    if (OnCellChanged) OnCellChanged();
  }
  // The form is scaled by m / d: a cell scales what it measures itself.
  virtual void ScaleCell(int32_t m, int32_t d) { (void)m, (void)d; }
};

class TOvcBaseTableCell : public TOvcTableCellAncestor {
 public:
  explicit TOvcBaseTableCell(platform::TComponent* owner);
  ~TOvcBaseTableCell() override;

  TOvcTblAccess Access = TOvcTblAccess::otxDefault;
  TOvcTblAdjust Adjust = TOvcTblAdjust::otaDefault;
  platform::TColor Color() const;
  void SetColor(platform::TColor c);
  const platform::TFont& Font() const;
  void SetFont(const platform::TFont& f);
  bool TableColor() const { return tableColor_; }
  void SetTableColor(bool v);
  bool TableFont() const { return tableFont_; }
  void SetTableFont(bool v);
  int32_t Margin() const { return margin_; }
  // Negative values are ignored.
  void SetMargin(int32_t v);
  platform::TColor TextHiColor = platform::clBtnHighlight;
  TOvcTextStyle TextStyle = TOvcTextStyle::tsFlat;
  std::string Hint;
  bool ShowHint = false;

  TOvcTable* Table() const { return table_; }
  void SetTable(TOvcTable* t);
  // The table is going away: forget it without telling it.
  void DetachTable() {
    table_ = nullptr;
    refs_ = 0;
    OnCellChanged = nullptr;
  }
  // References of the table parts that use the cell (columns, locked rows, overrides);
  // the last one let go detaches the cell from its table.
  void AddRef() { ++refs_; }
  void Release();
  int RefCount() const { return refs_; }

  TOwnerDrawEvent OnOwnerDraw;

  // The table's colour or font changed.
  virtual void TableChanged();
  // Its own font grows or shrinks with the form; the table's font is scaled with the table.
  void ScaleCell(int32_t m, int32_t d) override;
  virtual void ResolveAttributes(int32_t row, int32_t col, TOvcCellAttributes& attr);
  // OnOwnerDraw, then PaintCell unless the handler painted.
  void DoOwnerDraw(platform::TCanvas& c, const platform::TRect& r, int32_t row, int32_t col,
                   const TOvcCellAttributes& attr, const TOvcCellData& data);
  virtual void PaintCell(platform::TCanvas& c, const platform::TRect& r, int32_t row, int32_t col,
                         const TOvcCellAttributes& attr, const TOvcCellData& data);

  // Editing; a cell without an editor answers null from Editor().
  virtual void StartEditing(int32_t row, int32_t col, const platform::TRect& r, const TOvcCellAttributes& attr,
                            TOvcTblEditorStyle style, const TOvcCellData& data);
  virtual platform::TWinControl* Editor() const { return nullptr; }
  void EditMove(const platform::TRect& r);
  void EditHide();
  virtual bool IsEditorDataValid(bool saveValue) { return (void)saveValue, true; }
  virtual void StopEditing(bool saveValue, const TOvcCellData& data);
  // The table's answer to a key: 2 the table wants it, 1 a movement, 0 the editor's.
  int FilterTableKey(uint16_t key);

  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 protected:
  void Changed() { DoCellChanged(); }

 private:
  platform::TColor color_ = platform::clBtnFace;
  platform::TFont font_;
  bool tableColor_ = true;
  bool tableFont_ = true;
  int32_t margin_ = 4;
  TOvcTable* table_ = nullptr;
  int refs_ = 0;
};

class TOvcTCBaseString : public TOvcBaseTableCell {
 public:
  using TOvcBaseTableCell::TOvcBaseTableCell;
  bool UseASCIIZStrings = false;
  bool UseWordWrap = false;
  void PaintCell(platform::TCanvas& c, const platform::TRect& r, int32_t row, int32_t col,
                 const TOvcCellAttributes& attr, const TOvcCellData& data) override;
  // Draws `text` as a string cell does (alignment, margin, text style).
  void PaintText(platform::TCanvas& c, const platform::TRect& r, const TOvcCellAttributes& attr,
                 const std::string& text);
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
};

class TOvcTCColHead : public TOvcTCBaseString {
 public:
  explicit TOvcTCColHead(platform::TComponent* owner);
  platform::TStringList Headings;
  bool ShowActiveCol = false;
  bool ShowLetters = true;
  // The letter name of a column counted from the first unlocked one (A, ..., Z, AA, ...).
  static std::string ColumnLetters(int32_t n);
  // The table's column list changed: the headings move with their columns.
  void ColumnsChanged(int32_t col1, int32_t col2, TOvcTblActions action);
  void PaintCell(platform::TCanvas& c, const platform::TRect& r, int32_t row, int32_t col,
                 const TOvcCellAttributes& attr, const TOvcCellData& data) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 private:
  void PaintActiveMark(platform::TCanvas& c, const platform::TRect& r, const TOvcCellAttributes& attr);
};

class TOvcTCString;

// The string cell's editor.
class TOvcTCStringEdit : public platform::TEdit {
 public:
  TOvcTCStringEdit(platform::TComponent* owner, TOvcTCString* cell);
  bool DoKeyDown(uint16_t& key, platform::TShiftState shift) override;
  bool DoKeyPress(char& key) override;

 private:
  TOvcTCString* cell_;
};

class TOvcTCString : public TOvcTCBaseString {
 public:
  explicit TOvcTCString(platform::TComponent* owner);
  ~TOvcTCString() override;
  uint16_t MaxLength = 255;
  bool AutoAdvanceChar = false;
  bool AutoAdvanceLeftRight = false;
  platform::TNotifyEvent OnChange;

  void StartEditing(int32_t row, int32_t col, const platform::TRect& r, const TOvcCellAttributes& attr,
                    TOvcTblEditorStyle style, const TOvcCellData& data) override;
  platform::TWinControl* Editor() const override { return edit_; }
  void StopEditing(bool saveValue, const TOvcCellData& data) override;
  // Stores the editor's text into the loan (at most MaxLength characters).
  void SaveEditedData(const TOvcCellData& data);
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 private:
  TOvcTCStringEdit* edit_ = nullptr;
};

class TOvcTCBaseEntryField;

// The picture cell's editor: a picture field whose table keys go to the table.
class TOvcTCPictureFieldEdit : public TOvcPictureField {
 public:
  TOvcTCPictureFieldEdit(platform::TComponent* owner, TOvcTCBaseEntryField* cell);
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 protected:
  void HostMoveToNextField() override;
  void HostMoveToPrevField() override;
  bool EditsTableCell() const override { return true; }

 private:
  void PostToTable(uint16_t key, uint8_t shiftFlags);
  TOvcTCBaseEntryField* cell_;
};

class TOvcTCBaseEntryField : public TOvcTCBaseString {
 public:
  explicit TOvcTCBaseEntryField(platform::TComponent* owner);
  ~TOvcTCBaseEntryField() override;

  // The editing field (hidden while not editing); its settings are the cell's.
  TOvcPictureField& EditField() const { return *edit_; }
  // The value model that formats values for painting.
  TPictureFieldModel& PaintModel() const { return *paint_; }
  // Lays the value against the field's right edge, while editing and when painted.
  void SetRightJustify(bool on);

  void PaintCell(platform::TCanvas& c, const platform::TRect& r, int32_t row, int32_t col,
                 const TOvcCellAttributes& attr, const TOvcCellData& data) override;
  void StartEditing(int32_t row, int32_t col, const platform::TRect& r, const TOvcCellAttributes& attr,
                    TOvcTblEditorStyle style, const TOvcCellData& data) override;
  platform::TWinControl* Editor() const override { return editing_ ? edit_ : nullptr; }
  bool IsEditorDataValid(bool saveValue) override;
  void StopEditing(bool saveValue, const TOvcCellData& data) override;

 protected:
  // Settings that change how values show are made on both fields.
  void ForBoth(const std::function<void(TEntryFieldModel&)>& set);
  // The painting field takes the editing field's settings that change how values show
  // (decimal places, epoch, pad and password characters, password mode, alignment,
  // justification, literal stripping and blank trimming).
  void PaintLikeEditField();
  // Whether the loan fits the field's value: its size, or a string loan for a String.
  bool LoanFits(const TOvcCellData& data) const;
  // Copies a fitting loan into `value` (sized to the field's value).
  static void LoadValue(const TOvcCellData& data, std::vector<uint8_t>& value);

 private:
  TOvcTCPictureFieldEdit* edit_;
  std::unique_ptr<TPictureFieldModel> paint_;
  std::vector<uint8_t> buffer_;
  bool editing_ = false;
};

class TOvcTCPictureField : public TOvcTCBaseEntryField {
 public:
  using TOvcTCBaseEntryField::TOvcTCBaseEntryField;
  void SetDataType(TPictureDataType t);
  void SetPictureMask(const std::string& mask);
  void SetMaxLength(uint16_t n);
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
};

// Registers the cell classes for form layouts.
void RegisterTableCellClasses();

}  // namespace controls
