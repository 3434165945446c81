// The import driver: questions, the line loop with format detection and dispatch, the
// finishing steps every reader ends a recipe with, rejection and storing.
#include "recipe/import/import_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/base/clock.h"
#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "recipe/import/import_clean.h"
#include "recipe/recipe_text.h"
#include "storage/cookbook/cookbook_state.h"

namespace recipe {

namespace {

using platform::MessageKind;

constexpr const char* kAskPreview =
    "You can preview each recipe as it's imported\rto decide if you want to add it to your "
    "cookbook or not.\rDo you want to preview them?";
constexpr const char* kAskMixedCase = "Force the note & preparations text to mixed case?";
constexpr const char* kAskReformat = "Do you want the preparations text structure reformatted?";
constexpr const char* kAskMark = "Do you want the imported recipes marked?";
constexpr const char* kAskMarkLimit = "Maximum number of recipes marked, continue?";
constexpr const char* kAskAbort = "Abort Import?";
constexpr const char* kAskNoIngredients =
    "Do you want to accept recipes with no ingredients?\r(might indicate a formatting error)";
constexpr const char* kNoIngredientsReason = "No ingredients found (bad format?)";
constexpr const char* kCannotOpenImport = "Unable to open the import file.";
constexpr const char* kNotTextImport = "Unable to open the import file: it is not a text file.";
constexpr const char* kEmptyImport = "The import file is empty: there is nothing to import.";
constexpr const char* kCannotOpenReject =
    "Unable to open the rejection (REJECTED.TXT) file.\rTry shutting down Brimvale and "
    "re-starting.";
// The message an import ends with when REJECTED.TXT holds something for the user: one
// line for each kind of entry there, then where to read them.
constexpr const char* kSomeRejected = "Some recipes were rejected or unknown.";
constexpr const char* kSeeRejectFile = "See the REJECTED.TXT file for more information.";
constexpr const char* kRejectsNotWritten = "REJECTED.TXT could not be written in full";
constexpr const char* kLostCharacters =
    " lost characters that Windows-1252 cannot hold (letters kept without their accents, "
    "other characters as \"?\"; see REJECTED.TXT):";
constexpr const char* kLayoutCaption = "Layout for the dual ingredient columns?";
constexpr const char* kLayoutPrompt = "1) Across then Down, 2) Down then Across?";
constexpr const char* kLayoutRetry = "Enter a \"1\" or \"2\" only (or Escape to cancel).";

// Collected text is bounded well above what a record holds, so an endless line stream
// cannot grow memory; the excess only makes the recipe too long.
constexpr size_t kTextCollectLimit = 64 * 1024;
// Wrong layout answers taken before the question counts as cancelled.
constexpr int kLayoutTries = 20;
// The running counts are shown at most this often: repainting them after every line
// would cost a long import more than reading and storing it.
constexpr uint32_t kProgressIntervalMs = 250;

// The fields of the longest start of `text` they hold, and its `length`: the whole
// text, else up to a blank, else (one long word) as many characters as fit.
IngredientFields FittingFields(const std::string& qty, const std::string& text, bool first,
                               const FieldsOfText& fieldsOf, size_t& length) {
  length = text.size();
  if (IngredientFields f = fieldsOf(qty, text, first); f.Fit()) return f;
  for (length = std::min(text.size() - 1, 2 * kIngredientFieldWidth + 1); length > 0; --length)
    if (text[length] == ' ')
      if (IngredientFields f = fieldsOf(qty, text.substr(0, length), first); f.Fit()) return f;
  for (length = std::min(text.size(), kIngredientFieldWidth); length > 1; --length)
    if (IngredientFields f = fieldsOf(qty, text.substr(0, length), first); f.Fit()) return f;
  return fieldsOf(qty, text.substr(0, length), first);
}

constexpr unsigned char kTilde = 126;
// Note characters the record holds besides the note's closing byte.
constexpr size_t kNoteTextLimit = size_t(storage::kNoteSize - 1);

// Where `text` is cut to hold at most `room` characters: all of it when it fits, else at
// its last blank within them; 0 when there is none (a word that does not fit goes whole).
size_t WordCut(std::string_view text, size_t room) {
  if (text.size() <= room) return text.size();
  const size_t word = text.rfind(' ', room);
  return word == std::string_view::npos ? 0 : word;
}

// The length of `s` without the characters of code 0..32 at its end.
size_t TrimRightLength(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return n;
}

// A servings text the cookbook reads back as it is: a whole number (an optional sign,
// digits, at most 2147483647). Any other reads back as one serving.
bool WholeServings(std::string_view s) {
  size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size() || s.size() - i > 10) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  return std::stoll(std::string(s.substr(i))) <= INT32_MAX;
}

bool KeptTextChar(unsigned char c, KeptText kept) {
  return (c >= 32 && c <= 125) || c >= 128 || (c == kTilde && kept == KeptText::kKeepTilde);
}

// The characters of `text` a reader keeps, tabs as blanks.
std::string KeptCharacters(std::string_view text, KeptText kept) {
  std::string out;
  for (char c : text) {
    if (c == '\t') c = ' ';
    if (KeptTextChar(static_cast<unsigned char>(c), kept)) out += c;
  }
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r") + line;
  return text;
}

// "1 import note about a stored recipe" / "3 import notes about stored recipes".
std::string ImportNotes(int notes) {
  return std::to_string(notes) +
         (notes == 1 ? " import note about a stored recipe" : " import notes about stored recipes");
}

std::string Upper(const std::string& s) { return platform::AnsiUpperCase(s); }

}  // namespace

