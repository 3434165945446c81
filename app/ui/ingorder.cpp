// The ingredient reorder dialog.
#include "app/ui/ingorder.h"

#include "app/editor_lines.h"
#include "app/trace.h"
#include "platform/base/dialogs.h"

namespace app {

using namespace platform;

namespace {

// Answers true only for the Yes button; any other result of the box counts as No.
bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

void Tell(const std::string& text) {
  Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK);
}

}  // namespace

Tingorder::Tingorder(TComponent* owner) : TForm(owner) {
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TMouseEvent>("inglistMouseUp",
                            [this](TObject* s, TMouseButton, TShiftState, int, int) { inglistClick(s); });
  // Space picks the caret's row as a mouse click would, and Up or Down moves the caret one whole
  // row, to column 0. Setting key to 0 stops the memo from also handling the key. On the first or
  // last row, Up or Down is left to the memo.
  Events().Add<TKeyEvent>("inglistKeyDown", [this](TObject* s, uint16_t& key, TShiftState) {
    const int line = inglist->CaretLine();
    if (key == VK_SPACE) {
      inglistClick(s);
      key = 0;
    } else if (key == VK_DOWN && line + 1 < inglist->Lines().Count()) {
      inglist->SetCaret(line + 1, 0);
      key = 0;
    } else if (key == VK_UP && line > 0) {
      inglist->SetCaret(line - 1, 0);
      key = 0;
    }
  });
  Events().Add<TNotifyEvent>("OKBtnClick", [this](TObject* s) { OKBtnClick(s); });
  Events().Add<TNotifyEvent>("CancelBtnClick", [this](TObject* s) { CancelBtnClick(s); });
  Events().Add<TNotifyEvent>("ClearBtnClick", [this](TObject* s) { ClearBtnClick(s); });
  // The handlers are added before the layout is loaded, and the controls are looked up only after
  // it.
  LoadLayout("INGORDER");
  inglist = Find<TMemo>("inglist");
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
  ClearBtn = Find<TButton>("ClearBtn");
}

Tingorder::~Tingorder() { TraceDestroying("IngOrder"); }

void Tingorder::Load(const std::string& recipeName) {
  SetCaption(recipeName);
  order_.LoadFromEditor();
  ShowRows();
}

// The editor's lines are reordered only when the dialog ends with mrOk; Cancel or closing the
// window leaves them as they were.
bool Tingorder::Run(const std::string& recipeName) {
  Load(recipeName);
  if (ShowModal() != mrOk) return false;
  ApplyLineOrder(order_.Lines());
  return true;
}

void Tingorder::ShowRows() {
  // The caret row is kept while the rows are rewritten; a negative caret line becomes the first
  // row.
  const int line = inglist->CaretLine();
  inglist->Lines().Assign(order_.RowTexts());
  inglist->SetCaret(std::max(0, line), 0);
}

// Runs when the form shows: the picks of this showing are kept through whatever takes the
// activation for a while (a message box, another application).
void Tingorder::FormActivate(TObject*) {
  order_.Clear();
  ShowRows();
}

void Tingorder::inglistClick(TObject*) {
  const int row = inglist->CaretLine();
  // Only a pick or unpick changes the rows, so only those redraw the list; clicking a row that is
  // already picked leaves the order as it is and explains why.
  switch (order_.Click(row)) {
    case IngredientOrder::Pick::Picked:
    case IngredientOrder::Pick::Unpicked: ShowRows(); break;
    case IngredientOrder::Pick::AlreadyPicked:
      Tell("Already picked. Choose another, unselect in\rreverse order or click \"Clear\" to start over.");
      break;
    case IngredientOrder::Pick::Nothing: break;
  }
}

void Tingorder::OKBtnClick(TObject*) {
  // OK needs a complete order. Answering No to the confirmation takes back a pick through
  // order_.Undo() and leaves the dialog open.
  if (!order_.Complete()) {
    Tell("No reorder values chosen.");
    return;
  }
  if (Ask("Reorder ingredients as shown?")) ModalResult = mrOk;
  else order_.Undo();
}

void Tingorder::CancelBtnClick(TObject*) {
  // An incomplete order is dropped without asking; only a complete one asks before it is thrown
  // away.
  if (!order_.Complete()) {
    ModalResult = mrCancel;
    return;
  }
  if (Ask("Cancel ingredient reorder?")) ModalResult = mrCancel;
  else order_.Undo();
}

void Tingorder::ClearBtnClick(TObject*) {
  if (!Ask("Start over?")) return;
  order_.Clear();
  ShowRows();
}

}  // namespace app
