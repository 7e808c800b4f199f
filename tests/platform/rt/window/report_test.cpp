#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "platform/rt/message.h"
#include "platform/rt/picture.h"
#include "platform/rt/report.h"
#include "support/temp_folder.h"

namespace {

using namespace rt;

// Closing a report prints it: each test has its own per-user folder.
class Report : public TempFolderTest {
 protected:
  void TearDown() override {
    setPrinter({});
    setResponder(nullptr);
    TempFolderTest::TearDown();
  }
};

TEST_F(Report, BandsRenderToTextPagesAndPdf) {
  enum { Head = 1, Title, Line, Name, Count, Foot, PageNo };
  String<12> name;
  long count = 0, page = 1;
  // A page body of one inch: six lines, of which the footer takes one.
  rt::Report r(REPORT("Dictionary").at(1000, 1000, 6500, 1000).controls({
      HEADER(Head, {STRING(Title, "Dictionary").at(0, 0)}),
      DETAIL(Line, {STRING(Name, "@s12").at(0, 0).use(name), STRING(Count, "@n5").at(2000, 0, 1000).use(count).right()}),
      FOOTER(Foot, {STRING(PageNo, "@n3").at(0, 0).use(page)}),
  }));
  EXPECT_EQ(r.get(0, PROP_Type), "26");
  EXPECT_EQ(r.getLong(0, PROP_NextField, Head), Title);
  r.OPEN();
  for (int i = 1; i <= 6; ++i) {
    name = "Item" + std::to_string(i);
    count = i * 100;
    if (i == 5) page = 2;  // the footer shows the variable as it is when the page ends
    r.PRINT(Line);
  }
  r.CLOSE();
  auto pages = r.pages();
  ASSERT_EQ(pages.size(), 2u);
  auto line = [](std::string_view left, std::string_view right) {
    std::string l(left);
    l.resize(30 - right.size(), ' ');
    return l + std::string(right);
  };
  std::string want1 = "Dictionary\n" + line(FORMAT("Item1", "@s12"), FORMAT(100L, "@n5")) + "\n" +
                      line(FORMAT("Item2", "@s12"), FORMAT(200L, "@n5")) + "\n" +
                      line(FORMAT("Item3", "@s12"), FORMAT(300L, "@n5")) + "\n" +
                      line(FORMAT("Item4", "@s12"), FORMAT(400L, "@n5")) + "\n" + CLIP(FORMAT(2L, "@n3"));
  EXPECT_EQ(pages[0], want1);
  EXPECT_EQ(pages[1].substr(0, 11), "Dictionary\n");
  EXPECT_EQ(r.text(), pages[0] + "\f" + pages[1]);

  std::string pdf = r.pdf();
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("(Dictionary) Tj"), std::string::npos);
  // Every offset in the cross-reference table points at its object.
  std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  ASSERT_EQ(pdf.substr(xref, 4), "xref");
  std::regex entry("(\\d{10}) 00000 n ");
  int obj = 1;
  for (auto it = std::sregex_iterator(pdf.begin() + static_cast<long>(xref), pdf.end(), entry);
       it != std::sregex_iterator(); ++it, ++obj)
    EXPECT_EQ(pdf.substr(std::stoul((*it)[1]), std::to_string(obj).size() + 6), std::to_string(obj) + " 0 obj");
  EXPECT_EQ(obj, 8);  // catalog, pages, font, and a page and its contents for each page

  std::string path = dir + "/dict.pdf";
  ASSERT_TRUE(r.writePdf(path));
  EXPECT_EQ(readFile(path), pdf);
}

