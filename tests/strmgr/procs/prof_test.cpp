// The project form: its flags, its answer to a view, and the language-file buttons.
#include "strmgr/procs/utilities/prof.h"

#include "forms_program.h"
#include "platform/abc/equates.h"
#include "platform/rt/event.h"
#include "strmgr/procs/utilities/datapaths.h"
#include "support/field_fits.h"

namespace {

using namespace lm;

enum { PROJECT = 4, BUTTON3, BUTTON4, RESOURCEFILENAME = 8, PICTURES = 11, ACTIONMESSAGE, OK, CANCEL };

class ProjectForm : public FormsProgram {
 protected:
  // A stored project with these flags, read into the buffer; its number.
  static long storeProject(unsigned long flags, const std::string& name = "Demo") {
    RELATE_PROJECTS->Open();
    ACCESS_PROJECTS->PrimeRecord();
    PROJECTS->rec.PROJECT = name;
    PROJECTS->rec.RESOURCEFILENAME = "demo.ltf";
    PROJECTS->rec.FLAGS = flags;
    EXPECT_EQ(ACCESS_PROJECTS->Insert(), abc::Level_Benign);
    long id = PROJECTS->rec.PROID;
    RELATE_PROJECTS->Close();
    return id;
  }
  static PRO_RECORD storedProject(long id) {
    RELATE_PROJECTS->Open();
    PROJECTS->rec.PROID = id;
    EXPECT_EQ(ACCESS_PROJECTS->Fetch(PROJECTS->KPROID), abc::Level_Benign);
    PRO_RECORD r = PROJECTS->rec;
    RELATE_PROJECTS->Close();
    return r;
  }
  // The form on the stored project, on its own thread.
  long startOn(long id, long request) {
    return start("UT:ProF", request, [id] {
      RELATE_PROJECTS->Open();
      PROJECTS->rec.PROID = id;
      ACCESS_PROJECTS->Fetch(PROJECTS->KPROID);
      UT_PROF();
      RELATE_PROJECTS->Close();
    });
  }
};

TEST_F(ProjectForm, ConfirmingSavesTheFlagsAsExactlyTheirPictureBit) {
  struct Case {
    unsigned long flags;
    bool toggle;  // the picture box is clicked
    unsigned long saved;
  } cases[] = {{0x21, false, 0x20}, {0x0F, false, 0}, {0x0F, true, 0x20}, {0x20, true, 0}};
  run([&] {
    UT_SETFILEPATHS();
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.toggle ? ", toggled" : ""));
      long id = storeProject(c.flags, "Demo " + std::to_string(&c - cases));
      long t = startOn(id, abc::ChangeRecord);
      rt::WindowRef w = d.waitWindow("UT:ProF");
      ASSERT_TRUE(w);
      EXPECT_EQ(w.get(ACTIONMESSAGE, rt::PROP_Text), "Changing a Record");
      EXPECT_EQ(w.getLong(PICTURES, rt::PROP_Checked), (c.flags & 0x20) ? 1 : 0);
      // The two entries that name the project stand out, though neither is required.
      EXPECT_EQ(w.getLong(PROJECT, rt::PROP_Background), 8421631);
      EXPECT_EQ(w.getLong(RESOURCEFILENAME, rt::PROP_Background), 8421631);
      if (c.toggle) {
        ASSERT_TRUE(d.press(w, PICTURES));
      }
      ASSERT_TRUE(d.press(w, OK));
      ASSERT_TRUE(d.waitThreadEnd(t));
      EXPECT_EQ(response, abc::RequestCompleted);
      EXPECT_EQ(static_cast<unsigned long>(storedProject(id).FLAGS), c.saved);
    }
  });
}

TEST_F(ProjectForm, AViewAnswersCancelledWhateverTheUserDoes) {
  run([&] {
    UT_SETFILEPATHS();
    long id = storeProject(0);
    for (bool closeBox : {false, true}) {
      long t = startOn(id, abc::ViewRecord);
      rt::WindowRef w = d.waitWindow("UT:ProF");
      ASSERT_TRUE(w);
      EXPECT_EQ(w.get(ACTIONMESSAGE, rt::PROP_Text), "View Record");
      EXPECT_EQ(w.getLong(OK, rt::PROP_Hide), 1);
      ASSERT_TRUE(closeBox ? d.close(w) : d.press(w, CANCEL));
      ASSERT_TRUE(d.waitThreadEnd(t));
      EXPECT_EQ(response, abc::RequestCancelled);
    }
  });
}

TEST_F(ProjectForm, NewLanguageFileActsOnAPressAndATooLongNameIsRefused) {
  // The dialog gives full paths; the first one chosen must fit the field.
  const std::string first = dir + "/first.ltf";
  if (!fitsField(first, decltype(PRO_RECORD::RESOURCEFILENAME)::size))
    GTEST_SKIP() << "the temporary folder is too long for the project's language file field";
  run([&] {
    UT_SETFILEPATHS();
    G_LTFEXT = "ltf";
    long id = storeProject(0);
    const std::string longFile = dir + "/" + std::string(70, 'n') + ".ltf";
    d.dialogs().script(chosen(first), rt::DialogKind::FileDialog);
    d.dialogs().script(chosen(longFile), rt::DialogKind::FileDialog);
    long t = startOn(id, abc::ChangeRecord);
    rt::WindowRef w = d.waitWindow("UT:ProF");
    ASSERT_TRUE(w);
    // Tabbing onto the button creates nothing.
    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, BUTTON4));
    EXPECT_TRUE(calls().empty());
    ASSERT_TRUE(d.press(w, BUTTON4));
    EXPECT_EQ(rt::CLIP(w.get(RESOURCEFILENAME, rt::PROP_ScreenText)), first);
    // A name longer than the record's field is refused, not cut; the file is
    // chosen and open all the same.
    ASSERT_TRUE(d.press(w, BUTTON4));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Path Too Long: ", 0), 0u) << boxes()[0];
    EXPECT_EQ(rt::CLIP(w.get(RESOURCEFILENAME, rt::PROP_ScreenText)), first);
    // Cancelling the form leaves the last file chosen, open.
    ASSERT_TRUE(d.press(w, CANCEL));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCancelled);
    EXPECT_EQ(G_LANGFILE.clip(), longFile);
    EXPECT_EQ(G_LANGFILEISOPEN, 1);
    EXPECT_EQ(storedProject(id).RESOURCEFILENAME.clip(), "demo.ltf");
  });
}

}  // namespace
