// Saving a zip archive.
#include "zip/ziparchive.h"
#include "zip/messages.h"

namespace zip {

void TAbZipArchive::SaveArchive() { throw EAbZipNoInsertion(); }

}  // namespace zip
