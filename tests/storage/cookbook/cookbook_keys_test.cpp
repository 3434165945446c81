// Keys, headers and the guarded compound operations, also with an engine whose file
// layer fails on purpose at every step in turn.
#include <gtest/gtest.h>

#include <functional>

#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace storage::testing {
namespace {

using platform::DialogResult;

TEST(CookbookKeysTest, KeysAreFixedWidthFieldsInTypedCase) {
  TRecipeRec r{};
  r.RecipeName = "Chocolate Chip Cookies With Walnuts And Raisins";  // 47 characters
  r.Category = "Cookies";
  r.MainIng = "flour";
  EXPECT_EQ(BuildBrowserKey(r, 1),
            "Chocolate Chip Cookies With Walnuts Cookies    flour          ");
  EXPECT_EQ(BuildBrowserKey(r, 2),
            "Cookies    Chocolate Chip Cookies With Walnuts flour          ");
  EXPECT_EQ(BuildBrowserKey(r, 3),
            "flour           Chocolate Chip Cookies With Walnuts Cookies   ");
  EXPECT_EQ(BuildBrowserKey(r, 4), BuildBrowserKey(r, 1));
  EXPECT_EQ(BuildBrowserKey(r, 5), "");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(BuildBrowserKey(r, k).size(), 62u);
}

TEST(CookbookKeysTest, HeaderFollowsTheSortKeyAndHeading) {
  const auto h1 = BrowserHeaderText(1, "Main Ing");
  ASSERT_TRUE(h1);
  EXPECT_EQ(h1->size(), 128u);
  EXPECT_EQ(h1->substr(0, 67),
            "Mark --------------Name----------------- -Category- ---Main Ing----");
  EXPECT_EQ(BrowserHeaderText(2, "Source")->substr(0, 67),
            "Mark -Category- --------------Name----------------- ----Source-----");
  EXPECT_EQ(BrowserHeaderText(3, "Main Ing")->substr(0, 67),
            "Mark ---Main Ing---- --------------Name----------------- -Category-");
  // The filter's rows are laid out as the name's, whatever key the filter was set from.
  EXPECT_EQ(BrowserHeaderText(4, "Main Ing"), h1);
  EXPECT_FALSE(BrowserHeaderText(5, "Main Ing"));
}

class KeysStoreTest : public StoreTest {
 protected:
  void OpenBook(const std::string& name, bool readOnly = false) {
    BTOpenFileBlock(CookbookFileBlock, Data(name), readOnly, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    BTSetVariableRecBuffer(CookbookFileBlock);
  }
  void CloseBook() {
    if (CookbookFileBlock && BTIsOpen(CookbookFileBlock)) BTCloseFileBlock(CookbookFileBlock);
    CookbookFileBlock = nullptr;
  }
  std::vector<TRecipeRec> Three() {
    return {MakeRecipe("Pancakes", "Breakfast", "Flour"), MakeRecipe("Chili", "Main", "Beans"),
            MakeRecipe("Apple Pie", "Dessert", "Apples")};
  }
  bool ReadRecipe(int32_t ref, TRecipeRec& recipe) {
    uint16_t length = 0;
    BTGetVariableRec(CookbookFileBlock, ref, PackedBuf.data(), PackedBuf.size(), length);
    return IsamStatus.Ok && UnpackRecipeRecord(PackedBuf.data(), length, recipe);
  }
  // The reference of the first recipe of key 1 (name order).
  int32_t FirstRef() {
    BTClearKey(CookbookFileBlock, 1);
    int32_t ref = 0;
    std::string key;
    BTNextKey(CookbookFileBlock, 1, ref, key);
    return ref;
  }
};

TEST_F(KeysStoreTest, InsertUpdateRemoveKeepKeysAndRecordsTogether) {
  MakeCookbook(Data("BOOK.RWZ"), Three());
  OpenBook("BOOK.RWZ");
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 3);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 4), 0) << "insert leaves the filter key set alone";

  const int32_t ref = FirstRef();  // Apple Pie
  TRecipeRec old;
  ASSERT_TRUE(ReadRecipe(ref, old));
  TRecipeRec changed = old;
  changed.RecipeName = "Zucchini Bread";
  changed.Category = "Bread";
  BookChanged = false;
  ASSERT_TRUE(UpdateRecipe(changed, old, ref));
  EXPECT_TRUE(BookChanged);
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  EXPECT_EQ(FirstRef() == ref, false);

  // An unchanged recipe writes nothing (the date takes no part).
  BookChanged = false;
  TRecipeRec same = changed;
  same.DateAdded += 5;
  EXPECT_TRUE(UpdateRecipe(same, changed, ref));
  EXPECT_FALSE(BookChanged);

  CurRecipe = changed;
  ASSERT_TRUE(RemoveRecipe(ref));
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 2), 2);
  CloseBook();
}

