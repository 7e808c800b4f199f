#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/rt/error.h"
#include "platform/rt/locale.h"
#include "platform/rt/picture.h"
#include "platform/rt/date.h"
#include "platform/rt/string.h"
#include "support/ends_in_time.h"
#include "support/temp_folder.h"

namespace {

class LocaleFile : public TempFolderTest {
  void TearDown() override {
    rt::resetLocale();
    TempFolderTest::TearDown();
  }
};

// An environment file as the environment utility writes it (CRLF, quoted
// month lists, a collating line whose first double quote is doubled).
TEST_F(LocaleFile, EnvironmentFileFeedsCaseMonthsButtonsAndMessages) {
  writeFile(dir + "/deu.env",
            "CLACOLSEQ=WINDOWS\r\n"
            "CLAAMPM=vorm.,nachm.\r\n"
            "CLAMONTH=\"Januar\",\"Februar\",\"M\xe4rz\",\"April\",\"Mai\",\"Juni\",\"Juli\",\"August\","
            "\"September\",\"Oktober\",\"November\",\"Dezember\"\r\n"
            "CLAMON=\"Jan\",\"Feb\",\"M\xe4r\",\"Apr\",\"Mai\",\"Jun\",\"Jul\",\"Aug\",\"Sep\",\"Okt\",\"Nov\",\"Dez\"\r\n"
            "CLACASE=WINDOWS\r\n"
            "CLABUTTON=OK,&Ja,&Nein,&Abbrechen,&Wiederholen,&Ignorieren,Abbrechen,&Hilfe\r\n"
            "ClaMsg2=Datei nicht gefunden.\r\n");
  ASSERT_TRUE(rt::LOCALE(std::string_view(".\\deu.env")));
  EXPECT_EQ(rt::FORMAT(rt::DATE(3, 5, 2024), "@D4"), "M\xe4rz 5, 2024");
  EXPECT_EQ(rt::amText(), "vorm.");
  EXPECT_EQ(rt::buttonText(rt::StdButton::No), "&Nein");
  EXPECT_EQ(rt::errorText(rt::err::NoFile), "Datei nicht gefunden.");
  EXPECT_EQ(rt::UPPER("\xe4"), "\xc4");
}

TEST_F(LocaleFile, MissingFileSetsTheErrorAndChangesNothing) {
  EXPECT_FALSE(rt::LOCALE(std::string_view("nothere.env")));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoFile);
  EXPECT_EQ(rt::monthName(1), "January");
}

// What is no file is refused at once: a FIFO is not waited on, a device not
// read without end.
TEST_F(LocaleFile, AFileThatIsNotARegularFileIsRefused) {
  std::filesystem::create_directory("folder.env");
  ASSERT_EQ(::mkfifo("fifo.env", 0644), 0);
  for (const char* name : {"folder.env", "fifo.env", "/dev/zero"}) {
    SCOPED_TRACE(name);
    // In a child, so that a read that hangs fails the test instead.
    EXPECT_EQ(exitStatusInTime([&] {
                const bool loaded = rt::LOCALE(std::string_view(name));
                return loaded ? 99 : static_cast<int>(rt::ERRORCODE());
              }),
              rt::err::NoAccess);
  }
}

}  // namespace
