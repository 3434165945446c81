// The common-dialog components over the dialog service.
#include "platform/ui/dialog_components.h"

#include <algorithm>

namespace platform {

namespace {

// The members of a set-valued Options property, each required to be one of `known`.
template <size_t N>
std::vector<std::string> OptionsOf(const TLayoutValue& v, const char* const (&known)[N]) {
  // Throws when the value is not a set, and when any member is outside `known`. For example,
  // {ofFileMustExist, ofReadOnly} throws "unsupported option ofReadOnly". Otherwise it returns the
  // set unchanged, duplicates included.
  if (v.kind != TLayoutValue::Kind::Set) throw EFormLayoutError("set of options expected");
  for (const auto& n : v.set) {
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return n == k; }) == std::end(known))
      throw EFormLayoutError("unsupported option " + n);
  }
  return v.set;
}

// An exact, case-sensitive match against a member.
bool Has(const std::vector<std::string>& set, const char* name) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

}  // namespace

// TSaveDialog inherits this, so both dialogs pass the same fields to the service.
FileDialogOptions TOpenDialog::DialogOptions() const {
  FileDialogOptions o;
  o.title = Title;
  o.filter = Filter;
  o.filterIndex = FilterIndex;
  o.initialDir = InitialDir;
  o.fileName = FileName;
  o.defaultExt = DefaultExt;
  o.fileMustExist = FileMustExist;
  o.pathMustExist = PathMustExist;
  o.overwritePrompt = OverwritePrompt;
  return o;
}

// When the service answers nothing (cancelled), FileName keeps its old value; on OK it takes the
// chosen path.
bool TOpenDialog::Execute() {
  auto chosen = Dialogs().OpenFile(DialogOptions());
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

bool TSaveDialog::Execute() {
  auto chosen = Dialogs().SaveFile(DialogOptions());
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

// Answers true for the names handled here and passes any other name to TCommonDialog.
bool TOpenDialog::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Title") Title = LayoutString(v);
  else if (name == "Filter") Filter = LayoutString(v);
  else if (name == "FilterIndex") FilterIndex = LayoutInt(v);
  else if (name == "InitialDir") InitialDir = LayoutString(v);
  else if (name == "FileName") FileName = LayoutString(v);
  else if (name == "DefaultExt") DefaultExt = LayoutString(v);
  else if (name == "Options") {
    // Read-only answers, the current folder and sizing are the dialog service's own.
    static const char* const kKnown[] = {"ofOverwritePrompt", "ofPathMustExist", "ofFileMustExist", "ofHideReadOnly",
                                         "ofNoReadOnlyReturn", "ofNoChangeDir", "ofEnableSizing"};
    std::vector<std::string> set = OptionsOf(v, kKnown);
    // Each flag is set from whether it is in the set, so an Options line replaces all three. For
    // example, [ofFileMustExist] gives FileMustExist true, PathMustExist false and OverwritePrompt
    // false. The other accepted options change nothing.
    OverwritePrompt = Has(set, "ofOverwritePrompt");
    PathMustExist = Has(set, "ofPathMustExist");
    FileMustExist = Has(set, "ofFileMustExist");
  } else return TCommonDialog::SetLayoutProperty(name, v, events);
  return true;
}

// Style bits become separate booleans for the service. After OK, Style is rebuilt from those four
// booleans alone. On cancel, Font is left as it was.
bool TFontDialog::Execute() {
  FontChoice choice;
  choice.name = Font.Name;
  choice.size = Font.Size();
  choice.bold = (Font.Style & fsBold) != 0;
  choice.italic = (Font.Style & fsItalic) != 0;
  choice.underline = (Font.Style & fsUnderline) != 0;
  choice.strikeOut = (Font.Style & fsStrikeOut) != 0;
  choice.color = static_cast<uint32_t>(Font.Color);
  choice.fixedPitchOnly = FixedPitchOnly;
  if (!Dialogs().ChooseFont(choice)) return false;
  Font.Name = choice.name;
  Font.SetSize(choice.size);
  TFontStyles style = 0;
  if (choice.bold) style |= fsBold;
  if (choice.italic) style |= fsItalic;
  if (choice.underline) style |= fsUnderline;
  if (choice.strikeOut) style |= fsStrikeOut;
  Font.Style = style;
  Font.Color = static_cast<TColor>(choice.color);
  return true;
}

bool TFontDialog::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Font.Name") Font.Name = LayoutString(v);
  else if (name == "Font.Height") Font.SetHeight(LayoutInt(v));
  else if (name == "Font.Size") Font.SetSize(LayoutInt(v));
  else if (name == "Font.Color") Font.Color = LayoutColor(v);
  else if (name == "Font.Charset") {
    // An integer charset is turned into decimal text so that it can be checked against the same
    // list as the names. For example, 0 passes, while 128 throws "unsupported character set 128".
    // An accepted charset is not stored.
    std::string cs = v.kind == TLayoutValue::Kind::Integer ? std::to_string(LayoutInt(v)) : LayoutIdent(v);
    if (cs != "DEFAULT_CHARSET" && cs != "ANSI_CHARSET" && cs != "0" && cs != "1")
      throw EFormLayoutError("unsupported character set " + cs);
  }
  else if (name == "Options") {
    static const char* const kKnown[] = {"fdFixedPitchOnly", "fdEffects", "fdForceFontExist"};
    // fdEffects and fdForceFontExist are accepted but have no effect.
    FixedPitchOnly = Has(OptionsOf(v, kKnown), "fdFixedPitchOnly");
  } else return TCommonDialog::SetLayoutProperty(name, v, events);
  return true;
}