bool IngredientFields::Fit() const {
  return Name.size() <= kIngredientFieldWidth && Preparation.size() <= kIngredientFieldWidth;
}

ImportSummary ImportRecipes(const std::string& fileName, ImportHost& host) {
  ImportSession session(host, fileName);
  return session.Run();
}

ImportSession::ImportSession(ImportHost& host, std::string fileName)
    : host_(host), fileName_(std::move(fileName)) {}

ImportSummary ImportSession::Run() {
  if (!Start()) return summary_;
  summary_.Ran = true;
  AskQuestions();
  EmptyRecipe();
  host_.ShowAbortButton(true);
  MainLoop();
  End();
  return summary_;
}

// The rejection file is rewritten at the start of an import; when it is the file being
// imported (the user mended it and imports it again), a copy is read instead.
bool ImportSession::ReadFromCopyWhenRejectFile(const std::string& rejectName) {
  std::error_code ec;
  const std::string in = platform::ToOsPath(fileName_), out = platform::ToOsPath(rejectName);
  if (!std::filesystem::exists(in, ec) || !std::filesystem::exists(out, ec) ||
      !std::filesystem::equivalent(in, out, ec))
    return true;
  const int fd = platform::MakeTempFile("import", copyPath_);
  if (fd < 0) return false;
  ::close(fd);
  std::filesystem::copy_file(in, copyPath_, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  readName_ = platform::FromOsPath(copyPath_);
  return true;
}

ImportSession::~ImportSession() {
  if (!copyPath_.empty()) {
    std::error_code ec;
    std::filesystem::remove(copyPath_, ec);
  }
}

bool ImportSession::Start() {
  const std::string rejectName = platform::DataDir() + kRejectFileName;
  readName_ = fileName_;
  if (!ReadFromCopyWhenRejectFile(rejectName)) {
    host_.Tell(kCannotOpenImport, MessageKind::Information);
    return false;
  }
  switch (lines_.Open(readName_, host_.PlanCharacterSets())) {
    case ImportLineReader::OpenResult::CannotOpen:
      host_.Tell(kCannotOpenImport, MessageKind::Information);
      return false;
    case ImportLineReader::OpenResult::NotText:
      host_.Tell(kNotTextImport, MessageKind::Information);
      return false;
    case ImportLineReader::OpenResult::Opened:
      break;
  }
  // A file whose name alone chose its format (".TXR") may hold nothing at all; any other
  // file was refused before for holding no format's marker.
  if (Upper(fileName_).find(".TXR") != std::string::npos && lines_.AtEnd()) {
    host_.Tell(kEmptyImport, MessageKind::Information);
    return false;
  }
  if (!reject_.Open(rejectName, false)) {
    host_.Tell(kCannotOpenReject, MessageKind::Information);
    return false;
  }
  return true;
}

void ImportSession::AskQuestions() {
  previewImports_ = host_.Confirm(kAskPreview, MessageKind::Confirmation);
  if (previewImports_) host_.SetPreviewButtons(true);
  storage::MarkTable.fill(0);
  storage::MarkCount = 0;
  forceMixedCase_ = host_.Confirm(kAskMixedCase, MessageKind::Confirmation);
  reformatPreparation_ = host_.Confirm(kAskReformat, MessageKind::Confirmation);
  markImported_ = host_.Confirm(kAskMark, MessageKind::Confirmation);
}

void ImportSession::MainLoop() {
  while (!abortImport_ && !fileConsumed_ && storeFailure_.empty()) {
    if (lineLeft_) {
      lineLeft_ = false;
    } else if (!ReadNextLine()) {
      break;
    }
    AddToLineList(line_);
    if (line_.empty() || line_[0] != '>') {
      Dispatch();
      AfterDispatch();
    }
    // Waiting messages run after each dispatch, so a press of the abort button during a
    // recipe's preview is confirmed right after that recipe.
    if (host_.AbortPressed()) abortImport_ = true;
    if (abortImport_) abortImport_ = host_.Confirm(kAskAbort, MessageKind::Confirmation);
  }
  summary_.Aborted = abortImport_;
}

int LineMarkerFormat(const std::string& up) {
  if (up.find("*****BRIMVALE") != std::string::npos ||
      up.find("*****MARROWBRIDGE") != std::string::npos ||
      up.find("RECIPE MANAGEMENT SYSTEM") != std::string::npos)
    return kFormatOwn;
  if (up.find("MICROCOOK") != std::string::npos) return kFormatMicroCook;
  if (up.find("MEAL-MASTER") != std::string::npos) return kFormatMealMaster;
  if (up.find("MASTERCOOK") != std::string::npos) return kFormatMasterCook;
  if (up.find("@@@@@") != std::string::npos) return kFormatTaggedText;
  return kFormatUnknown;
}

int ImportSession::DetectFormat(const std::string& up) {
  const int format = LineMarkerFormat(up);
  if (format == kFormatOwn && (up.find("*****BRIMVALE") != std::string::npos ||
                               up.find("*****MARROWBRIDGE") != std::string::npos))
    OlderOwnFormat = line_.find("V5.") == std::string::npos;
  if (format == kFormatMealMaster)
    MealMasterFromBrimvale = up.find("BRIMVALE") != std::string::npos;
  if (format != kFormatUnknown) return format;
  if (Upper(fileName_).find(".TXR") != std::string::npos) return kFormatTxr;
  return format_;
}

bool ImportSession::ReadNextLine() {
  const bool read = lines_.ReadLine(line_);
  lineLoss_ = lines_.LastLineLoss();
  return read;
}

// The list always ends with line_ when a line is added.
void ImportSession::AddToLineList(const std::string& line) {
  lineText_ += line;
  lineEnds_.push_back(lineText_.size());
  listLoss_ += lineLoss_;
}

void ImportSession::ClearLineList() {
  lineText_.clear();
  lineEnds_.clear();
  listLoss_ = CharacterLoss{};
}

void ImportSession::Dispatch() {
  if (format_ != kFormatOwn) format_ = kFormatUnknown;
  format_ = DetectFormat(Upper(line_));
  if (format_ != kFormatUnknown) recipeTouched_ = true;
  switch (format_) {
    case kFormatOwn: ImportOwnFile(*this); return;
    case kFormatMicroCook: ImportMicroCook(*this); return;
    case kFormatMealMaster: ImportMealMaster(*this); return;
    case kFormatMasterCook: ImportMasterCook(*this); return;
    case kFormatTaggedText: ImportTaggedText(*this); return;
    case kFormatTxr:
      ImportTxrFile(*this);
      fileConsumed_ = true;
      return;
    default: UnknownLine(); return;
  }
}

void ImportSession::UnknownLine() {
  const std::string trimmed = TrimText(line_);
  if (trimmed.empty() || line_.find("Brimvale Import Error") != std::string::npos ||
      line_.find("Brimvale Import Note") != std::string::npos)
    return;
  ++summary_.Unknown;
  reject_.WriteLine(line_);
}

void ImportSession::AfterDispatch() {
  ClearLineList();
  if (summary_.Accepted >= kMarkLimit && askMarkLimit_ && markImported_) {
    if (!host_.Confirm(kAskMarkLimit, MessageKind::Information)) abortImport_ = true;
    askMarkLimit_ = false;
  }
  ShowProgress(false);
  EmptyRecipe();
}

// The counts when the interval has passed since they were last shown (the first time
// at once); `final` shows them whatever the time.
void ImportSession::ShowProgress(bool final) {
  const uint32_t now = platform::CurrentClock().TickCount();
  if (!final && progressShown_ && now - progressShownAt_ < kProgressIntervalMs) return;
  progressShown_ = true;
  progressShownAt_ = now;
  host_.ShowProgress("A-" + std::to_string(summary_.Accepted) + " R-" +
                     std::to_string(summary_.Rejected) + " U-" +
                     std::to_string(summary_.Unknown));
}

void ImportSession::End() {
  ShowProgress(true);
  host_.ShowAbortButton(false);
  lines_.Close();
  const bool written = reject_.Close();
  if (previewImports_) host_.SetPreviewButtons(false);
  const std::vector<std::string> told = RejectFileLines();
  if (!storeFailure_.empty())
    host_.Tell(storeFailure_ + (written ? "" : "\r" + RejectsNotWritten()) + LostCharactersText(),
               MessageKind::Error);
  else if (!written)
    host_.Tell(RejectsNotWritten() + LostCharactersText(), MessageKind::Warning);
  else if (!told.empty())
    host_.Tell(JoinLines(told) + "\r" + kSeeRejectFile + LostCharactersText(), MessageKind::Information);
  else if (!lostCharacters_.empty())
    host_.Tell(LostCharactersText().substr(1), MessageKind::Information);
  ClearLineList();
  if (summary_.Accepted > 0) host_.AfterImport();
}

// One line for each kind of entry REJECTED.TXT holds for the user; none when it holds
// nothing.
std::vector<std::string> ImportSession::RejectFileLines() const {
  std::vector<std::string> lines;
  if (tooManyIngredientsSeen_ || summary_.Rejected > 0 || summary_.Unknown > 0)
    lines.push_back(kSomeRejected);
  if (summary_.Noted > 0) lines.push_back(ImportNotes(summary_.Noted) + " written.");
  return lines;
}

void ImportSession::EmptyRecipe() {
  storage::TRecipeRec& r = Recipe();
  if (!recipeTouched_ && r.DateAdded == platform::CurrentClock().Today()) return;
  recipeTouched_ = false;
  r = storage::TRecipeRec{};
  r.NoteLen = 1;
  r.Note[0] = storage::kDirectionsEnd;
  r.PrepLen = 1;
  r.Directions[0] = storage::kDirectionsEnd;
  r.FormatLevel = "e";
  r.DateAdded = platform::CurrentClock().Today();
  note_.clear();
  directions_.clear();
  noteOverflow_ = directionsOverflow_ = false;
  ingredients_ = 0;
  rejectReason_.clear();
  notes_.clear();
}

bool ImportSession::NextLine() {
  if (lineLeft_) {
    lineLeft_ = false;
  } else if (!ReadNextLine()) {
    line_.clear();
    return false;
  }
  AddToLineList(line_);
  return true;
}

void ImportSession::LeaveLine() {
  if (!lineEnds_.empty()) {
    lineEnds_.pop_back();
    lineText_.resize(lineEnds_.empty() ? 0 : lineEnds_.back());
    listLoss_ -= lineLoss_;
  }
  lineLeft_ = true;
}

bool ImportSession::AtEnd() { return !lineLeft_ && lines_.AtEnd(); }

bool ImportSession::RewindFile() {
  lineLeft_ = false;
  ClearLineList();
  return lines_.Rewind();
}

void ImportSession::AppendNote(std::string_view text, KeptText kept) {
  for (char c : text) {
    if (note_.size() >= kTextCollectLimit) {
      noteOverflow_ = true;
      return;
    }
    if (c == '\t') c = ' ';
    if (KeptTextChar(static_cast<unsigned char>(c), kept)) note_ += c;
  }
}

std::string ImportSession::AppendNoteWithin(std::string_view text, KeptText keep) {
  const std::string kept = TrimText(KeptCharacters(text, keep));
  if (kept.empty()) return "";
  const size_t blank = note_.empty() ? 0 : 1;
  const size_t room = note_.size() + blank < kNoteTextLimit ? kNoteTextLimit - note_.size() - blank : 0;
  const size_t cut = WordCut(kept, room);
  if (cut > 0) note_ += std::string(blank, ' ') + TrimText(kept.substr(0, cut));
  return TrimText(kept.substr(cut));
}

size_t ImportSession::DirectionsRoom() const {
  const size_t limit = size_t(storage::kDirectionsSize - 1);
  return directions_.size() < limit ? limit - directions_.size() : 0;
}

bool ImportSession::ContinueNoteInDirections(const std::string& rest) {
  const size_t kept = TrimRightLength(directions_);
  const std::string gap = kept == 0 ? "" : "\r\n\r\n";
  if (gap.size() + rest.size() > size_t(storage::kDirectionsSize - 1) - kept) return false;
  directions_.resize(kept);
  AppendDirections(gap + rest);
  NoteRecipe("Notes beyond what the note holds go on in the directions (" + Recipe().RecipeName.str() + ")");
  return true;
}

// A note longer than the record's keeps what it holds, cut after a word; the rest goes
// on in the directions when they hold it (else the recipe is rejected for it, whole).
void ImportSession::MoveNoteOverflow() {
  if (noteOverflow_ || note_.size() <= kNoteTextLimit) return;
  const size_t cut = WordCut(note_, kNoteTextLimit);
  const std::string rest = TrimText(std::string_view(note_).substr(cut));
  if (!ContinueNoteInDirections(rest)) return;
  note_.resize(TrimRightLength(note_.substr(0, cut)));
}

void ImportSession::AppendDirections(std::string_view text) {
  if (directions_.size() + text.size() > kTextCollectLimit) {
    directionsOverflow_ = true;
    return;
  }
  directions_.append(text);
}

void ImportSession::AppendDirectionsText(std::string_view text, KeptText kept) {
  if (directions_.size() + text.size() > kTextCollectLimit) {
    directionsOverflow_ = true;
    return;
  }
  // Most lines hold only kept characters: tested without branches, then copied whole.
  const unsigned tildeDropped = kept == KeptText::kDropTilde;
  unsigned dropped = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    dropped |= unsigned(c < 32) | (unsigned(c == kTilde) & tildeDropped) | unsigned(c == 127);
  }
  if (!dropped) {
    directions_.append(text);
    return;
  }
  const size_t at = directions_.size();
  directions_.resize(at + text.size());
  char* out = directions_.data() + at;
  for (char c : text) {
    if (c == '\t') c = ' ';
    if (KeptTextChar(static_cast<unsigned char>(c), kept)) *out++ = c;
  }
  directions_.resize(size_t(out - directions_.data()));
}

