// MIME decoder: line splitting, header fields, boundaries, base64 and quoted-printable.
#include "mail/mimedecode.h"

#include <fstream>

#include "platform/base/codepage.h"
#include "platform/base/paths.h"

namespace mail {
namespace {

// CR and LF count as blanks too, so trimming also drops leftover line-end characters.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  return platform::AnsiCompareText(a, b) == 0;
}

// A header line split into its lower-case field name and its value.
struct THeaderField {
  std::string name;
  std::string_view value;
  bool valid = false;  // the line had the form name ":" value
};

// The name ends at a blank or at one of : ; < =, and is lower-cased. A line is valid only if the
// next non-blank character is ':' and the name is not empty: "Subject : hi" gives "subject" and
// "hi", while "From <a>" is invalid.
THeaderField SplitField(std::string_view line) {
  THeaderField field;
  size_t i = 0;
  while (i < line.size() && !IsBlank(line[i]) && line[i] != ':' && line[i] != ';' &&
         line[i] != '<' && line[i] != '=')
    ++i;
  field.name = platform::AnsiLowerCase(line.substr(0, i));
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && line[i] == ':' && !field.name.empty()) {
    field.valid = true;
    field.value = Trim(line.substr(i + 1));
  }
  return field;
}

// The value before the first ";" of a structured field.
std::string MainValue(std::string_view value) {
  // Without a ';', find gives npos and the whole value is kept.
  return std::string(Trim(value.substr(0, value.find(';'))));
}

// The value of parameter `wanted` (lower case) in "main; a=1; b=\"two\"", or "".
std::string Parameter(std::string_view value, std::string_view wanted) {
  // Walks the ';'-separated pieces, comparing the trimmed, lower-cased names, and returns the
  // first match. A piece with no '=' is skipped. For `text/plain; charset="utf-8"` and "charset"
  // the result is utf-8.
  size_t i = value.find(';');
  while (i != std::string_view::npos && i < value.size()) {
    ++i;
    size_t nameStart = i;
    while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
    std::string name = platform::AnsiLowerCase(Trim(value.substr(nameStart, i - nameStart)));
    if (i >= value.size() || value[i] == ';') continue;
    ++i;  // past "="
    while (i < value.size() && IsBlank(value[i])) ++i;
    std::string text;
    if (i < value.size() && value[i] == '"') {
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        // Inside quotes a backslash takes the next character literally, so \" does not end the
        // value.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
      }
      // After the closing quote the scan jumps to the next ';'; none found ends the loop.
      i = value.find(';', i);
    } else {
      size_t end = value.find(';', i);
      text = std::string(Trim(value.substr(i, end == std::string_view::npos ? end : end - i)));
      i = end;
    }
    if (name == wanted) return text;
  }
  return {};
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Characters outside the alphabet give -1, and the decoder skips them, including stray CR or
  // other noise.
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The name is mapped to an operating-system path first.
void TMimeDecode::DecodeFile(const std::string& fileName) {
  std::ifstream file(platform::ToOsPath(fileName), std::ios::binary);
  if (!file) throw EMimeDecodeError("Cannot open mail file \"" + fileName + "\"");
  DecodeStream(file);
  // bad() marks a real read error; the normal end of the file only sets eof and fail, which are
  // not reported.
  if (file.bad()) throw EMimeDecodeError("Error reading mail file \"" + fileName + "\"");
}

// Lines end at LF, and a CR before it is dropped, so CR LF and bare LF files both work. Lines that
// ended in LF are passed as terminated; a final line without LF is passed as not terminated, so
// its data gets no line end.
void TMimeDecode::DecodeStream(std::istream& stream) {
  Reset();
  char buffer[2048];
  std::string line;
  while (stream) {
    stream.read(buffer, sizeof buffer);
    std::streamsize got = stream.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ProcessLine(line, true);
      line.clear();
    }
  }
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    ProcessLine(line, false);
  }
  if (haveUnfolded_) HeaderLine({});  // a header cut off by the end of the stream
  // A part not closed by a boundary ends with the stream, so its held line did end with a real
  // line break.
  FlushHeldLine(TPartLineEnd::Hard);
  FinishPart();
}

// All results and carried state are cleared so one object can decode several messages in turn.
void TMimeDecode::Reset() {
  MsgFrom.clear();
  MsgTo.clear();
  MsgSubject.clear();
  MsgDate.clear();
  MsgReturnPath.clear();
  MsgMimeVersion.clear();
  MsgContentType.clear();
  MsgBoundary.clear();
  ClearPartResults();
  PartNumber = 0;
  handler_ = THandler::MessageHeader;
  firstHeaderLine_ = true;
  partOpen_ = partBegun_ = false;
  unfolded_.clear();
  haveUnfolded_ = false;
  held_.clear();
  haveHeld_ = false;
  b64Bits_ = 0;
  b64Count_ = 0;
}

void TMimeDecode::ClearPartResults() {
  PartType.clear();
  PartEncoding.clear();
  PartName.clear();
  PartCharset.clear();
  PartDisposition.clear();
  PartFileName.clear();
}