// On paper a report in a face of its own has each string where it is
// declared across the line, in the nearest standard face, and its lines drawn;
// its text pages are as any report's.
TEST_F(Report, AReportInAFacePlacesItsStringsAndDrawsItsLines) {
  enum { Head = 1, NameTitle, CountTitle, Rule, Line, Name, Count };
  String<12> name("Ann");
  long count = 100;
  auto report = [&](std::optional<std::string_view> face) {
    // Six and a half inches between one-inch margins: drawn at full size.
    WindowDecl decl = REPORT("Counts").at(1000, 1000, 6500, 1000);
    if (face) decl.font(*face, 8);
    auto r = std::make_unique<rt::Report>(decl.controls({
        HEADER(Head, {STRING(NameTitle, "Name").at(0, 0), STRING(CountTitle, "Count").at(3000, 0),
                      LINE(Rule).at(0, 200, 6500, 0)}),
        DETAIL(Line, {STRING(Name, "@s12").at(0, 0).use(name), STRING(Count, "@n5").at(2000, 0, 1000).use(count).right()}),
    }));
    r->OPEN();
    r->PRINT(Line);
    r->CLOSE();
    return r;
  };
  auto arial = report("Arial");
  // The line keeps the text line it stands on, so the detail starts below it.
  std::string detail = "Ann";
  detail.resize(25, ' ');
  EXPECT_EQ(arial->pages(), std::vector<std::string>({"Name                          Count\n\n" + detail + FORMAT(100L, "@n5")}));
  const std::string pdf = arial->pdf();
  EXPECT_NE(pdf.find("/BaseFont /Helvetica "), std::string::npos);
  // Points from the page's foot: the body's corner is at 72, 720; a string's
  // baseline four fifths of its 8 points below its top.
  EXPECT_NE(pdf.find("BT /F1 8 Tf 288.00 713.60 Td (Count) Tj ET"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("0.5 w 72.00 705.60 m 540.00 705.60 l S"), std::string::npos) << "the rule under the titles";
  // The detail two text lines down; "  100" ends where its box does (at 288
  // points), Helvetica's blank and digits being 278 and 556 thousandths wide.
  EXPECT_NE(pdf.find("BT /F1 8 Tf 72.00 689.60 Td (Ann) Tj ET"), std::string::npos);
  EXPECT_NE(pdf.find("BT /F1 8 Tf 270.21 689.60 Td (  100) Tj ET"), std::string::npos);

  for (std::optional<std::string_view> face : {std::optional<std::string_view>(), {"Courier New"}}) {
    auto mono = report(face);
    EXPECT_EQ(mono->pages(), arial->pages());
    EXPECT_NE(mono->pdf().find("/BaseFont /Courier "), std::string::npos) << face.value_or("none");
  }
}

// Three details to a page, and a footer "Page n" through a PAGENO string.
std::unique_ptr<rt::Report> pagedReport(std::string_view title, String<12>& name) {
  enum { Head = 1, Title, Line, Name, Foot, Caption, PageNo };
  auto r = std::make_unique<rt::Report>(REPORT(title).at(1000, 1000, 6500, 5000 / 6.0).controls({
      HEADER(Head, {STRING(Title, "Names").at(0, 0)}),
      DETAIL(Line, {STRING(Name, "@s12").at(0, 0).use(name)}),
      FOOTER(Foot, {STRING(Caption, "Page").at(0, 0), STRING(PageNo, "@n_3").at(500, 0).pageNo()}),
  }));
  r->OPEN();
  for (int i = 1; i <= 7; ++i) {
    name = "Name" + std::to_string(i);
    r->PRINT(Line);
  }
  return r;
}

TEST_F(Report, PagesCarryTheirNumbersAndCloseSendsThemToThePrinter) {
  String<12> name;
  auto r = pagedReport("Names: a/b", name);
  r->CLOSE();
  auto pages = r->pages();
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    std::string foot = pages[i].substr(pages[i].rfind('\n') + 1);
    EXPECT_EQ(foot, "Page " + CLIP(FORMAT(static_cast<long>(i + 1), "@n_3")));
  }
  // Nothing chosen in Print Setup and no printer here: a new PDF named after
  // the report in the per-user folder, a second one beside the first.
  ASSERT_TRUE(r->printed().ok) << r->printed().error;
  EXPECT_EQ(r->printed().where, dir + "/home/Printed/Names_ a_b.pdf");
  EXPECT_EQ(readFile(r->printed().where), r->pdf());
  EXPECT_NE(r->pdf().find("/Count 3"), std::string::npos);
  EXPECT_NE(r->pdf().find("(Page) Tj"), std::string::npos);
  EXPECT_NE(r->pdf().find("(" + CLIP(FORMAT(3L, "@n_3")) + ") Tj"), std::string::npos);
  auto again = pagedReport("Names: a/b", name);
  again->CLOSE();
  EXPECT_EQ(again->printed().where, dir + "/home/Printed/Names_ a_b (2).pdf");

  // A file chosen in Print Setup takes every report from then on.
  auto responder = std::make_shared<HeadlessResponder>();
  setResponder(responder);
  DialogAnswer chosen;
  chosen.result = 1;
  chosen.printer = Printer{{}, dir + "/out.pdf"};
  responder->script(chosen, DialogKind::PrinterDialog);
  ASSERT_TRUE(PRINTERDIALOG("Print Setup"));
  EXPECT_EQ(printer().file, dir + "/out.pdf");
  auto third = pagedReport("Names", name);
  third->CLOSE();
  ASSERT_TRUE(third->printed().ok);
  EXPECT_EQ(readFile(dir + "/out.pdf"), third->pdf());

  // Cancelled, the choice stays; a read-only target is left as it was.
  responder->script(0, DialogKind::PrinterDialog);
  EXPECT_FALSE(PRINTERDIALOG());
  EXPECT_EQ(printer().file, dir + "/out.pdf");
  writeFile(dir + "/out.pdf", "old");
  ::chmod((dir + "/out.pdf").c_str(), 0444);
  auto fourth = pagedReport("Names", name);
  fourth->CLOSE();
  EXPECT_FALSE(fourth->printed().ok);
  EXPECT_FALSE(fourth->printed().error.empty());
  EXPECT_EQ(readFile(dir + "/out.pdf"), "old");
}

}  // namespace
