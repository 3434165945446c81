// Caret shapes, the single caret and the caret pair (see caret.h).
#include "controls/ui/caret.h"

#include "platform/ui/messaging.h"

namespace controls {

using namespace platform;

// ------------------------------------------------------------------- TOvcCaret

void TOvcCaret::Changed() {
  // OnChange is set by TOvcSingleCaret::SetCaret and cleared before a shape is released, so a
  // shape with no listener just changes its fields.
  if (OnChange) OnChange();
}

// Each setter except SetBitmap returns early when the value is unchanged, so OnChange fires only
// on a real change and the platform caret is not re-created for nothing.
void TOvcCaret::SetAlign(TOvcCaretAlign a) {
  if (a == align_) return;
  align_ = a;
  Changed();
}

// The picture is copied into a new bitmap of its size, so the caller keeps ownership of `picture`.
// The caret's size follows the bitmap only while the shape is csBitmap; otherwise
// SetShape(csBitmap) picks it up later.
void TOvcCaret::SetBitmap(TBitmap& picture) {
  bitmap_ = std::make_unique<TBitmap>(picture.Width(), picture.Height());
  bitmap_->Canvas().BitBlt(0, 0, picture.Width(), picture.Height(), picture.Canvas(), 0, 0);
  if (shape_ == TOvcCaretShape::csBitmap) {
    height_ = bitmap_->Height();
    width_ = bitmap_->Width();
  }
  Changed();
}

void TOvcCaret::SetBitmapHotSpotX(int32_t v) {
  if (v == hotX_) return;
  hotX_ = v;
  Changed();
}

void TOvcCaret::SetBitmapHotSpotY(int32_t v) {
  if (v == hotY_) return;
  hotY_ = v;
  Changed();
}

// Zero is stored like any other value; Link reads a blink time of 0 as leaving the system rate
// alone.
void TOvcCaret::SetBlinkTime(uint16_t ms) {
  if (ms == blinkTime_) return;
  blinkTime_ = ms;
  Changed();
}

// Values below 1 are dropped silently, so the stored height and width stay at least 1.
void TOvcCaret::SetCaretHeight(int32_t v) {
  if (v < 1 || v == height_) return;
  height_ = v;
  Changed();
}

void TOvcCaret::SetCaretWidth(int32_t v) {
  if (v < 1 || v == width_) return;
  width_ = v;
  Changed();
}

void TOvcCaret::SetIsGray(bool v) {
  if (v == isGray_) return;
  isGray_ = v;
  Changed();
}

// A new shape also resets the alignment, and for the line shapes the thin side: csVertLine sets
// width 2, csHorzLine height 2. The long side comes from the cell in
// TOvcSingleCaret::ComputeGeometry. csBitmap takes the bitmap's size only once one is set;
// csCustom keeps every value.
void TOvcCaret::SetShape(TOvcCaretShape s) {
  if (s == shape_) return;
  shape_ = s;
  switch (s) {
    case TOvcCaretShape::csBlock: align_ = TOvcCaretAlign::caLeft; break;
    case TOvcCaretShape::csHalfBlock: align_ = TOvcCaretAlign::caBottom; break;
    case TOvcCaretShape::csVertLine:
      align_ = TOvcCaretAlign::caLeft;
      width_ = 2;
      break;
    case TOvcCaretShape::csHorzLine:
      align_ = TOvcCaretAlign::caBottom;
      height_ = 2;
      break;
    case TOvcCaretShape::csBitmap:
      if (bitmap_ != nullptr) {
        height_ = bitmap_->Height();
        width_ = bitmap_->Width();
      }
      break;
    case TOvcCaretShape::csCustom: break;
  }
  Changed();
}

// The destructor is private, so shapes live on the heap and end only here; at a count of 0 or
// below the object deletes itself and must not be touched after the call.
void TOvcCaret::Release() {
  if (--refCount_ <= 0) delete this;
}

// ------------------------------------------------------------- TOvcSingleCaret

TOvcSingleCaret::TOvcSingleCaret(TWinControl* owner) : owner_(owner) { SetCaret(new TOvcCaret); }

// Unlink restores the saved blink time and destroys the platform caret. OnChange is cleared before
// Release so a shape still held elsewhere cannot call back into this object.
TOvcSingleCaret::~TOvcSingleCaret() {
  if (linked_) Unlink();
  if (shape_ != nullptr) {
    shape_->OnChange = nullptr;
    shape_->Release();
  }
}

// Null and the current shape are ignored. The listener moves from the old shape to the new one,
// and ShapeChanged then rebuilds the geometry and, if linked, the platform caret.
void TOvcSingleCaret::SetCaret(TOvcCaret* shape) {
  if (shape == nullptr || shape == shape_) return;
  shape->AddRef();
  if (shape_ != nullptr) {
    shape_->OnChange = nullptr;
    shape_->Release();
  }
  shape_ = shape;
  shape_->OnChange = [this] { ShapeChanged(); };
  ShapeChanged();
}

// Link passes the size to CreateCaret, so a change of shape or cell is applied by destroying the
// caret, recomputing, and creating it again; an unlinked caret only gets new geometry.
void TOvcSingleCaret::ShapeChanged() {
  bool wasLinked = linked_;
  if (wasLinked) Unlink();
  ComputeGeometry();
  if (wasLinked) Link();
}

void TOvcSingleCaret::SetCellHeight(int32_t v) {
  if (v < 1 || v == cellHeight_) return;
  cellHeight_ = v;
  ShapeChanged();
}

void TOvcSingleCaret::SetCellWidth(int32_t v) {
  if (v < 1 || v == cellWidth_) return;
  cellWidth_ = v;
  ShapeChanged();
}

// Block shapes fill the cell's width, line shapes take the cell's length on their long side,
// csCustom and csBitmap keep the shape's size. Example: cell 8x16, csHalfBlock with caBottom gives
// w 8, h 8, cx 0, so xOfs 0 and yOfs 16 - 8 = 8, the lower half.
void TOvcSingleCaret::ComputeGeometry() {
  int32_t w = shape_->CaretWidth(), h = shape_->CaretHeight();
  switch (shape_->Shape()) {
    case TOvcCaretShape::csBlock: w = cellWidth_; h = cellHeight_; break;
    case TOvcCaretShape::csHalfBlock: w = cellWidth_; h = cellHeight_ / 2; break;
    case TOvcCaretShape::csVertLine: h = cellHeight_; break;
    case TOvcCaretShape::csHorzLine: w = cellWidth_; break;
    case TOvcCaretShape::csCustom:
    case TOvcCaretShape::csBitmap: break;
  }
  caretWidth_ = w;
  caretHeight_ = h;
  // Integer division rounds toward zero: a 10-wide cell with a 3-wide caret gives cx 3, and a
  // caret wider than the cell gives a negative offset.
  int32_t cx = (cellWidth_ - w) / 2, cy = (cellHeight_ - h) / 2;
  switch (shape_->Align()) {
    case TOvcCaretAlign::caLeft: xOfs_ = 0; yOfs_ = cy; break;
    case TOvcCaretAlign::caTop: xOfs_ = cx; yOfs_ = 0; break;
    case TOvcCaretAlign::caRight: xOfs_ = cellWidth_ - w; yOfs_ = cy; break;
    case TOvcCaretAlign::caBottom: xOfs_ = cx; yOfs_ = cellHeight_ - h; break;
    case TOvcCaretAlign::caCenter: xOfs_ = cx; yOfs_ = cy; break;
  }
  // The hot spot is subtracted so that point of the picture lands on the aligned position: hot
  // spot (2, 3) moves the picture 2 left and 3 up.
  if (shape_->Shape() == TOvcCaretShape::csBitmap) {
    xOfs_ -= shape_->BitmapHotSpotX();
    yOfs_ -= shape_->BitmapHotSpotY();
  }
}

// With no owner or no window handle, linking is refused silently; linked_ stays false and a later
// call can try again.
void TOvcSingleCaret::SetLinked(bool v) {
  if (v == linked_) return;
  if (v) {
    if (owner_ == nullptr || !owner_->HandleAllocated()) return;
    Link();
  } else {
    Unlink();
  }
}

// The system blink time is saved first for Unlink to restore. A blink time of 0, or one equal to
// the saved value, leaves the system setting as it is.
void TOvcSingleCaret::Link() {
  savedBlinkTime_ = static_cast<uint16_t>(platform::GetCaretBlinkTime());
  // The layer draws every caret as an inverted block of the caret's size.
  CreateCaret(owner_->Handle(), caretWidth_, caretHeight_);
  linked_ = true;
  if (visible_) ShowCaret(owner_->Handle());
  Place();
  if (shape_->BlinkTime() != 0 && shape_->BlinkTime() != savedBlinkTime_) platform::SetCaretBlinkTime(shape_->BlinkTime());
}

void TOvcSingleCaret::Unlink() {
  platform::SetCaretBlinkTime(savedBlinkTime_);
  DestroyCaret();
  linked_ = false;
}

void TOvcSingleCaret::Place() {
  if (!linked_) return;
  // kOffWindow passes through without an offset, so adding one cannot overflow the int32 maximum.
  auto at = [](int32_t pos, int32_t ofs) { return pos == kOffWindow ? kOffWindow : pos + ofs; };
  SetCaretPos(at(col_, xOfs_), at(row_, yOfs_));
}

// A negative coordinate is stored as kOffWindow, placing the caret far outside the window.
void TOvcSingleCaret::SetPosition(int32_t row, int32_t col) {
  row_ = row < 0 ? kOffWindow : row;
  col_ = col < 0 ? kOffWindow : col;
  Place();
}

// While unlinked the flag is only recorded; Link applies it when the caret is created.
void TOvcSingleCaret::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (!linked_) return;
  if (v) ShowCaret(owner_->Handle());
  else HideCaret(owner_->Handle());
}

