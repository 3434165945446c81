/*
 * Turns a form's frame corner and own size into a WindowPlace, and puts a kept place back by
 * sizing the form, then placing its frame corner.
 */
#include "app/ui/window_places.h"

namespace app {

std::optional<WindowPlace> PlaceOfWindow(const platform::TForm& form) {
  if (!form.EverShown()) return std::nullopt;
  const platform::TRect frame = form.FrameRect();
  // The corner comes from the frame rectangle, but the size from the form itself, so borders and
  // title bar count only in the position.
  return WindowPlace{frame.Left, frame.Top, form.Width(), form.Height()};
}

void PutWindow(platform::TForm& form, const WindowPlace& place) {
  form.Position = platform::TPosition::poDesigned;
  form.SetBounds(place.Left, place.Top, place.Width, place.Height);
  form.PlaceFrame(place.Left, place.Top);
}

}  // namespace app
