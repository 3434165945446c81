// The editor's search and replace (see editor.h).
#include "widgets/ui/editor.h"
#include "widgets/ui/editor_change.h"

#include <algorithm>

#include "widgets/busycursor.h"

namespace widgets {

// The next match at or after `from` and before `to` (backward: the last one before
// `from` and at or after `to`), one paragraph at a time.
bool TOvcCustomEditor::FindMatch(const TSearchPattern& pattern, const TTextPos& from, const TTextPos& to, bool backward,
                                 TTextPos& found) {
  // Paragraphs are walked from `from.Para` toward `to.Para` one at a time. The loop ends only with
  // a match or on passing `to.Para`, so a range whose start lies beyond its end returns false at
  // the first check.
  const int32_t step = backward ? -1 : 1;
  for (int32_t para = from.Para;; para += step) {
    if (backward ? para < to.Para : para > to.Para) return false;
    std::string_view text = list_->GetPara(para)->View();
    // 0-based bounds of the part of this paragraph inside the range.
    size_t lo = 0, hi = text.size();
    if (backward) {
      // Positions are 1-based and the pattern works on 0-based offsets, so backward, from.Pos 5
      // gives hi 4 and only offsets 0 to 3 lie before it. std::max keeps a Pos of 0 or below at
      // offset 0.
      if (para == from.Para) hi = std::min(hi, static_cast<size_t>(std::max(from.Pos - 1, 0)));
      if (para == to.Para) lo = static_cast<size_t>(std::max(to.Pos - 1, 0));
    } else {
      // Forward, a start at Pos 5 gives lo 4, the offset of that character. Only the first and
      // last paragraphs of the range are narrowed, and the ones between are searched whole.
      if (para == from.Para) lo = static_cast<size_t>(std::max(from.Pos - 1, 0));
      if (para == to.Para) hi = std::min(hi, static_cast<size_t>(std::max(to.Pos - 1, 0)));
    }
    size_t at = 0;
    // An empty window (lo not below hi, as at the very end of a paragraph) skips the paragraph.
    // The offset found is turned back into a 1-based Pos.
    if (lo < hi && pattern.Find(text, lo, hi, backward, at)) {
      found = TTextPos{para, static_cast<int32_t>(at) + 1};
      return true;
    }
  }
}

TSearchResult TOvcCustomEditor::Search(std::string_view text, std::optional<std::string_view> replacement,
                                       uint8_t options) {
  TSearchResult result;
  // soReplaceAll alone also counts as a replace. With it, backward is dropped because the
  // replace-all loop always searches forward.
  const bool replace = (options & (soReplace | soReplaceAll)) != 0;
  const bool all = (options & soReplaceAll) != 0;
  const bool backward = (options & soBackward) != 0 && !all;
  // An empty search text, a replace with no replacement string, or a replace on a read-only editor
  // returns the result as default-constructed, with nothing changed.
  if (text.empty() || (replace && !replacement) || (replace && readOnly_)) return result;
  TSearchPattern pattern(text, (options & soMatchCase) != 0, (options & soWholeWord) != 0, WordDelimiters);
  if (!pattern.Valid()) return result;
  TBusyCursor busy;

  // Ordering anchor and caret makes the code independent of the direction in which the selection
  // was made.
  const TTextPos selLo = std::min(anchor_, caret_), selHi = std::max(anchor_, caret_);
  const bool inSelection = (options & soSelText) != 0 && HasSelection();
  const int32_t lastPara = list_->ParaCount();
  // textEnd is one past the last character of the last paragraph, the exclusive end of a
  // whole-text search.
  const TTextPos textEnd{lastPara, list_->ParaLength(lastPara) + 1};
  // delta is the growth of a paragraph per replacement; for example, text "ab" with replacement
  // "xyz" gives +1.
  const int32_t delta = replacement ? static_cast<int32_t>(replacement->size()) - static_cast<int32_t>(text.size()) : 0;

  // A selection that is the text is replaced first.
  TTextPos resume = backward ? selLo : selHi;
  // All edits of this call form one undo group. finish closes it on every exit path from here on,
  // handing back what BeginGroup returned.
  bool previousGroup = list_->UndoBuffer().BeginGroup();
  auto finish = [&] { list_->UndoBuffer().EndGroup(previousGroup); };
  // Only a single-paragraph selection whose text equals the pattern is replaced up front, and only
  // when the search is not limited to the selection.
  if (replace && !inSelection && HasSelection() && selLo.Para == selHi.Para && pattern.Equals(SelectedText())) {
    uint16_t code;
    {
      TEditorChange change(*this);
      // The change object is scoped to the edit alone, so it is gone before an error is reported
      // or the caret moves.
      code = list_->ReplaceText(selLo.Para, selLo.Pos, static_cast<int32_t>(text.size()), *replacement);
    }
    if (code != 0) {
      finish();
      DoError(code);
      return TSearchResult{TSearchResult::srFailed, 0, code};
    }
    ++result.Replacements;
    // Forward, the search resumes right after the inserted text; for example, a selection at Pos 3
    // replaced by four characters resumes at Pos 7. Backward, it resumes at the selection's start.
    resume = TTextPos{selLo.Para, selLo.Pos + static_cast<int32_t>(replacement->size())};
    if (backward) resume = selLo;
    MoveCaretTo(resume, false);
  }

  TTextPos from, to;
  // The range is the selection, the whole text, or the span from the resume point to the text's
  // start or end.
  if (inSelection) {
    from = backward ? selHi : selLo;
    to = backward ? selLo : selHi;
  } else if (options & soGlobal) {
    from = backward ? textEnd : TTextPos{};
    to = backward ? TTextPos{} : textEnd;
  } else {
    from = resume;
    to = backward ? TTextPos{} : textEnd;
  }

  TTextPos found;
  if (!all) {
    // The group is closed before searching, since beyond this point only the selection moves.
    finish();
    if (!FindMatch(pattern, from, to, backward, found)) {
      result.Kind = result.Replacements > 0 ? TSearchResult::srReplaced : TSearchResult::srNotFound;
      return result;
    }
    // The match becomes the selection, with the anchor at its first character and the caret just
    // past its last.
    anchor_ = found;
    MoveCaretTo(TTextPos{found.Para, found.Pos + static_cast<int32_t>(text.size())}, true);
    Invalidate();
    result.Kind = TSearchResult::srFound;
    return result;
  }

  // Replace all: each match is replaced and the search goes on after the inserted text,
  // so a replacement that holds the text (a -> aa) is not met again.
  while (FindMatch(pattern, from, to, false, found)) {
    uint16_t code;
    {
      TEditorChange change(*this);
      code = list_->ReplaceText(found.Para, found.Pos, static_cast<int32_t>(text.size()), *replacement);
    }
    if (code != 0) {
      finish();
      DoError(code);
      result.Kind = TSearchResult::srFailed;
      result.ErrorCode = code;
      return result;
    }
    ++result.Replacements;
    // Resuming after the inserted text keeps the loop from finding matches inside it.
    from = TTextPos{found.Para, found.Pos + static_cast<int32_t>(replacement->size())};
    // A replacement in the range's last paragraph shifts the end by delta, so the range still ends
    // at the same text; for example, end Pos 20 with delta +1 becomes 21.
    if (to.Para == found.Para) to.Pos += delta;
  }
  finish();
  if (result.Replacements > 0) {
    if (inSelection) {
      anchor_ = selLo;
      TTextPos end = selHi;
      // A selection ending in the range's last paragraph takes the shifted end, so the new
      // selection still covers the replaced text.
      if (end.Para == to.Para) end = to;
      MoveCaretTo(end, true);
    } else {
      // The caret is set again at its own place with false, unlike the true used when a match is
      // made the selection.
      MoveCaretTo(caret_, false);
    }
    Invalidate();
  }
  result.Kind = result.Replacements > 0 ? TSearchResult::srReplaced : TSearchResult::srNotFound;
  return result;
}

}  // namespace widgets
