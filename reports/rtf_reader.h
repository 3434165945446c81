// The RTF reader: turns RTF text (as rich-edit memos store it) into coded report text
// (reports/text_codes.h) for the memo buffer.
//
// Read: groups with their font state; the font and colour tables; character formatting
// (b i ul ulnone strike sub super nosupersub f fs cf plain), paragraph formatting (ql qc qr
// qj pard fi li ri), par and line (paragraph ends, written CR LF), tab and cell (a tab
// character), row (a paragraph end), \'hh in either case, \uN as its Windows-1252
// character or "?" with the \ucN fallback characters skipped, and the special characters
// (bullet, dashes, quotes, \~). Destinations that hold no body text (headers, footers,
// pictures, the style sheet, document information, \* groups ...) are skipped whole.
// Before each run of text whose formatting differs from the last one written, a reset
// block with the codes from the default format is written. Text that ends early or leaves
// groups open ends cleanly with what was read.
#pragma once

#include <string>
#include <string_view>

namespace reports {

std::string ReadRTF(std::string_view rtf);

}  // namespace reports