void ImportSession::AppendDirectionsLine(std::string_view line, KeptText kept) {
  AppendDirectionsText(line, kept);
  AppendDirections("\r\n");
}

void ImportSession::TooManyIngredients() {
  SetRejectReason(kTooManyIngredients);
  tooManyIngredientsSeen_ = true;
}

bool ImportSession::AddIngredient(std::string_view quantity, std::string_view name,
                                  std::string_view prep) {
  if (ingredients_ >= storage::kMaxIngredientLines) {
    TooManyIngredients();
    return false;
  }
  ++ingredients_;
  ReplaceIngredient(ingredients_, quantity, name, prep);
  return true;
}

namespace {

constexpr size_t kQuantityWidth = decltype(storage::TRecipeRec::OrigQty)::value_type::kCapacity;

// The start of `text` up to its last break within the field width (hard at the width
// without one); the rest is left in `text`.
std::string TakeFieldStart(std::string& text) {
  size_t cut = LastBreakBefore(text, kIngredientFieldWidth);
  if (cut == 0) cut = kIngredientFieldWidth;
  std::string start = TrimText(text.substr(0, cut));
  text = TrimText(text.substr(cut));
  return start;
}

}  // namespace

void ImportSession::AddFreeIngredient(const FreeIngredient& f) {
  std::string name = f.Name, qty = f.Quantity, prep = f.Preparation;
  if (qty.size() > kQuantityWidth) {
    name = TrimText(qty + " " + name);
    qty.clear();
  }
  for (;;) {
    if (name.size() > kIngredientFieldWidth) {
      if (!AddIngredient(qty, TakeFieldStart(name), "")) return;
    } else if (prep.size() > kIngredientFieldWidth) {
      const std::string start = TakeFieldStart(prep);
      if (!AddIngredient(qty, name, start)) return;
      name = prep;
      prep.clear();
    } else {
      AddIngredient(qty, name, prep);
      return;
    }
    qty.clear();
  }
}

