// Caret shapes and the caret of one control: TOvcCaret (a shared, reference-counted shape),
// TOvcSingleCaret (turns a shape into the platform caret inside a character cell at a
// position) and TOvcCaretPair (the insert and overwrite shapes of an entry field).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/bitmap.h"
#include "platform/ui/controls.h"

namespace controls {

enum class TOvcCaretAlign { caLeft, caTop, caRight, caBottom, caCenter };
enum class TOvcCaretShape { csBlock, csHalfBlock, csVertLine, csHorzLine, csCustom, csBitmap };

class TOvcCaret {
 public:
  TOvcCaret() = default;
  TOvcCaret(const TOvcCaret&) = delete;
  TOvcCaret& operator=(const TOvcCaret&) = delete;

  TOvcCaretAlign Align() const { return align_; }
  void SetAlign(TOvcCaretAlign a);
  // The caret picture (copied); null when none.
  platform::TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(platform::TBitmap& picture);
  int32_t BitmapHotSpotX() const { return hotX_; }
  int32_t BitmapHotSpotY() const { return hotY_; }
  void SetBitmapHotSpotX(int32_t v);
  void SetBitmapHotSpotY(int32_t v);
  uint16_t BlinkTime() const { return blinkTime_; }
  void SetBlinkTime(uint16_t ms);
  int32_t CaretHeight() const { return height_; }
  int32_t CaretWidth() const { return width_; }
  // Values below 1 are ignored.
  void SetCaretHeight(int32_t v);
  void SetCaretWidth(int32_t v);
  bool IsGray() const { return isGray_; }
  void SetIsGray(bool v);
  TOvcCaretShape Shape() const { return shape_; }
  void SetShape(TOvcCaretShape s);

  std::function<void()> OnChange;

  void AddRef() { ++refCount_; }
  // Frees the shape when the last reference goes.
  void Release();
  int RefCount() const { return refCount_; }

 private:
  ~TOvcCaret() = default;
  void Changed();

  TOvcCaretAlign align_ = TOvcCaretAlign::caLeft;
  std::unique_ptr<platform::TBitmap> bitmap_;
  int32_t hotX_ = 0, hotY_ = 0;
  uint16_t blinkTime_ = 0;
  int32_t height_ = 10;
  int32_t width_ = 2;
  bool isGray_ = false;
  TOvcCaretShape shape_ = TOvcCaretShape::csVertLine;
  int refCount_ = 0;
};

// The platform caret of one windowed control.
class TOvcSingleCaret {
 public:
  static constexpr int32_t kOffWindow = 2147483647;

  explicit TOvcSingleCaret(platform::TWinControl* owner);
  virtual ~TOvcSingleCaret();
  TOvcSingleCaret(const TOvcSingleCaret&) = delete;
  TOvcSingleCaret& operator=(const TOvcSingleCaret&) = delete;

  TOvcCaret* Caret() const { return shape_; }
  // Takes a reference on `shape` and re-creates the caret with it.
  void SetCaret(TOvcCaret* shape);
  int32_t CellHeight() const { return cellHeight_; }
  int32_t CellWidth() const { return cellWidth_; }
  void SetCellHeight(int32_t v);
  void SetCellWidth(int32_t v);
  bool Linked() const { return linked_; }
  // Linking creates the platform caret (only when the owner has a window); unlinking
  // destroys it.
  void SetLinked(bool v);
  int32_t Col() const { return col_; }
  int32_t Row() const { return row_; }
  // Pixel position of the cell; a negative value puts the caret off the window.
  void SetPosition(int32_t row, int32_t col);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);

  // The caret's size and its offset inside the cell, from the shape and the cell.
  int32_t CaretWidth() const { return caretWidth_; }
  int32_t CaretHeight() const { return caretHeight_; }
  int32_t OffsetX() const { return xOfs_; }
  int32_t OffsetY() const { return yOfs_; }

 protected:
  void ShapeChanged();

 private:
  void ComputeGeometry();
  void Place();
  void Link();
  void Unlink();

  TOvcCaret* shape_ = nullptr;
  int32_t cellHeight_ = 10;
  bool linked_ = false;
  int32_t col_ = 0, row_ = 0;
  bool visible_ = false;
  int32_t cellWidth_ = 10;
  uint16_t savedBlinkTime_ = 0;
  platform::TWinControl* owner_;
  int32_t xOfs_ = 0, yOfs_ = 0;
  int32_t caretWidth_ = 2, caretHeight_ = 10;
};

// The insert-mode and overwrite-mode carets of an entry field.
class TOvcCaretPair : public TOvcSingleCaret {
 public:
  explicit TOvcCaretPair(platform::TWinControl* owner);
  ~TOvcCaretPair() override;

  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool v);
  TOvcCaret* InsCaret() const { return ins_; }
  TOvcCaret* OvrCaret() const { return ovr_; }
  void SetInsCaret(TOvcCaret* shape);
  void SetOvrCaret(TOvcCaret* shape);

 private:
  static void Replace(TOvcCaret*& slot, TOvcCaret* shape);
  bool insertMode_ = true;
  TOvcCaret* ins_;
  TOvcCaret* ovr_;
};

}  // namespace controls
