// Alt+letter accelerators of a form: the letter after a single "&" in a caption ("&&" is a
// plain "&"). A letter has one target on a form, found in this order:
//   1. the first showing, enabled control, in the order the form holds its controls, whose
//      caption marks it: a label gives the focus to its FocusControl, a button or speed
//      button is clicked, a check box or radio button is pressed as a click presses it
//      (focus, state, OnClick), a tab sheet's page comes up; a custom control other than
//      the focused one (which has the key as WM_SYSCHAR) takes the letter when it answers
//      CM_DIALOGCHAR.
//   An Alt+letter that nothing takes types nothing, in any control.
//   2. the menu bar's top-level item whose caption marks it (its menu opens on its first
//      item), when no control took the letter.
// Controls on a page that is not showing and disabled controls are passed over.
#pragma once

#include <string>

namespace platform {

class TForm;

// The upper-case accelerator character of a caption, or 0 when it has none.
char AcceleratorOf(const std::string& caption);
// The caption that shows `text` as it is (a heading the user named): every "&" doubled.
std::string LiteralCaption(const std::string& text);

// Runs the target of Alt+`letter` on `form`; false when the form has none.
bool RunAccelerator(TForm& form, char letter);
// Whether the form's menu bar marks the letter: such a letter goes to its target before the
// form's own key handlers see it.
bool MenuBarHasAccelerator(TForm& form, char letter);

}  // namespace platform
