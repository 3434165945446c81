// TInputHold: while it lives, every window that was shown when it was made takes no input,
// as under a modal form (see modal_gate.h), while the program goes on running; windows
// shown later (a progress window with its Stop button) stay usable. Work that lets waiting
// messages run half way through a change (rebuilds, walks over a whole cookbook) holds the
// rest of the program this way so nothing else reaches the files while they change.
#pragma once

#include <memory>

namespace platform {

class ModalGate;
class TForm;

class TInputHold {
 public:
  // `front` (may be null) is brought forward when a held window is clicked.
  explicit TInputHold(TForm* front);
  ~TInputHold();
  TInputHold(const TInputHold&) = delete;
  TInputHold& operator=(const TInputHold&) = delete;

 private:
  std::unique_ptr<ModalGate> gate_;
};

}  // namespace platform
