// The picture field's typed value: one of the sixteen data types with its default mask,
// its conversion between the masked text and the value, its check, and its stepping.
#pragma once

#include "controls/picture_model.h"

namespace controls {

class TPictureFieldModel : public TPictureModel {
 public:
  TPictureFieldModel();

  void SetDataType(uint8_t dataType) override;
  // At design time a '.' mask is refused for other than Real, Extended, Double and
  // Single (EInvalidPictureMask); here the running program's rule applies.
  void SetPictureMask(const std::string& mask) override;
  static std::string DefaultMask(uint8_t dataType, const std::string& currentMask);

  bool InitDateTime() const { return initDateTime_; }
  // True sets a Date field to today and a Time field to now; False clears them.
  void SetInitDateTime(bool v);
  // The value of the type that a cleared field holds: 0, or RangeLow when 0 lies outside.
  void SetInitialValue();

  uint16_t TransferData(std::span<uint8_t> data, bool get) override;
  uint16_t ValidateValue() override;
  void IncDecValue(bool wrap, long double delta) override;
  // Date and Time texts as long as the mask are read with the mask; others by type.
  void SetAsStringValue(const std::string& s);

 private:
  void GetTyped(std::span<uint8_t> data);
  void SetTyped(std::span<const uint8_t> data);
  std::string StrippedText() const { return StripPicture(text_); }
  void WriteDate(int32_t day);
  void IncDecChar(bool wrap, int delta);
  void IncDecDateTime(bool wrap, int delta);
  void AfterStep();
  bool initDateTime_ = false;
};

}  // namespace controls
