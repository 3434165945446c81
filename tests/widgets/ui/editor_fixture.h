// A shown form with a controller and an editor that has the focus, and the first
// megabyte of the real nutrient file (cut at a line end) as a large text.
#pragma once

#include <string>

#include "controls/ui/controller.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "widgets/ui/editor.h"

namespace widgets::test {

inline constexpr size_t kMegabyte = 1 << 20;

// The text, or empty (with the reason in `why`) when the shared data is not there.
std::string MegabyteOfText(std::string& why);
// Lines "line 1" .. "line n" joined with CR LF.
std::string NumberedLines(int n);

class EditorForm {
 public:
  explicit EditorForm(int width = 400, int height = 300);
  platform::TForm form{nullptr};
  controls::TOvcController* controller;
  TOvcEditor* editor;
  // Paints the editor's whole client area into a recording canvas; answers its calls.
  std::vector<std::string> PaintCalls();
};

}  // namespace widgets::test
