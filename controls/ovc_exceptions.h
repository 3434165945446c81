// Exceptions of the data-entry and table controls. Each carries a component string;
// a class tied to one message fetches it itself when made without arguments.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/exception.h"

namespace controls {

class EOvcException : public platform::Exception {
 public:
  explicit EOvcException(const std::string& message) : platform::Exception(message) {}
  int32_t ErrorCode = 0;  // filled only by the editor's errors
};

#define BRIMVALE_OVC_EXCEPTION(Name, Parent)                                 \
  class Name : public Parent {                                               \
   public:                                                                   \
    explicit Name(const std::string& message) : Parent(message) {}           \
  };
// A class with its own message: made without arguments it carries that message.
#define BRIMVALE_OVC_EXCEPTION_WITH_TEXT(Name, Parent)                       \
  class Name : public Parent {                                               \
   public:                                                                   \
    Name();                                                                  \
    explicit Name(const std::string& message) : Parent(message) {}           \
  };

BRIMVALE_OVC_EXCEPTION_WITH_TEXT(ENoTimersAvailable, EOvcException)
BRIMVALE_OVC_EXCEPTION(EControllerError, EOvcException)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(ENoControllerAssigned, EControllerError)
BRIMVALE_OVC_EXCEPTION(ECmdProcessorError, EOvcException)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(EDuplicateCommand, ECmdProcessorError)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(ETableNotFound, ECmdProcessorError)
BRIMVALE_OVC_EXCEPTION(EEntryFieldError, EOvcException)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(EInvalidDataType, EEntryFieldError)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(EInvalidDateForMask, EEntryFieldError)
BRIMVALE_OVC_EXCEPTION(EViewerError, EOvcException)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(ERegionTooLarge, EViewerError)
BRIMVALE_OVC_EXCEPTION(ENotebookError, EOvcException)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(EInvalidPageIndex, ENotebookError)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(EInvalidTabFont, ENotebookError)
// The raiser of the sparse-array errors fetches their messages.
BRIMVALE_OVC_EXCEPTION(ESparseArrayError, EOvcException)
BRIMVALE_OVC_EXCEPTION(ESAEAtMaxSize, ESparseArrayError)
BRIMVALE_OVC_EXCEPTION(ESAEOutOfBounds, ESparseArrayError)
BRIMVALE_OVC_EXCEPTION(EFixedFontError, EOvcException)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(EInvalidFixedFont, EFixedFontError)
BRIMVALE_OVC_EXCEPTION_WITH_TEXT(EInvalidFontParam, EFixedFontError)

#undef BRIMVALE_OVC_EXCEPTION
#undef BRIMVALE_OVC_EXCEPTION_WITH_TEXT

// "Invalid picture mask: <mask>".
class EInvalidPictureMask : public EEntryFieldError {
 public:
  explicit EInvalidPictureMask(const std::string& mask);
};

// The range message of a field data type (codes 0..15; LongInt 4 .. Time 15).
class EInvalidRangeValue : public EEntryFieldError {
 public:
  explicit EInvalidRangeValue(uint8_t dataType);
};

// Editor errors carry a code; the second number is accepted and ignored.
class EEditorError : public EOvcException {
 public:
  EEditorError(const std::string& message, int32_t code, int32_t ignored);
};

class EInvalidLineOrCol : public EEditorError {
 public:
  EInvalidLineOrCol();
};

class EInvalidLineOrPara : public EEditorError {
 public:
  EInvalidLineOrPara();
};

// The date picture with century and the time picture without seconds shown by the date
// and time range messages. By default they come from DefaultIntlSup(); null sources put
// that default back.
using RangePictureSource = std::string (*)();
void SetRangeValuePictures(RangePictureSource datePicture, RangePictureSource timePicture);

}  // namespace controls
