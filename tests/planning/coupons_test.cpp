// The coupon list: its file lines, a list longer than the table, expiry
// dates as typed, the sort by expiry, matching against a processed shopping list, and
// completion from the aisle items and the brand list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planning/coupons.h"
#include "storage/util/calendar.h"

namespace planning {
namespace {

using Lines = std::vector<std::string>;
const ShortDateSettings kUs;  // "M/d/yy", '/'

// Turns day, month and year into the day number that the coupon code compares against, counted
// from kDateEpoch.
std::int32_t Day(int d, int m, int y) { return storage::DMYtoDate(d, m, y, kDateEpoch); }

CouponRow Row(const std::string& line) { return ReadCouponLine(line); }

// Fields are item, brand, store, unit size, amount, expiry, mark and sort key, so a line with only
// an item is written with seven separators. Reading trims each field and cuts item to 40 and brand
// to 25 characters; "M" in the mark field makes the row marked.
TEST(Coupons, LinesAreReadCutToTheirWidthsAndWrittenTrimmed) {
  const CouponRow row = Row(" Coffee ^Best Brew^^1 lb^$1.00^12/31/26^M^2026/12/31");
  EXPECT_EQ(row[CouponRow::Item], "Coffee");
  EXPECT_EQ(row[CouponRow::Store], "");
  EXPECT_TRUE(row.Marked());
  EXPECT_EQ(CouponLine(row), "Coffee^Best Brew^^1 lb^$1.00^12/31/26^M^2026/12/31");
  const CouponRow wide = Row(std::string(50, 'i') + "^" + std::string(30, 'b') + "^x");
  EXPECT_EQ(wide[CouponRow::Item].size(), 40u);
  EXPECT_EQ(wide[CouponRow::Brand].size(), 25u);
  EXPECT_EQ(CouponLine(Row("Tea")), "Tea^^^^^^^");
  // Rows not in use are not written.
  EXPECT_EQ(CouponLines({Row("Tea"), Row("  ^Brand"), Row("Milk^Moo")}), (Lines{"Tea^^^^^^^", "Milk^Moo^^^^^^"}));
}

TEST(Coupons, ACaretInAFieldIsWrittenAsABlankSoEveryFieldReadsBack) {
  CouponRow row;
  row[CouponRow::Item] = "tea^2 boxes";
  row[CouponRow::Brand] = "Lipton";
  row[CouponRow::UnitSize] = "20 BAGS";
  row[CouponRow::Amount] = "$0.50";
  row[CouponRow::Expires] = "12/31/26";
  const std::string line = CouponLine(row);
  // Mark and key stay empty, since the row was never sorted.
  EXPECT_EQ(line, "tea 2 boxes^Lipton^^20 BAGS^$0.50^12/31/26^^");
  const CouponRow back = Row(line);
  EXPECT_EQ(back[CouponRow::Brand], "Lipton");
  EXPECT_EQ(back[CouponRow::Expires], "12/31/26");
  EXPECT_EQ(CouponLine(back), line);
}

// The table takes the first 500 lines; the rest are kept aside as they stand.
TEST(Coupons, TheTableTakesTheFirst500LinesAndTheRestAreKept) {
  Lines lines(500, "Tea");
  EXPECT_EQ(ReadCouponLines(lines).size(), 500u);
  EXPECT_TRUE(CouponLinesBeyondTable(lines).empty());
  lines.push_back("Milk^Moo^^ 1 gal ^^^^");
  lines.push_back("^^odd");
  EXPECT_EQ(ReadCouponLines(lines).size(), 500u);
  EXPECT_EQ(CouponLinesBeyondTable(lines), (Lines{"Milk^Moo^^ 1 gal ^^^^", "^^odd"}));
}

// Two-digit years 05 and 26 land in the 2000s and 95 in the 1990s; an impossible day, another
// separator, too few or too many parts, words and empty text all give -1.
TEST(Coupons, ExpiryDatesAsTyped) {
  const struct {
    const char* text;
    std::int32_t date;
  } cases[] = {{"12/31/26", Day(31, 12, 2026)}, {"1/5/05", Day(5, 1, 2005)},   {"1/5/95", Day(5, 1, 1995)},
               {"1/5/1985", Day(5, 1, 2085)},   {"1/5/2001", Day(5, 1, 2001)}, {" 2/3/27 ", Day(3, 2, 2027)},
               {"2/30/27", -1},                 {"12-31-26", -1},             {"12/31", -1},
               {"1/2/3/4", -1},                 {"soon", -1},                 {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(ParseCouponDate(c.text, kUs), c.date) << c.text;
  EXPECT_EQ(ParseCouponDate("31.12.26", ShortDateSettings{"dd.MM.yy", '.'}), Day(31, 12, 2026));
  EXPECT_EQ(CouponExpiryKey(Day(5, 1, 2005)), "2005/01/05");
  EXPECT_EQ(CouponExpiryKey(-1), "");
  // Today is 12/13/26: a coupon is expired only after its day, and one whose date cannot be read
  // is never expired.
  const std::int32_t today = Day(13, 12, 2026);
  EXPECT_TRUE(CouponExpired(Row("Tea^^^^^12/12/26"), today, kUs));
  EXPECT_FALSE(CouponExpired(Row("Tea^^^^^12/13/26"), today, kUs));
  EXPECT_FALSE(CouponExpired(Row("Tea^^^^^someday"), today, kUs));
}

// The empty row is dropped (5 rows to 4). The row with an unreadable date sorts first; the rest go
// by date, and on the same date by item ignoring case, so "coffee" comes before "Tea" even though
// 'c' follows 'T' in ASCII. Sorting also fills the key field with the date as yyyy/mm/dd.
TEST(Coupons, SortingOrdersWholeRowsByExpiryThenItemAndBrand) {
  std::vector<CouponRow> rows{Row("Tea^Leafy^^^^1/5/27^M"), Row(""), Row("coffee^Brew^^^^1/5/27"),
                              Row("Milk^Moo^^^^whenever"),  Row("Coffee^Aroma^Shop^1 lb^$2^12/31/26")};
  SortCoupons(rows, kUs);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(CouponLines(rows), (Lines{"Milk^Moo^^^^whenever^^", "Coffee^Aroma^Shop^1 lb^$2^12/31/26^^2026/12/31",
                                     "coffee^Brew^^^^1/5/27^^2027/01/05", "Tea^Leafy^^^^1/5/27^M^2027/01/05"}));
}

// The heading line gives the list's store and each "Aisle n-name;size" line an item. Items match
// ignoring case ("MILK" marks "Milk"), a coupon with no store matches any store, and a coupon for
// another store is left unmarked; the result is the number of rows marked.
TEST(Coupons, MatchingMarksRowsForTheListsStoreOrAnyStore) {
  std::vector<CouponRow> rows{Row("Coffee^Brew^Shopwell"), Row("Milk^Moo^"), Row("Eggs^Hen^Other Mart"),
                              Row("Bread^Loaf^")};
  const Lines list{"    Store (1) - Shopwell", "Aisle 3-coffee;1 lb", "Aisle 5-Eggs;12", "Aisle 7-MILK;1 gal"};
  EXPECT_EQ(MarkMatchingCoupons(rows, list), 2);
  EXPECT_TRUE(rows[0].Marked());
  EXPECT_TRUE(rows[1].Marked());
  EXPECT_FALSE(rows[2].Marked());  // another store's coupon
  EXPECT_FALSE(rows[3].Marked());  // not on the list
  // The heading is no item line: a coupon for "Store" matches nothing there.
  std::vector<CouponRow> store{Row("Store^^")};
  EXPECT_EQ(MarkMatchingCoupons(store, {"    Store (1) - Shopwell"}), 0);
}

// Item names keep the index of their line. Completion returns the first name that starts with the
// typed text, ignoring case, and an empty result for blank text or no match. AddBrand trims the
// name, refuses a blank or a duplicate that differs only in case, and keeps the list in order.
TEST(Coupons, CompletionAndBrands) {
  const Lines items = AisleItemNames({"Item^Nutrient^Shopwell^Price", "Coffee, ground^^3", "Cocoa^^4", "Cottage cheese"});
  EXPECT_EQ(items[1], "Coffee, ground");
  EXPECT_EQ(items[3], "Cottage cheese");
  EXPECT_EQ(CompleteFrom(items, "co"), "Coffee, ground");
  EXPECT_EQ(CompleteFrom(items, "COC"), "Cocoa");
  EXPECT_EQ(CompleteFrom(items, "cx"), "");
  EXPECT_EQ(CompleteFrom(items, "  "), "");
  Lines brands{"Acme", "Zest"};
  EXPECT_TRUE(AddBrand(brands, " Moo "));
  EXPECT_FALSE(AddBrand(brands, "MOO"));
  EXPECT_FALSE(AddBrand(brands, " "));
  EXPECT_EQ(brands, (Lines{"Acme", "Moo", "Zest"}));
}

}  // namespace
}  // namespace planning
