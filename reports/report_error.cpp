// Report errors, colour shading and the message pump hook.
#include "reports/report_error.h"

#include <algorithm>

namespace reports {

namespace {
void (*g_pump)() = nullptr;

// Moves channel c towards 255 by (100 - s) percent of the remaining distance: c 0 with shade 50
// gives 0 + 50 * 255 / 100 = 127.
int ShadeChannel(int c, int s) { return c + (100 - s) * (255 - c) / 100; }
}  // namespace

void RaiseReportError(const std::string& message) { throw EReportError(message); }

platform::TColor ShadeToColor(platform::TColor color, int shade) {
  // Only the upper end is capped here; a negative shade overshoots 255, and the clamp below brings
  // it back.
  int s = std::min(shade, 100);
  platform::TColor rgb = platform::ColorToRGB(color);
  int r = ShadeChannel(platform::GetRValue(rgb), s);
  int g = ShadeChannel(platform::GetGValue(rgb), s);
  int b = ShadeChannel(platform::GetBValue(rgb), s);
  return platform::RGB(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

void ProcessReportMessages() {
  // Without an installed pump, status texts and abort buttons get no chance to run here.
  if (g_pump) g_pump();
}

void SetReportMessagePump(void (*pump)()) { g_pump = pump; }

}  // namespace reports
