// The data table's rows: the row limit, the default height and, in a sparse array, a
// record only for rows that differ from the default (own height, hidden). Every change is
// reported to one handler with the rows concerned and what happened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/ovc_exceptions.h"
#include "controls/sparse_array.h"

namespace controls {

// The table's exception; `TableError(id)` raises it with that component string.
class EOvcTable : public EOvcException {
 public:
  explicit EOvcTable(const std::string& message) : EOvcException(message) {}
};
[[noreturn]] void TableError(uint16_t ident);
inline constexpr uint16_t SCTableMaxColumns = 34221;
inline constexpr uint16_t SCTableRowOutOfBounds = 34223;

// What changed in a column or row list.
enum class TOvcTblActions { taGeneral, taSingle, taAll, taInsert, taDelete, taExchange };

class TOvcTableRows {
 public:
  using ChangeHandler = std::function<void(int32_t row1, int32_t row2, TOvcTblActions action)>;
  static constexpr int32_t kDefaultHeight = 30;
  static constexpr int32_t kDefaultLimit = 10;

  TOvcTableRows();
  ~TOvcTableRows();
  TOvcTableRows(const TOvcTableRows&) = delete;
  TOvcTableRows& operator=(const TOvcTableRows&) = delete;

  void Clear();
  void Exchange(int32_t row1, int32_t row2);
  void GetRow(int32_t row, int32_t& height, bool& hidden) const;
  int32_t Height(int32_t row) const;
  bool Hidden(int32_t row) const;
  bool RowIsSpecial(int32_t row) const;
  void ResetRow(int32_t row);
  // A height below 1 or equal to the default is kept as the default.
  void SetRow(int32_t row, int32_t height, bool hidden);
  void SetHeight(int32_t row, int32_t height);
  void SetHidden(int32_t row, bool hidden);
  int32_t DefaultHeight() const { return defaultHeight_; }
  // Values below 1 are ignored.
  void SetDefaultHeight(int32_t h);
  int32_t Limit() const { return limit_; }
  // Values below 1 become 1.
  void SetLimit(int32_t n);
  void ChangeScale(int32_t m, int32_t d);
  int32_t SpecialCount() const { return count_; }

  ChangeHandler OnChange;

 private:
  struct RowRecord {
    int32_t Height = -1;  // -1: the default height
    bool Hidden = false;
  };
  void Check(int32_t row) const;
  RowRecord* Record(int32_t row) const;
  void Changed(int32_t r1, int32_t r2, TOvcTblActions a) {
    if (OnChange) OnChange(r1, r2, a);
  }

  TOvcSparseArray records_;
  int32_t count_ = 0;
  int32_t defaultHeight_ = kDefaultHeight;
  int32_t limit_ = kDefaultLimit;
};

}  // namespace controls
