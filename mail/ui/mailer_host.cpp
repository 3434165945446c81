// The mailer's host in use.
#include "mail/ui/mailer_host.h"

namespace mail {

namespace {

// Default host: no marks, no filter, no help, and an export that always reports failure, so
// nothing is mailed until the main window installs a host.
class NoHost : public TMailerHost {
 public:
  int MarkCount() const override { return 0; }
  bool FilterInUse() const override { return false; }
  bool ExportForMail(TMailRecipes, TMailFormat) override { return false; }
  void ShowHelpTopic(const std::string&) override {}
};

// A function-local static, so the pointer is null before the first SetMailerHost call, whatever
// order static objects are set up in.
TMailerHost*& Current() {
  static TMailerHost* host = nullptr;
  return host;
}

}  // namespace

TMailerHost& MailerHost() {
  static NoHost none;
  return Current() != nullptr ? *Current() : none;
}

void SetMailerHost(TMailerHost* host) { Current() = host; }

}  // namespace mail
