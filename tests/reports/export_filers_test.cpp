// The RTF and HTML writers: what each writes for text, fonts, tabs, shapes and its document
// frame; escaping; the stream modes, and that a failed run leaves no document and no
// scratch file behind. Recording print service: Letter paper, 300 dpi.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <stdexcept>

#include "platform/base/folders.h"
#include "reports/html_filer.h"
#include "reports/memo_buf.h"
#include "reports/rtf_filer.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

namespace fs = std::filesystem;
using testing::NoPrinters;
using testing::RecordingDevice;

// Copies the bytes one for one, so the checks compare the raw output.
std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Runs one RTF export into memory on a recording device and returns the document. Margins of 1
// inch make every position a multiple of 1440 twips. setup runs after the margins and before the
// body is attached.
std::string Rtf(const std::function<void(TBaseReport*)>& body, const std::function<void(TRTFFiler&)>& setup = {}) {
  RecordingDevice rec;
  TRTFFiler r(nullptr);
  r.StreamMode = smMemory;
  r.SetMarginLeft(1);
  r.SetMarginTop(1);
  if (setup) setup(r);
  r.OnPrint = body;
  r.Execute();
  return Text(r.MemoryBytes());
}

// The HTML counterpart of Rtf; only the left margin is set.
std::string Html(const std::function<void(TBaseReport*)>& body,
                 const std::function<void(TRPHTMLFiler&)>& setup = {}) {
  RecordingDevice rec;
  TRPHTMLFiler r(nullptr);
  r.StreamMode = smMemory;
  r.SetMarginLeft(1);
  if (setup) setup(r);
  r.OnPrint = body;
  r.Execute();
  return Text(r.MemoryBytes());
}

// Counts matches that do not overlap: the search resumes after each match, so "aa" in "aaaa"
// counts 2.
std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

// Scratch files ("RP…") of the work folder.
std::size_t ScratchFiles() {
  // rfind("RP", 0) == 0 tests for the prefix only, without scanning the rest of the name.
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(platform::WorkFolder()))
    if (e.path().filename().string().rfind("RP", 0) == 0) ++n;
  return n;
}

// Braces and backslashes get a backslash, and a tab becomes \tab followed by a blank. Bytes over
// 127 become \' plus two hex digits. Each CR LF, lone LF or lone CR becomes \line plus a blank, so
// the next word stays apart.
TEST(RtfFiler, EscapesWhatRtfWouldReadAsMarkup) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a{b}", "a\\{b\\}"},
      {"back\\slash", "back\\\\slash"},
      {"x\ty", "x\\tab y"},
      {"Cr\xE8me br\xFBl\xE9" "e", "Cr\\'e8me br\\'fbl\\'e9e"},
      // A pasted line break breaks the line; the words on either side stay apart.
      {"line\r\nend", "line\\line end"},
      {"one\ntwo\rthree\r\n", "one\\line two\\line three\\line "},
  };
  for (const auto& c : cases) EXPECT_EQ(TRTFFiler::Escape(c.in), c.out) << c.in;
}

// Fonts enter the table in order of first use as \f0 and \f1. Letter paper is 8.5 x 1440 = 12240
// by 11 x 1440 = 15840 twips. The sizes appear as \fs20 and \fs28 because RTF counts half-points.
// A single \page comes before the second page's text.
TEST(RtfFiler, WritesFrameFontsPageSetupAndParagraphs) {
  std::string doc = Rtf([](TBaseReport* r) {
    r->SetFont("Arial", 10);
    r->PrintLn("a{b}");
    r->SetFont("Times New Roman", 14);
    r->SetBold(true);
    r->PrintCenter("Title", 4.25, r->YPos());
    r->NewLine();
    r->NewPage();
    r->SetFont("Arial", 10);
    r->PrintLn("second page");
  });
  ASSERT_EQ(doc.rfind("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0\\fprq0 Arial;}{\\f1\\fcharset0\\fprq0 Times New Roman;}}", 0),
            0u)
      << doc;
  EXPECT_EQ(doc.back(), '}');
  EXPECT_NE(doc.find("\\paperw12240\\paperh15840\\margl1440"), std::string::npos) << doc;
  // Each paragraph restates the whole character state: font, size, bold, italic, underline, strike
  // and sub- or superscript.
  EXPECT_NE(doc.find("\\pard\\ql \\f0\\fs20\\b0\\i0\\ul0\\strike0\\nosupersub a\\{b\\}\\par "), std::string::npos) << doc;
  EXPECT_NE(doc.find("\\pard\\qc \\f1\\fs28\\b\\i0\\ul0\\strike0\\nosupersub Title"), std::string::npos) << doc;
  EXPECT_EQ(Count(doc, "\\page "), 1u);
  EXPECT_LT(doc.find("\\page "), doc.find("second page"));
  EXPECT_EQ(Count(doc, "\\landscape"), 0u);
}

