// Pastes from another program on a real X server: clipboard_owner takes the clipboard with
// the case's text, the memo or edit gets Ctrl+V and must keep its text and take only what
// fits (text_limit_cases.h). Run by platform_ui_paste_xvfb under xvfb-run with
// QT_QPA_PLATFORM=xcb; in the offscreen run there is no X clipboard and the test skips.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <fstream>
#include <memory>
#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "tests/platform/base/scratch_folder.h"
#include "tests/platform/ui/probe_process.h"
#include "tests/platform/ui/text_limit_cases.h"

namespace platform::test {
namespace {

using namespace platform::testing;

class XvfbPaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(XvfbPaste, CtrlVFromAnotherProgramInsertsOnlyWhatFits) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test platform_ui_paste_xvfb)";
  const PasteCase& c = GetParam();
  ScratchFolder scratch;
  const std::string file = scratch.path() + "/clipboard.txt";
  std::ofstream(file, std::ios::binary) << c.pasted;
  Probe owner(CLIPBOARD_OWNER, {file});
  ASSERT_EQ(owner.ReadLine(), "owned");
  // The clipboard is the other program's now; its text comes over the X server.
  ASSERT_TRUE(RunLoopUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
  auto form = MakeLimitForm();
  form->Show();
  // The keys go to the form once the server gave its window the focus.
  ASSERT_TRUE(WaitForActivation(form->Widget()));
  ExpectPasteKeepsAndFits(*form, c);
}

INSTANTIATE_TEST_SUITE_P(Cases, XvfbPaste, ::testing::ValuesIn(PasteCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform::test
