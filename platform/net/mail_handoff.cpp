// The hand-off to the mail program through xdg-email.
#include "platform/net/mail_handoff.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"

extern char** environ;

namespace platform {

namespace {

namespace fs = std::filesystem;

// The kernel's limit for one argument (MAX_ARG_STRLEN: 32 pages).
constexpr size_t kMaxArgument = 32 * 4096;
// Exit statuses of xdg-email that MapExitCode tells apart; any other non-zero status also becomes
// MAPI_E_FAILURE.
constexpr int kExitFileMissing = 2;
constexpr int kExitNoTool = 3;
constexpr int kExitFailed = 4;
constexpr int kExitNoPermission = 5;

// Bytes the text takes in the mailto: address xdg-email builds (unreserved characters as
// they are, line feeds as %0D%0A, every other byte as %XX).
size_t EncodedLength(const std::string& utf8) {
  // Counts byte by byte, so each byte of a multi-byte UTF-8 character costs 3; for example "a b\n"
  // gives 1 + 3 + 1 + 6 = 11.
  size_t n = 0;
  for (unsigned char c : utf8) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '@' || c == '/') {
      n += 1;
    } else {
      n += c == '\n' ? 6 : 3;
    }
  }
  return n;
}

// A child that did not exit normally, such as one killed by a signal, counts as a failure.
int MapExitCode(int status) {
  if (!WIFEXITED(status)) return MAPI_E_FAILURE;
  switch (WEXITSTATUS(status)) {
    case 0: return SUCCESS_SUCCESS;
    case kExitFileMissing: return MAPI_E_ATTACHMENT_NOT_FOUND;
    case kExitNoTool: return MAPI_E_LOGIN_FAILURE;
    case kExitFailed: return MAPI_E_FAILURE;
    case kExitNoPermission: return MAPI_E_ACCESS_DENIED;
    default: return MAPI_E_FAILURE;
  }
}

// The body with LF line ends (xdg-email turns them into CR LF).
std::string BodyText(const std::string& note) {
  std::string out;
  for (size_t i = 0; i < note.size(); ++i) {
    // Drops only a CR directly followed by LF, so "a\r\nb" becomes "a\nb" while a lone CR stays;
    // the conversion to UTF-8 comes after this step.
    if (note[i] == '\r' && i + 1 < note.size() && note[i + 1] == '\n') continue;
    out += note[i];
  }
  return Cp1252ToUtf8(out);
}

}  // namespace

std::string MailHandoffProgram() {
  const char* path = std::getenv("PATH");
  // With PATH unset the search falls back to /usr/bin and /bin; the first executable xdg-email
  // found wins.
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= bound lets the segment after the last colon be read; empty segments, as in
  // "/usr/bin::", are skipped.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/xdg-email";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

int MapiLogon(unsigned long& session) {
  // Session 1 only means the program was found; MapiSendMail searches PATH again before it sends.
  session = MailHandoffProgram().empty() ? 0 : 1;
  return session == 0 ? MAPI_USER_ABORT : SUCCESS_SUCCESS;
}

int MapiResolveName(const std::string& name) {
  if (name.empty() || name[0] == '-') return MAPI_E_UNKNOWN_RECIPIENT;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return MAPI_E_UNKNOWN_RECIPIENT;
  return SUCCESS_SUCCESS;
}

int MailHandoffArguments(const TMapiMessage& message, const std::string& attachmentFolder,
                         std::vector<std::string>& args) {
  args = {"--utf8"};
  // Running estimate of the mailto: length; the 10 added per field is never less than the field's
  // name plus '=' and '&'.
  size_t uriLength = 8;  // "mailto:?"
  auto add = [&](const char* option, const std::string& utf8) {
    args.push_back(option);
    args.push_back(utf8);
    uriLength += EncodedLength(utf8) + 10;  // the field's name, "=" and "&"
  };
  if (!message.Subject.empty()) add("--subject", Cp1252ToUtf8(message.Subject));
  if (!message.NoteText.empty()) add("--body", BodyText(message.NoteText));
  for (const std::string& file : message.Attachments) {
    const std::string from = ToOsPath(file);
    std::error_code ec;
    // Checks run in argument order and stop at the first failure, leaving args partly filled and
    // earlier attachments already copied.
    if (!fs::is_regular_file(from, ec)) return MAPI_E_ATTACHMENT_NOT_FOUND;
    const std::string to = attachmentFolder + "/" + fs::path(from).filename().string();
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return MAPI_E_ATTACHMENT_NOT_FOUND;
    add("--attach", to);
  }
  for (const std::string& r : message.Cc) {
    if (MapiResolveName(r) != SUCCESS_SUCCESS) return MAPI_E_UNKNOWN_RECIPIENT;
    add("--cc", Cp1252ToUtf8(r));
  }
  for (const std::string& r : message.To) {
    if (MapiResolveName(r) != SUCCESS_SUCCESS) return MAPI_E_UNKNOWN_RECIPIENT;
    add("--to", Cp1252ToUtf8(r));
  }
  // The size is checked only after every attachment has been copied and every recipient accepted.
  if (uriLength >= kMaxArgument) return MAPI_E_TEXT_TOO_LARGE;
  return SUCCESS_SUCCESS;
}

int MapiSendMail(unsigned long session, const TMapiMessage& message) {
  const std::string program = MailHandoffProgram();
  if (session == 0 || program.empty()) return MAPI_USER_ABORT;
  std::string folder;
  // A temporary folder is made only when there are attachments; otherwise the empty folder string
  // is never used.
  if (!message.Attachments.empty()) {
    folder = MakeTempFolder("mail");
    if (folder.empty()) return MAPI_E_FAILURE;
  }
  std::vector<std::string> args;
  int rc = MailHandoffArguments(message, folder, args);
  if (rc != SUCCESS_SUCCESS) return rc;
  // argv points into program and args, which live until the wait ends; argv[0] is the program's
  // path and a null pointer ends the list.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return MAPI_E_FAILURE;
  int status = 0;
  // Retries when a signal interrupts the wait; the child's exit status then decides the result.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return MAPI_E_FAILURE;
  }
  return MapExitCode(status);
}

}  // namespace platform
