// Reports on the desktop go through Qt's printing to the printer chosen in
// Print Setup; chosen as a file, they land there as a PDF of their pages.
#include <gtest/gtest.h>

#include <QPrintDialog>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/qt/gui.h"
#include "platform/qt/print.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/message.h"
#include "platform/rt/picture.h"
#include "platform/rt/report.h"
#include "support/temp_folder.h"

namespace {

using namespace rt;

class DesktopPrint : public TempFolderTest {
 protected:
  void TearDown() override {
    setPrinter({});
    TempFolderTest::TearDown();
  }
  qtui::GuiTestDriver d;
};

TEST_F(DesktopPrint, PrintSetupChoosesTheFileAReportIsPrintedInto) {
  const std::string out = dir + "/printed.pdf";
  setPrinter({{}, out});  // the dialog opens on the last choice
  std::atomic<bool> confirmed{false};
  PrintResult printed;
  long t = d.start("Print", [&] {
    confirmed = PRINTERDIALOG("Print Setup");
    enum { Line = 1, Name, Foot, PageNo };
    String<12> name;
    // Two details to a page, five details: three pages, each numbered.
    rt::Report r(REPORT("Names").at(1000, 1000, 6500, 500).controls({
        DETAIL(Line, {STRING(Name, "@s12").at(0, 0).use(name)}),
        FOOTER(Foot, {STRING(PageNo, "@n3").at(0, 0).pageNo()}),
    }));
    r.OPEN();
    for (int i = 1; i <= 5; ++i) {
      name = "Name" + std::to_string(i);
      r.PRINT(Line);
    }
    r.CLOSE();
    printed = r.printed();
  });
  ASSERT_TRUE(d.waitBox());
  bool accepted = false;
  qtui::Gui::instance()->now([&] {
    for (auto& dlg : qtui::Gui::instance()->dialogs())
      if (auto* pd = qobject_cast<QPrintDialog*>(dlg.data()); pd && pd->isVisible() && !accepted) {
        pd->accept();
        accepted = true;
      }
  });
  ASSERT_TRUE(accepted);
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(printer().file, out);
  ASSERT_TRUE(printed.ok) << printed.error;
  EXPECT_EQ(printed.where, out);
  std::string pdf = readFile(out);
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/Count 3"), std::string::npos);
  EXPECT_NE(pdf.find("/ExtGState"), std::string::npos);  // drawn by Qt, not by the runtime's own writer
}

// A PDF file is written as every file of a person's: its link kept, its
// mode kept, a read-only one refused, and nothing written at a name anyone
// could foresee (the name an earlier version wrote through, FILE.tmpPID.N).
TEST_F(DesktopPrint, APdfFileKeepsItsLinkAndModeAndNoPlantedNameIsWrittenThrough) {
  namespace fs = std::filesystem;
  writeFile(dir + "/real/out.pdf", "old");
  ::chmod((dir + "/real/out.pdf").c_str(), 0640);
  fs::create_symlink("real/out.pdf", dir + "/out.pdf");
  writeFile(dir + "/notes.txt", "notes");
  for (int n = 0; n < 4; ++n)
    fs::create_symlink("notes.txt", dir + "/out.pdf.tmp" + std::to_string(::getpid()) + "." + std::to_string(n));
  rt::PrintJob job;
  job.title = "Names";
  job.pages = {"Name1\nName2"};
  job.to.file = dir + "/out.pdf";
  rt::PrintResult r;
  qtui::Gui::instance()->now([&] { r = qtui::printPages(job); });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(fs::is_symlink(dir + "/out.pdf"));
  EXPECT_EQ(readFile(dir + "/real/out.pdf").substr(0, 5), "%PDF-");
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/real/out.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(readFile(dir + "/notes.txt") == "notes") << "the file a planted link names was written";

  ::chmod((dir + "/real/out.pdf").c_str(), 0444);
  const std::string before = readFile(dir + "/real/out.pdf");
  qtui::Gui::instance()->now([&] { r = qtui::printPages(job); });
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Access Denied"), std::string::npos) << r.error;
  EXPECT_EQ(readFile(dir + "/real/out.pdf"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/real"), {}), 1) << "nothing is left beside the file";
}

// A report in a face of its own is set in the installed face nearest to it,
// not in a monospaced one; one that asks for none stays monospaced.
TEST_F(DesktopPrint, AReportIsSetInTheNearestInstalledFace) {
  for (bool arial : {true, false}) {
    SCOPED_TRACE(arial);
    const std::string out = dir + (arial ? "/arial.pdf" : "/plain.pdf");
    setPrinter({{}, out});
    PrintResult printed;
    long t = d.start("Print", [&] {
      enum { Line = 1, Name };
      WindowDecl decl = REPORT("Names").at(1000, 1000, 6500, 500);
      if (arial) decl.font("Arial", 8);
      rt::Report r(decl.controls({DETAIL(Line, {STRING(Name, "Name").at(0, 0)})}));
      r.OPEN();
      r.PRINT(Line);
      r.CLOSE();
      printed = r.printed();
    });
    ASSERT_TRUE(d.waitThreadEnd(t));
    ASSERT_TRUE(printed.ok) << printed.error;
    const std::string pdf = readFile(out);
    // The faces the PDF embeds, by name: a monospaced one says so in its name.
    std::string faces;
    for (std::size_t at = pdf.find("/BaseFont /"); at != std::string::npos; at = pdf.find("/BaseFont /", at + 1))
      faces += pdf.substr(at + 11, pdf.find_first_of(" \n/>", at + 11) - at - 11) + " ";
    ASSERT_FALSE(faces.empty());
    std::string upper;
    for (char c : faces) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    const bool monospaced = upper.find("MONO") != std::string::npos || upper.find("COURIER") != std::string::npos;
    EXPECT_EQ(monospaced, !arial) << faces;
  }
}

}  // namespace
