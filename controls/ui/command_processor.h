// Key-to-command translation of the data-entry controls: command tables (a key, or a
// two-key sequence, with its shift flags mapped to a command code) and the processor that
// holds the built-in "Default", "WordStar" and "Grid" tables and keeps the state of a
// pending first key or of a key to be passed on literally.
//
// Shift flags of an entry: 2 Shift, 4 Ctrl, 8 Alt, added. A second key's flags of 128
// accept no shift key or Ctrl alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/command_codes.h"
#include "platform/ui/wintypes.h"

namespace controls {

struct TOvcCmdRec {
  uint8_t Key1 = 0;
  uint8_t Shift1 = 0;
  uint8_t Key2 = 0;
  uint8_t Shift2 = 0;
  uint16_t Cmd = 0;
  // The four key bytes as one integer: Key1 + Shift1*256 + Key2*65536 + Shift2*16777216.
  uint32_t Keys() const;
  bool SameKeys(const TOvcCmdRec& other) const { return Keys() == other.Keys(); }
  friend bool operator==(const TOvcCmdRec&, const TOvcCmdRec&) = default;
};

class TOvcCommandTable {
 public:
  TOvcCommandTable();

  bool IsActive = true;
  std::string TableName;

  void AddCommand(const TOvcCmdRec& entry) { entries_.push_back(entry); }
  void InsertCommand(int index, const TOvcCmdRec& entry);
  void DeleteCommand(int index);
  void ReplaceCommand(int index, const TOvcCmdRec& entry);
  const TOvcCmdRec& GetCommand(int index) const { return entries_.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The first entry with the same key sequence, or -1.
  int IndexOfKeys(const TOvcCmdRec& entry) const;
  void ClearCommands() { entries_.clear(); }

  // The text file form: the table's name on the first line, then one entry a line as
  // Key1, Shift1, Key2, Shift2 (4 columns each) and the command (6 columns). Loading
  // reads the whole file first and changes nothing when it is malformed
  // (ECmdProcessorError naming the line) or cannot be read (platform::Exception).
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

 private:
  std::vector<TOvcCmdRec> entries_;
};

// A table as a form layout stores it: name, active flag and (key sequence, command)
// pairs. A built-in table stores only its differences from the built-in entries: a
// removed entry as (keys, 0), an added or changed one as (keys, command).
struct TStoredCommandTable {
  std::string Name;
  bool Active = true;
  std::vector<std::pair<uint32_t, uint16_t>> Pairs;
};
TStoredCommandTable StoreCommandTable(const TOvcCommandTable& table);
// Fills `table` from its stored form (entries cleared first).
void LoadCommandTable(TOvcCommandTable& table, const TStoredCommandTable& stored);

class TOvcCommandProcessor {
 public:
  // Builds the three built-in tables; "Default" is the active one.
  TOvcCommandProcessor();

  int CreateCommandTable(const std::string& name, bool active);
  // Renames the table when its name is taken (base name plus the first free number) and
  // appends it; the processor owns it from then on.
  void AddTable(std::unique_ptr<TOvcCommandTable> table);
  // ETableNotFound / EDuplicateCommand; otherwise appends to the named table.
  void AddCommand(const std::string& tableName, const TOvcCmdRec& entry);
  TOvcCommandTable* GetTable(const std::string& name) const;
  int TableCount() const { return static_cast<int>(tables_.size()); }
  TOvcCommandTable* Table(int index) const { return tables_.at(static_cast<size_t>(index)).get(); }
  void ClearTables() { tables_.clear(); }
  // A new table from a text file, added as AddTable does; a failure adds nothing.
  void LoadCommandTable(const std::string& fileName);
  // Writes the named table; nothing when there is no such table.
  void SaveCommandTable(const std::string& tableName, const std::string& fileName) const;

  // The stored "TableList": every table in its stored form. Loading replaces the tables.
  std::vector<TStoredCommandTable> StoredTables() const;
  void LoadTables(const std::vector<TStoredCommandTable>& tables);

  void ResetCommandProcessor();
  // The key-down message's key with the shift flags of the moment (key state).
  uint16_t Translate(platform::WPARAM key);
  // The key with the class library's shift state (ssShift, ssCtrl, ssAlt).
  uint16_t TranslateKey(uint16_t key, platform::TShiftState shift);
  // As Translate for a control outside any data table: the active tables but the "Grid"
  // one, which holds the grid's own keys (Ctrl+Left a page left, not a word) and is asked
  // only by the data table and the editor of its cell.
  uint16_t TranslateOutsideGrid(platform::WPARAM key);
  // As Translate, asking only the named tables (active or not), in the given order.
  uint16_t TranslateUsing(const std::vector<std::string>& tableNames, platform::WPARAM key);
  // The same with the shift flags (GetShiftFlags) the key was pressed with, for a key that
  // is handed on and read after the shift keys may have been let go.
  uint16_t TranslateUsing(const std::vector<std::string>& tableNames, platform::WPARAM key, uint8_t shiftFlags);

  uint8_t State() const { return state_; }

 private:
  uint16_t TranslateWith(const std::vector<TOvcCommandTable*>& tables, uint8_t key, uint8_t shift);
  uint16_t TranslateInTable(const TOvcCommandTable& table, uint8_t key, uint8_t shift);
  std::vector<TOvcCommandTable*> ActiveTables(bool withGrid = true) const;

  std::vector<std::unique_ptr<TOvcCommandTable>> tables_;
  uint8_t state_ = 0;  // 0 idle, 1 first key pending, 2 next key literal
  uint8_t pendingKey_ = 0;
  uint8_t pendingShift_ = 0;
};

// The entries of a built-in table ("Default", "WordStar", "Grid"); empty for other names.
const std::vector<TOvcCmdRec>& BuiltInCommands(const std::string& tableName);

// Shift flags of the moment from the key state: 4 Ctrl, 2 Shift, 8 Alt.
uint8_t GetShiftFlags();
// The same flags from a shift state (ssCtrl, ssShift, ssAlt), and back.
uint8_t ShiftFlagsOf(platform::TShiftState shift);
platform::TShiftState ShiftStateOf(uint8_t flags);

}  // namespace controls