std::string ImportSession::AddIngredientText(std::string qty, std::string text,
                                             const FieldsOfText& fieldsOf) {
  std::string held;
  for (bool first = true;; first = false) {
    if (ingredients_ >= storage::kMaxIngredientLines) {
      TooManyIngredients();
      return held;
    }
    size_t length = 0;
    const IngredientFields f = FittingFields(qty, text, first, fieldsOf, length);
    AddIngredient(f.Quantity, f.Name, f.Preparation);
    held = text.substr(0, length);
    text = TrimText(std::string_view(text).substr(length));
    if (text.empty()) return held;
    qty.clear();
  }
}

void ImportSession::KeepTrailingPreparations(std::string_view joiner) {
  storage::TRecipeRec& r = Recipe();
  const auto preparationOnly = [&r](int line) {
    const size_t i = size_t(line - 1);
    return r.OrigQty[i].empty() && r.IngName[i].empty() && !r.Preparation[i].empty();
  };
  const int count = std::min(ingredients_, storage::kMaxIngredientLines);
  int last = count;
  while (last > 0 && preparationOnly(last)) --last;
  for (int i = last + 1; i <= count; ++i) {
    const std::string extra = r.Preparation[size_t(i - 1)].str();
    r.Preparation[size_t(i - 1)] = "";
    auto& prep = r.Preparation[size_t(std::max(last, 1) - 1)];
    const std::string joined =
        prep.empty() ? extra : TrimText(prep.str() + std::string(joiner) + extra);
    if (last > 0 && joined.size() <= kIngredientFieldWidth)
      prep = joined;
    else
      NoteRecipe("A preparation line after the last ingredient is not stored: \"" + extra + "\" (" +
                 r.RecipeName.str() + ")");
  }
  ingredients_ = last;
}