void TMimeDecode::ProcessLine(std::string_view line, bool terminated) {
  switch (handler_) {
    case THandler::MessageHeader:
      if (firstHeaderLine_) {
        firstHeaderLine_ = false;
        if (OnHeaderBegin) OnHeaderBegin();
      }
      HeaderLine(line);
      break;
    case THandler::PartHeader:
      if (firstHeaderLine_) {
        firstHeaderLine_ = false;
        ++PartNumber;
        partOpen_ = true;
        partBegun_ = false;
        if (OnPartHeaderBegin) OnPartHeaderBegin();
      }
      HeaderLine(line);
      break;
    // Boundaries covers the preamble before the first boundary. Its lines are emitted unchanged,
    // as are epilogue lines.
    case THandler::Boundaries:
    case THandler::PartData:
      // Any line that starts with the boundary, including the closing "--" form, ends the current
      // part instead of being data.
      if (line.starts_with(MsgBoundary)) {
        BoundaryLine(line);
      } else if (handler_ == THandler::PartData) {
        PartDataLine(line, terminated);
      } else {
        EmitLine(std::string(line), terminated ? TPartLineEnd::Hard : TPartLineEnd::None);
      }
      break;
    case THandler::PlainBody:
      // A body without a boundary is handed out as part 1, begun on its first line. Boundary lines
      // are not looked for here.
      if (!partBegun_) {
        partBegun_ = partOpen_ = true;
        PartNumber = 1;
        if (OnPartBegin) OnPartBegin();
      }
      EmitLine(std::string(line), terminated ? TPartLineEnd::Hard : TPartLineEnd::None);
      break;
    case THandler::Epilogue:
      EmitLine(std::string(line), terminated ? TPartLineEnd::Hard : TPartLineEnd::None);
      break;
  }
}

// Gathers folded pieces; a complete field is stored when the next field or the end
// of the header shows that no continuation follows.
void TMimeDecode::HeaderLine(std::string_view line) {
  // A continuation is appended with its leading blank kept. A continuation with no field before it
  // starts a new field.
  bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
  if (continuation && haveUnfolded_) {
    unfolded_.append(line);
    return;
  }
  // The gathered field is stored only now, once the next line shows it has no more continuations.
  if (haveUnfolded_) {
    if (handler_ == THandler::MessageHeader) {
      StoreMessageField(unfolded_);
      if (OnHeaderLine) OnHeaderLine(unfolded_);
    } else {
      StorePartField(unfolded_);
      if (OnPartHeaderLine) OnPartHeaderLine(unfolded_);
    }
    haveUnfolded_ = false;
  }
  // An empty line first stores the pending field, then ends the header block.
  if (line.empty()) {
    if (handler_ == THandler::MessageHeader || handler_ == THandler::PartHeader)
      EndOfHeaderBlock();
    return;
  }
  unfolded_.assign(line);
  haveUnfolded_ = true;
}

void TMimeDecode::EndOfHeaderBlock() {
  if (handler_ == THandler::MessageHeader) {
    if (OnHeaderEnd) OnHeaderEnd();
    // The body is split into parts only if the header gave a boundary.
    handler_ = MsgBoundary.empty() ? THandler::PlainBody : THandler::Boundaries;
  } else {
    if (OnPartHeaderEnd) OnPartHeaderEnd();
    handler_ = THandler::PartData;
    // The base64 carry is reset so leftover bits of an earlier part cannot leak into this one.
    b64Bits_ = 0;
    b64Count_ = 0;
  }
}

void TMimeDecode::StoreMessageField(std::string_view line) {
  THeaderField field = SplitField(line);
  if (!field.valid) return;
  std::string value(field.value);
  if (field.name == "from") {
    MsgFrom = value;
  } else if (field.name == "to") {
    MsgTo = value;
  } else if (field.name == "subject") {
    MsgSubject = value;
  } else if (field.name == "date") {
    MsgDate = value;
  } else if (field.name == "mime-version") {
    MsgMimeVersion = value;
  } else if (field.name == "return-path") {
    // Surrounding angle brackets are removed: "<a@b>" becomes "a@b".
    if (value.size() >= 2 && value.front() == '<' && value.back() == '>')
      value = value.substr(1, value.size() - 2);
    MsgReturnPath = value;
  } else if (field.name == "content-type") {
    MsgContentType = value;
    // Only multipart/mixed sets a boundary; with any other type the body stays one undivided part.
    if (SameText(MainValue(value), "multipart/mixed")) {
      std::string boundary = Parameter(value, "boundary");
      // A boundary parameter "abc" gives "--abc", which is also the start of the closing
      // "--abc--".
      MsgBoundary = boundary.empty() ? std::string() : "--" + boundary;
    }
  }
}

// Part results were cleared at the boundary, so fields missing from this part's header stay empty.
void TMimeDecode::StorePartField(std::string_view line) {
  THeaderField field = SplitField(line);
  if (!field.valid) return;
  if (field.name == "content-type") {
    PartType = MainValue(field.value);
    PartName = Parameter(field.value, "name");
    PartCharset = Parameter(field.value, "charset");
  } else if (field.name == "content-transfer-encoding") {
    PartEncoding = MainValue(field.value);
  } else if (field.name == "content-disposition") {
    PartDisposition = MainValue(field.value);
    PartFileName = Parameter(field.value, "filename");
  }
}

