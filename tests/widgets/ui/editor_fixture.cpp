// The editor test form and its texts (see editor_fixture.h).
#include "editor_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/ui/recording_canvas.h"

namespace widgets::test {

std::string MegabyteOfText(std::string& why) {
  const std::string path = std::string(BRIMVALE_SHARED_DATA) + "/usda/ABBREV.txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "the shared data folder is absent (" + path + ")";
    return {};
  }
  std::ostringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  // Over a megabyte, the text is cut just after the last line feed at or before byte kMegabyte, so
  // it ends on a whole line.
  if (text.size() > kMegabyte) text.resize(text.rfind('\n', kMegabyte) + 1);
  return text;
}

std::string NumberedLines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

// The form is 20 pixels larger each way so the editor at (5, 5) fits inside; pending events are
// processed so the showing and the focus have taken effect before a test starts.
EditorForm::EditorForm(int width, int height) {
  form.SetBounds(0, 0, width + 20, height + 20);
  controller = new controls::TOvcController(&form);
  editor = new TOvcEditor(&form);
  editor->SetParent(&form);
  editor->SetBounds(5, 5, width, height);
  form.Show();
  editor->SetFocus();
  platform::testing::ProcessPending();
}

std::vector<std::string> EditorForm::PaintCalls() {
  platform::TRecordingCanvas rec;
  editor->PaintTo(rec, editor->ClientRect());
  return rec.Calls();
}

}  // namespace widgets::test
