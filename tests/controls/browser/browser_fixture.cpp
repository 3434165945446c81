// Cookbooks and browser forms of the browser tests (see browser_fixture.h).
#include "browser_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"

namespace storage::test {

using namespace platform;

namespace {
// The static flag makes the engine start only once per process, however many cookbooks the tests
// build, since every ScratchCookbook constructor calls this first.
void StartEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  IsamUnitInit();
  IsamInit(0, 512);
}
}  // namespace

// Multiplying by 7, which shares no factor with 26, walks the first letter through all 26 letters
// before one repeats, so neighbouring indexes land far apart in key order. The five-digit number
// keeps names unique. Example: i = 3 gives 'A' + 21 = 'V', word "soup" and "100003" cut to
// "00003", so "Vsoup 00003".
std::string SpreadName(int i) {
  static const char* const kWords[] = {"pie", "stew", "bread", "soup", "cake", "salad", "roast", "tart"};
  char letter = static_cast<char>('A' + (i * 7) % 26);
  std::string number = std::to_string(100000 + i).substr(1);
  return std::string(1, letter) + kWords[i % 8] + " " + number;
}

ScratchCookbook::ScratchCookbook(int count, std::string (*nameOf)(int)) {
  StartEngine();
  // mkdtemp replaces the XXXXXX in the string itself, which is why the result is read back from
  // pattern.
  std::string pattern = (std::filesystem::temp_directory_path() / "brimvale-browser-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
  folder_ = pattern;
  std::string name = folder_ + "/BOOK.RWZ";
  BTCreateFileBlock(name, kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
  if (!IsamStatus.Ok) throw std::runtime_error("cannot create the cookbook");
  BTOpenFileBlock(fb_, name, false, false, false, false);
  if (!IsamStatus.Ok) throw std::runtime_error("cannot open the cookbook");
  BTSetVariableRecBuffer(fb_);
  // The recipes go in the way the program stores them: CurRecipe through the store.
  IsamFileBlockPtr previous = std::exchange(CookbookFileBlock, fb_);
  keys_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    CurRecipe = TRecipeRec{};
    CurRecipe.RecipeName = nameOf(i);
    CurRecipe.Category = "Cat " + std::to_string(i % 7);
    CurRecipe.MainIng = "Flour";
    CurRecipe.FormatLevel = "e";
    CurRecipe.NoteLen = 1;
    CurRecipe.Note[0] = ' ';
    CurRecipe.PrepLen = 1;
    CurRecipe.Directions[0] = kDirectionsEnd;
    int32_t ref = 0;
    if (!InsertRecipe(ref)) {
      CookbookFileBlock = previous;
      throw std::runtime_error("cannot add a recipe");
    }
    // Each key is built from CurRecipe as just stored. The sort afterwards gives the tests an
    // index from position on the page to recipe.
    keys_.push_back(BuildBrowserKey(CurRecipe, 1));
  }
  CookbookFileBlock = previous;
  std::sort(keys_.begin(), keys_.end());
}

ScratchCookbook::~ScratchCookbook() {
  if (fb_ != nullptr) BTCloseFileBlock(fb_);
  std::error_code ec;
  // The error_code form of remove_all reports failure in ec instead of throwing out of the
  // destructor.
  std::filesystem::remove_all(folder_, ec);
}

// For each paint onto a real canvas, the same paint runs once more onto a recording canvas clipped
// to the same rectangle, and its calls are kept in paints; then the original message goes on, so
// the screen is still drawn. A paint that already targets a recording canvas is passed through
// without being recorded.
LRESULT RecordedBrowser::WndProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    auto* ps = reinterpret_cast<TPaintStruct*>(w);
    if (ps != nullptr && ps->canvas != nullptr && dynamic_cast<TRecordingCanvas*>(ps->canvas) == nullptr) {
      TRecordingCanvas canvas;
      canvas.SetClipRect(ps->rcPaint);
      canvas.Clear();
      TPaintStruct recorded{&canvas, ps->rcPaint};
      TFvcBrowser::WndProc(WM_PAINT, reinterpret_cast<WPARAM>(&recorded), 0);
      paints.push_back(PaintRecord{ps->rcPaint, canvas.Calls()});
    }
  }
  return TFvcBrowser::WndProc(msg, w, l);
}

