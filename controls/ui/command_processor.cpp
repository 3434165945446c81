// Command tables, the built-in key sets and key translation (see command_processor.h).
#include "controls/ui/command_processor.h"

#include <algorithm>

#include "controls/component_strings.h"
#include "controls/ovc_exceptions.h"
#include "platform/base/codepage.h"
#include "platform/ui/messaging.h"

namespace controls {

using platform::AnsiCompareText;

namespace {

// Shift bits as stored in Shift1 and Shift2. kAnyOrCtrl is used only in Shift2: the second key of
// a pair then matches with no modifier or with Ctrl alone.
constexpr uint8_t kShift = 2, kCtrl = 4, kAlt = 8, kAnyOrCtrl = 128;
constexpr uint16_t kDefaultNameId = 34275, kWordStarNameId = 34276, kGridNameId = 34284,
                   kUnknownNameId = 34277;

// Key2 and Shift2 stay 0, which TranslateInTable reads as a single-key entry.
TOvcCmdRec One(int key, int shift, uint16_t cmd) {
  return TOvcCmdRec{static_cast<uint8_t>(key), static_cast<uint8_t>(shift), 0, 0, cmd};
}
// Two('Q', kCtrl, 'S', ccHome) matches Ctrl+Q followed by S or by Ctrl+S.
TOvcCmdRec Two(int key1, int shift1, int key2, uint16_t cmd) {
  return TOvcCmdRec{static_cast<uint8_t>(key1), static_cast<uint8_t>(shift1), static_cast<uint8_t>(key2),
                    kAnyOrCtrl, cmd};
}

std::vector<TOvcCmdRec> DefaultTable() {
  using namespace platform;
  // Order matters: TranslateInTable takes the first entry that matches.
  std::vector<TOvcCmdRec> t = {
      One(VK_LEFT, 0, ccLeft), One(VK_RIGHT, 0, ccRight), One(VK_LEFT, kCtrl, ccWordLeft),
      One(VK_RIGHT, kCtrl, ccWordRight), One(VK_HOME, 0, ccHome), One(VK_END, 0, ccEnd),
      One(VK_DELETE, 0, ccDel), One(VK_BACK, 0, ccBack), One(VK_BACK, kShift, ccBack),
      One(VK_PRIOR, kCtrl, ccTopOfPage), One(VK_NEXT, kCtrl, ccBotOfPage), One(VK_INSERT, 0, ccIns),
      One('Z', kCtrl, ccUndo), One(VK_BACK, kAlt, ccRestore), One(VK_UP, 0, ccUp), One(VK_DOWN, 0, ccDown),
      One(VK_RETURN, kCtrl, ccNewLine), One(VK_LEFT, kShift, ccExtendLeft), One(VK_RIGHT, kShift, ccExtendRight),
      One(VK_HOME, kShift, ccExtendHome), One(VK_END, kShift, ccExtendEnd),
      One(VK_LEFT, kCtrl | kShift, ccExtWordLeft), One(VK_RIGHT, kCtrl | kShift, ccExtWordRight),
      One(VK_PRIOR, kShift, ccExtendPgUp), One(VK_NEXT, kShift, ccExtendPgDn), One(VK_UP, kShift, ccExtendUp),
      One(VK_DOWN, kShift, ccExtendDown), One(VK_HOME, kCtrl | kShift, ccExtFirstPage),
      One(VK_END, kCtrl | kShift, ccExtLastPage), One(VK_PRIOR, kCtrl | kShift, ccExtTopOfPage),
      One(VK_NEXT, kCtrl | kShift, ccExtBotOfPage), One(VK_DELETE, kShift, ccCut), One('X', kCtrl, ccCut),
      One(VK_INSERT, kCtrl, ccCopy), One('C', kCtrl, ccCopy), One(VK_INSERT, kShift, ccPaste),
      One('V', kCtrl, ccPaste), One(VK_PRIOR, 0, ccPrevPage), One(VK_NEXT, 0, ccNextPage),
      One(VK_HOME, kCtrl, ccFirstPage), One(VK_END, kCtrl, ccLastPage), One(VK_TAB, 0, ccTab),
      One(VK_TAB, kCtrl, ccTab), One('Z', kCtrl | kShift, ccRedo)};
  // Marker commands are consecutive from ccGotoMarker0 and ccSetMarker0, so Ctrl+3 gives
  // ccGotoMarker0 + 3 and Ctrl+Shift+3 gives ccSetMarker0 + 3.
  for (int d = 0; d < 10; ++d) t.push_back(One('0' + d, kCtrl, static_cast<uint16_t>(ccGotoMarker0 + d)));
  for (int d = 0; d < 10; ++d) t.push_back(One('0' + d, kCtrl | kShift, static_cast<uint16_t>(ccSetMarker0 + d)));
  return t;
}

// Mostly Ctrl letters plus pairs that start with Ctrl+Q or Ctrl+K; Ctrl+P (ccCtrlChar) makes the
// next key pass untranslated.
std::vector<TOvcCmdRec> WordStarTable() {
  std::vector<TOvcCmdRec> t = {
      One('S', kCtrl, ccLeft), One('D', kCtrl, ccRight), One('E', kCtrl, ccUp), One('X', kCtrl, ccDown),
      One('R', kCtrl, ccPrevPage), One('C', kCtrl, ccNextPage), One('W', kCtrl, ccScrollUp),
      One('Z', kCtrl, ccScrollDown), One('A', kCtrl, ccWordLeft), One('F', kCtrl, ccWordRight),
      Two('Q', kCtrl, 'S', ccHome), Two('Q', kCtrl, 'D', ccEnd), One('G', kCtrl, ccDel), One('H', kCtrl, ccBack),
      One('Y', kCtrl, ccDelLine), Two('Q', kCtrl, 'Y', ccDelEol), One('V', kCtrl, ccIns),
      One('T', kCtrl, ccDelWord), One('P', kCtrl, ccCtrlChar), Two('Q', kCtrl, 'L', ccRestore)};
  for (int d = 0; d < 10; ++d) t.push_back(Two('Q', kCtrl, '0' + d, static_cast<uint16_t>(ccGotoMarker0 + d)));
  for (int d = 0; d < 10; ++d) t.push_back(Two('K', kCtrl, '0' + d, static_cast<uint16_t>(ccSetMarker0 + d)));
  return t;
}

std::vector<TOvcCmdRec> GridTable() {
  using namespace platform;
  // Unlike the default set, Ctrl+Left/Right page sideways, Ctrl+Up/Down go to the corner cells,
  // Ctrl+Z restores and VK_F1 + 1 starts table editing; there are no marker keys.
  return {One(VK_LEFT, 0, ccLeft), One(VK_RIGHT, 0, ccRight), One(VK_LEFT, kCtrl, ccPageLeft),
          One(VK_RIGHT, kCtrl, ccPageRight), One(VK_HOME, 0, ccHome), One(VK_END, 0, ccEnd),
          One(VK_DELETE, 0, ccDel), One(VK_BACK, 0, ccBack), One(VK_NEXT, kCtrl, ccBotOfPage),
          One(VK_PRIOR, kCtrl, ccTopOfPage), One(VK_INSERT, 0, ccIns), One('Z', kCtrl, ccRestore),
          One(VK_UP, 0, ccUp), One(VK_DOWN, 0, ccDown), One(VK_LEFT, kShift, ccExtendLeft),
          One(VK_RIGHT, kShift, ccExtendRight), One(VK_HOME, kShift, ccExtendHome),
          One(VK_END, kShift, ccExtendEnd), One(VK_LEFT, kCtrl | kShift, ccExtWordLeft),
          One(VK_RIGHT, kCtrl | kShift, ccExtWordRight), One(VK_PRIOR, kShift, ccExtendPgUp),
          One(VK_NEXT, kShift, ccExtendPgDn), One(VK_UP, kShift, ccExtendUp), One(VK_DOWN, kShift, ccExtendDown),
          One(VK_HOME, kCtrl | kShift, ccExtFirstPage), One(VK_END, kCtrl | kShift, ccExtLastPage),
          One(VK_PRIOR, kCtrl | kShift, ccExtTopOfPage), One(VK_NEXT, kCtrl | kShift, ccExtBotOfPage),
          One('X', kCtrl, ccCut), One('C', kCtrl, ccCopy), One('V', kCtrl, ccPaste), One(VK_PRIOR, 0, ccPrevPage),
          One(VK_HOME, kCtrl, ccFirstPage), One(VK_NEXT, 0, ccNextPage), One(VK_END, kCtrl, ccLastPage),
          One(VK_UP, kCtrl, ccTopLeftCell), One(VK_DOWN, kCtrl, ccBotRightCell), One(VK_F1 + 1, 0, ccTableEdit)};
}

// Modifier and lock keys alone never translate; TranslateWith skips them, so pressing Shift
// between the two keys of a pair does not break it.
bool IsShiftKey(uint8_t key) {
  using namespace platform;
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL || key == VK_NUMLOCK ||
         key == VK_SCROLL;
}

// The name without its trailing digits (at least one character stays).
std::string BaseName(std::string name) {
  while (name.size() >= 2 && name.back() >= '0' && name.back() <= '9') name.pop_back();
  return name;
}

}  // namespace

// Unpacks the word made by TOvcCmdRec::Keys: byte 0 Key1, byte 1 Shift1, byte 2 Key2, byte 3
// Shift2.
static TOvcCmdRec EntryOfKeys(uint32_t keys, uint16_t cmd) {
  return TOvcCmdRec{static_cast<uint8_t>(keys), static_cast<uint8_t>(keys >> 8), static_cast<uint8_t>(keys >> 16),
                    static_cast<uint8_t>(keys >> 24), cmd};
}

// A built-in table is stored as changes against its built-in set; any other table is stored entry
// by entry. Example: removing Ctrl+Z from the default table writes Ctrl+Z with command 0;
// rebinding Ctrl+Z writes it with the new command, since that entry has no equal built-in one.
TStoredCommandTable StoreCommandTable(const TOvcCommandTable& table) {
  TStoredCommandTable stored{table.TableName, table.IsActive, {}};
  const std::vector<TOvcCmdRec>& builtIn = BuiltInCommands(table.TableName);
  if (builtIn.empty()) {
    for (int i = 0; i < table.Count(); ++i) stored.Pairs.emplace_back(table.GetCommand(i).Keys(), table.GetCommand(i).Cmd);
    return stored;
  }
  for (const TOvcCmdRec& e : builtIn) {
    if (table.IndexOfKeys(e) < 0) stored.Pairs.emplace_back(e.Keys(), 0);
  }
  for (int i = 0; i < table.Count(); ++i) {
    const TOvcCmdRec& e = table.GetCommand(i);
    if (std::find(builtIn.begin(), builtIn.end(), e) == builtIn.end()) stored.Pairs.emplace_back(e.Keys(), e.Cmd);
  }
  return stored;
}

// The reverse of StoreCommandTable: start from the built-in set, then per stored pair add unknown
// keys, replace known keys with a non-zero command, and delete known keys with command 0. A table
// with no built-in set gets every pair added as is, with no duplicate check.
void LoadCommandTable(TOvcCommandTable& table, const TStoredCommandTable& stored) {
  table.TableName = stored.Name;
  table.IsActive = stored.Active;
  table.ClearCommands();
  const std::vector<TOvcCmdRec>& builtIn = BuiltInCommands(stored.Name);
  for (const TOvcCmdRec& e : builtIn) table.AddCommand(e);
  for (auto [keys, cmd] : stored.Pairs) {
    TOvcCmdRec entry = EntryOfKeys(keys, cmd);
    int index = builtIn.empty() ? -1 : table.IndexOfKeys(entry);
    if (index < 0) table.AddCommand(entry);
    else if (cmd != 0) table.ReplaceCommand(index, entry);
    else table.DeleteCommand(index);
  }
}

// Key1 goes in the lowest byte, Shift2 in the highest; EntryOfKeys is the inverse.
uint32_t TOvcCmdRec::Keys() const {
  return static_cast<uint32_t>(Key1) | static_cast<uint32_t>(Shift1) << 8 | static_cast<uint32_t>(Key2) << 16 |
         static_cast<uint32_t>(Shift2) << 24;
}

// The three sets are built once on first call. Names match the component strings
// case-insensitively; any other name gets the shared empty set, which callers treat as no built-in
// table.
const std::vector<TOvcCmdRec>& BuiltInCommands(const std::string& tableName) {
  static const std::vector<TOvcCmdRec> kDefault = DefaultTable(), kWordStar = WordStarTable(),
                                       kGrid = GridTable(), kNone;
  if (AnsiCompareText(tableName, GetComponentString(kDefaultNameId)) == 0) return kDefault;
  if (AnsiCompareText(tableName, GetComponentString(kWordStarNameId)) == 0) return kWordStar;
  if (AnsiCompareText(tableName, GetComponentString(kGridNameId)) == 0) return kGrid;
  return kNone;
}

uint8_t GetShiftFlags() {
  uint8_t f = 0;
  // A negative GetKeyState result means the key is down now; the bits match the tables' Shift
  // bytes so they compare directly.
  if (platform::GetKeyState(platform::VK_CONTROL) < 0) f |= kCtrl;
  if (platform::GetKeyState(platform::VK_SHIFT) < 0) f |= kShift;
  if (platform::GetKeyState(platform::VK_MENU) < 0) f |= kAlt;
  return f;
}

// Only Ctrl, Shift and Alt are carried over; any other state in `shift` is dropped.
uint8_t ShiftFlagsOf(platform::TShiftState shift) {
  uint8_t f = 0;
  if (shift & platform::ssCtrl) f |= kCtrl;
  if (shift & platform::ssShift) f |= kShift;
  if (shift & platform::ssAlt) f |= kAlt;
  return f;
}

platform::TShiftState ShiftStateOf(uint8_t flags) {
  platform::TShiftState s = 0;
  if (flags & kCtrl) s |= platform::ssCtrl;
  if (flags & kShift) s |= platform::ssShift;
  if (flags & kAlt) s |= platform::ssAlt;
  return s;
}

// ------------------------------------------------------------ TOvcCommandTable

TOvcCommandTable::TOvcCommandTable() : TableName(GetComponentString(kUnknownNameId)) {}

void TOvcCommandTable::InsertCommand(int index, const TOvcCmdRec& entry) {
  // Out-of-range indexes are clamped: a negative one inserts at the front, a too-large one
  // appends.
  index = std::clamp(index, 0, Count());
  entries_.insert(entries_.begin() + index, entry);
}

void TOvcCommandTable::DeleteCommand(int index) {
  // Delete and Replace ignore an out-of-range index silently.
  if (index >= 0 && index < Count()) entries_.erase(entries_.begin() + index);
}

void TOvcCommandTable::ReplaceCommand(int index, const TOvcCmdRec& entry) {
  if (index >= 0 && index < Count()) entries_[static_cast<size_t>(index)] = entry;
}

// Compares key combinations only, whatever the command; the first match wins, -1 when none.
int TOvcCommandTable::IndexOfKeys(const TOvcCmdRec& entry) const {
  for (int i = 0; i < Count(); ++i) {
    if (entries_[static_cast<size_t>(i)].SameKeys(entry)) return i;
  }
  return -1;
}

// -------------------------------------------------------- TOvcCommandProcessor

TOvcCommandProcessor::TOvcCommandProcessor() {
  // The default set starts active, the WordStar and grid sets inactive; each is filled from its
  // built-in entries.
  const std::pair<uint16_t, bool> kBuiltIns[] = {
      {kDefaultNameId, true}, {kWordStarNameId, false}, {kGridNameId, false}};
  for (auto [id, active] : kBuiltIns) {
    std::string name = GetComponentString(id);
    CreateCommandTable(name, active);
    for (const TOvcCmdRec& e : BuiltInCommands(name)) AddCommand(name, e);
  }
  ResetCommandProcessor();
}

// Returns the new table's index; AddTable may rename it, so its name can differ from `name`.
int TOvcCommandProcessor::CreateCommandTable(const std::string& name, bool active) {
  auto table = std::make_unique<TOvcCommandTable>();
  table->TableName = name;
  table->IsActive = active;
  AddTable(std::move(table));
  return TableCount() - 1;
}

// A clashing name (case-insensitive) loses its trailing digits and gets the first free number:
// with "Default" and "Default1" present, adding "Default1" gives "Default2".
void TOvcCommandProcessor::AddTable(std::unique_ptr<TOvcCommandTable> table) {
  std::string base = BaseName(table->TableName);
  if (GetTable(base) != nullptr) {
    for (int n = 1;; ++n) {
      std::string candidate = base + std::to_string(n);
      if (GetTable(candidate) == nullptr) {
        table->TableName = candidate;
        break;
      }
    }
  }
  tables_.push_back(std::move(table));
}

// Throws ETableNotFound for an unknown table and EDuplicateCommand when the keys are already
// bound, whatever the command.
void TOvcCommandProcessor::AddCommand(const std::string& tableName, const TOvcCmdRec& entry) {
  TOvcCommandTable* table = GetTable(tableName);
  if (table == nullptr) throw ETableNotFound();
  if (table->IndexOfKeys(entry) >= 0) throw EDuplicateCommand();
  table->AddCommand(entry);
}

TOvcCommandTable* TOvcCommandProcessor::GetTable(const std::string& name) const {
  for (const auto& t : tables_) {
    if (AnsiCompareText(t->TableName, name) == 0) return t.get();
  }
  return nullptr;
}

std::vector<TStoredCommandTable> TOvcCommandProcessor::StoredTables() const {
  std::vector<TStoredCommandTable> list;
  for (const auto& t : tables_) list.push_back(StoreCommandTable(*t));
  return list;
}

// All tables are replaced; clashing names are renumbered by AddTable and any half-entered pair is
// forgotten.
void TOvcCommandProcessor::LoadTables(const std::vector<TStoredCommandTable>& tables) {
  ClearTables();
  for (const TStoredCommandTable& stored : tables) {
    auto table = std::make_unique<TOvcCommandTable>();
    controls::LoadCommandTable(*table, stored);
    AddTable(std::move(table));
  }
  ResetCommandProcessor();
}

// state_ 0 is idle, 1 means the first key of a pair was seen, 2 means the next key follows
// ccCtrlChar and is not translated.
void TOvcCommandProcessor::ResetCommandProcessor() {
  state_ = 0;
  pendingKey_ = 0;
  pendingShift_ = 0;
}

// Order follows tables_, which sets priority in TranslateWith; the grid table is skipped by name
// unless withGrid.
std::vector<TOvcCommandTable*> TOvcCommandProcessor::ActiveTables(bool withGrid) const {
  const std::string gridName = GetComponentString(kGridNameId);
  std::vector<TOvcCommandTable*> list;
  for (const auto& t : tables_) {
    if (t->IsActive && (withGrid || AnsiCompareText(t->TableName, gridName) != 0)) list.push_back(t.get());
  }
  return list;
}

uint16_t TOvcCommandProcessor::Translate(platform::WPARAM key) {
  return TranslateWith(ActiveTables(), static_cast<uint8_t>(key), GetShiftFlags());
}

uint16_t TOvcCommandProcessor::TranslateOutsideGrid(platform::WPARAM key) {
  return TranslateWith(ActiveTables(false), static_cast<uint8_t>(key), GetShiftFlags());
}

uint16_t TOvcCommandProcessor::TranslateKey(uint16_t key, platform::TShiftState shift) {
  return TranslateWith(ActiveTables(), static_cast<uint8_t>(key), ShiftFlagsOf(shift));
}

// Tables are searched in the order named; unknown names are skipped.
uint16_t TOvcCommandProcessor::TranslateUsing(const std::vector<std::string>& tableNames, platform::WPARAM key) {
  return TranslateUsing(tableNames, key, GetShiftFlags());
}

uint16_t TOvcCommandProcessor::TranslateUsing(const std::vector<std::string>& tableNames, platform::WPARAM key,
                                              uint8_t shiftFlags) {
  std::vector<TOvcCommandTable*> list;
  for (const std::string& name : tableNames) {
    if (TOvcCommandTable* t = GetTable(name)) list.push_back(t);
  }
  return TranslateWith(list, static_cast<uint8_t>(key), shiftFlags);
}

// Trace with WordStar active: Ctrl+Q gives PartialPair and state 1; then S gives ccHome and state
// 0; a key completing no pair gives BrokenPair. Modifier keys alone return PartialPair while a
// pair is pending, else NoCommand.
uint16_t TOvcCommandProcessor::TranslateWith(const std::vector<TOvcCommandTable*>& tables, uint8_t key,
                                             uint8_t shift) {
  if (IsShiftKey(key)) return state_ == 1 ? PartialPair : NoCommand;
  // The key after ccCtrlChar is swallowed: NoCommand is returned and the state goes back to idle.
  if (state_ == 2) {
    state_ = 0;
    return NoCommand;
  }
  bool wasPending = state_ == 1;
  // The first non-zero answer wins, so an earlier active table shadows later ones with the same
  // keys.
  for (TOvcCommandTable* t : tables) {
    uint16_t answer = TranslateInTable(*t, key, shift);
    if (answer != 0) return answer;
  }
  // Nothing matched: a pending pair is dropped and reported as BrokenPair.
  state_ = 0;
  return wasPending ? BrokenPair : NoCommand;
}

// While idle, an entry matches on first key and exact shift, and a two-key entry only starts a
// pair. While pending, only entries whose first key and shift equal the remembered ones are
// checked.
uint16_t TOvcCommandProcessor::TranslateInTable(const TOvcCommandTable& table, uint8_t key, uint8_t shift) {
  for (int i = 0; i < table.Count(); ++i) {
    const TOvcCmdRec& e = table.GetCommand(i);
    if (state_ != 1) {
      if (e.Key1 != key || e.Shift1 != shift) continue;
      if (e.Key2 != 0) {
        state_ = 1;
        pendingKey_ = key;
        pendingShift_ = shift;
        return PartialPair;
      }
      if (e.Cmd == ccCtrlChar) state_ = 2;
      return e.Cmd;
    }
    if (e.Key1 != pendingKey_ || e.Shift1 != pendingShift_ || e.Key2 != key) continue;
    // Ctrl+K then Shift+3 misses Two('K', kCtrl, '3', ...), since Shift is neither none nor Ctrl
    // alone.
    if (e.Shift2 != shift && !(e.Shift2 == kAnyOrCtrl && (shift == 0 || shift == kCtrl))) continue;
    state_ = e.Cmd == ccCtrlChar ? 2 : 0;
    return e.Cmd;
  }
  // No match here; state_ is left as is so the next table can still complete a pending pair.
  return 0;
}

}  // namespace controls