void ImportSession::ReplaceIngredient(int line, std::string_view quantity,
                                      std::string_view name, std::string_view prep) {
  if (line < 1 || line > storage::kMaxIngredientLines) return;
  storage::TRecipeRec& r = Recipe();
  r.OrigQty[size_t(line - 1)] = quantity;
  r.IngName[size_t(line - 1)] = name;
  r.Preparation[size_t(line - 1)] = prep;
}

void ImportSession::SetRejectReason(const std::string& reason) {
  if (rejectReason_.empty()) rejectReason_ = reason;
}

std::string ImportSession::PutTextsIntoRecord() {
  storage::TRecipeRec& r = Recipe();
  MoveNoteOverflow();
  if (noteOverflow_ || note_.size() >= size_t(storage::kNoteSize))
    return "Notes longer than " + std::to_string(storage::kNoteSize - 1) + " characters";
  if (directionsOverflow_ || directions_.size() >= size_t(storage::kDirectionsSize))
    return "Directions longer than " + std::to_string(storage::kDirectionsSize - 1) +
           " characters";
  // The record was emptied before the recipe: only the texts are written.
  std::memcpy(r.Note.data(), note_.data(), note_.size());
  r.Note[note_.size()] = storage::kDirectionsEnd;
  r.NoteLen = uint16_t(note_.size() + 1);
  std::memcpy(r.Directions.data(), directions_.data(), directions_.size());
  r.Directions[directions_.size()] = storage::kDirectionsEnd;
  r.PrepLen = uint16_t(directions_.size() + 1);
  return "";
}

