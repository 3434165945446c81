// The spelling dialog answered through the X server (xdotool), as a person answers it, for
// the tests run under a window manager: clicks on a window once the server shows it, and
// a word typed into Replace With.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "spell/ui/spell_dialogs.h"
#include "spell/ui/spell_dlg.h"
#include "tests/spell/spell_test_support.h"

namespace spell_ui_test {

// Why a test of the spelling dialog under X cannot run here, "" when it can; `test` is
// the CTest name that runs it under a window manager.
inline std::string MissingForSpellUnderX(const std::string& test) {
  if (platform::testing::PlatformName() != "xcb") return "needs X11 and a window manager (test " + test + ")";
  if (platform::testing::ProgramOnPath("xdotool").empty()) return "xdotool (scripts/packages/app.list)";
  if (spell_test::BuiltDictionary().empty()) return "the build made no VELLDICT.DCT (no word list installed)";
  return "";
}

inline bool Active(platform::TForm& form) { return QApplication::activeWindow() == form.Widget(); }

// Makes `form` the active window of the desktop (a window manager may have left another).
inline void ActivateOnDesktop(platform::TForm& form) {
  using platform::testing::RunLoopUntil;
  if (!RunLoopUntil([&] { return Active(form); }))
    platform::testing::RunProgram({"xdotool", "windowactivate", "--sync", std::to_string(form.Widget()->winId())});
  EXPECT_TRUE(RunLoopUntil([&] { return Active(form); }, platform::testing::kX11EventsMs))
      << form.Name() << " never became active";
}

// A click on the middle of a control of a window the server shows (a window shown again
// after a check may still be on its way to the screen).
inline void ClickMiddle(platform::TControl* control) {
  ASSERT_TRUE(platform::testing::WaitForPlacement(control->Widget()->window())) << "the window is not on the screen";
  platform::testing::XClick(control, control->Width() / 2, control->Height() / 2);
}

// A click into `control` at a point that the dialog `cover` (a window of its own that may
// lie over it) leaves free: a person clicks where the control shows.
inline void ClickBeside(platform::TControl* control, platform::TForm& cover) {
  constexpr int kStep = 8;
  constexpr int kFrame = 32;  // the window manager's frame and title bar around the dialog
  const QPoint topLeft = platform::testing::ScreenPointOf(&cover, 0, 0);
  const QRect covered(topLeft - QPoint(kFrame, kFrame), QSize(cover.Width(), cover.Height()) + QSize(2 * kFrame, 2 * kFrame));
  for (int y = kStep; y < control->Height() - kStep; y += kStep) {
    for (int x = kStep; x < control->Width() - kStep; x += kStep) {
      if (covered.contains(platform::testing::ScreenPointOf(control, x, y))) continue;
      platform::testing::XClick(control, x, y);
      return;
    }
  }
  ADD_FAILURE() << "the dialog covers all of " << control->Name();
}

// Replace With emptied and `text` typed into it.
inline void TypeReplacement(spell::TAbsSpellDialog& d, const std::string& text) {
  ClickMiddle(d.edtReplace);
  platform::testing::XKeys({"End", "shift+Home", "BackSpace"});
  platform::testing::XType(text);
}

inline void XSkipOnce(spell::TAbsSpellDialog& d) { ClickMiddle(d.btnSkipOnce); }
inline void XAdd(spell::TAbsSpellDialog& d) { ClickMiddle(d.btnAdd); }
// `text` typed into Replace With, then Replace clicked.
inline auto XReplace(const std::string& text) {
  return [text](spell::TAbsSpellDialog& d) {
    TypeReplacement(d, text);
    ClickMiddle(d.btnReplace);
  };
}

}  // namespace spell_ui_test
