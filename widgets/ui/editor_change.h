// The scope of one change an editor makes to its shared text: while it lasts the
// editor's own caret is not moved with the text, and at its end every editor of the
// ring is brought up to date.
#pragma once

#include "widgets/ui/editor.h"

namespace widgets {

class TEditorChange {
 public:
  explicit TEditorChange(TOvcCustomEditor& e) : e_(e), was_(e.changing_) { e_.changing_ = true; }
  ~TEditorChange() {
    e_.changing_ = was_;
    if (!was_) e_.AfterChange();
  }
  TEditorChange(const TEditorChange&) = delete;
  TEditorChange& operator=(const TEditorChange&) = delete;

 private:
  TOvcCustomEditor& e_;
  bool was_;
};

}  // namespace widgets