void ImportSession::FinishRecipe(bool askNoIngredients) {
  storage::TRecipeRec& r = Recipe();
  if (std::string why = PutTextsIntoRecord(); !why.empty()) SetRejectReason(why);
  CleanImportedText(r, CleanOptions{forceMixedCase_, reformatPreparation_, OlderOwnFormat});
  // The editor's servings field, like the cookbook, takes whole numbers only: another
  // text is said and left out, so that the window stores what the import alone does.
  if (const std::string servings = TrimText(r.Servings.view()); !servings.empty() && !WholeServings(servings)) {
    NoteRecipe("Servings \"" + servings + "\" are no whole number; the cookbook reads them as 1 (" +
               r.RecipeName.str() + ")");
    r.Servings = "";
  }
  host_.NormalizeRecipe(r);
  if (askNoIngredients && ingredients_ == 0 && rejectReason_.empty()) {
    if (askNoIngredients_) {
      askNoIngredients_ = false;
      acceptNoIngredients_ = host_.Confirm(kAskNoIngredients, MessageKind::Confirmation);
    }
    if (!acceptNoIngredients_) SetRejectReason(kNoIngredientsReason);
  }
  if (!rejectReason_.empty()) {
    WriteRejected(rejectReason_, true);
    rejectReason_.clear();
    return;
  }
  if (previewImports_) {
    const PreviewAnswer answer = host_.Preview(r);
    if (answer == PreviewAnswer::Abort) abortImport_ = true;
    if (answer != PreviewAnswer::Accept) return;
  }
  StoreRecipe();
}

