// The cookbook information dialog: the heading of the third sort key and free notes,
// kept in the cookbook's information file beside its record and index files.
#pragma once

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace controls {
class TOvcController;
class TOvcPictureField;
}

namespace app {

class Tcookbookform : public platform::TForm {
 public:
  explicit Tcookbookform(platform::TComponent* owner);

  platform::TLabel* Label1;
  controls::TOvcPictureField* cat2;
  platform::TLabel* label3;
  platform::TLabel* Label2;
  platform::TMemo* Memo1;
  platform::TMemo* Memo2;
  platform::TButton* Button1;
  controls::TOvcController* OvcController1;

  // Fills the dialog from the open cookbook's information file, once each time the
  // dialog is shown (being activated again while open keeps what was typed).
  void FormActivate(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  // Writes the notes and the heading; closes the dialog once the file is written.
  void Button1Click(platform::TObject* Sender);

 private:
  bool loaded_ = false;
};

}  // namespace app
