// TSmtpCli: the multipart/mixed message with the files of EmailFiles.
//
//   Content-Type: multipart/mixed;
//   <tab>boundary="= Multipart Boundary mmddyyhhnn"
//   ...
//   This is a multipart MIME message.
//
//   --boundary
//   Content-Type: text/plain; charset="..."
//   Content-Transfer-Encoding: 7bit | quoted-printable
//
//   text lines
//   --boundary                        (one such part per file)
//   Content-Type: application/octet-stream;
//   <tab>name="base name"
//   Content-Transfer-Encoding: base64
//   Content-Disposition: attachment;
//   <tab>filename="base name"
// (a name outside ASCII: name="=?charset?Q?...?=" and filename*=charset''%XX...)
//
//   base64 in lines of 60 characters
//   --boundary--
#include <cctype>

#include "mail/smtp_client.h"
#include "mail/smtp_message.h"
#include "platform/base/clock.h"
#include "platform/base/winfile.h"
#include "storage/util/calendar.h"

namespace mail {

using namespace platform;

namespace {

constexpr size_t kBase64LineChars = 60;
constexpr size_t kReadChunk = 65536;

std::string Two(int v) { return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) return false;
  return true;
}

std::string ReadWholeFile(const std::string& name) {
  int h = FileOpen(name, FileAccess::ReadOnly, FileShare::Shared);
  if (h < 0) throw SmtpException("File not found '" + name + "'");
  std::string data;
  std::string chunk(kReadChunk, '\0');
  size_t done = 0;
  while (FileRead(h, chunk.data(), chunk.size(), &done) && done > 0) data.append(chunk.data(), done);
  FileClose(h);
  return data;
}

}  // namespace

void TSmtpCli::CheckMessage() {
  for (const std::string& name : EmailFiles)
    if (!FileExists(name)) throw SmtpException("File not found '" + name + "'");
}

void TSmtpCli::TriggerProcessHeader(std::vector<std::string>& header) {
  if (EmailFiles.empty()) return;
  std::int32_t d = 0, m = 0, y = 0;
  storage::DateToDMY(CurrentClock().Today(), d, m, y);
  const std::int32_t t = CurrentClock().TimeOfDay();
  boundary_ = "= Multipart Boundary " + Two(m) + Two(d) + Two(y % 100) + Two(t / 3600) + Two(t / 60 % 60);
  for (auto it = header.begin(); it != header.end();) {
    if (StartsWithNoCase(*it, "CONTENT-TRANSFER-ENCODING:")) {
      it = header.erase(it);  // the text part carries its own
      continue;
    }
    if (StartsWithNoCase(*it, "CONTENT-TYPE:")) *it = "Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary_ + "\"";
    ++it;
  }
}

void TSmtpCli::BuildBody(const std::vector<std::string>& text, std::vector<std::string>& body) {
  if (EmailFiles.empty()) return TCustomSmtpClient::BuildBody(text, body);
  const std::string encoding = TextEncoding(text);
  body.push_back("This is a multipart MIME message.");
  body.emplace_back();
  body.push_back("--" + boundary_);
  body.push_back("Content-Type: text/plain; charset=\"" + TextCharset(text) + "\"");
  body.push_back("Content-Transfer-Encoding: " + encoding);
  body.emplace_back();
  EncodeText(text, encoding, body);
  for (const std::string& name : EmailFiles) {
    const std::string base = AttachmentBaseName(name);
    body.push_back("--" + boundary_);
    // A name outside ASCII goes as an extended parameter, and as encoded words for
    // readers that know only the older form of the type's name.
    const std::string charset = DeclaredCharset(CharSet, {}, base);
    const bool plain = !HasEightBit(base);
    body.push_back("Content-Type: application/octet-stream;");
    body.push_back("\tname=\"" + (plain ? base : EncodeHeaderText(base, charset)) + "\"");
    body.push_back("Content-Transfer-Encoding: base64");
    body.push_back("Content-Disposition: attachment;");
    body.push_back(plain ? "\tfilename=\"" + base + "\"" : "\tfilename*=" + EncodeParameterValue(base, charset));
    body.emplace_back();
    AppendBase64Lines(ReadWholeFile(name), kBase64LineChars, body);
  }
  body.push_back("--" + boundary_ + "--");
}

}  // namespace mail
