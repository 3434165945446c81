// The screen's font families over Qt's font database.
#include "platform/ui/fonts.h"

#include <QFontDatabase>

#include "platform/ui/qt_internal.h"

namespace platform {

std::vector<TFontFamily> ScreenFontFamilies() {
  std::vector<TFontFamily> out;
  for (const QString& family : QFontDatabase::families())
    out.push_back(TFontFamily{FromQt(family), QFontDatabase::isFixedPitch(family)});
  return out;
}

}  // namespace platform
