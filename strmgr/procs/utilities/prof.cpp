/*
 * Runs the project form over the current PROJECTS record through FormProcedure. FormProcedure
 * drives the insert, change or view request and the window's accept, completion and cancel events.
 * The entries bind straight to the record's fields. The pictures box is the exception: it edits a
 * separate byte, which is set from PRO:FLAGS when the window opens and turned back into the flag
 * only when an insert or change completes. The two language-file buttons go through UT_SELECTFILE
 * on G:LANGFILE and copy the chosen name into the record when it fits.
 */
#include "strmgr/procs/utilities/prof.h"

#include "platform/rt/event.h"

#include "strmgr/procs/utilities/fileselector.h"
#include "strmgr/procs/utilities/formprocedure.h"
#include "strmgr/procs/utilities/lmsmu.h"

namespace lm {

namespace {

// The picture extraction bit of PRO:FLAGS; the form keeps no other bit.
constexpr unsigned long kPictures = 0x20;

struct ProF : FormProcedure {
  // Control ids in declaration order, from SHEET1 = 1 to CANCEL = 14; the constructor hands OK,
  // CANCEL and ACTIONMESSAGE to FormProcedure.
  enum {
    SHEET1 = 1, TAB1, PROJECT_PROMPT, PROJECT, BUTTON3, BUTTON4, RESOURCEFILENAME_PROMPT, RESOURCEFILENAME,
    TAGGEDFILES, CLEARFILE, PICTURES, ACTIONMESSAGE, OK, CANCEL
  };
  // A reference into the PROJECTS buffer; the entries' use() binds to it, so the form edits that
  // record in place.
  PRO_RECORD& rec = PROJECTS->rec;
  // The box's own byte, 0 or 1, standing between the box and PRO:FLAGS: flags 21h show the box
  // ticked, and confirming then saves 20h.
  rt::BYTE pictures = 0;
  rt::Window w{
      rt::WINDOW("Project Name and Processing")
          .at(0, 0, 300, 236)
          .center()
          .controls({
              rt::SHEET(SHEET1,
                        {rt::TAB(TAB1, "Project and Language File",
                                 {
                                     rt::GROUP(0, "Project Set",
                                               {
                                                   rt::PROMPT(0,
                                                              "Enter a name for a set of source code files.  "
                                                              "Typically this would be a set for all source files in "
                                                              "an application (including Mult-DLL applications).")
                                                       .at(12, 30, 276, 20),
                                                   rt::PROMPT(PROJECT_PROMPT, "&Project:").at(12, 54),
                                                   rt::ENTRY(PROJECT, "@s20").at(80, 54, 90).use(rec.PROJECT),
                                               })
                                         .at(6, 20, 288, 52),
                                     rt::GROUP(0, "Langauge Translationi File",
                                               {
                                                   rt::PROMPT(0,
                                                              "Enter or select the target Language Translation File. "
                                                              " When parsing source code, all strings found will be "
                                                              "placed in this file.")
                                                       .at(12, 84, 276, 20),
                                                   rt::BUTTON(BUTTON3, "&Select Existing File").at(12, 106, 90, 14),
                                                   rt::BUTTON(BUTTON4, "&New Language File").at(106, 106, 90, 14),
                                                   rt::PROMPT(RESOURCEFILENAME_PROMPT, "Language File (LTF):")
                                                       .at(12, 126),
                                                   rt::ENTRY(RESOURCEFILENAME, "@s64")
                                                       .at(90, 126, 198)
                                                       .use(rec.RESOURCEFILENAME)
                                                       .tip("Name of target resource file."),
                                               })
                                         .at(6, 74, 288, 68),
                                     rt::GROUP(0, "Processing Flags",
                                               {
                                                   rt::PROMPT(0,
                                                              "If check boxes, only flagged files will be merged into "
                                                              "a Language Translation File.")
                                                       .at(12, 156, 276, 10),
                                                   rt::CHECK(TAGGEDFILES, "&Tagged Files Only")
                                                       .at(12, 168)
                                                       .use(rec.TAGGEDFILES)
                                                       .tip("Process tagged files only"),
                                                   rt::PROMPT(0, "If checked, any existing data in the LTF file will "
                                                                 "be erased.")
                                                       .at(12, 180, 276, 10),
                                                   rt::CHECK(CLEARFILE, "&Clear LTF File")
                                                       .at(12, 192)
                                                       .use(rec.CLEARFILE)
                                                       .tip("Clear existing resource file."),
                                                   rt::CHECK(PICTURES, "Extract &Pictures from Format Strings")
                                                       .at(110, 168)
                                                       .use(pictures),
                                               })
                                         .at(6, 144, 288, 62),
                                 })})
                  .at(2, 2, 296, 210),
              rt::STRING(ACTIONMESSAGE, "").at(6, 218, 150),
              rt::BUTTON(OK, "&OK").at(190, 216, 50, 14).isDefault(),
              rt::BUTTON(CANCEL, "Cancel").at(244, 216, 50, 14),
          })};

