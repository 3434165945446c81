// TRzSendMessage: sends one message through the user's mail program (the mail hand-off
// of platform/net/mail_handoff.h, with its Simple MAPI result codes).
//
// Failures are exceptions: result 1 raises EMapiUserAbort ("User Abort"), any other
// EMapiError with "MAPI: <text>. ErrorCode = <n>", the text being string 42100 + n of the
// "RZ_MAPI_STRINGS" table.
#pragma once

#include <string>
#include <vector>

#include "platform/base/exception.h"

namespace mail {

class EMapiError : public platform::Exception {
 public:
  EMapiError(const std::string& message, int code) : platform::Exception(message), ErrorCode(code) {}
  int ErrorCode;
};

class EMapiUserAbort : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Text `id` of the hand-off's string table.
std::string MapiString(int id);
// Raises the exception for a result code above 0.
[[noreturn]] void RaiseMapiError(int code);

class TRzSendMessage {
 public:
  std::string About;
  std::vector<std::string> Attachments;
  std::vector<std::string> ToRecipients;
  std::vector<std::string> CcRecipients;
  std::vector<std::string> MessageText;
  // When set, the lines of this memo become the text, and this edit's text the subject.
  const std::vector<std::string>* MessageMemo = nullptr;
  const std::string* SubjectEdit = nullptr;
  std::string Subject;
  std::string ProfileName;
  std::string Password;
  bool Review = false;

  void Logon();
  void Send();
  unsigned long Session() const { return session_; }

 private:
  unsigned long session_ = 0;
};

}  // namespace mail