// The keys taken out by an update are the stored record's, whatever the caller's copy of
// it says (a copy capitalised, trimmed or cut by the editor): no old key stays behind.
TEST_F(KeysStoreTest, UpdateTakesOutTheStoredRecordsKeys) {
  MakeCookbook(Data("BOOK.RWZ"), {MakeRecipe("omega", "soup", "ham"), MakeRecipe("Chili", "Main", "Beans")});
  OpenBook("BOOK.RWZ");
  const std::vector<std::function<void(TRecipeRec&)>> copies = {
      [](TRecipeRec& r) { r.RecipeName = "Omega"; r.Category = "Soup"; },
      [](TRecipeRec& r) { r.MainIng = "Ham"; },
      [](TRecipeRec& r) { r.RecipeName = r.RecipeName.str().substr(0, 3); },
  };
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE("copy " + std::to_string(i));
    int32_t ref = 0;
    for (const KeyedRecipe& k : ReadByFirstKey(CookbookFileBlock))
      if (k.Recipe.RecipeName.str().ends_with("omega")) ref = k.Ref;
    TRecipeRec stored;
    ASSERT_TRUE(ReadRecipe(ref, stored));
    TRecipeRec copy = stored;
    copies[i](copy);
    TRecipeRec changed = stored;
    changed.RecipeName = "a" + stored.RecipeName.str();
    ASSERT_TRUE(UpdateRecipe(changed, copy, ref));
    EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
    EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 2);
  }
  CloseBook();
}

TEST_F(KeysStoreTest, UpdateTouchesKeyFourOnlyWhileItIsShown) {
  MakeCookbook(Data("BOOK.RWZ"), Three());
  OpenBook("BOOK.RWZ");
  const int32_t ref = FirstRef();
  TRecipeRec old;
  ASSERT_TRUE(ReadRecipe(ref, old));
  BTAddKey(CookbookFileBlock, 4, ref, BuildBrowserKey(old, 4));  // the filter took it
  TRecipeRec changed = old;
  changed.RecipeName = "Apple Tart";
  SortKeyNr = 4;
  ASSERT_TRUE(UpdateRecipe(changed, old, ref));
  BTClearKey(CookbookFileBlock, 4);
  int32_t found = 0;
  std::string key;
  BTNextKey(CookbookFileBlock, 4, found, key);
  EXPECT_EQ(key, BuildBrowserKey(changed, 4));
  EXPECT_EQ(found, ref);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 4), 1);
  CloseBook();
}

TEST_F(KeysStoreTest, RemoveGoesOnWhenAKeyIsAlreadyMissing) {
  MakeCookbook(Data("BOOK.RWZ"), Three());
  OpenBook("BOOK.RWZ");
  const int32_t ref = FirstRef();
  ASSERT_TRUE(ReadRecipe(ref, CurRecipe));
  BTDeleteKey(CookbookFileBlock, 2, ref, BuildBrowserKey(CurRecipe, 2));
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_TRUE(RemoveRecipe(ref));
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  CloseBook();
}

// Fails each file call of an operation in turn: whatever fails, every live record keeps
// exactly its keys 1-3 and a failure is reported as one. The book is larger than the
// small page pool and freshly opened, so the key steps read pages (and fail) too.
TEST_F(KeysStoreTest, EveryFailedStepIsUndone) {
  IsamExit();
  IsamInit(0, 8);
  std::vector<TRecipeRec> many;
  for (int i = 0; i < 240; ++i)
    many.push_back(MakeRecipe("Recipe " + std::to_string(i * 7919 % 1000), "Cat " + std::to_string(i % 13),
                              "Main " + std::to_string(i % 17), 2));
  MakeCookbook(Data("MANY.RWZ"), many);
  const std::vector<uint8_t> data = ReadWholeFile(Data("MANY.RWZ")), index = ReadWholeFile(Data("MANY.IX"));
  FaultyOsFiles failing;
  enum Op { Insert, Update, Remove };
  for (Op op : {Insert, Update, Remove}) {
    for (long failAt = 1;; ++failAt) {
      WriteWholeFile(Data("F.RWZ"), data);
      WriteWholeFile(Data("F.IX"), index);
      OpenBook("F.RWZ");
      const int32_t ref = FirstRef();
      TRecipeRec old;
      ASSERT_TRUE(ReadRecipe(ref, old));
      TRecipeRec changed = MakeRecipe("Waffles", "Brunch", "Eggs", 30, "Long notes here",
                                      std::string(3000, 'w'));
      const int32_t before = BTUsedKeys(CookbookFileBlock, 1);
      failing.Arm(failAt, 112);
      IsamSetOsFileApi(&failing);
      bool ok = false;
      int32_t newRef = 0;
      if (op == Insert) {
        CurRecipe = changed;
        ok = InsertRecipe(newRef);
      } else if (op == Update) {
        ok = UpdateRecipe(changed, old, ref);
      } else {
        CurRecipe = old;
        ok = RemoveRecipe(ref);
      }
      IsamSetOsFileApi(nullptr);
      const bool hit = failing.failed();
      EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "")
          << "operation " << op << ", file call " << failAt << (ok ? " (succeeded)" : " (failed)");
      const int32_t records = BTUsedKeys(CookbookFileBlock, 1);
      if (ok) EXPECT_EQ(records, before + (op == Insert ? 1 : op == Remove ? -1 : 0));
      else EXPECT_EQ(records, before) << "a failed operation leaves the book as it was";
      CloseBook();
      IsamClearStatus();
      if (!hit) {
        EXPECT_TRUE(ok) << "operation " << op;
        EXPECT_GT(failAt, 2) << "the operation made file calls";
        break;
      }
      ASSERT_LT(failAt, 600);
    }
  }
}

