// Mail handed to the user's mail program, with the Simple MAPI result codes.
//
// The message goes to `xdg-email` as an argument vector (never through a shell):
//   xdg-email --utf8 [--subject S] [--body B] [--attach F]... [--cc R]... [--to R]...
// Texts are turned from 1252 into UTF-8. Attachments are copied first into a private
// folder of the work folder, so the mail program reads a copy that nothing else changes.
// A recipient that starts with "-" or holds a control character is refused (it could pass
// for an option); xdg-email encodes the rest into a mailto: address itself.
// The mailto: address must fit into one argument of the system (MAX_ARG_STRLEN): a longer
// message is refused with "Text Too Large" before anything starts.
// xdg-email's exit codes map onto the results: 2 (file missing) -> 11, 3 (no mail
// program) -> 3, 4 (action failed) -> 2, 5 (no permission) -> 6, any other failure -> 2.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum : int {
  SUCCESS_SUCCESS = 0,
  MAPI_USER_ABORT = 1,
  MAPI_E_FAILURE = 2,
  MAPI_E_LOGIN_FAILURE = 3,
  MAPI_E_ACCESS_DENIED = 6,
  MAPI_E_ATTACHMENT_NOT_FOUND = 11,
  MAPI_E_UNKNOWN_RECIPIENT = 14,
  MAPI_E_TEXT_TOO_LARGE = 18,
};

struct TMapiMessage {
  std::string Subject;
  std::string NoteText;  // lines separated by CR LF
  std::vector<std::string> To;
  std::vector<std::string> Cc;
  std::vector<std::string> Attachments;  // program names
};

// The hand-off program as found on PATH ("" when there is none).
std::string MailHandoffProgram();
// 0 with a session when the hand-off program is there; MAPI_USER_ABORT when not.
int MapiLogon(unsigned long& session);
// 0 when the recipient can be handed over as it is; MAPI_E_UNKNOWN_RECIPIENT when not.
int MapiResolveName(const std::string& name);
// The argument vector for the message (after the program), or a result code above 0.
int MailHandoffArguments(const TMapiMessage& message, const std::string& attachmentFolder,
                         std::vector<std::string>& args);
// Hands the message over and waits for the hand-off program; a result code.
int MapiSendMail(unsigned long session, const TMapiMessage& message);

}  // namespace platform
