/*
 * The setup form on the control record CTL. Init reads the host's LibSrc value from LMSM.ini in
 * the program's folder. PrimeFields offers a data folder under rt::SHORTPATH() for a new record.
 * The "..." button picks a folder with the directory dialog. OK, outside view mode, refuses a
 * blank path and writes LibSrc back unchanged before the base form finishes.
 */
#include "strmgr/procs/browses/ctlf.h"

#include <string>

#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/utilities/formprocedure.h"

namespace lm {

namespace {

struct CtlF : FormProcedure {
  enum { SHEET1 = 1, TAB1, PATHTOFILES_PROMPT, PATHTOFILES, SELECTDIRBTN, ACTIONMESSAGE, OK, CANCEL };
  CTL_RECORD& rec = CTL->rec;
  std::string libSrc;  // [Paths] "LibSrc", kept as it was read
  rt::Window w{rt::WINDOW("Setup")
                   .at(0, 0, 260, 120)
                   .center()
                   .controls({
                       rt::SHEET(SHEET1,
                                 {rt::TAB(TAB1, "Setup",
                                          {
                                              rt::STRING(0, "Setup").at(8, 20),
                                              rt::PROMPT(PATHTOFILES_PROMPT, "&Path To Files:").at(8, 40),
                                              rt::ENTRY(PATHTOFILES, "@s52").at(66, 40, 160).use(rec.PATHTOFILES),
                                              rt::BUTTON(SELECTDIRBTN, "...")
                                                  .at(230, 40, 14, 12)
                                                  .tip("Path resource app data files."),
                                              rt::STRING(0, "LM Kethrel").at(8, 60),
                                              rt::STRING(0, "Enter the path to you data files.").at(8, 72),
                                          })
                                      .color(0x808000)})
                           .at(2, 2, 256, 94),
                       rt::STRING(ACTIONMESSAGE, "").at(6, 102, 120),
                       rt::BUTTON(OK, "&OK").at(150, 100, 50, 14).isDefault(),
                       rt::BUTTON(CANCEL, "Cancel").at(204, 100, 50, 14),
                   })};

  CtlF() : FormProcedure("CtlF", lmsmb()) {
    FormWindow = &w;
    UpdateFile = &*ACCESS_CTL;
    Primary = &*RELATE_CTL;
    OkControl = OK;
    CancelControl = CANCEL;
    ActionControl = ACTIONMESSAGE;
  }

  static std::string iniFile() { return G_PROGRAMPATH.clip() + "\\LMSM.ini"; }

  long Init() override {
    // Read whatever the request: an insert must not wipe the host's value.
    libSrc = rt::GETINI("Paths", "Libsrc", "", iniFile()).substr(0, 120);
    return FormProcedure::Init();
  }

  void PrimeFields() override {
    // Nothing is offered when the folder is longer than PATHTOFILES can hold.
    std::string folder = rt::joinPath(rt::joinPath(rt::SHORTPATH(), "data"), "");
    if (pathFits(folder, rec.PATHTOFILES.size)) rec.PATHTOFILES = folder;
  }

  // Throws the delete-illegal message and cancels, so the control record is never deleted through
  // this form.
  long TakeDelete() override {
    ACCESS_CTL->Throw(abc::Msg::DeleteIllegal);
    return abc::RequestCancelled;
  }

  long TakeWindowOpened() override {
    w.set(TAB1, rt::PROP_FontStyle, 700L);  // the selected tab's caption in bold
    return FormProcedure::TakeWindowOpened();
  }

  long TakeAccepted() override {
    if (rt::FIELD() == SELECTDIRBTN) {
      std::string folder = rec.PATHTOFILES.clip();
      // The dialog starts from the path in the field. A cancelled dialog, or a folder too long for
      // the field, leaves the field unchanged.
      if (rt::FILEDIALOG(LMTrn.TRANSLATESTRING("Select Data Path"), rt::AnyRef(folder), std::nullopt,
                         rt::FILE_Directory | rt::FILE_LongName) &&
          pathFits(folder, rec.PATHTOFILES.size)) {
        rec.PATHTOFILES = folder;
        w.DISPLAY(PATHTOFILES);
      }
      // The base TakeAccepted is not called for the button.
      return abc::Level_Benign;
    }
    if (rt::FIELD() == OK && Request != abc::ViewRecord) {
      // The entry is pulled into the record first, since the blank check reads rec.PATHTOFILES.
      w.UPDATE(PATHTOFILES);
      if (rec.PATHTOFILES.clip().empty()) {
        w.SELECT(PATHTOFILES);
        // Notify stops the OK with the cursor on the empty path.
        return abc::Level_Notify;
      }
      // Written before the base form completes, with the value that Init read.
      rt::PUTINI("Paths", "LibSrc", libSrc, iniFile());
    }
    return FormProcedure::TakeAccepted();
  }
};

}  // namespace

void CTLF() { runForm<CtlF>(); }

}  // namespace lm
