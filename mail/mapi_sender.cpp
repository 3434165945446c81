// The mail-program sender over the hand-off.
#include "mail/mapi_sender.h"

#include "controls/string_resource.h"
#include "platform/base/resources.h"
#include "platform/net/mail_handoff.h"

namespace mail {

using namespace platform;

namespace {

constexpr int kErrorTextBase = 42100;

// The table is built once, on first use, as a function-local static.
controls::TpsStringResource& Strings() {
  static controls::TpsStringResource table(ProgramModule(), "RZ_MAPI_STRINGS");
  return table;
}

}  // namespace

std::string MapiString(int id) { return Strings().GetString(id); }

// A user abort gets its own exception type so callers can tell it from a failure. The text is
// looked up at base plus code, so code 2 reads string 42102.
void RaiseMapiError(int code) {
  if (code == MAPI_USER_ABORT) throw EMapiUserAbort(MapiString(kErrorTextBase + MAPI_USER_ABORT));
  throw EMapiError("MAPI: " + MapiString(kErrorTextBase + code) + ". ErrorCode = " + std::to_string(code), code);
}

void TRzSendMessage::Logon() {
  int rc = MapiLogon(session_);
  // Only results above 0 are failures.
  if (rc > 0) RaiseMapiError(rc);
}

void TRzSendMessage::Send() {
  // Logs on lazily, only for the first send without a session.
  if (session_ == 0) Logon();
  TMapiMessage message;
  const std::vector<std::string>& lines = MessageMemo != nullptr ? *MessageMemo : MessageText;
  // The memo wins over MessageText and is copied into it, so MessageText shows the text that was
  // sent.
  if (MessageMemo != nullptr) MessageText = *MessageMemo;
  // Lines are joined with CR LF and no trailing break: "a", "b" give "a\r\nb".
  for (size_t i = 0; i < lines.size(); ++i) message.NoteText += (i > 0 ? "\r\n" : "") + lines[i];
  message.Subject = SubjectEdit != nullptr ? *SubjectEdit : Subject;
  for (const std::string& r : ToRecipients) {
    // Each recipient is resolved before it is added; the first failure raises, and the message is
    // not sent.
    if (int rc = MapiResolveName(r); rc > 0) RaiseMapiError(rc);
    message.To.push_back(r);
  }
  for (const std::string& r : CcRecipients) {
    if (int rc = MapiResolveName(r); rc > 0) RaiseMapiError(rc);
    message.Cc.push_back(r);
  }
  message.Attachments = Attachments;
  if (int rc = MapiSendMail(session_, message); rc > 0) RaiseMapiError(rc);
}

}  // namespace mail