  // Gives the base the window, the file it updates, the relation it works through and the ids of
  // the OK, Cancel and message controls. The base runs the request with these.
  ProF() : FormProcedure("UT:ProF", lmsmu()) {
    FormWindow = &w;
    UpdateFile = &*ACCESS_PROJECTS;
    Primary = &*RELATE_PROJECTS;
    OkControl = OK;
    CancelControl = CANCEL;
    ActionControl = ACTIONMESSAGE;
  }

  long TakeWindowOpened() override {
    // Only bit 20h decides the box: flags 21h tick it, and flags 01h leave it clear.
    pictures = (static_cast<unsigned long>(rec.FLAGS) & kPictures) ? 1 : 0;
    // The flags are the record's too: what the form began with includes them.
    Saved.AddItem(rec.FLAGS);
    Saved.AssignLeftToRight();
    w.set(PROJECT, rt::PROP_Color, 8421631L);
    w.set(RESOURCEFILENAME, rt::PROP_Color, 8421631L);
    return FormProcedure::TakeWindowOpened();
  }

  // The language file chosen (and opened) becomes the project's, when its name fits the record.
  void chooseLanguageFile(rt::BYTE create) {
    // When UT_SELECTFILE gives 0, the record and the display stay as they were.
    if (!UT_SELECTFILE(1, G_LANGFILE, create, &G_LANGFILEISOPEN)) return;
    // A name longer than RESOURCEFILENAME is not stored, and the entry keeps showing the earlier
    // name.
    if (pathFits(G_LANGFILE.clip(), rec.RESOURCEFILENAME.size)) rec.RESOURCEFILENAME = G_LANGFILE.clip();
    // Redisplays that one entry, because the record changed outside the window's own update.
    w.DISPLAY(RESOURCEFILENAME);
  }

  long TakeAccepted() override {
    // Both act on a press only: moving the focus onto a button creates nothing.
    if (rt::FIELD() == BUTTON3) chooseLanguageFile(0);
    else if (rt::FIELD() == BUTTON4) chooseLanguageFile(1);
    else return FormProcedure::TakeAccepted();
    // Returning here keeps the base's accepted handling away from the two buttons.
    return abc::Level_Benign;
  }

  long TakeCompleted() override {
    // Only insert and change touch FLAGS; a view leaves the record's bits as they were.
    if (Request == abc::InsertRecord || Request == abc::ChangeRecord) {
      // Copies the controls into the record first, and the flags are set from the box after it.
      Update();
      // Every bit is replaced by the box alone: 21h ticked is stored as 20h, and 21h unticked as
      // 0.
      rec.FLAGS = pictures ? kPictures : 0;
    }
    return FormProcedure::TakeCompleted();
  }
};

}  // namespace

// Each call builds a fresh ProF, so the byte and the bound record start from the current PROJECTS
// buffer.
void UT_PROF() { runForm<ProF>(); }

}  // namespace lm
