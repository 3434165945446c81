// The mailer's host over the open cookbook, and the "EMail" command.
#include "app/ui/mailer_link.h"

#include "app/ui/browser.h"
#include "app/ui/help.h"
#include "mail/ui/emailer.h"
#include "platform/base/folders.h"
#include "recipe/export/recipe_export.h"
#include "storage/cookbook/cookbook_check.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;

namespace {

// The link is given this name and found by it in ShowRecipeMailer, so later "EMail" commands reuse
// the first link and its form.
constexpr const char* kLinkName = "MailerLink";
constexpr int kNameKey = 1;
// Mailing every recipe walks key 1. Mailing the filtered ones walks key 4, which FilterInUse also
// compares with the sort key in use.
constexpr int kFilterKey = 4;

// Reads and unpacks the recipe stored under `ref`.
bool FetchRecipe(int32_t ref, storage::TRecipeRec& recipe) {
  // length starts as the whole buffer's size, and the same variable is then passed to the
  // unpacker. A read that IsamStatus marks as failed gives false, and callers skip that recipe.
  uint16_t length = static_cast<uint16_t>(storage::PackedBuf.size());
  storage::BTGetVariableRecPart(storage::CookbookFileBlock, ref, storage::PackedBuf.data(), length);
  if (!storage::IsamStatus.Ok) return false;
  return storage::UnpackRecipeRecord(storage::PackedBuf.data(), length, recipe);
}

}  // namespace

int ExportRecipes(mail::TMailRecipes which, mail::TMailFormat format, const std::string& fileName) {
  recipe::RecipeExportFile file;
  if (!file.Open(fileName, false)) return -1;
  ExportRecipes(which, format, file);
  // A file that cannot be opened, or that fails on Close, gives -1; otherwise the answer is the
  // count of recipes written.
  return file.Close() ? file.Exported() : -1;
}

int ExportRecipes(mail::TMailRecipes which, mail::TMailFormat format, recipe::RecipeExportFile& file) {
  // The count is the rise in Exported, so earlier exports to the same file are not counted: 3
  // before and 5 after answers 2.
  const int before = file.Exported();
  auto write = [&](const storage::TRecipeRec& r) {
    if (format == mail::TMailFormat::MealMaster) {
      file.ExportMealMaster(r);
    } else {
      file.ExportOwnFile(r);
    }
  };
  storage::TRecipeRec recipe;
  if (which == mail::TMailRecipes::Current) {
    // The current recipe needs no open cookbook, but it is written only when it has a name.
    if (!storage::CurRecipe.RecipeName.empty()) write(storage::CurRecipe);
  } else if (storage::CookbookFileBlock != nullptr && which == mail::TMailRecipes::Marked) {
    // Zero entries in the mark table are skipped, and so is any record that cannot be read.
    for (int32_t ref : storage::MarkTable)
      if (ref != 0 && FetchRecipe(ref, recipe)) write(recipe);
  } else if (storage::CookbookFileBlock != nullptr) {
    // A walk that meets damage mails nothing: a part of the book would pass for all of it.
    const int key = which == mail::TMailRecipes::Filtered ? kFilterKey : kNameKey;
    const storage::KeyWalk walk = storage::WalkKey(storage::CookbookFileBlock, key);
    if (walk.Damaged) {
      if (TBrowser* browser = Browser()) browser->ReportWalkDamage("Mail");
    } else {
      for (int32_t ref : walk.Refs)
        if (FetchRecipe(ref, recipe)) write(recipe);
    }
  }
  return file.Exported() - before;
}

// The link registers itself as the mailer's host, and its destructor clears that registration
// again.
TMailerLink::TMailerLink(TComponent* owner, TBrowser* browser) : TComponent(owner), browser_(browser) {
  SetName(kLinkName);
  mail::SetMailerHost(this);
  form_ = new mail::TEmailer(this);  // owned by the link
}

TMailerLink::~TMailerLink() { mail::SetMailerHost(nullptr); }

int TMailerLink::MarkCount() const { return storage::MarkCount; }

bool TMailerLink::FilterInUse() const { return storage::SortKeyNr == kFilterKey; }

bool TMailerLink::ExportForMail(mail::TMailRecipes which, mail::TMailFormat format) {
  // Success depends only on opening and closing the file, so writing zero recipes still returns
  // true.
  return ExportRecipes(which, format, DataDir() + "email.txt") >= 0;
}

void TMailerLink::ShowHelpTopic(const std::string& topic) { app::ShowHelpTopic(topic); }

void ShowRecipeMailer(TBrowser& browser) {
  auto* link = browser.TryFind<TMailerLink>(kLinkName);
  // The first "EMail" makes the link, with the main window as both its owner and its browser.
  if (link == nullptr) link = new TMailerLink(&browser, &browser);  // the main window owns it
  link->Form()->ShowModal();
}

}  // namespace app
