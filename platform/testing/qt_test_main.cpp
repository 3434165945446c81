// GoogleTest main of the tests that open windows: starts the application (offscreen
// unless a platform is set) and fails any test during which a dialog nobody scripted came up.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "platform/testing/ui_testing.h"

// The sanitizer build's leak checker: the font configuration and D-Bus libraries (the latter
// on a real X server) keep their caches to the end of the process; that is not our leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace {

class UnexpectedDialogCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    failuresBefore_ = platform::testing::FallbackDialogs().Failures().size();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const auto& failures = platform::testing::FallbackDialogs().Failures();
    for (size_t i = failuresBefore_; i < failures.size(); ++i) ADD_FAILURE() << failures[i];
  }
  size_t failuresBefore_ = 0;
};

QtMessageHandler originalHandler = nullptr;

// Offscreen windows cannot be raised or grab the keyboard; Qt says so on every show.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("does not support raise()") || message.contains("does not support grabbing")) return;
  if (originalHandler != nullptr) {
    originalHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  originalHandler = qInstallMessageHandler(QuietMessages);
  platform::testing::StartUiForTests(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedDialogCheck);
  return RUN_ALL_TESTS();
}