void ImportSession::StoreRecipe() {
  int32_t ref = 0;
  const std::string why = host_.StoreRecipe(Recipe(), ref);
  if (!why.empty()) {
    WriteRejected("Error importing data: " + why, true);
    // The cookbook itself failed (the engine's status says so: a full disk, a file
    // gone), so every recipe after this one would fail too: the import stops here.
    if (!storage::IsamStatus.Ok) StopAtFailedStore(why);
    return;
  }
  ++summary_.Accepted;
  NoteLostCharacters();
  WriteNotes();
  if (summary_.Accepted <= kMarkLimit && markImported_) {
    storage::MarkTable[size_t(summary_.Accepted - 1)] = ref;
    ++storage::MarkCount;
  }
}

void ImportSession::GiveUp(const std::string& reason) { WriteRejected(reason, true); }

void ImportSession::StopAtFailedStore(const std::string& why) {
  storeFailure_ = "The import stopped: \"" + Recipe().RecipeName.str() +
                  "\" could not be stored.\r" + why + "\r" + std::to_string(summary_.Accepted) +
                  (summary_.Accepted == 1 ? " recipe was" : " recipes were") +
                  " imported before it.";
}

// What REJECTED.TXT should have held, for a message when it could not be written.
std::string ImportSession::RejectsNotWritten() const {
  const std::string cause = platform::WindowsErrorText(reject_.Error());
  std::string text = std::string(kRejectsNotWritten) + (cause.empty() ? "." : ": " + cause);
  if (!rejections_.empty()) text += " Rejected:";
  for (size_t i = 0; i < rejections_.size() && i < kRecipesListed; ++i)
    text += "\r" + rejections_[i];
  if (rejections_.size() > kRecipesListed)
    text += "\r... and " + std::to_string(rejections_.size() - kRecipesListed) + " more.";
  if (summary_.Unknown > 0)
    text += "\r" + std::to_string(summary_.Unknown) + " lines of no known format.";
  if (summary_.Noted > 0) text += "\r" + ImportNotes(summary_.Noted) + ".";
  return text;
}

