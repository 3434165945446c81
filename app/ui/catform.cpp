// The supporting-list editor.
#include "app/ui/catform.h"

#include <algorithm>

#include "app/startup_settings.h"
#include "app/support_lists.h"
#include "app/trace.h"
#include "controls/ui/controller.h"
#include "controls/ui/picture_field.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/textlines.h"
#include "platform/ui/stringlist.h"

namespace app {

using namespace platform;

namespace {

enum { kModeCategories = 1, kModeUnits, kModePreparations, kModeDescriptions, kModeYields, kModeBrands };

struct ListMode {
  const char* file;
  const char* caption;
};

ListMode ModeOf(int mode) {
  switch (mode) {
    case kModeCategories: return {kCategoryFile, "Categories Editor"};
    case kModeUnits: return {"units.lst", "Units List Editor"};
    case kModePreparations: return {PrepList.FileName, "Preparations List Editor"};
    case kModeDescriptions: return {"descr.lst", "Descriptions List Editor"};
    case kModeYields: return {kYieldFile, "Servings List Editor"};
    case kModeBrands: return {"brand.lst", "Brand Names Editor"};
    default: return {nullptr, nullptr};
  }
}

// Sorted as the list box sorts: letter case ignored.
void SortList(std::vector<std::string>& lines) {
  TStringList list;
  list.Assign(lines);
  list.Sort();
  lines = list.Items();
}

}  // namespace

std::vector<std::string> ReadListFile(const std::string& fileName, const std::vector<std::string>& fallback) {
  TStringList list;
  if (!list.LoadFromFile(DataDir() + fileName)) return fallback;
  return list.Items();
}

const char* ListFileOfMode(int mode) { return ModeOf(mode).file; }
const char* ListCaptionOfMode(int mode) { return ModeOf(mode).caption; }

TCatForm::TCatForm(TComponent* owner) : TForm(owner) {
  controls::RegisterEntryFieldClasses();
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("BitBtn1Click", [this](TObject* s) { BitBtn1Click(s); });
  Events().Add<TNotifyEvent>("SaveBtnClick", [this](TObject* s) { SaveBtnClick(s); });
  LoadLayout("CATFORM");
  Label1 = Find<TLabel>("Label1");
  CategoryLabel = Find<TLabel>("CategoryLabel");
  listbox = Find<TMemo>("listbox");
  SaveBtn = Find<TButton>("SaveBtn");
  CancelBtn = Find<TButton>("CancelBtn");
  BitBtn1 = Find<TButton>("BitBtn1");
}

TCatForm::~TCatForm() { TraceDestroying("CatForm"); }

bool TCatForm::Edit(int mode) {
  Mode = mode;
  return ShowModal() == mrOk;
}

std::string TCatForm::FileName() const {
  const char* file = ListFileOfMode(Mode);
  return file == nullptr ? std::string() : DataDir() + file;
}

// Runs when the form shows: the list is loaded once a showing, so that what is typed stays
// when the window becomes active again.
void TCatForm::FormActivate(TObject*) {
  Label1->SetCaption("Brimvale");
  const ListMode m = ModeOf(Mode);
  if (m.file == nullptr) return;
  SetCaption(m.caption);
  if (Mode == kModePreparations) SaveSupportList(PrepList);
  TStringList list;
  if (list.LoadFromFile(FileName())) listbox->Lines().Assign(list.Items());
  else listbox->Lines().Clear();
}

// Each line of the memo stays one line of the file: a Ctrl-Z (which ends the text for every
// reader) or a stray line break inside it is written as a blank, so that the file holds
// every line the window shows.
bool TCatForm::WriteSorted() {
  std::vector<std::string> lines = listbox->Lines().Items();
  for (std::string& line : lines) line = OneTextLine(line);
  SortList(lines);
  TStringList list;
  list.Assign(lines);
  return list.SaveToFile(FileName());
}

void TCatForm::BitBtn1Click(TObject*) {
  if (FileName().empty()) return;
  if (!WriteSorted()) {
    Dialogs().MessageBox("Unable to write " + FileName(), "", MessageKind::Error, MessageButtons::OK);
    return;
  }
  TStringList list;
  if (list.LoadFromFile(FileName())) listbox->Lines().Assign(list.Items());
}

void TCatForm::SaveBtnClick(TObject*) {
  if (FileName().empty()) return;
  if (Mode == kModeYields && OnYieldsSaved) OnYieldsSaved(listbox->Lines().Items());
  if (!WriteSorted()) {
    // Nothing is lost: the form stays open with the list as typed.
    Dialogs().MessageBox("Unable to write " + FileName(), "", MessageKind::Error, MessageButtons::OK);
    return;
  }
  if (Mode == kModePreparations) {
    PrepList.Lines = ReadListFile(PrepList.FileName, PrepList.Lines);
    PrepList.Loaded = true;
  }
  ModalResult = mrOk;
}

}  // namespace app