TEST(RtfFiler, LandscapeIsWrittenOnceAfterTheMargins) {
  // The comma operator runs both PrintLn calls in one statement.
  std::string doc = Rtf([](TBaseReport* r) { r->PrintLn("one"), r->PrintLn("two"); },
                        [](TRTFFiler& f) { f.SetOrientation(poLandScape); });
  // Landscape is written only once for a two-line document, and it comes after \margb.
  EXPECT_EQ(Count(doc, "\\landscape"), 1u);
  EXPECT_LT(doc.find("\\margb"), doc.find("\\landscape"));
}

// 0.6 x 1440 = 864, 3.5 x 1440 = 5040 and 5.5 x 1440 = 7920. The centre and right stops carry \tqc
// and \tqr before their \tx.
TEST(RtfFiler, TabStopsAreMeasuredFromTheLeftMargin) {
  std::string doc = Rtf([](TBaseReport* r) {
    r->SetTab(1.5, pjLeft, 2, 10, blNone, 0);     // cell 1.5..3.5 in, text from 1.6 in
    r->SetTab(3.5, pjCenter, 2, 10, blNone, 0);   // centred at 4.5 in
    r->SetTab(5.5, pjRight, 1, 10, blNone, 0);    // right at 6.5 in
    r->PrintTab("left");
    r->PrintTab("mid");
    r->PrintTab("right");
    r->NewLine();
  });
  // Margin 1 inch: 0.6, 3.5 and 5.5 inches from it.
  EXPECT_NE(doc.find("\\tx864\\tqc\\tx5040\\tqr\\tx7920"), std::string::npos) << doc;
  EXPECT_EQ(Count(doc, "\\tab "), 3u) << doc;
  EXPECT_LT(doc.find("left"), doc.find("mid"));
}

// Codes between kCodeStart and kCodeEnd change the formatting inside a line: B1 turns bold on and
// B0 turns it off. At each code the full character state is written again.
TEST(RtfFiler, CodedTextChangesTheFormattingWhereTheCodesStand) {
  const std::string bold = std::string(1, kCodeStart) + "B1" + kCodeEnd;
  const std::string plain = std::string(1, kCodeStart) + "B0" + kCodeEnd;
  std::string doc = Rtf([&](TBaseReport* r) { r->PrintLn("plain " + bold + "heavy" + plain + " again"); });
  const std::size_t heavy = doc.find("heavy");
  ASSERT_NE(heavy, std::string::npos);
  EXPECT_NE(doc.find("plain \\f0\\fs20\\b\\i0\\ul0\\strike0\\nosupersub heavy"), std::string::npos) << doc;
  // The double blank is the control word's delimiter followed by the text's own leading blank.
  EXPECT_NE(doc.find("\\b0\\i0\\ul0\\strike0\\nosupersub  again"), std::string::npos) << doc;
}