void ImportSession::WriteRejected(const std::string& reason, bool withLines) {
  ++summary_.Rejected;
  notes_.clear();  // they speak of a stored recipe
  const std::string name = Recipe().RecipeName.str();
  rejections_.push_back(name.empty() ? reason : "\"" + name + "\": " + reason);
  reject_.WriteLine(kRejectLinePrefix + reason);
  if (!withLines) return;
  size_t from = 0;
  for (const size_t end : lineEnds_) {
    reject_.WriteLine(std::string_view(lineText_).substr(from, end - from));
    from = end;
  }
}

void ImportSession::NoteRecipe(const std::string& text) { notes_.push_back(text); }

void ImportSession::NoteCutField(std::string_view what, size_t width, std::string_view value) {
  NoteRecipe(std::string(what) + " cut to " + std::to_string(width) + " characters: \"" +
             std::string(value) + "\"");
}

void ImportSession::KeepInNote(const std::string& line) {
  const std::string rest = AppendNoteWithin(line);
  if (!rest.empty())
    NoteRecipe("Not stored, the note is full: \"" + rest + "\" (" + Recipe().RecipeName.str() + ")");
}

// A stored recipe whose lines held characters 1252 cannot hold: a note, and its name for
// the closing message.
void ImportSession::NoteLostCharacters() {
  if (!listLoss_.Any()) return;
  const std::string name = Recipe().RecipeName.str();
  std::string what;
  if (listLoss_.unaccented > 0)
    what = std::to_string(listLoss_.unaccented) + " kept without their accents";
  if (listLoss_.replaced > 0)
    what += (what.empty() ? "" : ", ") + std::to_string(listLoss_.replaced) + " replaced by \"?\"";
  NoteRecipe("Characters Windows-1252 cannot hold: " + what + ": " + name);
  lostCharacters_.push_back("\"" + name + "\"");
}

// "\r" and the line of the closing message on lost characters, or "" when none were.
std::string ImportSession::LostCharactersText() const {
  return RecipeListText(lostCharacters_, kLostCharacters);
}

void ImportSession::WriteNotes() {
  for (const std::string& text : notes_) {
    ++summary_.Noted;
    reject_.WriteLine(kNoteLinePrefix + text);
  }
  notes_.clear();
}

int ImportSession::ColumnLayout() {
  for (int tries = 0; columnLayout_ < 0; ++tries) {
    const std::optional<std::string> answer = host_.Input(kLayoutCaption, kLayoutPrompt);
    if (!answer || tries >= kLayoutTries) {
      // No answer: the next recipe in two columns, should the import go on, asks again.
      abortImport_ = true;
      return 0;
    } else if (TrimText(*answer) == "1" || TrimText(*answer) == "2") {
      columnLayout_ = TrimText(*answer)[0] - '0';
    } else {
      host_.Tell(kLayoutRetry, MessageKind::Information);
    }
  }
  return columnLayout_;
}

}  // namespace recipe
