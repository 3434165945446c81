// MIME decoder for stored mail messages.
//
// TMimeDecode reads a message line by line (CR LF or LF), reports the header fields,
// splits a "multipart/mixed" body at its boundary lines into parts and decodes each
// part's lines from base64 or quoted-printable. Folded header lines (continued by a
// line that starts with a blank or tab) are unfolded before their fields are read.
//
// Every decoded line goes to OnPartLine together with how it ended:
//   Hard  - a line break of the message followed (a real line end in the data),
//   Soft  - a quoted-printable soft break ("=" at the line end; nothing follows),
//   None  - no line break belongs to the data: base64 lines, and the last line of a
//           part, whose line end belongs to the boundary that follows it.
// Appending CR LF after each Hard line rebuilds the part byte for byte. A base64
// group split across line ends is carried into the next line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mail {

class EMimeDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TPartLineEnd { None, Hard, Soft };

class TMimeDecode {
 public:
  using TNotifyEvent = std::function<void()>;
  using TLineEvent = std::function<void(std::string_view line)>;
  using TPartLineEvent =
      std::function<void(const char* data, size_t length, TPartLineEnd lineEnd)>;

  // Message header results.
  std::string MsgFrom, MsgTo, MsgSubject, MsgDate, MsgReturnPath, MsgMimeVersion,
      MsgContentType;
  std::string MsgBoundary;  // "--" + the boundary parameter of multipart/mixed

  // Current part results.
  std::string PartType, PartEncoding, PartName, PartCharset, PartDisposition, PartFileName;
  int PartNumber = 0;

  TNotifyEvent OnHeaderBegin, OnHeaderEnd;
  TLineEvent OnHeaderLine;
  TNotifyEvent OnPartHeaderBegin, OnPartHeaderEnd;
  TLineEvent OnPartHeaderLine;
  TNotifyEvent OnPartBegin, OnPartEnd;
  TPartLineEvent OnPartLine;

  // Receives every decoded part line as well, with CR LF written for a Hard end.
  std::ostream* OutputStream = nullptr;

  // `fileName` is a program name (1252, found without letter case). Raises
  // EMimeDecodeError when the file cannot be opened or read.
  void DecodeFile(const std::string& fileName);
  void DecodeStream(std::istream& stream);

 private:
  enum class THandler { MessageHeader, Boundaries, PartHeader, PartData, PlainBody, Epilogue };

  void Reset();
  void ClearPartResults();
  void ProcessLine(std::string_view line, bool terminated);
  void HeaderLine(std::string_view line);
  void EndOfHeaderBlock();
  void StoreMessageField(std::string_view line);
  void StorePartField(std::string_view line);
  void BoundaryLine(std::string_view line);
  void PartDataLine(std::string_view line, bool terminated);
  void FlushHeldLine(TPartLineEnd lastEnd);
  void EmitLine(const std::string& data, TPartLineEnd lineEnd);
  void DecodeBase64(std::string_view line, std::string& out);
  void DecodeQuotedPrintable(std::string_view line, std::string& out, bool& softBreak);
  void FinishPart();

  THandler handler_ = THandler::MessageHeader;
  bool firstHeaderLine_ = true;
  bool partOpen_ = false;
  bool partBegun_ = false;
  std::string unfolded_;  // header line being gathered from its folded pieces
  bool haveUnfolded_ = false;
  std::string held_;      // decoded line waiting to learn how it ends
  bool haveHeld_ = false;
  uint32_t b64Bits_ = 0;  // base64 group carried across lines
  int b64Count_ = 0;
};

}  // namespace mail
