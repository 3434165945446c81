// Report files: one layout whatever the stream, read back by an independent reader written
// from the layout tables (read_report_file.py), page links after given-up pages, strings,
// and the file printer playing recorded reports by range, in reverse and in copies, and
// refusing damaged files with clear errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "reports/file_printer.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "tests/reports/private_cups.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

namespace fs = std::filesystem;
using namespace reports::testing;

using Bytes = std::vector<std::uint8_t>;

fs::path Scratch() {
  fs::path dir = fs::path(BRIMVALE_BINARY_DIR) / "reports-files";
  fs::create_directories(dir);
  return dir;
}

// Three pages of text, a table row, a box and lines.
void ThreePages(TBaseReport* r) {
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) r->NewPage();
    r->SetFont("Arial", 12);
    r->PrintLn("Page " + std::to_string(page) + " of \xFD$RPCM10");
    r->SetBold(true);
    r->PrintLn("Bold heading");
    r->SetBold(false);
    r->SetTab(1, pjLeft, 2, 5, blAll, 20);
    r->SetTab(-1, pjRight, 2, 5, blAll, 0);
    r->PrintLn("cell one\tcell two");
    r->ClearTabs();
    r->Rectangle(1, 4, 3, 5);
    r->PrintCenter("centred", 4.25, 6);
    r->PrintBlock("block of words", 1, 5);
  }
}

void Configure(TBaseReport& r) {
  r.SetMarginLeft(1);
  r.SetMarginTop(1);
  r.SetTitle("Three pages");
  r.TotalPages = 3;
}