// The custom colours go to the service and are copied back only on OK.
bool TColorDialog::Execute() {
  ColorChoice choice;
  choice.color = static_cast<uint32_t>(Color);
  choice.fullOpen = FullOpen;
  choice.customColors = CustomColors;
  if (!Dialogs().ChooseColor(choice)) return false;
  Color = static_cast<TColor>(choice.color);
  CustomColors = choice.customColors;
  return true;
}

bool TColorDialog::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Color") Color = LayoutColor(v);
  else if (name == "Options") {
    static const char* const kKnown[] = {"cdFullOpen"};
    FullOpen = Has(OptionsOf(v, kKnown), "cdFullOpen");
  } else return TCommonDialog::SetLayoutProperty(name, v, events);
  return true;
}

bool TPrintDialog::Execute() {
  TPrinter& printer = Printer();
  printer.SetCopies(Copies);
  printer.SetCollate(Collate);
  // A page range is sent only when FromPage is at least 1 and ToPage is not below it. Otherwise
  // the range falls back to the selection, or to all pages. For example, prPageNums with From 3
  // and To 2 prints all pages.
  if (PrintRange == TPrintRange::prPageNums && FromPage >= 1 && ToPage >= FromPage)
    printer.SetPageRange(TPrintRange::prPageNums, FromPage, ToPage);
  else
    printer.SetPageRange(PrintRange == TPrintRange::prSelection ? TPrintRange::prSelection : TPrintRange::prAllPages);
  // The offered range starts at 1 or above and never ends below its start. For example, MinPage 0
  // and MaxPage 0 offer pages 1 to 1.
  int low = std::max(1, MinPage), high = std::max(low, MaxPage);
  if (!printer.PrintDialog(low, high)) return false;
  Copies = printer.Copies();
  Collate = printer.Collate();
  PrintRange = printer.PrintRange();
  // FromPage and ToPage are read back only when a page range was chosen. Otherwise they keep their
  // layout values.
  if (PrintRange == TPrintRange::prPageNums) {
    FromPage = printer.FromPage();
    ToPage = printer.ToPage();
  }
  return true;
}

bool TPrintDialog::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Copies") Copies = LayoutInt(v);
  else if (name == "Collate") Collate = LayoutBool(v);
  else if (name == "FromPage") FromPage = LayoutInt(v);
  else if (name == "ToPage") ToPage = LayoutInt(v);
  else if (name == "MinPage") MinPage = LayoutInt(v);
  else if (name == "MaxPage") MaxPage = LayoutInt(v);
  else if (name == "PrintRange") {
    // Maps each accepted identifier to its range value for LayoutEnum.
    static const std::pair<const char*, TPrintRange> kRanges[] = {
        {"prAllPages", TPrintRange::prAllPages}, {"prSelection", TPrintRange::prSelection}, {"prPageNums", TPrintRange::prPageNums}};
    // LayoutEnum reads the value against kRanges to pick the print range.
    PrintRange = LayoutEnum(v, kRanges);
  } else if (name == "Options") {
    // The page range is always offered; a selection prints what the program draws.
    static const char* const kKnown[] = {"poPageNums", "poSelection", "poWarning"};
    (void)OptionsOf(v, kKnown);
  } else return TCommonDialog::SetLayoutProperty(name, v, events);
  return true;
}

void RegisterDialogClasses() {
  // The static flag makes repeated calls register the classes only once.
  static bool done = false;
  if (done) return;
  done = true;
  // Each factory builds the dialog with the given component as its owner.
  RegisterComponentClass("TOpenDialog", [](TComponent* o) { return new TOpenDialog(o); });
  RegisterComponentClass("TSaveDialog", [](TComponent* o) { return new TSaveDialog(o); });
  RegisterComponentClass("TFontDialog", [](TComponent* o) { return new TFontDialog(o); });
  RegisterComponentClass("TColorDialog", [](TComponent* o) { return new TColorDialog(o); });
  RegisterComponentClass("TPrintDialog", [](TComponent* o) { return new TPrintDialog(o); });
  RegisterComponentClass("TPrinterSetupDialog", [](TComponent* o) { return new TPrinterSetupDialog(o); });
}

}  // namespace platform
