// What the recipe mailer needs of the main window: the marks and the filter, the export
// command that writes the chosen recipes to "email.txt" in the data folder, and help.
// The main window installs its own; until then a host with no marks and no filter that
// exports nothing is in place.
#pragma once

#include <string>

namespace mail {

enum class TMailRecipes { All, Marked, Filtered, Current };
enum class TMailFormat { MealMaster, Brimvale };

class TMailerHost {
 public:
  virtual ~TMailerHost() = default;
  virtual int MarkCount() const = 0;
  virtual bool FilterInUse() const = 0;
  // Runs the export command with the mailer's export flag set: the chosen recipes in the
  // chosen format into "email.txt" in the data folder. False when the file could not be
  // written whole.
  virtual bool ExportForMail(TMailRecipes which, TMailFormat format) = 0;
  virtual void ShowHelpTopic(const std::string& topic) = 0;
};

TMailerHost& MailerHost();
// Puts `host` in place (null puts the default back).
void SetMailerHost(TMailerHost* host);

}  // namespace mail
