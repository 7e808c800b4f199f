#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/rt/picture.h"
#include "platform/rt/report.h"

namespace {

using namespace rt;

TEST(Report, BandsRenderToTextPagesAndPdf) {
  enum { Head = 1, Title, Line, Name, Count, Foot, PageNo };
  String<12> name;
  long count = 0, page = 1;
  // A page body of one inch: six lines, of which the footer takes one.
  Report r(REPORT("Dictionary").at(1000, 1000, 6500, 1000).controls({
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

  auto dir = std::filesystem::temp_directory_path() / ("lm_report_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "dict.pdf").string();
  ASSERT_TRUE(r.writePdf(path));
  std::ifstream f(path, std::ios::binary);
  std::string onDisk((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(onDisk, pdf);
  std::filesystem::remove_all(dir);
}

}  // namespace
