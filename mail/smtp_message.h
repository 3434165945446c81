// Building an outgoing mail message: header values, the date, the body's transfer
// encoding, and the MIME pieces.
//
// Text inside the program is Windows-1252. A body made of 7-bit lines no longer than 998
// characters goes as "7bit"; any other body goes as quoted-printable (RFC 2045: "=XX" for
// "=", 8-bit and control bytes and for a blank at a line's end, soft breaks "=" to keep
// lines at 76 characters). A subject with 8-bit characters becomes encoded words
// (RFC 2047, "Q" form); so does a parameter value (RFC 2231). Text declared iso-8859-1 that holds characters of 0x80-0x9F is
// labelled windows-1252, the set it is really in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The value with every CR and LF removed, so that it cannot start a header or command.
std::string StripLineBreaks(std::string_view value);
// The last component of a path ('/' or '\'), without quotes or line breaks.
std::string AttachmentBaseName(std::string_view path);

// "ddd, d mmm yyyy hh:mm:ss +hhmm" in English whatever the locale.
std::string SmtpDate(std::int32_t dayNumber, std::int32_t secondsOfDay, int zoneMinutes);
// The machine's offset from UTC now, in minutes east.
int LocalZoneOffsetMinutes();

bool HasEightBit(std::string_view text);
// True when the lines cannot go as 7bit (8-bit bytes, NUL or bare CR, or a line over 998).
bool NeedsQuotedPrintable(const std::vector<std::string>& lines);
// One text line as quoted-printable output lines (soft breaks between them).
void AppendQuotedPrintable(std::string_view line, std::vector<std::string>& out);
// The charset to declare for the text.
std::string DeclaredCharset(const std::string& charset, const std::vector<std::string>& lines, std::string_view more);
// A header value; 8-bit text becomes "=?charset?Q?...?=" words.
std::string EncodeHeaderText(std::string_view value, const std::string& charset);
// A MIME parameter's extended value (RFC 2231): "charset''" and the bytes, those that are
// no attribute characters as "%XX". Written as `name*=<value>`.
std::string EncodeParameterValue(std::string_view value, const std::string& charset);
// Base64 (standard alphabet, "=" padding) in lines of `lineChars` characters.
void AppendBase64Lines(std::string_view data, size_t lineChars, std::vector<std::string>& out);

}  // namespace mail
