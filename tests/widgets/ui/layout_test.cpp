// The controls of the set created from a form layout with their own properties and
// events, as the application's forms will hold them.
#include <gtest/gtest.h>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "widgets/ui/editor.h"
#include "widgets/ui/es_calendar.h"
#include "widgets/ui/notebook.h"
#include "widgets/ui/viewer.h"

namespace widgets {
namespace {

using namespace platform;

// The layout text names each control's class and sets its properties by name, including nested
// ones such as Colors.Weekend; the On... entries name handlers that the form must already hold.
constexpr const char* kLayout = R"(object LayoutForm: TForm
  Caption = 'Layout'
  ClientWidth = 600
  ClientHeight = 400
  object Ctl: TOvcController
  end
  object Title: TEsLabel
    Left = 8
    Top = 4
    Width = 200
    Height = 24
    Caption = 'Meal plan'
    Appearance = apSunken
    ColorScheme = csGold
  end
  object Calendar1: TEsCalendar
    Left = 8
    Top = 32
    Width = 165
    Height = 120
    DayNameWidth = 1
    DateFormat = dfShort
    WeekStarts = dtMonday
    Colors.ColorScheme = csCustom
    Colors.Weekend = clRed
    OnChange = Calendar1Change
  end
  object Editor1: TOvcEditor
    Left = 180
    Top = 32
    Width = 300
    Height = 150
    WordWrap = True
    WrapColumn = 40
    TabSize = 4
    Margin = 20
    OnChange = Editor1Change
  end
  object FView: TOvcTextFileViewer
    Left = 8
    Top = 190
    Width = 300
    Height = 150
    ShowBookmarks = False
  end
  object Book: TOvcNotebook
    Left = 320
    Top = 190
    Width = 260
    Height = 180
    Pages.Strings = (
      '&General'
      '&Spelling')
    TabHeight = 22
    OnPageChanged = BookPageChanged
  end
end
)";

TEST(WidgetsLayout, ControlsTakeTheirPropertiesFromALayout) {
  // These registrations come before loading, because the layout refers to these classes by name.
  RegisterEsCalendarClasses();
  RegisterEditorClasses();
  RegisterViewerClasses();
  RegisterNotebookClasses();
  TForm form(nullptr);
  int edits = 0, pages = 0, dates = 0;
  // The handlers are added under the exact names the layout's On... entries use. Each one only
  // counts its calls, so the test can see that loading connected the event.
  form.Events().Add<TNotifyEvent>("Editor1Change", [&](TObject*) { ++edits; });
  form.Events().Add<TTabIndexEvent>("BookPageChanged", [&](TObject*, int) { ++pages; });
  form.Events().Add<TDateChangeEvent>("Calendar1Change", [&](TObject*, TDateTime) { ++dates; });
  // Loading creates the controls as children of the form, so Find can reach each one by its object
  // name.
  form.LoadLayoutText(kLayout);
  auto* title = form.Find<TEsCustomLabel>("Title");
  auto* cal = form.Find<TEsCalendar>("Calendar1");
  auto* ed = form.Find<TOvcEditor>("Editor1");
  auto* view = form.Find<TOvcTextFileViewer>("FView");
  auto* book = form.Find<TOvcNotebook>("Book");
  ASSERT_TRUE(title && cal && ed && view && book);
  EXPECT_EQ(title->Appearance(), TEsAppearance::apSunken);
  EXPECT_EQ(title->ColorScheme(), TEsColorScheme::csGold);
  EXPECT_EQ(cal->DayNameWidth(), 1);
  EXPECT_EQ(cal->WeekStarts(), TEsDayType::dtMonday);
  EXPECT_EQ(cal->Colors().ColorScheme(), TEsCalColorScheme::csCustom);
  EXPECT_TRUE(ed->WordWrap());
  EXPECT_EQ(ed->WrapColumn(), 40);
  EXPECT_EQ(ed->TabSize(), 4);
  // The layout's single Margin = 20 sets both the left and the right margin, which is why both
  // read 20.
  EXPECT_EQ(ed->LeftMargin(), 20);
  EXPECT_EQ(ed->RightMargin(), 20);
  EXPECT_FALSE(view->ShowBookmarks());
  EXPECT_EQ(book->PageCount(), 2);
  EXPECT_EQ(book->Pages().Strings(1), "&Spelling");
  // The notebook opens on its first page, since the layout sets no PageIndex.
  EXPECT_EQ(book->PageIndex(), 0);
  EXPECT_EQ(book->TabHeight(), 22);
  form.Show();
  ed->SetFocus();
  // Typing "ok" inserts two characters, and each one raises a change event, so the count is 2.
  platform::testing::TypeText("ok");
  EXPECT_EQ(edits, 2);
  // The page name must match the caption including its ampersand. Moving from page 0 to page 1
  // raises OnPageChanged exactly once.
  book->SetActivePageName("&Spelling");
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(book->PageIndex(), 1);
}

}  // namespace
}  // namespace widgets
