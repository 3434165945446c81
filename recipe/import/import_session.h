// One run of the recipe import: the driver that reads a text file line by line, decides
// each line's format from its marker text and hands over to that format's reader, and
// the state and finishing steps the readers share.
//
// Formats (codes as the driver keeps them): 1 own letter-tagged file, 2 MicroCook,
// 3 Meal-Master, 4 MasterCook, 5 "@@@@@" tagged text, 7 ".TXR" file, 99 unknown.
// Detection, first match on the line upper-cased:
//   "*****BRIMVALE" or "*****MARROWBRIDGE" -> 1 (the older form when the line as read
//   lacks "V5."); "RECIPE MANAGEMENT SYSTEM" -> 1; "MICROCOOK" -> 2; "MEAL-MASTER" -> 3;
//   "MASTERCOOK" -> 4; a line holding "@@@@@" -> 5; any line of a file whose name
//   holds ".TXR" -> 7. The own format stays in force after its header line.
//
// Nothing is lost: every recipe the file holds is stored, or written to "REJECTED.TXT"
// in the data folder with a line "- - - - Brimvale Import Error -> <reason>" followed by
// all of its lines as read; lines no format claims go there too. A recipe stored with a
// default in place of something missing, or with characters that 1252 cannot hold
// changed, gets a "- - - - Brimvale Import Note -> " line there (an import note, said in
// the message the import ends with, which also names the recipes that lost characters).
// Both kinds of lines are dropped when the file is imported again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recipe/import/import_host.h"
#include "recipe/import/import_lines.h"
#include "recipe/import/import_words.h"
#include "recipe/text_file_writer.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

enum ImportFormat : int16_t {
  kFormatOwn = 1,
  kFormatMicroCook = 2,
  kFormatMealMaster = 3,
  kFormatMasterCook = 4,
  kFormatTaggedText = 5,
  kFormatTxr = 7,
  kFormatUnknown = 99,
};

inline constexpr const char* kRejectFileName = "REJECTED.TXT";
inline constexpr const char* kRejectLinePrefix = "- - - - Brimvale Import Error -> ";
inline constexpr const char* kNoteLinePrefix = "- - - - Brimvale Import Note -> ";
inline constexpr const char* kTooManyIngredients = "Too many ingredients (>50)";
inline constexpr int kMarkLimit = 500;
// Ingredient name and preparation each hold this many characters.
inline constexpr size_t kIngredientFieldWidth =
    decltype(storage::TRecipeRec::IngName)::value_type::kCapacity;

// Quantity, name and preparation of one ingredient line, as a reader makes them from
// the line's text.
struct IngredientFields {
  std::string Quantity, Name, Preparation;
  // Name and preparation each fit the record's field.
  bool Fit() const;
};
// The fields a reader makes of an ingredient text; `first` is false for the lines that
// carry on a text the line before could not hold.
using FieldsOfText =
    std::function<IngredientFields(const std::string& qty, const std::string& text, bool first)>;

// The characters a reader keeps of its text (tabs become blanks): codes 32..125 and 128
// on; the program's own file, Meal-Master and MasterCook text "~" (126) as well.
enum class KeptText { kDropTilde, kKeepTilde };

struct ImportSummary {
  bool Ran = false;  // the files could be opened and the questions were answered
  int Accepted = 0, Rejected = 0, Unknown = 0, Noted = 0;
  bool Aborted = false;
};

// The format whose marker text the line (upper-cased) holds, as the driver tests them;
// kFormatUnknown for none. The ".TXR" file name is no marker of a line.
int LineMarkerFormat(const std::string& upperLine);

// The whole import of one file into the open cookbook.
ImportSummary ImportRecipes(const std::string& fileName, ImportHost& host);

class ImportSession {
 public:
  ImportSession(ImportHost& host, std::string fileName);
  ~ImportSession();
  ImportSession(const ImportSession&) = delete;
  ImportSession& operator=(const ImportSession&) = delete;
  ImportSummary Run();

