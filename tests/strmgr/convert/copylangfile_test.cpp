// A new language file out of a project's file: the lookups, their
// accelerators and types, without the translations; the project's file and
// an existing target are never left half-written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/abc/process.h"
#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/trace.h"
#include "platform/rt/windowbackend.h"
#include "strmgr/convert/convert_fixture.h"
#include "strmgr/procs/processes/copylangfile.h"

namespace {

class CopyLangFile : public ConvertTest {
 protected:
  CopyLangFile() { ownDataFiles = false; }

  // Runs the copy of the project whose language file is `project` on a
  // thread of its own, as the project browse does; gives the response.
  long copy(const std::string& langFile) {
    long response = -1;
    long t = driver.start("PRO:CopyLangFile", [&] {
      lm::PROJECTS->rec.RESOURCEFILENAME = langFile;
      lm::PRO_COPYLANGFILE();
      response = lm::GLOBALRESPONSE;
    });
    EXPECT_TRUE(driver.waitThreadEnd(t));
    return response;
  }
  static std::vector<Entry> entriesOf(const std::string& file) {
    lm::G_LANGFILE = file;
    return entries();
  }
  static void addEntriesTo(const std::string& file, const std::vector<Entry>& list) {
    lm::G_LANGFILE = file;
    addEntries(list);
  }
  static rt::DialogAnswer chosen(const std::string& file) {
    rt::DialogAnswer a;
    a.result = 1;
    a.file = file;
    return a;
  }
  static rt::DialogAnswer cancelled() { return {}; }
  std::vector<rt::DialogKind> kinds() const {
    std::vector<rt::DialogKind> out;
    for (const auto& c : responder->calls()) out.push_back(c.kind);
    return out;
  }

  // In key order.
  const std::vector<Entry> project{{"@d6", "", "@d6.", "", "Picture"},
                                   {"Open file", "", "Datei öffnen", "", "String"},
                                   {"Save", "S", "Sichern", "S", "Text"}};
  rt::TestDriver driver;
};

// The project's language file is named relative to the test's folder (the
// current one), as a user may type it, so that the name fits the project's
// field however long the folder is; the save dialog answers with full paths.

TEST_F(CopyLangFile, TheNewFileHasEveryLookupAndNoTranslation) {
  runLoaded([&] {
    lm::G_LTFEXT = "ltf";
    const std::string source = "proj/app.ltf", target = dir + "/out/fr.ltf";
    std::filesystem::create_directories(dir + "/proj");
    std::filesystem::create_directories(dir + "/out");
    addEntriesTo(source, project);
    addEntriesTo(target, {{"Old", "", "Vieux", "", "String"}});
    responder->script(rt::BUTTON_OK, rt::DialogKind::Message);
    responder->script(chosen(target), rt::DialogKind::FileDialog);
    EXPECT_EQ(copy(source), abc::RequestCompleted);

    EXPECT_EQ(lm::G_LANGFILE.clip(), target);
    EXPECT_EQ(entriesOf(target), (std::vector<Entry>{{"@d6", "", "", "", "Picture"},
                                                     {"Open file", "", "", "", "String"},
                                                     {"Save", "S", "", "", "Text"}}));
    EXPECT_EQ(entriesOf(source).size(), 3u);
    EXPECT_EQ(entriesOf(source).back().replacement, "Sichern");
    auto calls = responder->calls();
    ASSERT_EQ(calls.size(), 2u) << "the confirmation and the save dialog, nothing else";
    EXPECT_EQ(calls[0].text, "This procedure will create a new Language Translation File (LTF).");
    EXPECT_EQ(calls[1].title, "Save File");
    EXPECT_EQ(calls[1].file, "*.ltf");
    EXPECT_EQ(calls[1].folder, dir + "/proj");
    EXPECT_EQ(calls[1].extensions, "Language File|*.ltf|All|*.*");
    EXPECT_EQ(rt::PATH(), dir) << "the dialog starts in the project's folder, which is left again";
  });
}

// Every way out before the writing leaves the project's file with its
// translations and makes no other file.
TEST_F(CopyLangFile, RefusedOrCancelledCopiesChangeNothing) {
  struct Case {
    const char* name;
    std::string project;                                   // the project's language file
    std::vector<std::pair<rt::DialogAnswer, rt::DialogKind>> answers;
    std::vector<rt::DialogKind> shown;
    const char* box;                                       // how the box that refused begins
  };
  using K = rt::DialogKind;
  auto ok = [](long button) {
    rt::DialogAnswer a;
    a.result = button;
    return a;
  };
  runLoaded([&] {
    lm::G_LTFEXT = "ltf";
    // The dialog starts in the project's folder and names the project's own
    // file by its full path.
    const std::string source = "proj/app.ltf";
    std::filesystem::create_directories("proj");
    const Case cases[] = {
        {"confirmation cancelled", source, {{ok(rt::BUTTON_CANCEL), K::Message}}, {K::Message}, nullptr},
        {"the project's own file", source,
         {{ok(rt::BUTTON_OK), K::Message}, {chosen(dir + "/proj/app.ltf"), K::FileDialog}, {cancelled(), K::FileDialog}},
         {K::Message, K::FileDialog, K::Message, K::FileDialog}, "The target file is the source file"},
        {"a folder that is not there, then Retry", source,
         {{ok(rt::BUTTON_OK), K::Message}, {chosen(dir + "/none/fr.ltf"), K::FileDialog},
          {ok(rt::BUTTON_RETRY), K::Message}, {cancelled(), K::FileDialog}},
         {K::Message, K::FileDialog, K::Message, K::FileDialog}, "An error occured opening this file"},
        {"a project without a language file", "", {{ok(rt::BUTTON_OK), K::Message}}, {K::Message, K::Message},
         "Cannot open the file"},
    };
    addEntriesTo(source, project);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      responder->clear();
      for (const auto& [answer, kind] : c.answers) responder->script(answer, kind);
      EXPECT_EQ(copy(c.project), abc::RequestCancelled);
      EXPECT_EQ(kinds(), c.shown);
      if (c.box) {
        auto calls = responder->calls();
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& r) { return r.text.rfind(c.box, 0) == 0; }));
      }
      EXPECT_EQ(entriesOf(source), project);
      std::vector<std::string> files;
      for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
        if (f.path().extension() == ".ltf") files.push_back(f.path().lexically_relative(dir).string());
      EXPECT_EQ(files, std::vector<std::string>{"proj/app.ltf"});
      EXPECT_FALSE(std::filesystem::exists(dir + "/none"));
    }
  });
}

