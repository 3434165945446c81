// The recipe mailer joined to the main window: the mailer's host (the marks, the filter,
// the recipes written to "email.txt" in the data folder, help) and the "EMail" command,
// which shows the mailer modally. The link is a component of the main window, made on
// first use; the mailer form belongs to it.
#pragma once

#include <string>

#include "mail/ui/mailer_host.h"
#include "platform/ui/classes.h"

namespace mail {
class TEmailer;
}
namespace recipe {
class RecipeExportFile;
}

namespace app {

class TBrowser;

// Writes the chosen recipes of the open cookbook to `fileName` (created afresh): the
// current recipe, the marked ones in the order they were marked, every recipe in name
// order, or the filtered ones in the filter's order; as Meal-Master text or in the own
// letter-tagged form. Answers the count written, or -1 when the file could not be
// written.
int ExportRecipes(mail::TMailRecipes which, mail::TMailFormat format, const std::string& fileName);
// The same into an export file already open; answers the count written.
int ExportRecipes(mail::TMailRecipes which, mail::TMailFormat format, recipe::RecipeExportFile& file);

class TMailerLink : public platform::TComponent, public mail::TMailerHost {
 public:
  // `browser` may be null (no help then).
  TMailerLink(platform::TComponent* owner, TBrowser* browser);
  ~TMailerLink() override;

  int MarkCount() const override;
  bool FilterInUse() const override;
  bool ExportForMail(mail::TMailRecipes which, mail::TMailFormat format) override;
  void ShowHelpTopic(const std::string& topic) override;

  mail::TEmailer* Form() const { return form_; }

 private:
  TBrowser* browser_;
  mail::TEmailer* form_;
};

// "EMail": the mailer, shown modally over the main window.
void ShowRecipeMailer(TBrowser& browser);

}  // namespace app