// The line end before a boundary belongs to the boundary, not to the part's data.
void TMimeDecode::BoundaryLine(std::string_view line) {
  // A field still being gathered is stored first. The held last line is flushed with no line end,
  // because its break belongs to the boundary.
  if (haveUnfolded_) HeaderLine({});
  FlushHeldLine(TPartLineEnd::None);
  FinishPart();
  ClearPartResults();
  // Two dashes right after the boundary mark the closing boundary. A shorter line yields a shorter
  // substring, which does not match.
  if (line.substr(MsgBoundary.size(), 2) == "--") {
    handler_ = THandler::Epilogue;  // the closing boundary: what follows is no part
    return;
  }
  handler_ = THandler::PartHeader;
  firstHeaderLine_ = true;
}

void TMimeDecode::PartDataLine(std::string_view line, bool terminated) {
  if (!partBegun_) {
    partBegun_ = true;
    if (OnPartBegin) OnPartBegin();
  }
  std::string data;
  // Base64 output goes out at once with no line end; a group cut by the line end stays in b64Bits_
  // for the next line.
  if (SameText(PartEncoding, "base64")) {
    DecodeBase64(line, data);
    if (!data.empty()) EmitLine(data, TPartLineEnd::None);
    return;
  }
  bool softBreak = false;
  if (SameText(PartEncoding, "quoted-printable"))
    DecodeQuotedPrintable(line, data, softBreak);
  else
    data.assign(line);
  // Another data line followed the held one, so that line did end with a real break.
  FlushHeldLine(TPartLineEnd::Hard);
  // A soft-broken line goes out at once, while a terminated one is held until the next line shows
  // whether a boundary follows it.
  if (softBreak) {
    EmitLine(data, TPartLineEnd::Soft);
  } else if (!terminated) {
    EmitLine(data, TPartLineEnd::None);
  } else {
    held_ = std::move(data);
    haveHeld_ = true;
  }
}

// The flag is cleared before emitting, so each held line is emitted only once.
void TMimeDecode::FlushHeldLine(TPartLineEnd lineEnd) {
  if (!haveHeld_) return;
  haveHeld_ = false;
  EmitLine(held_, lineEnd);
  held_.clear();
}

void TMimeDecode::EmitLine(const std::string& data, TPartLineEnd lineEnd) {
  if (OnPartLine) OnPartLine(data.data(), data.size(), lineEnd);
  if (OutputStream) {
    OutputStream->write(data.data(), static_cast<std::streamsize>(data.size()));
    // Only Hard ends write CR LF, so soft-broken lines join up again in the stream.
    if (lineEnd == TPartLineEnd::Hard) OutputStream->write("\r\n", 2);
  }
}

// Leading blanks are skipped and decoding stops at the first blank after the data. For "QQ==", the
// two Q's (16 each) give bits 1040 and count 2. The first '=' emits 1040 >> 4 = 65 ('A'), and the
// second '=' finds count 0 and adds nothing.
void TMimeDecode::DecodeBase64(std::string_view line, std::string& out) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i) {
    if (line[i] == '=') {
      // Padding ends the group: two characters give one byte, three give two.
      if (b64Count_ == 2) out += char(b64Bits_ >> 4);
      if (b64Count_ == 3) {
        out += char(b64Bits_ >> 10);
        out += char(b64Bits_ >> 2);
      }
      b64Bits_ = 0;
      b64Count_ = 0;
      continue;
    }
    int v = Base64Value(line[i]);
    if (v < 0) continue;
    b64Bits_ = (b64Bits_ << 6) | uint32_t(v);
    if (++b64Count_ == 4) {
      // Four characters carry 24 bits, and each char() keeps the low 8 bits of its shift.
      out += char(b64Bits_ >> 16);
      out += char(b64Bits_ >> 8);
      out += char(b64Bits_);
      b64Bits_ = 0;
      b64Count_ = 0;
    }
  }
}

// "=3D" gives '='. An '=' that is not followed by two hex digits is kept as it stands, so "=ZZ"
// stays "=ZZ". An '=' as the last character is a soft break, and nothing follows it.
void TMimeDecode::DecodeQuotedPrintable(std::string_view line, std::string& out,
                                        bool& softBreak) {
  softBreak = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '=') {
      out += line[i];
      continue;
    }
    if (i + 1 == line.size()) {
      softBreak = true;
      break;
    }
    int hi = i + 2 < line.size() ? HexValue(line[i + 1]) : -1;
    int lo = hi >= 0 ? HexValue(line[i + 2]) : -1;
    if (lo < 0) {
      out += '=';
      continue;
    }
    out += char(hi * 16 + lo);
    i += 2;
  }
}

void TMimeDecode::FinishPart() {
  // BoundaryLine and the end of the stream can both call this; the flag makes OnPartEnd fire once
  // per opened part.
  if (!partOpen_) return;
  partOpen_ = false;
  if (OnPartEnd) OnPartEnd();
}

}  // namespace mail
