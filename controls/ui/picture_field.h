// The picture field and the numeric field as controls of a form.
#pragma once

#include "controls/numeric_field_model.h"
#include "controls/picture_field_model.h"
#include "controls/ui/entry_field.h"

namespace controls {

enum TPictureDataType : uint8_t {
  pftString, pftChar, pftBoolean, pftYesNo, pftLongInt, pftWord, pftInteger, pftByte, pftShortInt,
  pftReal, pftExtended, pftDouble, pftSingle, pftComp, pftDate, pftTime,
};

class TOvcPictureField : public TOvcBaseEntryField {
 public:
  explicit TOvcPictureField(platform::TComponent* owner);

  TPictureFieldModel& Picture() const { return static_cast<TPictureFieldModel&>(Model()); }
  TPictureDataType DataType() const { return static_cast<TPictureDataType>(Model().DataType()); }
  void SetDataType(TPictureDataType t);
  const std::string& PictureMask() const { return Model().PictureMask(); }
  void SetPictureMask(const std::string& mask);
  bool InitDateTime() const { return Picture().InitDateTime(); }
  void SetInitDateTime(bool v);
  // Date and Time texts as long as the mask are read with the mask.
  void SetAsString(const std::string& s) override;

  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
};

enum TNumericDataType : uint8_t {
  nftLongInt, nftWord, nftInteger, nftByte, nftShortInt, nftReal, nftExtended, nftDouble, nftSingle, nftComp,
};

class TOvcNumericField : public TOvcBaseEntryField {
 public:
  explicit TOvcNumericField(platform::TComponent* owner);

  TNumericFieldModel& Numeric() const { return static_cast<TNumericFieldModel&>(Model()); }
  TNumericDataType DataType() const { return static_cast<TNumericDataType>(Model().DataType() - fdLongInt); }
  // A code outside the enumeration raises EOvcException ("Parameter value is invalid").
  void SetDataType(int t);
  const std::string& PictureMask() const { return Model().PictureMask(); }
  void SetPictureMask(const std::string& mask);

  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
};

// Shows an integer in a numeric field (a floating field takes it as a float).
void SetAsInteger(TOvcBaseEntryField& field, int32_t value);

}  // namespace controls
