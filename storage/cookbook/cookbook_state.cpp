// The open cookbook's program-wide state.
#include "storage/cookbook/cookbook_state.h"

namespace storage {

// Starts as null; ResetCookbookState sets it back to null without closing it, so an open fileblock
// has to be closed before that reset.
IsamFileBlockPtr CookbookFileBlock = nullptr;
int16_t SortKeyNr = 1;
std::array<int32_t, kMaxMarks> MarkTable{};
int MarkCount = 0;
bool BookChanged = false;
bool LockRetryFlag = false;
std::string ThirdKeyHeading = kDefaultThirdKeyHeading;
std::string CookbookPath;
std::string OpenName;
bool ForceZip = false;
bool NoRezip = false;
bool QuietOpen = false;
bool CreateWithoutAsking = false;
CookbookZipSettings ZipSettings;

// Each assignment repeats the start value given in the definitions above, so any value added to
// the state needs a matching line here.
void ResetCookbookState() {
  CookbookFileBlock = nullptr;
  SortKeyNr = 1;
  // Zero marks every entry free, which agrees with MarkCount going back to zero.
  MarkTable.fill(0);
  MarkCount = 0;
  BookChanged = false;
  LockRetryFlag = false;
  ThirdKeyHeading = kDefaultThirdKeyHeading;
  CookbookPath.clear();
  OpenName.clear();
  ForceZip = NoRezip = QuietOpen = CreateWithoutAsking = false;
  ZipSettings = {};
}

}  // namespace storage