// Cancel on the progress window: the copy of the entries read so far is
// written only when the user says so; No leaves the chosen target as it was.
TEST_F(CopyLangFile, ACancelledWalkAsksBeforeWritingAPartialCopy) {
  runLoaded([&] {
    lm::G_LTFEXT = "ltf";
    const std::string source = "app.ltf", target = dir + "/fr.ltf";
    std::vector<Entry> many;
    for (int i = 0; i < 500; ++i) many.push_back({"Entry " + std::to_string(1000 + i), "", "", "", "String"});
    addEntriesTo(source, many);
    addEntriesTo(target, {{"Old", "", "Vieux", "", "String"}});
    // Cancel is pressed when the first entry has been read. Each slice of
    // the walk ends with its record, so the Cancel is taken before the next.
    std::atomic<int> read{0};
    // Put back however the run ends: the sink refers to this frame.
    struct Restore {
      ~Restore() {
        abc::ReportManager::SliceEndsForTest = nullptr;
        rt::setBackend(nullptr);
        rt::setTraceSink({});
      }
    } restore;
    rt::setTraceSink([&](std::string_view line) {
      if (line != "Adding Langfile Queue" || ++read != 1) return;
      for (const rt::WindowRef& w : rt::openWindows())
        if (w.thread() == rt::THREAD()) {
          rt::UserInput in;
          in.event = rt::EVENT_Accepted;
          in.feq = abc::ReportManager::Progress_Cancel;
          rt::postInput(w, in);
        }
    });
    abc::ReportManager::SliceEndsForTest = [](long) { return true; };
    rt::setBackend(std::make_shared<rt::HeadlessBackend>());
    for (long answer : {rt::BUTTON_NO, rt::BUTTON_YES}) {
      SCOPED_TRACE(answer == rt::BUTTON_NO ? "No" : "Yes");
      read = 0;
      responder->clear();
      responder->script(rt::BUTTON_OK, rt::DialogKind::Message);
      if (answer == rt::BUTTON_YES) {
        responder->script(rt::BUTTON_YES, rt::DialogKind::Message);
        responder->script(chosen(target), rt::DialogKind::FileDialog);
      }
      const long response = copy(source);
      auto calls = responder->calls();
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(calls[1].caption, "Create New File");
      EXPECT_EQ(calls[1].defaultButton, rt::BUTTON_NO);
      const auto written = entriesOf(target);
      if (answer == rt::BUTTON_NO) {
        EXPECT_EQ(response, abc::RequestCancelled);
        EXPECT_EQ(calls.size(), 2u) << "no dialog after No";
        EXPECT_EQ(written, (std::vector<Entry>{{"Old", "", "Vieux", "", "String"}}));
      } else {
        EXPECT_EQ(response, abc::RequestCompleted);
        EXPECT_GT(written.size(), 0u);
        EXPECT_LT(written.size(), many.size());
        EXPECT_EQ(written.front(), many.front());
      }
    }
  });
}

}  // namespace
