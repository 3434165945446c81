// Component ownership, names, notifications; recording canvas lines; colours and faces.
#include <gtest/gtest.h>

#include "platform/ui/classes.h"
#include "platform/ui/recording_canvas.h"

namespace platform {
namespace {

// Records each notification it receives as "+Name" for an insertion or "-Name" for a removal, so a
// test can compare the whole sequence it saw.
class Watcher : public TComponent {
 public:
  using TComponent::TComponent;
  void Notification(TComponent* c, TOperation op) override {
    log.push_back((op == TOperation::opInsert ? "+" : "-") + c->Name());
  }
  std::vector<std::string> log;
};

TEST(Component, OwnerFreesOwnedAndNotifies) {
  auto* owner = new TComponent(nullptr);
  auto* watcher = new Watcher(owner);
  auto* a = new TComponent(owner);
  a->SetName("Button1");
  // The lookup ignores case, so "BUTTON1" finds the component named "Button1".
  EXPECT_EQ(owner->FindComponent("BUTTON1"), a);
  // TryFind answers null when the name matches but the component is not of the asked type, where
  // Find throws.
  EXPECT_EQ(owner->TryFind<Watcher>("Button1"), nullptr);  // wrong type
  EXPECT_EQ(owner->Find<TComponent>("Button1"), a);
  // A form's field that is missing, or of another class, stops the form loudly.
  owner->SetName("Form1");
  EXPECT_THROW(owner->Find<Watcher>("Button1"), EComponentNotFound);
  try {
    owner->Find<TComponent>("Button9");
    ADD_FAILURE() << "found a missing component";
  } catch (const EComponentNotFound& e) {
    // The message names both the missing component and the owner it was looked for in.
    EXPECT_STREQ(e.what(), "no component named Button9 in Form1");
  }
  // An unowned watcher asks a for a notification when a goes; it is told only of a's removal,
  // "-Button1".
  auto* outsider = new Watcher(nullptr);
  outsider->FreeNotification(a);
  delete a;
  // Deleting a takes it out of its owner's list, so only the watcher is left of the two owned
  // components.
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(outsider->log, (std::vector<std::string>{"-Button1"}));
  EXPECT_EQ(watcher->log.back(), "-Button1");
  delete owner;  // frees the watcher too (checked by the sanitizer build)
  // The outsider has no owner, so nothing else frees it.
  delete outsider;
}

TEST(EventTable, BindsByNameAndType) {
  TEventTable table;
  int clicks = 0;
  // A handler is stored under its name together with its event type; Get throws EFormLayoutError
  // for an unknown name and also for a known name asked for with another event type.
  table.Add<TNotifyEvent>("OkClick", [&](TObject*) { ++clicks; });
  table.Get<TNotifyEvent>("OkClick")(nullptr);
  EXPECT_EQ(clicks, 1);
  EXPECT_THROW(table.Get<TNotifyEvent>("Missing"), EFormLayoutError);
  EXPECT_THROW(table.Get<TKeyEvent>("OkClick"), EFormLayoutError);
}

// Each call is recorded with the pen, brush, background and font state in force when it was made,
// and MoveTo followed by LineTo is recorded as one Line.
TEST(RecordingCanvas, RecordsCallsWithState) {
  TRecordingCanvas c;
  c.Brush.Color = clHighlight;
  c.FillRect(Rect(0, 0, 10, 5));
  c.Pen.Style = TPenStyle::psDot;
  // With a dotted pen and the default opaque background, the line's gaps are recorded in this
  // background colour; once the mode is Transparent the gaps entry disappears.
  c.BkColor = clYellow;
  c.MoveTo(1, 2);
  c.LineTo(9, 2);
  c.Pen.Mode = TPenMode::pmXor;
  c.BkMode = TBkMode::Transparent;
  c.Rectangle(Rect(1, 1, 4, 4));
  c.Font.Name = "Courier New";
  c.Font.SetHeight(-13);
  // Text drawn in transparent mode records brush=clear; in opaque mode it records the brush
  // colour.
  c.TextOut(3, 4, "Ab");
  c.BkMode = TBkMode::Opaque;
  c.TextOut(3, 20, "Cd");
  EXPECT_EQ(c.Calls(), (std::vector<std::string>{
                           "FillRect 0,0,10,5 brush=#000080",
                           "Line 1,2 9,2 pen=#000000/dot/gaps=#FFFF00",
                           "Rectangle 1,1,4,4 pen=#000000/dot/xor brush=#000080",
                           "TextOut 3,4 \"Ab\" font=Courier New/-13/#000000 brush=clear",
                           "TextOut 3,20 \"Cd\" font=Courier New/-13/#000000 brush=#000080",
                       }));
  // With this font, "abc" measures 24 pixels wide and 16 high.
  EXPECT_EQ(c.TextExtent("abc"), (TSize{24, 16}));
}

TEST(Colours, SystemColoursAndFaces) {
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
  // The raw system-colour value 0x80000005 resolves to the same RGB as clWindow.
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x80000005u)), ColorToRGB(clWindow));
  // clRed comes out as 0x0000FF, with red in the lowest byte.
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
  TColor c = 0;
  EXPECT_TRUE(ColorFromName("clWindowText", c));
  EXPECT_EQ(c, clWindowText);
  EXPECT_FALSE(ColorFromName("clNoSuch", c));
  // Face names match regardless of case, and a face with no mapping is returned unchanged.
  EXPECT_EQ(MapFontFace("arial"), "Liberation Sans");
  EXPECT_EQ(MapFontFace("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(MapFontFace("Courier New"), "Liberation Mono");
  EXPECT_EQ(MapFontFace("Wingdings"), "Wingdings");
  TFont f;
  f.SetSize(13);
  // Setting a 13-point size gives a negative height of -17, and Size still reads back 13 rather
  // than a value recomputed from the rounded height.
  EXPECT_EQ(f.Height(), -17);
  EXPECT_EQ(f.Size(), 13);
}

}  // namespace
}  // namespace platform