  // ---- for the readers ----
  // The line the driver dispatched, and after that the line last read.
  const std::string& Line() const { return line_; }
  // Reads the next line into Line() (and the recipe's line list); false at the end.
  bool NextLine();
  // Leaves the line last read for the driver, which dispatches it next (it then belongs
  // to the next recipe's lines, not to this one's).
  void LeaveLine();
  bool AtEnd();
  // Starts the file again at its first line; the driver ends the import after the
  // reader that did this.
  bool RewindFile();
  const std::string& FileName() const { return fileName_; }

  storage::TRecipeRec& Recipe() { return storage::CurRecipe; }
  // Note and directions, collected as text and put into the record when finishing.
  void AppendNote(std::string_view text, KeptText kept = KeptText::kDropTilde);
  // `text` after one blank (none while the note is empty), as much of it as the record's
  // note holds, cut after a word; returns the rest that did not fit, trimmed.
  std::string AppendNoteWithin(std::string_view text, KeptText kept = KeptText::kDropTilde);
  // The characters of a text line that the directions keep (blanks for tabs), then
  // CR LF.
  void AppendDirectionsLine(std::string_view line, KeptText kept = KeptText::kDropTilde);
  void AppendDirections(std::string_view text);
  // The kept characters of `text`, without a line end.
  void AppendDirectionsText(std::string_view text, KeptText kept = KeptText::kDropTilde);
  // Characters the record's directions can still take.
  size_t DirectionsRoom() const;
  // Note text the record's note cannot hold: it goes on at the end of the directions
  // (after an empty line), said by an import note. False, and nothing moved, when the
  // directions cannot hold it either.
  bool ContinueNoteInDirections(const std::string& rest);
  std::string& Note() { return note_; }
  std::string& Directions() { return directions_; }

  // The next ingredient line; false (and the reason set) past the 50 the record holds.
  bool AddIngredient(std::string_view quantity, std::string_view name, std::string_view prep);
  // A free-form line: a name longer than 40 characters is broken after its last blank,
  // ",", "-", ":" or ";" within them (hard at 40 without one) and goes on in the next
  // line, without quantity; the preparation stays with the last part. A preparation
  // longer than 40 characters is broken the same way, its rest going on as the name of
  // the next line; an amount longer than the quantity holds stays in front of the name.
  void AddFreeIngredient(const FreeIngredient& f);
  // The lines one ingredient text needs: the longest start of the text whose fields fit
  // (the whole text, else up to a blank, else as many characters as fit), then the same
  // for the rest, without quantity, until nothing is left; no text is cut. Past the 50
  // lines a record holds the recipe is rejected. Returns the part of the text that the
  // last line added holds.
  std::string AddIngredientText(std::string qty, std::string text, const FieldsOfText& fieldsOf);
  int IngredientCount() const { return ingredients_; }
  void SetIngredientCount(int count) { ingredients_ = count; }
  // A recipe with more than the 50 ingredient lines the record holds: rejected.
  void TooManyIngredients();
  // Lines holding only a preparation after the last ingredient line: a record keeps its
  // lines up to the last one with a quantity or a name, so each joins the preparation
  // before it (after `joiner`); one that does not fit there is an import note.
  void KeepTrailingPreparations(std::string_view joiner);
  // Quantity, name and preparation of the last ingredient line added (1-based slot).
  void ReplaceIngredient(int line, std::string_view quantity, std::string_view name,
                         std::string_view prep);

  void SetRejectReason(const std::string& reason);
  const std::string& RejectReason() const { return rejectReason_; }
  // Finishes the recipe: text clean-up, the no-ingredients question when asked for,
  // then rejection, preview or storing.
  void FinishRecipe(bool askNoIngredients);
  // A reader that gives up before the recipe is complete: rejected with its lines.
  void GiveUp(const std::string& reason);
  // A line for "REJECTED.TXT" about a recipe stored with a default or without a part:
  // written once the recipe is stored, dropped when it is not.
  void NoteRecipe(const std::string& text);
  // Puts `value` into a text field of the record. A value longer than the field is cut
  // there, and the whole of it goes into an import note, so that no word is dropped
  // unsaid.
  template <size_t N>
  void PutField(storage::ShortString<N>& field, std::string_view value, std::string_view what) {
    field = value;
    if (value.size() > N) NoteCutField(what, N, value);
  }
  void NoteCutField(std::string_view what, size_t width, std::string_view value);
  // A line of the file that no field of the recipe takes: its text goes on at the end of
  // the note (after a blank), and what the note cannot hold is noted.
  void KeepInNote(const std::string& line);
  // A line that starts no recipe: blank lines and the error and note lines of an
  // earlier import are dropped, any other is counted and written to "REJECTED.TXT".
  void UnknownLine();

