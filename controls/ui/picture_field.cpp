// The picture field and the numeric field controls (see picture_field.h).
#include "controls/ui/picture_field.h"

#include "controls/component_strings.h"
#include "controls/ovc_exceptions.h"

namespace controls {

using namespace platform;

TOvcPictureField::TOvcPictureField(TComponent* owner)
    : TOvcBaseEntryField(owner, std::make_unique<TPictureFieldModel>()) {}

// HandleAllocated is read before the model changes; a window that already existed is re-created
// for the new data type.
void TOvcPictureField::SetDataType(TPictureDataType t) {
  const bool had = HandleAllocated();
  Picture().SetDataType(t);
  if (had) RecreateWnd();
  Invalidate();
}

void TOvcPictureField::SetPictureMask(const std::string& mask) {
  Picture().SetPictureMask(mask);
  Invalidate();
}

void TOvcPictureField::SetInitDateTime(bool v) {
  Picture().SetInitDateTime(v);
  Invalidate();
}

void TOvcPictureField::SetAsString(const std::string& s) {
  Picture().SetAsStringValue(s);
  Invalidate();
}

TOvcNumericField::TOvcNumericField(TComponent* owner)
    : TOvcBaseEntryField(owner, std::make_unique<TNumericFieldModel>()) {}

// Codes outside nftLongInt..nftComp throw before the model is touched. The model stores the type
// as fdLongInt + t, which DataType() reverses, so nftReal (5) is stored as fdLongInt + 5.
void TOvcNumericField::SetDataType(int t) {
  if (t < nftLongInt || t > nftComp) throw EOvcException(GetComponentString(34188));
  Numeric().SetDataType(static_cast<uint8_t>(fdLongInt + t));
  Invalidate();
}

void TOvcNumericField::SetPictureMask(const std::string& mask) {
  Numeric().SetPictureMask(mask);
  Invalidate();
}

// When the model's data type is a float type, the integer is passed through SetAsFloat instead.
void SetAsInteger(TOvcBaseEntryField& field, int32_t value) {
  if (IsFloatType(field.Model().DataType())) field.SetAsFloat(value);
  else field.SetAsInteger(value);
}

}  // namespace controls
