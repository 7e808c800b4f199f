#include "editor/langfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lmta_fixture.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"

namespace {

using namespace lmta;
using Rows = std::vector<std::string>;

class LmtaLangFile : public LmtaTest {};

TEST_F(LmtaLangFile, OpensATypeFileSortedWithIconsAndSavesTheWholeQueueInItsPlace) {
  std::string path = dir + "/data/app.ltf";
  writeTypeFile(path, {{"Open", "O", "Ouvrir", "O", "Text"},
                       {"Close", "", "", "", "WinTitle"},
                       {"Close", "C", "Fermer", "F", "MenuItem"},
                       {"Odd", "", "", "", "Window"}});
  chooseFile(path);
  OpenLangFile();
  ASSERT_EQ(LangFileLoaded, 1);
  EXPECT_EQ(LangFile.layout(), TypeLayout);
  // Sorted by text, then type; an unknown type becomes a String.
  EXPECT_EQ(queueRows(), (Rows{"Close|C|Fermer|F|MenuItem|3", "Close||||WinTitle|7", "Odd||||String|1",
                               "Open|O|Ouvrir|O|Text|5"}));
  EXPECT_EQ(rt::GETINI("Setup", "LastFile", "", dir + "/lmta.INI"), path);
  EXPECT_EQ(rt::GETINI("Setup", "LastType", "", dir + "/lmta.INI"), "2");
  EXPECT_EQ(rt::PATH(), dir);  // the folder the dialog started in is left again

  // Nothing changed: the file is not written at all, so the type read as a
  // String stays as it is stored.
  const Rows stored = typeFileRows(path);
  ASSERT_EQ(stored[2], "Odd||||Window");
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(typeFileRows(path), stored);

  LangFileQueue.GET(2);
  LangFileQueue.Replacement = "Fermeture";
  LangFileQueue.PUT();
  LangFileQueue.GET(4);
  LangFileQueue.DELETE();
  LangFileChanged = 1;
  ASSERT_TRUE(SaveLangFile());
  EXPECT_EQ(LangFileChanged, 0);
  EXPECT_EQ(typeFileRows(path), (Rows{"Close|C|Fermer|F|MenuItem", "Close||Fermeture||WinTitle", "Odd||||String"}));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(LmtaLangFile, AStringFileLoadsWithBlankKeysAndTypesAndSavesOnlyItsTwoFields) {
  std::string path = dir + "/app.str";
  writeStringFile(path, {{"&Open", "&Ouvrir"}});
  chooseFile(path);
  OpenLangFile();
  ASSERT_EQ(LangFile.layout(), StringLayout);
  EXPECT_EQ(queueRows(), (Rows{"&Open||&Ouvrir|||1"}));
  EXPECT_EQ(rt::GETINI("Setup", "LastType", "", dir + "/lmta.INI"), "1");

  LangFileQueue.GET(1);
  LangFileQueue.Replacement = "O&uvrir";
  LangFileQueue.RepHotKey = "u";
  LangFileQueue.PUT();
  LangFileChanged = 1;
  ASSERT_TRUE(SaveLangFile());
  STRFILE_FILE f;
  f.writeName = path;
  ASSERT_TRUE(rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone));
  rt::SET(f);
  ASSERT_TRUE(rt::NEXT(f));
  EXPECT_EQ(f.rec.Replacement.clip(), "O&uvrir");
  EXPECT_FALSE(rt::NEXT(f));
  rt::CLOSE(f);
}

TEST_F(LmtaLangFile, TypesThatBothReadAsStringBecomeOneEntryKeepingATranslation) {
  std::string path = dir + "/app.ltf";
  writeTypeFile(path, {{"Save", "", "", "", "Window"}, {"Save", "", "Enregistrer", "", "String"},
                       {"Save", "", "Sauver", "", "Frame"}});
  chooseFile(path);
  OpenLangFile();
  EXPECT_EQ(queueRows(), (Rows{"Save||Enregistrer||String|1"}));
  EXPECT_EQ(LangFileChanged, 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("2 entries"), std::string::npos) << boxes()[0];
  ASSERT_TRUE(SaveLangFile());
  EXPECT_EQ(typeFileRows(path), (Rows{"Save||Enregistrer||String"}));
}

TEST_F(LmtaLangFile, AFailedSaveLeavesTheFileAsItWasAndKeepsTheChange) {
  std::string path = dir + "/app.ltf";
  writeTypeFile(path, {{"Open", "", "Ouvrir", "", "Text"}});
  chooseFile(path);
  OpenLangFile();
  LangFileQueue.GET(1);
  LangFileQueue.Replacement = "Ouvrez";
  LangFileQueue.PUT();
  LangFileChanged = 1;
  // The new file cannot be made beside the old one.
  std::filesystem::create_directory(path + ".new");
  EXPECT_FALSE(SaveLangFile());
  EXPECT_EQ(LangFileChanged, 1);
  EXPECT_EQ(typeFileRows(path), (Rows{"Open||Ouvrir||Text"}));
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().rfind("File Error: Error re-creating LangFile:", 0), 0u) << boxes().back();
  EXPECT_NE(boxes().back().find("as it was"), std::string::npos);

  std::filesystem::remove(path + ".new");
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(typeFileRows(path), (Rows{"Open||Ouvrez||Text"}));
}

TEST_F(LmtaLangFile, AFileOfNeitherLayoutIsRefused) {
  std::string path = dir + "/notes.ltf";
  writeFile(path, "just some text\r\n");
  chooseFile(path);
  OpenLangFile();
  EXPECT_EQ(LangFileLoaded, 0);
  EXPECT_FALSE(LangFile.bound());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].substr(0, 26), "Language File Open Error: ");
}

}  // namespace
