// Cookbooks for the browser tests, made in a scratch folder and filled through the
// cookbook store, and a browser on a form that records what each real repaint draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"
#include "controls/browser/fvc_browser.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"

namespace storage::test {

// A cookbook of `count` recipes, open for the life of the object; the folder goes with it.
class ScratchCookbook {
 public:
  // Recipe i gets the name nameOf(i) and category "Cat <i mod 7>".
  ScratchCookbook(int count, std::string (*nameOf)(int));
  ~ScratchCookbook();
  IsamFileBlockPtr FileBlock() const { return fb_; }
  // Key 1 of every recipe, in key order.
  const std::vector<std::string>& SortedKeys() const { return keys_; }

 private:
  std::string folder_;
  IsamFileBlockPtr fb_ = nullptr;
  std::vector<std::string> keys_;
};

// Names spread over the alphabet: "<Letter>recipe <number>".
std::string SpreadName(int i);

// What one real repaint asked for and what the browser drew for it.
struct PaintRecord {
  platform::TRect rect;
  std::vector<std::string> calls;
};

class RecordedBrowser : public TFvcBrowser {
 public:
  using TFvcBrowser::TFvcBrowser;
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM w, platform::LPARAM l) override;
  std::vector<PaintRecord> paints;
  // Row numbers whose text the recorded paints drew (from the band tops).
  std::vector<int> PaintedRows() const;
};

// A form with a browser over the cookbook by key 1, its rows built from the records.
class BrowserForm {
 public:
  explicit BrowserForm(ScratchCookbook& book, int width = 320, int height = 260);
  ~BrowserForm();
  platform::TForm form{nullptr};
  RecordedBrowser* browser;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kPackedRecipeSize);
  int rowChanges = 0;
  // The text of row n (empty for an unused row).
  std::string RowText(int n) const;
  // The name part of the current row's key.
  std::string CurrentKey() const;
};

}  // namespace storage::test
