// The zip progress meter's window (see meter_control.h).
#include "zip/ui/meter_control.h"


namespace zip {

using namespace platform;

TAbMeterControl::TAbMeterControl(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, meter_.Width, meter_.Height);
  // The bar is painted at once, straight to the screen. Other messages wait: a click or a
  // timer run in the middle of writing an archive could close or replace the archive
  // being written.
  meter_.OnRepaint = [this] { Repaint(); };
  meter_.OnVisibleChange = [this](bool visible) { TCustomControl::SetVisible(visible); };
}

TAbMeterControl::~TAbMeterControl() {
  meter_.OnRepaint = nullptr;
  meter_.OnVisibleChange = nullptr;
}

void TAbMeterControl::SetVisible(bool visible) {
  meter_.Visible = visible;
  TCustomControl::SetVisible(visible);
}

void TAbMeterControl::Paint() {
  meter_.Width = ClientWidth();
  meter_.Height = ClientHeight();
  if (meter_.Width <= 0 || meter_.Height <= 0) return;
  meter_.Paint(*Canvas());
}

namespace {
TAbMeterOrientation OrientationFromName(const std::string& name) {
  if (name == "moHorizontal") return moHorizontal;
  if (name == "moVertical") return moVertical;
  throw EFormLayoutError("unknown meter orientation " + name);
}
}  // namespace

bool TAbMeterControl::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Orientation") meter_.Orientation = OrientationFromName(LayoutIdent(v));
  else if (name == "UsedColor") meter_.UsedColor = LayoutColor(v);
  else if (name == "UnusedColor") meter_.UnusedColor = LayoutColor(v);
  else if (name == "BorderStyle") meter_.BorderSingle = LayoutIdent(v) == "bsSingle";
  else if (name == "Ctl3D") Ctl3D = meter_.Ctl3D = LayoutBool(v);
  else return TCustomControl::SetLayoutProperty(name, v, events);
  if (name == "Orientation" || name == "UsedColor" || name == "UnusedColor") Invalidate();
  return true;
}

void RegisterZipMeterClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TAbMeter", [](TComponent* owner) { return new TAbMeterControl(owner); });
}

}  // namespace zip
