// The report filer's pictures: bitmap records with their graphics (a new copy, or a
// reference to one written before under a registry index), flood fills and the registry.
#include <string>

#include "reports/report_filer.h"

namespace reports {

namespace {

constexpr int kBitmapClass = 1;
constexpr const char* kSlotsText = "10";

void CheckSlot(const char* what, int index) {
  if (index < 1 || index > kGraphicSlots)
    RaiseReportError(std::string(what) + ": Index must be between 1 and " + kSlotsText);
}

}  // namespace

// A graphic: class byte and the bytes of a new copy, or a reference to the earlier copy's
// length field when a reuse is pending; `w` holds the record so far.
void TReportFiler::WriteGraphic(TRecordWriter& w, const TReportBitmap& bitmap) {
  std::int64_t lengthAt = Offset() + static_cast<std::int64_t>(w.Bytes().size()) + 1;
  if (pendingReuse_ > 0) {
    w.Byte(kBitmapClass + kGraphicReuse);
    w.Longint(static_cast<std::int32_t>(pendingReuse_));
    lastGraphic_ = pendingReuse_;
  } else {
    const std::string& bytes = bitmap.BmpBytes();
    w.Byte(kBitmapClass);
    w.Longint(static_cast<std::int32_t>(bytes.size()));
    w.Bytes().insert(w.Bytes().end(), bytes.begin(), bytes.end());
    lastGraphic_ = lengthAt;
  }
  pendingReuse_ = 0;
}

void TReportFiler::RegisterGraphic(int index) {
  CheckSlot("RegisterGraphic", index);
  graphics_[static_cast<std::size_t>(index - 1)] = lastGraphic_;
}

void TReportFiler::UnregisterGraphic(int index) {
  CheckSlot("UnregisterGraphic", index);
  graphics_[static_cast<std::size_t>(index - 1)] = 0;
}

void TReportFiler::ReuseGraphic(int index) {
  CheckSlot("ReuseGraphic", index);
  pendingReuse_ = graphics_[static_cast<std::size_t>(index - 1)];
}

// Graphics written from `from` on are gone (a page given up): nothing may refer to them.
void TReportFiler::ForgetGraphicsFrom(std::int64_t from) {
  for (std::int64_t& g : graphics_)
    if (g >= from) g = 0;
  if (lastGraphic_ >= from) lastGraphic_ = 0;
  if (pendingReuse_ >= from) pendingReuse_ = 0;
}

void TReportFiler::BrushCopy(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap,
                             const platform::TRect& source, platform::TColor color) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcBrushCopy);
  WriteGraphic(w, bitmap);
  w.Position(XIn(x1), YIn(y1));
  w.Position(XIn(x2), YIn(y2));
  // The source rectangle is in the bitmap's own pixels.
  w.Position(source.Left, source.Top);
  w.Position(source.Right, source.Bottom);
  w.Longint(color);
  Put(w);
  ProcessReportMessages();
}

void TReportFiler::CopyRect(double, double, double, double, platform::TCanvas&, const platform::TRect&) {
  RaiseReportError("CopyRect() not supported in file mode.");
}

void TReportFiler::Draw(double x, double y, const TReportBitmap& bitmap) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcDraw);
  WriteGraphic(w, bitmap);
  w.Position(XIn(x), YIn(y));
  Put(w);
  ProcessReportMessages();
}

void TReportFiler::StretchDraw(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcStretchDraw);
  WriteGraphic(w, bitmap);
  w.Position(XIn(x1), YIn(y1));
  w.Position(XIn(x2), YIn(y2));
  Put(w);
  ProcessReportMessages();
}

void TReportFiler::FloodFill(double x, double y, platform::TColor color, platform::TFillStyle style) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcFloodFill);
  w.Position(XIn(x), YIn(y));
  w.Longint(color);
  w.Longint(style == platform::TFillStyle::fsBorder ? 1 : 0);
  Put(w);
}

void TReportFiler::PrintBitmap(double x, double y, double scaleX, double scaleY, const TReportBitmap& bitmap) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcBitmapMode);
  w.Byte(BitmapRasterMode != 0 ? 1 : 0);
  w.Byte(rcPrintBitmap);
  WriteGraphic(w, bitmap);
  w.Position(XIn(x), YIn(y));
  w.Single(scaleX);
  w.Single(scaleY);
  Put(w);
  ProcessReportMessages();
}

void TReportFiler::PrintBitmapRect(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) {
  if (!BeginRecord()) return;
  TRecordWriter w;
  w.Byte(rcBitmapMode);
  w.Byte(BitmapRasterMode != 0 ? 1 : 0);
  w.Byte(rcPrintBitmapRect);
  WriteGraphic(w, bitmap);
  w.Position(XIn(x1), YIn(y1));
  w.Position(XIn(x2), YIn(y2));
  Put(w);
  ProcessReportMessages();
}

}  // namespace reports
