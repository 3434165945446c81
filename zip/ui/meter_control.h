// The zip progress meter on a form: the window for a zip::TAbMeter. The meter's state and
// its drawing stay with the model; the window paints the model at its own size, repaints
// it at once when the position moves (no other message runs meanwhile: the archive is
// being written), and shows or hides itself when the model is shown or hidden (a cookbook
// being packed shows it).
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "zip/components.h"

namespace zip {

class TAbMeterControl : public platform::TCustomControl {
 public:
  explicit TAbMeterControl(platform::TComponent* owner);
  ~TAbMeterControl() override;
  TAbMeterControl(const TAbMeterControl&) = delete;
  TAbMeterControl& operator=(const TAbMeterControl&) = delete;

  // The meter the zip components move (their ArchiveProgressMeter or ItemProgressMeter).
  TAbMeter& Meter() { return meter_; }

  void SetVisible(bool visible) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 protected:
  void Paint() override;

 private:
  TAbMeter meter_;
};

// Registers "TAbMeter" for form layouts.
void RegisterZipMeterClass();

}  // namespace zip
