// The dictionary engine: look-ups, the user dictionary and the exclusion list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/dialogs.h"
#include "spell/dictionary.h"
#include "spell/errors.h"
#include "tests/spell/spell_test_support.h"

namespace {

using spell::TDictionary;
using spell_test::ReadFile;
using spell_test::WriteFile;

class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = dir_.Path("VELLDICT.DCT");
    spell_test::WriteDictionary(main_, {"cook", "cookie", "cookies", "sugar", "salt", "pepper", "café", "o'clock"});
  }
  spell_test::ScratchFolder dir_;
  std::string main_;
};

TEST_F(DictionaryTest, LooksUpWordsPossessivesAndCase) {
  TDictionary dict;
  EXPECT_FALSE(dict.IsWord("cook"));  // nothing open yet
  EXPECT_TRUE(dict.OpenDictionaryFile(main_));
  EXPECT_TRUE(dict.IsOpen);
  struct Case { std::string word; bool found; };
  const std::vector<Case> cases = {
      {"cook", true},   {"COOK", true},    {"Cookie", true}, {"cook's", true},  {"Cookie's", true},
      {"coo", false},   {"cooki", false},  {"cooks", false}, {"'s", false},     {"o'clock", true},
      {"caf\x82", true}, {"CAF\x82", true}, {"caf", false},  {"", false},       {"saltt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dict.IsWord(c.word), c.found) << c.word;
  // Words are cut to 50 characters before the look-up.
  EXPECT_FALSE(dict.IsWord(std::string(50, 'a') + "cook"));
}

TEST_F(DictionaryTest, OnlyOneEngineAtATime) {
  auto first = std::make_unique<TDictionary>();
  {
    platform::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Programmer Error. Only one dictionary\robject can be initialized at once.",
                          platform::DialogResult::OK);
    try {
      TDictionary second;
      FAIL();
    } catch (const spell::TEDictionaryInUse& e) {
      EXPECT_STREQ(e.what(), "Multiple Dictionaries not supported.");
    }
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
    EXPECT_EQ(dialogs.LastKind(), platform::MessageKind::Error);
  }
  // Without a dialog service the exception alone reports it.
  EXPECT_THROW(TDictionary{}, spell::TEDictionaryInUse);
  // The refused second engine did not release the first one's place.
  EXPECT_THROW(TDictionary{}, spell::TEDictionaryInUse);
  first.reset();
  EXPECT_NO_THROW(TDictionary{});
}

// Points the settings folder at a scratch folder for one test.
class SettingsFolderScope {
 public:
  explicit SettingsFolderScope(const std::string& folder) {
    if (const char* old = std::getenv("BRIMVALE_CONFIG")) old_ = old;
    ::setenv("BRIMVALE_CONFIG", folder.c_str(), 1);
  }
  ~SettingsFolderScope() {
    if (old_.empty()) ::unsetenv("BRIMVALE_CONFIG");
    else ::setenv("BRIMVALE_CONFIG", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

TEST_F(DictionaryTest, CustomDicIsLookedForInTheSharedProofingFolder) {
  const std::string settings = dir_.Path("settings");
  SettingsFolderScope scope(settings);
  {
    // Without the shared file the name lies beside the main dictionary.
    TDictionary dict;
    dict.OpenDictionaryFile(main_);
    EXPECT_FALSE(dict.OpenUserDictionary("CUSTOM.DIC"));
    EXPECT_EQ(dict.UserDictionaryFile, dir_.Path("CUSTOM.DIC"));
  }
  std::filesystem::create_directories(settings + "/msapps/proof");
  const std::string shared = settings + "/msapps/proof/custom.dic";  // found whatever the case
  WriteFile(shared, "roux\r\n");
  {
    TDictionary dict;
    dict.OpenDictionaryFile(main_);
    EXPECT_TRUE(dict.OpenUserDictionary("CUSTOM.DIC"));
    EXPECT_TRUE(dict.IsWord("roux"));
    dict.AddWord("gremolata");
  }  // the save goes back to the shared file
  EXPECT_EQ(ReadFile(shared), "gremolata\r\nroux\r\n");
  // Only that exact name is redirected.
  TDictionary dict;
  dict.OpenDictionaryFile(main_);
  EXPECT_FALSE(dict.OpenUserDictionary("custom.dic"));
  EXPECT_FALSE(dict.IsWord("roux"));
  // Loading another user dictionary replaces the words of the one before.
  WriteFile(dir_.Path("OTHER.DIC"), "tahdig\r\n");
  EXPECT_TRUE(dict.OpenUserDictionary("CUSTOM.DIC"));
  EXPECT_TRUE(dict.OpenUserDictionary("OTHER.DIC"));
  EXPECT_TRUE(dict.IsWord("tahdig"));
  EXPECT_FALSE(dict.IsWord("roux"));
}

TEST_F(DictionaryTest, OpensEachFileOnceByName) {
  TDictionary dict;
  dict.OpenDictionaryFile(main_);
  EXPECT_TRUE(dict.IsDictionaryOpen("velldict.dct"));
  EXPECT_TRUE(dict.IsDictionaryOpen("c:\\other\\VellDict.Dct"));
  EXPECT_FALSE(dict.IsDictionaryOpen("ENGLISH.DCT"));
  dict.OpenDictionaryFile(main_);
  EXPECT_EQ(dict.DictionaryFiles.Count, 1);
  const std::string second = dir_.Path("EXTRA.DCT");
  spell_test::WriteDictionary(second, {"quinoa"});
  dict.OpenDictionaryFile(second);
  EXPECT_EQ(dict.DictionaryFiles.Count, 2);
  EXPECT_TRUE(dict.IsWord("quinoa"));
  EXPECT_TRUE(dict.IsWord("sugar"));
  dict.CloseAll();
  EXPECT_FALSE(dict.IsOpen);
  EXPECT_FALSE(dict.IsWord("sugar"));
}

TEST_F(DictionaryTest, AddedWordsAreSavedBesideTheMainDictionary) {
  {
    TDictionary dict;
    dict.OpenDictionaryFile(main_);
    EXPECT_FALSE(dict.OpenUserDictionary("USERDCT.DIC"));  // not there yet
    EXPECT_TRUE(dict.AddWord("Quinoa"));
    EXPECT_TRUE(dict.AddWord("cr\x8Ame"));  // crème in code page 437
    EXPECT_FALSE(dict.AddWord("salt"));     // already correct
    EXPECT_FALSE(dict.AddWord("QUINOA"));
    EXPECT_TRUE(dict.IsWord("quinoa"));
    EXPECT_TRUE(dict.IsWord("QuInOa's"));
    EXPECT_TRUE(dict.UserDictionaryChanged);
  }  // closing writes the changed user dictionary
  EXPECT_EQ(ReadFile(dir_.Path("USERDCT.DIC")), "cr\xE8me\r\nquinoa\r\n");
  TDictionary dict;
  dict.OpenDictionaryFile(main_);
  EXPECT_TRUE(dict.OpenUserDictionary("USERDCT.DIC"));
  EXPECT_TRUE(dict.IsWord("Quinoa"));
  EXPECT_TRUE(dict.IsWord("cr\x8Ame"));
  EXPECT_FALSE(dict.UserDictionaryChanged);
}

TEST_F(DictionaryTest, UserDictionaryChangedMeanwhileIsMerged) {
  const std::string user = dir_.Path("USERDCT.DIC");
  WriteFile(user, "ours\r\n");
  TDictionary dict;
  dict.OpenDictionaryFile(main_);
  ASSERT_TRUE(dict.OpenUserDictionary(user));
  EXPECT_TRUE(dict.IsWord("ours"));
  // Another program rewrites the file (LF lines, a final Ctrl-Z) while we run.
  WriteFile(user, "theirs\nsaut\xE9\n\x1Aignored\n");
  std::filesystem::last_write_time(user, std::filesystem::last_write_time(user) + std::chrono::seconds(5));
  dict.AddWord("mine");
  EXPECT_TRUE(dict.SaveUserDictionary());
  EXPECT_EQ(ReadFile(user), "mine\r\nours\r\nsaut\xE9\r\ntheirs\r\n");
  EXPECT_TRUE(dict.IsWord("theirs"));
  EXPECT_TRUE(dict.IsWord("saut\x82"));
  EXPECT_FALSE(dict.IsWord("ignored"));
  EXPECT_FALSE(dict.UserDictionaryChanged);
}

// Opens the main dictionary and a user dictionary whose folder then goes away, with a
// word added; returns the user dictionary's name.
std::string AddToUnwritableUserDictionary(TDictionary& dict, const std::string& main,
                                          const std::string& folder) {
  std::filesystem::create_directory(folder);
  dict.OpenDictionaryFile(main);
  dict.OpenUserDictionary(folder + "/USERDCT.DIC");
  dict.AddWord("quinoa");
  std::filesystem::remove(folder);
  return folder + "/USERDCT.DIC";
}

TEST_F(DictionaryTest, UnwritableUserDictionaryIsReportedOnce) {
  TDictionary dict;
  const std::string user = AddToUnwritableUserDictionary(dict, main_, dir_.Path("gone"));
  try {
    dict.SaveUserDictionary();
    FAIL() << "the failed save was not reported";
  } catch (const spell::TEUserDictionarySave& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to save user dictionary : " + user);
  }
  EXPECT_FALSE(dict.SaveUserDictionary());  // no second report
  EXPECT_NO_THROW(dict.CloseAll());
}

TEST_F(DictionaryTest, UnwritableUserDictionaryIsShownWhenOnlyTheEngineEnds) {
  const std::string folder = dir_.Path("gone");
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Unable to save user dictionary : " + folder + "/USERDCT.DIC", platform::DialogResult::OK);
  {
    TDictionary dict;
    AddToUnwritableUserDictionary(dict, main_, folder);
  }  // the engine ends without an explicit close: the failed save still reaches the user
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(DictionaryTest, UserDictionaryWriteLeavesNoTemporaryFiles) {
  TDictionary dict;
  dict.OpenDictionaryFile(main_);
  dict.OpenUserDictionary("USERDCT.DIC");
  dict.AddWord("quinoa");
  dict.SaveUserDictionary();
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path("")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"USERDCT.DIC", "VELLDICT.DCT"}));
}

TEST_F(DictionaryTest, ExcludedWordsAreReportedEvenWhenKnown) {
  WriteFile(dir_.Path("EXCLUDE.TXT"), "Pepper\r\n");
  TDictionary dict;
  dict.OpenDictionaryFile(main_);
  EXPECT_FALSE(dict.SetExclusionList("EXCLUDE.LST"));
  // A name not found as given is looked for beside the main dictionary.
  EXPECT_TRUE(dict.SetExclusionList("c:\\nowhere\\EXCLUDE.TXT"));
  EXPECT_FALSE(dict.IsWord("pepper"));
  EXPECT_FALSE(dict.IsWord("PEPPER's"));
  EXPECT_TRUE(dict.IsWord("salt"));
  EXPECT_FALSE(dict.SetExclusionList(""));
  EXPECT_TRUE(dict.IsWord("pepper"));
}

}  // namespace