// Key 3 shorter than its keys: the insert adds the record, keys 1 and 2, fails on key 3
// and takes everything back.
TEST_F(KeysStoreTest, FailedThirdKeyLeavesNothingBehind) {
  IsamKeyDescrArr keys = CookbookKeyTable();
  keys[2].KeyL = 20;
  BTCreateFileBlock(Data("SHORT.RWZ"), kCookbookRecordLength, kCookbookKeyCount, keys);
  OpenBook("SHORT.RWZ");
  CurRecipe = MakeRecipe("Pancakes", "Breakfast", "Flour");
  int32_t ref = 0;
  EXPECT_FALSE(InsertRecipe(ref));
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 0);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 2), 0);
  EXPECT_EQ(BTRecordsInUse(CookbookFileBlock), 0);
  CloseBook();
}

// Only a real conflict with another holder of the files is worth a retry: the question
// comes for the sharing and lock violations, never for other errors of the lock and
// access class.
TEST_F(KeysStoreTest, OnlyRealLockConflictsAskWhetherToAbort) {
  struct Case {
    int32_t error;
    uint16_t osError;
    bool asks;
  } const cases[] = {
      {10140, 32, true},   // sharing violation
      {10140, 33, true},   // lock violation
      {10065, 0, false},   // read-only fileblock: class 2, but no retry can cure it
      {10397, 5, false},   // access denied on a read-only file
      {10140, 0, false},   // class 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    IsamStatus = IsamStatusRec{0, c.error, c.osError, 0};
    if (c.asks) dialogs_->ExpectMessage("Cannot get a lock.  Abort?", DialogResult::Yes);
    EXPECT_EQ(LockRetry(), c.asks);
    EXPECT_EQ(LockRetryFlag, c.asks);
    if (c.asks) {
      EXPECT_EQ(dialogs_->LastKind(), platform::MessageKind::Information);
    }
  }
}

// A read-only book refuses every write with 10065: insert, update and remove fail at once
// without a question (any dialog would fail the test), nothing is written, and the status
// left behind is the refusal, not what the undo steps met.
TEST_F(KeysStoreTest, ReadOnlyBookFailsAtOnceWithItsError) {
  MakeCookbook(Data("RO.RWZ"), Three());
  OpenBook("RO.RWZ", true);
  CurRecipe = MakeRecipe("Soup", "Main", "Water");
  int32_t ref = 0;
  EXPECT_FALSE(InsertRecipe(ref));
  EXPECT_EQ(IsamStatus.Error, 10065);
  EXPECT_FALSE(LockRetryFlag);

  const int32_t first = FirstRef();
  TRecipeRec old;
  ASSERT_TRUE(ReadRecipe(first, old));
  TRecipeRec changed = old;
  changed.RecipeName = "Renamed";
  EXPECT_FALSE(UpdateRecipe(changed, old, first));
  EXPECT_EQ(IsamStatus.Error, 10065);
  CurRecipe = old;
  EXPECT_FALSE(RemoveRecipe(first));
  EXPECT_EQ(IsamStatus.Error, 10065);

  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 3);
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  CloseBook();
}

TEST_F(KeysStoreTest, TooLongRecipeIsRefusedBeforeAnythingIsWritten) {
  MakeCookbook(Data("BOOK.RWZ"), Three());
  OpenBook("BOOK.RWZ");
  CurRecipe = MakeRecipe("Huge", "Main", "Everything", 50, std::string(1000, 'n'),
                         std::string(8000, 'd'));
  int32_t ref = 0;
  BookChanged = false;
  const int32_t records = BTRecordsInUse(CookbookFileBlock);
  EXPECT_THROW(InsertRecipe(ref), ERecipeTooLong);
  EXPECT_FALSE(BookChanged);
  EXPECT_EQ(BTRecordsInUse(CookbookFileBlock), records);
  EXPECT_EQ(BTUsedKeys(CookbookFileBlock, 1), 3);
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  CloseBook();
}

TEST(CookbookMarksTest, UnmarkFreesOnlyItsEntry) {
  ResetCookbookState();
  MarkTable[3] = 17;
  MarkTable[9] = 21;
  MarkCount = 2;
  EXPECT_TRUE(UnmarkRecipe(21));
  EXPECT_EQ(MarkCount, 1);
  EXPECT_EQ(MarkTable[9], 0);
  EXPECT_EQ(MarkTable[3], 17);
  EXPECT_FALSE(UnmarkRecipe(99));
  EXPECT_EQ(MarkCount, 1);
}

}  // namespace
}  // namespace storage::testing