Bytes Record(TStreamMode mode, const std::string& file = {}, zip::TStream* user = nullptr,
             const std::function<void(TBaseReport*)>& body = ThreePages) {
  TReportFiler f(nullptr);
  Configure(f);
  f.StreamMode = mode;
  f.FileName = file;
  f.Stream = user;
  f.OnPrint = body;
  f.Execute();
  if (mode == smMemory) return f.MemoryBytes();
  if (mode == smUser) return static_cast<zip::TAbMemoryStream*>(user)->Data();
  std::ifstream in(f.FileName, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Where the first page's "P" stands in Record's file.
std::size_t FirstPageOffset() {
  return PageCountOffset("Three pages") + 2 + 2 + 2 + 4 * 6 + 1 + 2 + 1 + 1 + 2 * 4 + 1;
}
// From a page's "P" to its first record code.
constexpr std::size_t kPageRecordsAt = 19;

std::string ReadWithScript(const Bytes& bytes, const std::string& name) {
  fs::path file = Scratch() / name;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return RunProgram({"/usr/bin/python3", std::string(BRIMVALE_SOURCE_DIR) + "/tests/reports/read_report_file.py",
                     file.string()});
}

TEST(ReportFile, OneLayoutWhateverTheStream) {
  RecordingDevice rec;
  Bytes memory = Record(smMemory);
  std::string file = (Scratch() / "three.rpt").string();
  Bytes onDisk = Record(smFile, file);
  zip::TAbMemoryStream user;
  user.Data().assign(100000, 0xEE);  // longer than the report: nothing of it may remain
  Bytes inUser = Record(smUser, {}, &user);
  ASSERT_GT(memory.size(), 100u);
  EXPECT_EQ(memory, onDisk);
  EXPECT_EQ(memory, inUser);
  EXPECT_EQ(memory[0], 'Z');
  EXPECT_EQ(memory[1] | (memory[2] << 8), 2017);

  std::string read = ReadWithScript(memory, "three-read.rpt");
  EXPECT_EQ(read.substr(0, read.find('\n')), "pages 3 title=Three pages");
  EXPECT_NE(read.find("page 2 records="), std::string::npos) << read;
  // The macro stays in the file, to be filled in when the file is played.
  EXPECT_NE(read.find("texts=Page 3 of "), std::string::npos) << read;
  EXPECT_NE(read.find("$RPCM10|Bold heading|cell one|cell two|centred|block of words"), std::string::npos) << read;
  EXPECT_EQ(read.find("error"), std::string::npos) << read;
}

// A named report file is replaced whole when a run ends: a reader still holding the
// previous report reads it to the end, and a run that fails leaves a whole report of the
// pages it finished, with no private file of its own beside it.
TEST(ReportFile, NamedFileIsReplacedOnlyWhenTheRunEnds) {
  RecordingDevice rec;
  const fs::path dir = Scratch() / "replaced";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "recipe.rpt").string();
  const Bytes first = Record(smFile, file);
  zip::TAbFileStream reader(file, zip::fmOpenRead);

  const auto onePage = [](TBaseReport* r) { r->PrintLn("one page only"); };
  const Bytes second = Record(smFile, file, nullptr, onePage);
  ASSERT_NE(first, second);
  Bytes held(static_cast<std::size_t>(reader.Size()));
  reader.ReadBuffer(held.data(), reader.Size());
  EXPECT_EQ(held, first);

  const auto failing = [](TBaseReport* r) {
    r->PrintLn("a page finished");
    r->NewPage();
    r->PrintLn("half a page");
    throw std::runtime_error("disk gone");
  };
  EXPECT_THROW(Record(smFile, file, nullptr, failing), std::runtime_error);
  std::ifstream in(file, std::ios::binary);
  const std::string read = ReadWithScript(Bytes(std::istreambuf_iterator<char>(in), {}), "failed-read.rpt");
  EXPECT_EQ(read.substr(0, read.find('\n')), "pages 1 title=Three pages") << read;
  EXPECT_EQ(read.find("error"), std::string::npos) << read;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

// A report file written over another keeps that file's permission bits.
TEST(ReportFile, AReplacedFileKeepsItsPermissionBits) {
  RecordingDevice rec;
  const fs::path dir = Scratch() / "modes";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "recipe.rpt").string();
  for (const unsigned mode : {0640u, 0644u}) {
    std::ofstream(file) << "old report";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    Record(smFile, file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST(ReportFile, PagesOutsideTheRangeAndGivenUpPagesLeaveNothing) {
  RecordingDevice rec;
  TReportFiler f(nullptr);
  Configure(f);
  f.FirstPage = 2;
  f.LastPage = 2;
  f.OnPrint = ThreePages;
  f.Execute();
  std::string read = ReadWithScript(f.MemoryBytes(), "range.rpt");
  EXPECT_EQ(read.substr(0, read.find('\n')), "pages 1 title=Three pages") << read;
  EXPECT_NE(read.find("page 1 records="), std::string::npos) << read;  // numbered 1 in the file
  EXPECT_NE(read.find("texts=Page 2 of"), std::string::npos) << read;

  // Page 2 given up half way, and the last page given up: the links stay true.
  for (int abandoned : {2, 3}) {
    TReportFiler g(nullptr);
    Configure(g);
    g.OnPrint = [abandoned](TBaseReport* r) {
      for (int page = 1; page <= 3; ++page) {
        if (page > 1) r->NewPage();
        r->PrintLn("Kept " + std::to_string(page));
        if (page == abandoned) r->AbortPage();
      }
    };
    g.Execute();
    read = ReadWithScript(g.MemoryBytes(), "abandoned.rpt");
    EXPECT_EQ(read.substr(0, read.find('\n')), "pages 2 title=Three pages") << read;
    EXPECT_EQ(read.find("Kept " + std::to_string(abandoned)), std::string::npos) << read;
    EXPECT_EQ(read.find("error"), std::string::npos) << read;
  }
}

TEST(ReportFile, StringsAndPolygons) {
  RecordingDevice rec;
  std::string longText(300, 'x');
  Bytes bytes = Record(smMemory, {}, nullptr, [&](TBaseReport* r) {
    r->PrintLn(longText);
    r->Polygon({{300, 300}, {600, 300}, {450, 600}});
  });
  std::string read = ReadWithScript(bytes, "strings.rpt");
  EXPECT_NE(read.find("texts=" + longText), std::string::npos) << read.substr(0, 200);
  // Two-byte length of 300: (300 + 0xC000) >> 8, then 300 & 0xFF.
  std::string needle = std::string("\x18") + "\x00\x00\x00\x00";
  auto at = std::search(bytes.begin(), bytes.end(), longText.begin(), longText.end());
  ASSERT_NE(at, bytes.end());
  EXPECT_EQ(*(at - 2), 0xC1);
  EXPECT_EQ(*(at - 1), 300 & 0xFF);
  // The polygon: code 14, the word 2, three positions.
  std::vector<std::uint8_t> poly{14, 2, 0};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), poly.begin(), poly.end()), bytes.end());

  TReportFiler f(nullptr);
  f.OnPrint = [](TBaseReport* r) { r->PrintLn(std::string(16384, 'y')); };
  try {
    f.Execute();
    FAIL() << "a text longer than a report file can hold was taken";
  } catch (const EReportError& e) {
    EXPECT_NE(e.Message().find("too long for a report file"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(f.Printing());
}

// The file printer draws what printing the report directly draws.
TEST(ReportFile, PlayingAFileDrawsAsPrintingDirectly) {
  TRecordingPrinterSetup setup;
  setup.MaxCopies = 1;  // copies are made by repeating the pages
  RecordingDevice rec(setup);
  Bytes bytes = Record(smMemory);
  std::vector<std::vector<std::string>> direct;
  {
    TPrinterReport p(nullptr);
    Configure(p);
    p.OnPrint = ThreePages;
    p.Execute();
    direct = rec.Pages();
  }
  auto play = [&](int first, int last, int copies, const std::string& selection) {
    zip::TAbMemoryStream stream;
    stream.Data() = bytes;
    TFilePrinter fp(nullptr);
    fp.StreamMode = smUser;
    fp.Stream = &stream;
    fp.Selection = selection;
    fp.TotalPages = 3;
    fp.ExecuteCustom(first, last, copies);
    return rec.Pages();
  };
  auto texts = [](const std::vector<std::string>& page) {
    std::vector<std::string> out;
    for (const auto& t : TextCalls(page)) out.push_back(t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y));
    return out;
  };
  auto all = play(0, 0, 0, "");
  ASSERT_EQ(all.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(texts(all[i]), texts(direct[i])) << "page " << i + 1;
  EXPECT_EQ(CallsOf(all[0], "Rectangle"), CallsOf(direct[0], "Rectangle"));

  auto range = play(2, 9, 0, "");
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(texts(range[0]), texts(direct[1]));
  auto reversed = play(0, 0, 0, "1-3,R");
  ASSERT_EQ(reversed.size(), 3u);
  EXPECT_EQ(texts(reversed[0]), texts(direct[2]));
  EXPECT_EQ(texts(reversed[2]), texts(direct[0]));
  auto copies = play(1, 2, 2, "");
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_EQ(texts(copies[2]), texts(direct[0]));
  EXPECT_EQ(texts(copies[3]), texts(direct[1]));
}

// A text with formatting codes changes the font of whatever draws it; played from the file,
// what follows comes out in the font the report sets next, as when printing directly, and
// measuring the coded text records nothing.
TEST(ReportFile, AfterACodedTextTheFontTheReportSetsIsPlayed) {
  RecordingDevice rec;
  const auto body = [](TBaseReport* r) {
    r->SetFont("Times New Roman", 20);
    r->PrintLn("Before");
    r->PrintLn("Plain \x01" "B1\x02Z8\x04" "Coded");
    r->SetFont("Times New Roman", 20);
    r->PrintLn("After");
    r->PrintBlock("\x01" "I1\x04" "Block words", 1, 3);
    r->NewLine();
    r->SetFont("Times New Roman", 20);
    r->PrintLn("Last");
  };
  std::vector<std::string> direct;
  {
    TPrinterReport p(nullptr);
    Configure(p);
    p.OnPrint = body;
    p.Execute();
    direct = CallsOf(rec.Pages().at(0), "TextOut");
  }
  zip::TAbMemoryStream stream;
  {
    TReportFiler f(nullptr);
    Configure(f);
    f.StreamMode = smUser;
    f.Stream = &stream;
    f.OnPrint = body;
    f.Execute();
  }
  // Each attribute is recorded once before the coded text, however it was measured.
  const std::string file(stream.Data().begin(), stream.Data().end());
  const std::size_t coded = file.find("Plain \x01");
  ASSERT_NE(coded, std::string::npos);
  const std::size_t before = file.find("Before");
  const std::string between = file.substr(before, coded - before);
  EXPECT_EQ(between.find(std::string(1, char(rcFontBold)) + '\1'), std::string::npos)
      << "no bold record for measuring the coded text";
  stream.SetPosition(0);
  TFilePrinter player(nullptr);
  player.StreamMode = smUser;
  player.Stream = &stream;
  player.Execute();
  EXPECT_EQ(CallsOf(rec.Pages().at(0), "TextOut"), direct);
}

// Damaged files end with a clear error; the job is given up, nothing hangs.
TEST(ReportFile, DamagedFilesAreRefused) {
  RecordingDevice rec;
  Bytes good = Record(smMemory);
  std::size_t firstPage = FirstPageOffset();
  ASSERT_EQ(good[firstPage], 'P');
  auto play = [&](Bytes bytes) -> std::string {
    zip::TAbMemoryStream stream;
    stream.Data() = std::move(bytes);
    TFilePrinter fp(nullptr);
    fp.StreamMode = smUser;
    fp.Stream = &stream;
    try {
      fp.ExecuteCustom(0, 0, 0);
    } catch (const EReportError& e) {
      EXPECT_FALSE(RPDev().Printing());
      return e.Message();
    }
    return "played";
  };
  auto setLong = [](Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
  } cases[] = {
      {"header", [](Bytes& b) { b[0] = 'X'; }, "Unexpected header code found in report file."},
      {"cut short", [](Bytes& b) { b.resize(b.size() / 2); }, "Unexpected end of report file."},
      {"empty", [](Bytes& b) { b.clear(); }, "Unexpected end of report file."},
      {"next link to itself", [&](Bytes& b) { setLong(b, firstPage + 5, static_cast<std::int32_t>(firstPage)); },
       "Page links in report file are damaged."},
      {"next link outside", [&](Bytes& b) { setLong(b, firstPage + 5, 0x7FFFFFF0); },
       "Page links in report file are damaged."},
      {"record code", [&](Bytes& b) { b[firstPage + kPageRecordsAt] = 200; }, "Unexpected code found in report file."},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    EXPECT_EQ(play(bad), c.message) << c.what;
  }
  EXPECT_EQ(play(good), "played");
}

TFilePrinter* stopping = nullptr;

// Stopped while it plays (from the message pump, as a status window's Cancel stops it), the
// file printer gives the job up without an error and leaves the printer free.
TEST(ReportFile, PlayingStoppedOnPurposeEndsQuietly) {
  RecordingDevice rec;
  zip::TAbMemoryStream stream;
  stream.Data() = Record(smMemory);
  TFilePrinter fp(nullptr);
  fp.StreamMode = smUser;
  fp.Stream = &stream;
  stopping = &fp;
  SetReportMessagePump([] { stopping->Abort(); });
  EXPECT_NO_THROW(fp.ExecuteCustom(0, 0, 0));
  SetReportMessagePump(nullptr);
  EXPECT_TRUE(fp.Aborted());
  EXPECT_FALSE(RPDev().Printing());
}

TEST(ReportFile, TheHeadersOutputFileIsTakenOnlyWhenTheProgramChoseIt) {
  RecordingDevice rec;
  RPDev().SetOutputFile("/tmp/elsewhere.pdf");
  Bytes bytes = Record(smMemory);
  RPDev().SetOutputFile("");
  for (const std::string& allowed : {std::string(), std::string("/tmp/elsewhere.pdf")}) {
    zip::TAbMemoryStream stream;
    stream.Data() = bytes;
    TFilePrinter fp(nullptr);
    fp.StreamMode = smUser;
    fp.Stream = &stream;
    fp.AllowedOutputFile = allowed;
    fp.ExecuteCustom(0, 0, 0);
    EXPECT_EQ(rec.Service().JobOutputFile(), allowed);
    RPDev().SetOutputFile("");
  }
}

// The recorded paper source is taken unless the program keeps the printer's own setup; a
// source the printer does not offer (a file written without a printer) changes nothing.
// The recorded paper is taken either way.
TEST(ReportFile, TheHeadersPaperSourceIsTakenUnlessTheSetupIsKept) {
  RecordingDevice rec;  // bins "Upper" (1) and "Manual" (4); papers "Letter" (1) and "A4" (9)
  ASSERT_TRUE(RPDev().SelectBin("Manual", true));
  ASSERT_TRUE(RPDev().SelectPaper("A4", true));
  const Bytes recorded = Record(smMemory);
  Bytes unoffered = recorded;
  const std::size_t source = PageCountOffset("Three pages") + 2 + 2 + 2 + 4 * 6 + 1;
  unoffered[source] = 265 & 0xFF;
  unoffered[source + 1] = 265 >> 8;
  struct Case {
    const Bytes* file;
    bool keepSetup;
    int source;
  };
  for (const Case& c : {Case{&recorded, false, 4}, Case{&recorded, true, 1}, Case{&unoffered, false, 1}}) {
    ASSERT_TRUE(RPDev().SelectBin("Upper", true) || RPDev().DefaultSource() == 1);
    RPDev().SelectPaper("Letter", true);
    zip::TAbMemoryStream stream;
    stream.Data() = *c.file;
    TFilePrinter fp(nullptr);
    fp.StreamMode = smUser;
    fp.Stream = &stream;
    fp.KeepSetup = c.keepSetup;
    fp.ExecuteCustom(0, 0, 0);
    ASSERT_EQ(rec.Service().PageSettings().size(), 3u);
    for (const TRPDevMode& page : rec.Service().PageSettings()) {
      EXPECT_EQ(page.DefaultSource, c.source) << "keep setup " << c.keepSetup;
      EXPECT_EQ(page.PaperSize, 9) << "keep setup " << c.keepSetup;
    }
  }
}

}  // namespace
}  // namespace reports

#include "reports/file_preview.h"

namespace reports {
namespace {

struct PreviewRun {
  Bytes bytes;
  zip::TAbMemoryStream stream;
  TProportionalRecordingCanvas surface;
  int width = 0, height = 0;
  TFilePreview preview{nullptr};
  explicit PreviewRun(const Bytes& file) : bytes(file) {
    stream.Data() = bytes;
    preview.StreamMode = smUser;
    preview.Stream = &stream;
    preview.PageCanvas = [this](int w, int h) -> platform::TCanvas& {
      width = w;
      height = h;
      surface.Clear();
      return surface;
    };
  }
};

TEST(FilePreview, ZoomRulesAndFitting) {
  RecordingDevice rec;
  PreviewRun run(Record(smMemory));
  TFilePreview& p = run.preview;
  p.ViewWidth = 400;
  p.ViewHeight = 300;
  p.Start();
  struct Case {
    double asked, got;
  } cases[] = {{5, 10}, {250, 200}, {150, 150}};
  for (const auto& c : cases) {
    p.SetZoomFactor(c.asked);
    EXPECT_DOUBLE_EQ(p.ZoomFactor(), c.got) << c.asked;
  }
  p.SetZoomFactor(-2);  // fit the page's width: 400 pixels for 8.5 inches at 96 per inch
  EXPECT_NEAR(p.ZoomFactor(), 100.0 * 400 / (8.5 * 96), 1e-9);
  p.SetZoomFactor(-1);  // fit the whole page: its height decides
  EXPECT_NEAR(p.ZoomFactor(), 100.0 * 296 / (11 * 96), 1e-9);
  EXPECT_LE(run.height, 300);
  p.SetZoomFactor(195);
  p.ZoomIn();
  EXPECT_DOUBLE_EQ(p.ZoomFactor(), 200);
  p.SetShadowDepth(4);
  try {
    p.SetMonochrome(true);
    FAIL();
  } catch (const EReportError& e) {
    EXPECT_EQ(e.Message(), "Monochrome not allowed while shadows are in effect.\r\nChange ShadowDepth to 0 first");
  }
  EXPECT_FALSE(p.Monochrome());
  p.SetShadowDepth(0);
  p.SetMonochrome(true);
  EXPECT_THROW(p.SetShadowDepth(3), EReportError);
  EXPECT_EQ(p.ShadowDepth(), 0);
}

TEST(FilePreview, PagesAreDrawnAtTheZoomAndMovedThrough) {
  RecordingDevice rec;
  PreviewRun run(Record(smMemory));
  TFilePreview& p = run.preview;
  int changes = 0;
  p.OnPageChange = [&](TFilePreview*) { ++changes; };
  p.TotalPages = 3;
  p.Start();
  EXPECT_EQ(run.width, 816);
  EXPECT_EQ(run.height, 1056);
  auto first = TextCalls(run.surface.Calls());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].text, "Page 1 of 3");
  EXPECT_EQ(first[0].x, 96);  // the left margin, an inch at 96 pixels an inch
  p.PrevPage();  // on the first page: nothing
  EXPECT_EQ(p.CurrentPage(), 1);
  p.NextPage();
  p.NextPage();
  EXPECT_EQ(p.CurrentPage(), 3);
  p.NextPage();  // on the last page: nothing
  EXPECT_EQ(p.CurrentPage(), 3);
  EXPECT_EQ(TextCalls(run.surface.Calls())[0].text, "Page 3 of 3");
  p.SetZoomFactor(200);
  EXPECT_EQ(run.width, 1632);
  EXPECT_EQ(TextCalls(run.surface.Calls())[0].x, 192);
  EXPECT_EQ(changes, 4);
  p.Finish();
  TFilePreview none(nullptr);
  EXPECT_THROW(none.Start(), EReportError);
}

// One previewer shows one file, then another whose pages stand elsewhere: each from its
// own first page.
TEST(FilePreview, ASecondFileIsReadFromItsOwnPages) {
  RecordingDevice rec;
  PreviewRun run(Record(smMemory));
  TFilePreview& p = run.preview;
  p.Start();
  p.NextPage();
  p.NextPage();
  ASSERT_EQ(p.CurrentPage(), 3);
  p.Finish();
  run.stream.Data() = Record(smMemory, {}, nullptr, [](TBaseReport* r) {
    r->SetFont("Arial", 12);
    for (int i = 0; i < 40; ++i) r->PrintLn("a longer first page, line " + std::to_string(i));
    r->NewPage();
    r->PrintLn("second of two");
  });
  p.Start();
  EXPECT_EQ(p.CurrentPage(), 1);
  EXPECT_EQ(TextCalls(run.surface.Calls())[0].text, "a longer first page, line 0");
  p.NextPage();
  EXPECT_EQ(TextCalls(run.surface.Calls())[0].text, "second of two");
  p.Finish();
}

// A page that cannot be read ends the preview: its error is told once, the moves and zooms
// after it find nothing running, and the next start reads a file from a clean state.
TEST(FilePreview, APageThatCannotBeReadEndsThePreview) {
  RecordingDevice rec;
  Bytes bytes = Record(smMemory);
  const std::size_t first = FirstPageOffset();
  std::int32_t second = 0;
  for (int i = 3; i >= 0; --i) second = (second << 8) | bytes[first + 5 + i];  // the first page's next link
  ASSERT_EQ(bytes[second], 'P');
  bytes[second + kPageRecordsAt] = 200;
  PreviewRun run(bytes);
  TFilePreview& p = run.preview;
  p.Start();
  try {
    p.NextPage();
    FAIL() << "the damaged page was shown";
  } catch (const EReportError& e) {
    EXPECT_EQ(e.Message(), "Unexpected code found in report file.");
  }
  EXPECT_FALSE(p.Running());
  EXPECT_NO_THROW({
    p.NextPage();
    p.PrevPage();
    p.SetZoomFactor(150);
    p.PrintPage(1);
  });
  run.stream.Data() = Record(smMemory);
  p.Start();
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(TextCalls(run.surface.Calls())[0].text.substr(0, 9), "Page 1 of");
  p.Finish();
}

// Texts drawn on the surface whose text is `text`.
std::vector<TextCall> TextsOf(const std::vector<std::string>& calls, const std::string& text) {
  std::vector<TextCall> out;
  for (const TextCall& t : TextCalls(calls))
    if (t.text == text) out.push_back(t);
  return out;
}

TEST(FilePreview, RulersGridLinesAndSeveralPages) {
  RecordingDevice rec;
  PreviewRun run(Record(smMemory));
  TFilePreview& p = run.preview;
  p.TotalPages = 3;
  p.RulerType = rtBothIn;
  p.GridVert = 1;
  p.GridHoriz = 0.5;
  p.GridPen.Color = 0x00FF00;
  p.Start();
  // The rulers take 20 pixels at the left and the top; the page is drawn beside them.
  EXPECT_EQ(run.width, 20 + 816);
  EXPECT_EQ(run.height, 20 + 1056);
  EXPECT_EQ(p.PageLeft(), 20);
  auto calls = run.surface.Calls();
  ASSERT_EQ(TextsOf(calls, "Page 1 of 3").size(), 1u);
  EXPECT_EQ(TextsOf(calls, "Page 1 of 3")[0].x, 20 + 96);
  // Inch numbers: 1..8 along the top at every inch, 1..10 down the left (11 is the edge).
  auto ones = TextsOf(calls, "1");
  ASSERT_EQ(ones.size(), 2u);
  EXPECT_EQ(ones[0].x, 20 + 96 + 2);
  EXPECT_EQ(ones[1].y, 20 + 96 + 1);
  EXPECT_EQ(TextsOf(calls, "8").size(), 2u);
  EXPECT_EQ(TextsOf(calls, "10").size(), 1u);
  EXPECT_EQ(TextsOf(calls, "11").size(), 0u);
  EXPECT_NE(ones[0].font.find("font=Arial"), std::string::npos) << ones[0].font;
  // Ticks every 1/8 inch from the rulers' inner edges: 68 along the top, 88 down the side;
  // grid lines in their pen: 8 vertical every inch, 21 horizontal every half inch.
  int ticks = 0, grid = 0;
  for (const std::string& c : CallsOf(calls, "Line ")) {
    if (c.find("00FF00") != std::string::npos) ++grid;
    else if (c.find(",19 ") != std::string::npos || c.rfind("Line 19,", 0) == 0) ++ticks;
  }
  EXPECT_EQ(ticks, 68 + 88);
  EXPECT_EQ(grid, 8 + 21);

  // Centimetre ruler on top only: 21 numbers for 21.59 cm.
  p.RulerType = rtHorizCm;
  p.GridVert = p.GridHoriz = 0;
  p.RedrawPage();
  calls = run.surface.Calls();
  EXPECT_EQ(run.width, 816);
  EXPECT_EQ(TextsOf(calls, "21").size(), 1u);
  EXPECT_EQ(TextsOf(calls, "22").size(), 0u);

  // Two pages side by side with a margin: the second beside the first; on the last page
  // only it is drawn.
  p.RulerType = rtNone;
  p.PagesWide = 2;
  p.MarginPercent = 2;
  p.RedrawPage();
  const int m = 16;  // 2 % of 816 pixels, rounded
  EXPECT_EQ(run.width, m + 2 * (816 + m));
  calls = run.surface.Calls();
  ASSERT_EQ(TextsOf(calls, "Page 2 of 3").size(), 1u);
  EXPECT_EQ(TextsOf(calls, "Page 2 of 3")[0].x, m + 816 + m + 96);
  EXPECT_EQ(p.CurrentPage(), 1);
  p.PageInc = 2;
  p.NextPage();
  EXPECT_EQ(p.CurrentPage(), 3);
  calls = run.surface.Calls();
  EXPECT_EQ(TextsOf(calls, "Page 3 of 3").size(), 1u);
  EXPECT_TRUE(TextsOf(calls, "Page 1 of 3").empty());
  p.Finish();
}

}  // namespace
}  // namespace reports