// --------------------------------------------------------------- TOvcCaretPair

TOvcCaretPair::TOvcCaretPair(TWinControl* owner) : TOvcSingleCaret(owner), ins_(new TOvcCaret), ovr_(new TOvcCaret) {
  // The pair holds its own reference on both shapes until its destructor, so the inactive one
  // survives; SetCaret adds a second reference to the active one.
  ins_->AddRef();
  ovr_->AddRef();
  ovr_->SetShape(TOvcCaretShape::csBlock);
  SetCaret(ins_);
}

// The active shape keeps the reference SetCaret took, which the base destructor releases after
// this one runs.
TOvcCaretPair::~TOvcCaretPair() {
  ins_->Release();
  ovr_->Release();
}

void TOvcCaretPair::SetInsertMode(bool v) {
  if (v == insertMode_) return;
  insertMode_ = v;
  SetCaret(v ? ins_ : ovr_);
}

// After this the old shape, if active, is still held by SetCaret's reference until the SetCaret
// call that follows replaces it.
void TOvcCaretPair::Replace(TOvcCaret*& slot, TOvcCaret* shape) {
  shape->AddRef();
  slot->Release();
  slot = shape;
}

// The platform caret changes only when the replaced shape is the one in use; otherwise the new
// shape waits for the next mode switch.
void TOvcCaretPair::SetInsCaret(TOvcCaret* shape) {
  if (shape == nullptr || shape == ins_) return;
  Replace(ins_, shape);
  if (insertMode_) SetCaret(ins_);
}

void TOvcCaretPair::SetOvrCaret(TOvcCaret* shape) {
  if (shape == nullptr || shape == ovr_) return;
  Replace(ovr_, shape);
  if (!insertMode_) SetCaret(ovr_);
}

}  // namespace controls
