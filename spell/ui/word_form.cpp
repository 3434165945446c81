/*
 * Builds the word-count window from its stored layout, binds its two count labels and OK, which
 * only hides the window, and writes counts as decimal captions.
 */
#include "spell/ui/word_form.h"

#include <string>

namespace spell {

using namespace platform;

TWordForm::TWordForm(TComponent* owner) : TForm(owner) {
  Events().Add<TNotifyEvent>("btnOKClick", [this](TObject*) { Hide(); });
  LoadLayout("WORDFORM");
  lblWords = Find<TLabel>("lblWords");
  lblUniqueWords = Find<TLabel>("lblUniqueWords");
  btnOK = Find<TButton>("btnOK");
}

void TWordForm::ShowCounts(int32_t words, int32_t unique) {
  lblWords->SetCaption(std::to_string(words));
  lblUniqueWords->SetCaption(std::to_string(unique));
}

}  // namespace spell