// Shapes become \do objects placed against the page, measured in twips. The rectangle from (1,2)
// to (3,2.5) inches is at x 1440, y 2880, with size 2880 x 720. The red pen gives \dplinecor255
// and width 2. The blue brush is the fill background, over a white foreground, with pattern 1.
TEST(RtfFiler, ShapesBecomeDrawingObjectsOnThePage) {
  std::string doc = Rtf([](TBaseReport* r) {
    r->SetPen(platform::clRed, platform::TPenStyle::psDash, 2, platform::TPenMode::pmCopy);
    r->SetBrush(platform::clBlue, platform::TBrushStyle::bsSolid);
    r->Rectangle(1, 2, 3, 2.5);
    r->MoveTo(1, 1);
    r->LineTo(2, 1);
    r->Ellipse(4, 4, 5, 5);
    r->TextRect(1, 6, 3, 7, 1, 6, "in a {box}");
  });
  EXPECT_NE(doc.find("{\\*\\do\\dolock\\dobxpage\\dobypage\\dprect\\dpx1440\\dpy2880\\dpxsize2880\\dpysize720"
                     "\\dplinedash\\dplinecor255\\dplinecog0\\dplinecob0\\dplinew2"
                     "\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr0\\dpfillbgcg0\\dpfillbgcb255\\dpfillpat1}"),
            std::string::npos)
      << doc;
  // The line from (1,1) to (2,1) is an object 1440 twips wide, and its end points are measured
  // from the object's origin.
  EXPECT_NE(doc.find("\\dpline\\dpx1440\\dpy1440\\dpxsize1440\\dpysize0\\dpptx0\\dppty0\\dpptx1440\\dppty0"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("\\dpellipse\\dpx5760\\dpy5760"), std::string::npos);
  EXPECT_NE(doc.find("\\dptxbx\\dptxbxmar20"), std::string::npos);
  // The text box content is escaped and closes its paragraph inside the box group.
  EXPECT_NE(doc.find("in a \\{box\\}\\par}}\\dplinehollow"), std::string::npos) << doc;
}

// Without printers each writer throws its own message. A user stream mode with no stream set
// throws kStreamNil, and the filer is not left printing.
TEST(ExportFilers, ReportTheirErrorsByName) {
  {
    NoPrinters none;
    TRTFFiler rtf(nullptr);
    rtf.StreamMode = smMemory;
    try {
      rtf.Execute();
      ADD_FAILURE() << "no error without printers";
    } catch (const EReportError& e) {
      EXPECT_STREQ(e.what(), kRtfNoPrinters);
    }
    TRPHTMLFiler html(nullptr);
    try {
      html.Execute();
      ADD_FAILURE() << "no error without printers";
    } catch (const EReportError& e) {
      EXPECT_STREQ(e.what(), kHtmlNoPrinters);
    }
  }
  // The NoPrinters scope has ended, so this recording device is the only one in place.
  RecordingDevice rec;
  TRTFFiler rtf(nullptr);
  rtf.StreamMode = smUser;
  rtf.OnPrint = [](TBaseReport* r) { r->PrintLn("x"); };
  try {
    rtf.Execute();
    ADD_FAILURE() << "no error for a missing stream";
  } catch (const EReportError& e) {
    EXPECT_STREQ(e.what(), kStreamNil);
  }
  EXPECT_FALSE(rtf.Printing());
}

// A run that fails leaves neither the document nor a scratch file; one that works replaces
// the old file whole.
TEST(ExportFilers, AFailedRunLeavesTheOldFileAndNoScratch) {
  RecordingDevice rec;
  // The folder is emptied first so that files from an earlier test run do not count.
  const std::string dir = std::string(BRIMVALE_BINARY_DIR) + "/export-files";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A work folder of this test's own: other tests running beside it make scratch files too.
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  // Restore puts XDG_RUNTIME_DIR back however the test ends; had chooses between setting the old
  // value and unsetting the variable.
  struct Restore {
    std::string value;
    bool had;
    ~Restore() {
      if (had) ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
      else ::unsetenv("XDG_RUNTIME_DIR");
    }
  } restore{previous ? previous : "", previous != nullptr};
  ::setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
  // The count is taken after the switch, so it reads the same folder as the final check.
  const std::size_t scratchBefore = ScratchFiles();
  // Writes an old document, runs the export with a body that may throw, swallows that
  // runtime_error and returns what the file holds afterwards.
  auto run = [&](TBaseReport& report, const std::string& name, bool fail) {
    report.OnPrint = [fail](TBaseReport* r) {
      r->PrintLn("new text");
      if (fail) throw std::runtime_error("cancelled");
    };
    // The temporary ofstream closes at the end of the statement, before Execute opens the file.
    std::ofstream(name) << "old document";
    try {
      report.Execute();
    } catch (const std::runtime_error&) {
    }
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  TRTFFiler rtf(nullptr);
  rtf.FileName = dir + "/out.rtf";
  // A run whose body throws leaves "old document" in place; a run that works replaces it.
  EXPECT_EQ(run(rtf, rtf.FileName, true), "old document");
  EXPECT_NE(run(rtf, rtf.FileName, false).find("new text\\par"), std::string::npos);
  TRPHTMLFiler html(nullptr);
  html.FileName = dir + "/out.htm";
  EXPECT_EQ(run(html, html.FileName, true), "old document");
  EXPECT_NE(run(html, html.FileName, false).find("new text"), std::string::npos);
  // After four runs no ".tmp" file is left beside the document and no extra RP file is left in the
  // work folder.
  EXPECT_FALSE(fs::exists(rtf.FileName + ".tmp"));
  EXPECT_EQ(ScratchFiles(), scratchBefore);
}

// An export written over a file keeps that file's permission bits (umask 022 would give
// the new file 0644).
TEST(ExportFilers, AnOverwrittenFileKeepsItsPermissionBits) {
  RecordingDevice rec;
  const std::string dir = std::string(BRIMVALE_BINARY_DIR) + "/export-modes";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A mask of 022 would give a new file 0644, which differs from both modes tried. The earlier
  // mask is put back at the end.
  const mode_t savedMask = ::umask(022);
  TRTFFiler rtf(nullptr);
  TRPHTMLFiler html(nullptr);
  // Each writer overwrites a 0600 file and a 0640 file. st_mode & 07777 keeps the permission,
  // setuid, setgid and sticky bits.
  for (TExportReport* report : std::initializer_list<TExportReport*>{&rtf, &html})
    for (const unsigned mode : {0600u, 0640u}) {
      const std::string name = dir + "/out" + std::to_string(mode);
      std::ofstream(name) << "old document";
      ASSERT_EQ(::chmod(name.c_str(), mode), 0);
      report->OnPrint = [](TBaseReport* r) { r->PrintLn("new text"); };
      report->FileName = name;
      report->Execute();
      struct stat st {};
      ASSERT_EQ(::stat(name.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << name << (report == &rtf ? " (RTF)" : " (HTML)");
    }
  ::umask(savedMask);
}

// Point sizes map to HTML font sizes 1 to 7. Up to 8 points gives 1, and 10, 12, 14, 18 and 24 are
// the upper ends of sizes 2 to 6. Anything above 24 gives 7.
TEST(HtmlFiler, SizeCodesFollowThePointSize) {
  const struct {
    double points;
    int code;
  } cases[] = {{6, 1}, {8, 1}, {9, 2}, {10, 2}, {11, 3}, {12, 3}, {13, 4}, {14, 4},
               {15, 5}, {18, 5}, {19, 6}, {24, 6}, {25, 7}, {30, 7}};
  for (const auto& c : cases) EXPECT_EQ(TRPHTMLFiler::SizeCode(c.points), c.code) << c.points;
}

// The title and the text both go through escaping of &, <, > and double quotes. The declared
// charset is windows-1252, and every line ends with CR LF.
TEST(HtmlFiler, HeadTitleAndTextAreEscaped) {
  std::string doc = Html([](TBaseReport* r) {
    r->SetFont("Arial", 10);
    r->PrintLn("<script>alert(\"x\")</script> & more");
  }, [](TRPHTMLFiler& f) { f.SetTitle("Pies & <Tarts>"); });
  EXPECT_EQ(doc.rfind("<html>\r\n\r\n<head>\r\n  <meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=windows-1252\">\r\n  <title>Pies &amp; &lt;Tarts&gt;</title>\r\n</head>\r\n\r\n<body>",
                      0),
            0u)
      << doc;
  EXPECT_NE(doc.find("<font size=\"2\">&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more</font>"),
            std::string::npos)
      << doc;
  // No raw "<script" is left anywhere in the document.
  EXPECT_EQ(doc.find("<script"), std::string::npos);
  EXPECT_TRUE(doc.ends_with("\r\n\r\n</body>\r\n</html>\r\n"));

  // Without a title there is no head section, and the encoding is declared all the same;
  // a title given while the pages are made is the page's.
  std::string untitled = Html([](TBaseReport* r) { r->PrintLn("x"); }, [](TRPHTMLFiler& f) { f.SetTitle(" "); });
  // A blank title counts as none, so the meta tag stands alone between <html> and <body>.
  EXPECT_EQ(untitled.rfind("<html>\r\n\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                           "charset=windows-1252\">\r\n\r\n<body>\r\n\r\n",
                           0),
            0u)
      << untitled;
  EXPECT_EQ(untitled.find("<head>"), std::string::npos) << untitled;
  EXPECT_EQ(untitled.find("</head>"), std::string::npos) << untitled;
  EXPECT_EQ(untitled.find("<title>"), std::string::npos) << untitled;
  // setup runs before Execute, so by the time the body runs, filer points at the live writer. A
  // PageTitle set during the run is written out, with its windows-1252 bytes unchanged.
  TRPHTMLFiler* filer = nullptr;
  std::string named = Html([&](TBaseReport* r) {
    r->PrintLn("x");
    filer->PageTitle = "Cr\xE8me Br\xFBl\xE9" "e, the family's own";
  }, [&](TRPHTMLFiler& f) { filer = &f; });
  EXPECT_NE(named.find("<title>Cr\xE8me Br\xFBl\xE9" "e, the family's own</title>"), std::string::npos) << named;
}

// Text past the last tab stop is one more cell of the row, and a text that starts with a tab
// starts in the first cell, in both writers.
TEST(ExportFilers, TabbedTextKeepsItsCells) {
  // Two stops make two cells. The leading tab puts "first" in cell one, and "beyond", past the
  // last stop, goes into an extra cell with no width.
  const auto body = [](TBaseReport* r) {
    r->SetTab(1.5, pjLeft, 2, 10, blNone, 0);
    r->SetTab(3.5, pjLeft, 2, 10, blNone, 0);
    r->Print("\tfirst\tsecond\tbeyond");
    r->NewLine();
    r->Print("one\ttwo");
    r->NewLine();
  };
  const std::string html = Html(body);
  // Cell widths are in pixels at 96 per inch, so a 2-inch cell is 192.
  EXPECT_NE(html.find("<td align=\"left\" width=\"192\"><font size=\"2\">first</font>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td><font size=\"2\">beyond</font>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td align=\"left\" width=\"192\"><font size=\"2\">one</font>"), std::string::npos) << html;
  // Nothing but cells inside a row.
  for (std::size_t row = html.find("<tr>"); row != std::string::npos; row = html.find("<tr>", row + 1)) {
    // A row's text runs up to the first </tr> after its <tr>.
    const std::size_t end = html.find("</tr>", row);
    EXPECT_EQ(html.substr(row, end - row).find("<p"), std::string::npos) << html.substr(row, end - row);
  }
  // An empty cell is written as "&nbsp;", CR LF, "</td>". Its absence shows that no cell was left
  // empty.
  EXPECT_EQ(html.find("&nbsp;\r\n</td>"), std::string::npos) << "no cell passed over empty: " << html;

  const std::string rtf = Rtf(body);
  // A tab for each cell (first, second; one, two) and one before the text past the stops.
  EXPECT_EQ(Count(rtf, "\\tab "), 5u) << rtf;
  // The leading tab comes before the first font state, so "first" sits after a tab.
  EXPECT_LT(rtf.find("\\tab \\f0"), rtf.find("first")) << rtf;
  EXPECT_NE(rtf.find("one"), std::string::npos);
  // rfind finds the last tab, which stands before "two".
  EXPECT_LT(rtf.find("one"), rtf.rfind("\\tab ")) << "one before the tab to two: " << rtf;
}

// The lines a memo wraps into stay one paragraph of the RTF with their blanks between them.
TEST(RtfFiler, AMemoParagraphKeepsTheBlanksAtItsWraps) {
  // The memo runs from 1 to 2.2 inches, a width of 1.2 inches, so this sentence wraps several
  // times.
  const std::string words = "when it is printed the words of a long paragraph stay apart at every wrap of the memo";
  const std::string doc = Rtf([&](TBaseReport* r) {
    TMemoBuf memo;
    memo.BaseReport = r;
    memo.PrintStart = 1;
    memo.PrintEnd = 2.2;
    memo.SetData(words);
    r->PrintMemo(memo, 0, false);
  });
  // The document's text: control words, groups and line ends taken out.
  std::string text = std::regex_replace(doc.substr(doc.find("\\margb")), std::regex("\\\\[a-z]+-?[0-9]* ?|[{}\r\n]"), "");
  // The regex removes control words with an optional number and their delimiter blank, plus braces
  // and line ends, starting from \margb. Finding the sentence whole shows that every wrap kept its
  // blank.
  EXPECT_NE(text.find(words), std::string::npos) << text;
  // A single \par means the wrapped lines stay one paragraph instead of ending one by one.
  EXPECT_EQ(Count(doc, "\\par "), 1u) << "one paragraph: " << doc;
}

// Bold and italic open outermost, Courier New text is wrapped in <pre>, and 30 points is size 7.
// With UseTrueType the face is named in the font tag ahead of the size.
TEST(HtmlFiler, FontTagsNestAndFaceComesWithTrueType) {
  std::string doc = Html([](TBaseReport* r) {
    r->SetFont("Courier New", 30);
    r->SetBold(true);
    r->SetItalic(true);
    r->PrintLn("code");
  });
  EXPECT_NE(doc.find("<b><i> <pre><font size=\"7\">code</font></pre></i></b>"), std::string::npos) << doc;
  std::string face = Html([](TBaseReport* r) {
    r->SetFont("Courier New", 8);
    r->PrintLn("code");
  }, [](TRPHTMLFiler& f) { f.UseTrueType = true; });
  EXPECT_NE(face.find("<font face=\"Courier New\"  size=\"1\">code</font>"), std::string::npos) << face;
}

// The first tabbed line opens an outer one-row table whose 48-pixel spacer cell covers the half
// inch from the margin to the 1.5-inch stop. The rows go in an inner table. An empty PrintTab
// writes "&nbsp;". After ClearTabs, a plain line closes both tables before "after".
TEST(HtmlFiler, TabsBecomeTableCellsAndALineWithoutTabsClosesTheTable) {
  std::string doc = Html([](TBaseReport* r) {
    r->SetTab(1.5, pjLeft, 2, 10, blNone, 0);
    r->SetTab(3.5, pjRight, 1, 10, blAll, 0);
    r->PrintTab("first");
    r->PrintTab("");  // passed over
    r->NewLine();
    r->PrintTab("again");
    r->PrintTab("end");
    r->NewLine();
    r->ClearTabs();
    r->PrintLn("after");
  });
  const std::string table = "\r\n<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n<tr>\r\n\r\n"
                            "<td width=\"48\">\r\n&nbsp;</td>\r\n<td>\r\n\r\n"
                            "\r\n<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n";
  EXPECT_NE(doc.find(table), std::string::npos) << doc;
  EXPECT_NE(doc.find("<tr>\r\n<td align=\"left\" width=\"192\"><font size=\"2\">first</font>\r\n</td>\r\n"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("<td align=\"left\" width=\"96\">&nbsp;\r\n</td></tr>"), std::string::npos) << doc;
  EXPECT_NE(doc.find("<td align=\"right\" width=\"96\"><font size=\"2\">end</font>\r\n</td></tr>"),
            std::string::npos)
      << doc;
  // The three <tr> are the outer table's single row and the two tab rows.
  EXPECT_EQ(Count(doc, "<tr>"), 3u);  // the outer table's and two rows
  const std::size_t close = doc.find("</table>\r\n\r\n</td>\r\n</tr>\r\n</table>\r\n");
  ASSERT_NE(close, std::string::npos) << doc;
  EXPECT_LT(close, doc.find("after"));
}

// The template's lines before the token come first. The token is replaced by the body, which
// begins with CR LF, and the lines after it follow. None of the filer's own frame is written.
TEST(HtmlFiler, TemplateLinesStandAroundTheBody) {
  const std::string dir = std::string(BRIMVALE_BINARY_DIR) + "/export-template";
  fs::create_directories(dir);
  // Binary mode writes the CR LF endings exactly as given.
  std::ofstream(dir + "/page.htm", std::ios::binary)
      << "<html><body>\r\n<h1>Mine</h1>\r\n<div>[[REPORT]]</div>\r\n<p>foot</p>\r\n</body></html>\r\n";
  std::string doc = Html([](TBaseReport* r) { r->PrintData("BODY"); }, [&](TRPHTMLFiler& f) {
    f.ReplaceFileName = dir + "/page.htm";
    f.ReplaceToken = "[[REPORT]]";
  });
  EXPECT_EQ(doc, "<html><body>\r\n<h1>Mine</h1>\r\n<div>\r\nBODY</div>\r\n<p>foot</p>\r\n</body></html>\r\n");
}

TEST(HtmlFiler, PrintDataIsCopiedUnchanged) {
  // PrintData text is not escaped and sits between blank lines inside <body>.
  std::string doc = Html([](TBaseReport* r) { r->PrintData("<B>as is</B>"); });
  EXPECT_NE(doc.find("<body>\r\n\r\n<B>as is</B>\r\n\r\n</body>"), std::string::npos) << doc;
}

}  // namespace
}  // namespace reports
