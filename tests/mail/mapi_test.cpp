// The mail hand-off through the real xdg-email, with a test mail program registered for
// mailto: in a scratch XDG folder: the argument vector it receives is checked, hostile
// recipients and over-long messages are refused, exit codes become the MAPI results.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mail/mapi_sender.h"
#include "peers/peers.h"
#include "peers/scratch_desktop.h"
#include "platform/net/mail_handoff.h"

namespace {

namespace fs = std::filesystem;
using mailtest::ScratchDesktop;

// Turns each "%hh" into the byte with that hex value; a '%' with fewer than two characters after
// it is copied as is, and '+' is left alone. Example: "a%26b" gives "a&b".
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The fields of "mailto:?a=x&b=y", decoded; repeated fields keep every value.
std::multimap<std::string, std::string> MailtoFields(const std::string& uri) {
  std::multimap<std::string, std::string> fields;
  // Everything after the first '?' is the query, so a URI without one yields no fields.
  size_t q = uri.find('?');
  std::string rest = q == std::string::npos ? "" : uri.substr(q + 1);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('&', start);
    if (end == std::string::npos) end = rest.size();
    std::string pair = rest.substr(start, end - start);
    size_t eq = pair.find('=');
    // A piece without '=' is dropped, and only the value is decoded, so field names are compared
    // as sent.
    if (eq != std::string::npos) fields.emplace(pair.substr(0, eq), PercentDecode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return fields;
}

// Each test returns early when xdg-email is missing; PeerAvailable decides whether that also
// counts as a failure.
bool HandoffAvailable() { return mailtest::PeerAvailable("/usr/bin/xdg-email", "xdg-utils"); }

TEST(MapiSender, MailProgramReceivesTheMessageAsOneMailtoArgument) {
  if (!HandoffAvailable()) return;
  ScratchDesktop desktop;
  const std::string attachment = desktop.Path() + "/recipes.txt";
  mailtest::WriteFileText(attachment, "MMMMM----- Recipe via Meal-Master\r\n");
  mail::TRzSendMessage m;
  // The second recipient carries a query of its own. The checks below expect it back whole in a
  // "to" field and no "cc" field, so the hand-off must escape '?', '=' and '&' inside a recipient.
  m.ToRecipients = {"friend@example.com", "other@example.com?cc=evil@example.com&body=x"};
  // Subject and memo are single-byte text: 0x96 must arrive as an en dash and 0xE9 as é in the
  // UTF-8 of the URI.
  const std::string subject = "Recettes \x96 \xE9t\xE9";
  m.SubjectEdit = &subject;
  // Memo lines are joined with CR LF, so the empty middle line gives "\r\n\r\n" in the body
  // checked below.
  const std::vector<std::string> memo = {"Cr\xE8me br\xFBl\xE9" "e", "", "1 cup cream & sugar"};
  m.MessageMemo = &memo;
  m.Attachments = {attachment};
  m.Send();
  ASSERT_TRUE(desktop.Ran());
  const std::vector<std::string> args = desktop.Arguments();
  // xdg-email must start the mail program with the whole message as one mailto: argument.
  ASSERT_EQ(args.size(), 1u);
  ASSERT_EQ(args[0].rfind("mailto:", 0), 0u) << args[0];
  auto fields = MailtoFields(args[0]);
  std::vector<std::string> to;
  for (auto [it, end] = fields.equal_range("to"); it != end; ++it) to.push_back(it->second);
  EXPECT_EQ(to, (std::vector<std::string>{"friend@example.com", "other@example.com?cc=evil@example.com&body=x"}));
  EXPECT_EQ(fields.count("cc"), 0u);
  EXPECT_EQ(fields.find("subject")->second, "Recettes \u2013 \u00e9t\u00e9");
  EXPECT_EQ(fields.find("body")->second, "Cr\u00e8me br\u00fbl\u00e9e\r\n\r\n1 cup cream & sugar");
  // The attachment is handed over as a copy under the desktop's runtime folder rather than as the
  // original path, and its content must match.
  const std::string handed = fields.find("attach")->second;
  EXPECT_EQ(handed.rfind(desktop.Path() + "/runtime/brimvale/", 0), 0u) << handed;
  EXPECT_EQ(mailtest::ReadFileText(handed), mailtest::ReadFileText(attachment));
}

TEST(MapiSender, HostileRecipientsAndOverlongTextAreRefusedBeforeAnythingRuns) {
  if (!HandoffAvailable()) return;
  ScratchDesktop desktop;
  // Recipients, body size in bytes, and the MAPI code and message that Send must throw.
  struct Case {
    std::vector<std::string> to;
    size_t bodyBytes;
    int code;
    const char* message;
  };
  // A body of 200000 bytes is too large and gives code 18; a recipient starting with '-' or
  // holding a line break gives 14.
  const Case cases[] = {
      {{"--help"}, 10, 14, "MAPI: Unknown Recipient. ErrorCode = 14"},
      {{"ok@example.com", "-x@example.com"}, 10, 14, "MAPI: Unknown Recipient. ErrorCode = 14"},
      {{"a@example.com\nb@example.com"}, 10, 14, "MAPI: Unknown Recipient. ErrorCode = 14"},
      {{"ok@example.com"}, 200000, 18, "MAPI: Text Too Large. ErrorCode = 18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    mail::TRzSendMessage m;
    m.ToRecipients = c.to;
    m.MessageText = {std::string(c.bodyBytes, 'x')};
    try {
      m.Send();
      ADD_FAILURE() << "sent";
    } catch (const mail::EMapiError& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
    // Checked after every case, so each refusal must come before xdg-email is started.
    EXPECT_FALSE(desktop.Ran());
  }
}

TEST(MapiSender, ExitCodesAndAMissingHandoffProgram) {
  if (!HandoffAvailable()) return;
  ScratchDesktop desktop;
  ::unsetenv("DISPLAY");  // no desktop and no browser: xdg-email ends with 3
  mail::TRzSendMessage m;
  m.ToRecipients = {"friend@example.com"};
  m.MessageText = {"text"};
  try {
    m.Send();
    ADD_FAILURE() << "sent";
  } catch (const mail::EMapiError& e) {
    // xdg-email's exit code 3 comes back unchanged as the MAPI code.
    EXPECT_EQ(e.ErrorCode, 3);
    EXPECT_STREQ(e.what(), "MAPI: Login Failure. ErrorCode = 3");
  }
  // Only the exception type is checked for a missing attachment.
  m.Attachments = {desktop.Path() + "/missing.txt"};
  EXPECT_THROW(m.Send(), mail::EMapiError);
  ::setenv("PATH", (desktop.Path() + "/nothing").c_str(), 1);
  // With PATH naming a folder that does not exist and a message with no recipients, Send must
  // throw EMapiUserAbort rather than a plain EMapiError.
  mail::TRzSendMessage none;
  try {
    none.Send();
    ADD_FAILURE() << "sent";
  } catch (const mail::EMapiUserAbort& e) {
    EXPECT_STREQ(e.what(), "User Abort");
  }
}

}  // namespace