// The top of each recorded TextRect is the number after its first comma. Tops above row 1 belong
// to the header, and tops past the visible rows, such as a footer, are dropped. Example: row 1 at
// top 20 and pitch 16, so a text at top 52 is row (52 - 20) / 16 + 1 = 3. Sorting and removing
// duplicates merge rows drawn by several paints.
std::vector<int> RecordedBrowser::PaintedRows() const {
  std::vector<int> rows;
  int top0 = RowBand(1).Top;
  for (const PaintRecord& p : paints) {
    for (const std::string& call : p.calls) {
      if (call.rfind("TextRect ", 0) != 0) continue;
      int top = std::atoi(call.c_str() + call.find(',') + 1);
      if (top < top0) continue;  // the header band
      int row = (top - top0) / RowPitch() + 1;
      if (row <= VisibleRows()) rows.push_back(row);
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

BrowserForm::BrowserForm(ScratchCookbook& book, int width, int height) {
  // The form is 20 pixels larger each way than the browser, which sits at (10, 10), leaving a 10
  // pixel margin all round.
  form.SetBounds(50, 50, width + 20, height + 20);
  form.SetCaption("Browser");
  browser = new RecordedBrowser(&form);
  browser->SetParent(&form);
  browser->SetBounds(10, 10, width, height);
  TFont font = browser->Font();
  font.Name = "Courier New";
  font.SetHeight(-12);
  browser->SetFont(font);
  // The header puts "Category" at column 36, the same width the row builder pads names to. With a
  // fixed-width font the two columns line up.
  browser->SetHeader("Recipe                              Category");
  browser->OnBuildRow = [this](TObject*, RowRec& row) -> int32_t {
    TRecipeRec recipe;
    // The browse list reads each record into buffer, and BytesRead tells the unpacker how much of
    // it is valid. A failed read or unpack gives a marker row instead of stale text.
    if (row.ReadState != 0 || !UnpackRecipeRecord(buffer.data(), browser->BrowseList()->BytesRead(), recipe)) {
      row.Strings[0] = "*** unreadable";
      return 0;
    }
    std::string name(recipe.RecipeName.data(), recipe.RecipeName.size());
    // Padding or cutting the name to 36 characters puts the category at offset 36 of the row text,
    // which is where the tests look for "Cat ".
    name.resize(36, ' ');
    row.Strings[0] = name + std::string(recipe.Category.data(), recipe.Category.size());
    return 0;
  };
  browser->OnRowChanged = [this](TObject*) { ++rowChanges; };
  auto list = TBrowseList::Init(browser, book.FileBlock(), 1, 50, 1, "", "", buffer.data(),
                                static_cast<uint32_t>(buffer.size()), true);
  browser->AttachBrowseList(std::move(list));
  form.Show();
  browser->SetFocus();
  platform::testing::ProcessPending();
  browser->GoToKey("", 0);
  platform::testing::ProcessPending();
  // The first paint and the start-up moves are forgotten, so each test counts only the paints and
  // row changes its own actions cause.
  browser->paints.clear();
  rowChanges = 0;
}

BrowserForm::~BrowserForm() { form.Hide(); }

std::string BrowserForm::RowText(int n) const {
  const TBrowseList* list = browser->BrowseList();
  // Rows past the last used one, or with no record reference, read as empty.
  if (n > list->LastUsedRow() || list->Row(n).Ref == 0) return "";
  return list->Row(n).Strings[0];
}

std::string BrowserForm::CurrentKey() const {
  const TBrowseList* list = browser->BrowseList();
  int n = browser->CurRow();
  // On an empty page CurRow can be past LastUsedRow, for example row 1 with none used, so an empty
  // key is returned.
  if (n > list->LastUsedRow()) return "";
  return list->Row(n).Key.substr(0, 35);
}

}  // namespace storage::test