  // The Meal-Master two-column layout, asked once per import: 1 across then down,
  // 2 down then across; 0 when the user pressed Escape (the import is then aborted, once
  // confirmed; going on, the question comes again with the next recipe that needs it).
  int ColumnLayout();
  void Abort() { abortImport_ = true; }
  bool AbortRequested() const { return abortImport_; }

  ImportHost& Host() { return host_; }
  bool OlderOwnFormat = false;
  bool MealMasterFromBrimvale = false;

 private:
  bool Start();
  bool ReadFromCopyWhenRejectFile(const std::string& rejectName);
  void AskQuestions();
  void MainLoop();
  void Dispatch();
  void AfterDispatch();
  void ShowProgress(bool final);
  void End();
  std::vector<std::string> RejectFileLines() const;
  int DetectFormat(const std::string& upper);
  void EmptyRecipe();
  void WriteRejected(const std::string& reason, bool withLines);
  void MoveNoteOverflow();
  std::string PutTextsIntoRecord();
  void StoreRecipe();
  void WriteNotes();
  void StopAtFailedStore(const std::string& why);
  std::string RejectsNotWritten() const;
  void AddToLineList(const std::string& line);
  void ClearLineList();
  bool ReadNextLine();
  void NoteLostCharacters();
  std::string LostCharactersText() const;

  ImportHost& host_;
  std::string fileName_;
  std::string readName_;  // the file read: the import file, or a copy of it
  std::string copyPath_;  // OS path of that copy, removed at the end
  ImportLineReader lines_;
  TextFileWriter reject_;
  std::string line_;
  bool lineLeft_ = false;
  // The lines read since the last dispatch, end to end, with where each one ends.
  std::string lineText_;
  std::vector<size_t> lineEnds_;
  // What 1252 could not hold of line_, and of the lines in the list.
  CharacterLoss lineLoss_, listLoss_;
  // The stored recipes that lost characters 1252 cannot hold, named.
  std::vector<std::string> lostCharacters_;
  bool recipeTouched_ = true;  // the record needs emptying before the next line
  std::string note_, directions_;
  bool noteOverflow_ = false, directionsOverflow_ = false;
  int ingredients_ = 0;
  std::string rejectReason_;
  std::vector<std::string> notes_;  // for REJECTED.TXT once the recipe is stored
  int format_ = kFormatUnknown;
  bool fileConsumed_ = false;

  ImportSummary summary_;
  bool progressShown_ = false;
  uint32_t progressShownAt_ = 0;  // clock ticks
  bool previewImports_ = false, forceMixedCase_ = false, reformatPreparation_ = false,
       markImported_ = false, abortImport_ = false, askMarkLimit_ = true,
       askNoIngredients_ = true, acceptNoIngredients_ = false,
       tooManyIngredientsSeen_ = false;
  int columnLayout_ = -1;  // not asked yet
  // Set when the cookbook failed to store a recipe: the message the import ends with.
  std::string storeFailure_;
  // Each rejected recipe, named, with the reason: said in the closing message when
  // REJECTED.TXT could not be written.
  std::vector<std::string> rejections_;
};

// The readers, one recipe each, started on the driver's current line.
void ImportOwnFile(ImportSession& s);
void ImportMealMaster(ImportSession& s);
void ImportMasterCook(ImportSession& s);
void ImportMicroCook(ImportSession& s);
void ImportTaggedText(ImportSession& s);
void ImportTxrFile(ImportSession& s);

}  // namespace recipe
