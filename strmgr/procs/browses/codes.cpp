/*
 * Holds the language-code browse and its update form. BrowseCodes lists CODES by KCODE and passes
 * add, change and delete to UpdateCodes through RunProcedure. The form puts the code into
 * canonical case as it is typed. On OK it checks the code with codeHeld, which scans its own CODES
 * file so that the form's record buffer stays as it is.
 */
#include "strmgr/procs/browses/codes.h"

#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/browseprocedure.h"
#include "strmgr/procs/utilities/formprocedure.h"
#include "translation/langcode.h"

namespace lm {

namespace {

// One list row. CODID is filled from the record but shown in no column.
struct CodeRow {
  rt::String<3> COD;
  rt::String<25> DESCRIPTIONS;
  unsigned long CODID = 0;
};

struct BrowseCodes : BrowseProcedure {
  enum { BROWSE_1 = 1, SELECT_2, INSERT_3, CHANGE_3, DELETE_3, CLOSE, HELP };
  COD_RECORD& rec = CODES->rec;
  rt::Queue<CodeRow> queue{&CodeRow::COD, &CodeRow::DESCRIPTIONS};
  rt::View view{*CODES};
  abc::StepStringClass step;
  abc::StepLocatorClass locator;
  rt::Window w{rt::WINDOW("Language Codes").at(0, 0, 220, 160).center().mdi().prop(rt::PROP_Hlp, "BrowseCODES").controls({
      rt::LIST(BROWSE_1).at(6, 6, 208, 116).from(queue)
          .format("25L(2)|_M~Code~@s3@80L(2)|_M~Descriptions~@s25@").msg("Browsing Records").vscroll(),
      rt::BUTTON(SELECT_2, "&Select").icon("find.ico").at(6, 126, 40, 14),
      rt::BUTTON(INSERT_3, "&Add").icon("Insert.ico").at(50, 126, 40, 14),
      rt::BUTTON(CHANGE_3, "&Edit").icon("Edit.ico").at(94, 126, 40, 14),
      rt::BUTTON(DELETE_3, "&Delete").icon("Delete.ico").at(138, 126, 40, 14),
      rt::BUTTON(CLOSE, "E&xit").icon("Exits.ico").at(130, 144, 40, 14),
      rt::BUTTON(HELP, "Help").at(174, 144, 40, 14),
  })};

  BrowseCodes() : BrowseProcedure("BrowseCODES", lmsmb()) { CloseControl = CLOSE; }
  rt::Window& ProcedureWindow() override { return w; }

  long OpenFiles() override {
    if (long r = RELATE_CODES->Open()) return r;
    FilesOpened = true;
    Brw.Init(BROWSE_1, queue, view, *RELATE_CODES, *this);
    Brw.SelectControl = SELECT_2;
    // A view-only request leaves the add, change and delete buttons unwired.
    if (Request != abc::ViewRecord) {
      Brw.InsertControl = INSERT_3;
      Brw.ChangeControl = CHANGE_3;
      Brw.DeleteControl = DELETE_3;
    }
    step.Init(1, 3);
    Brw.AddSortOrder(&step, &CODES->KCODE);
    locator.Init(rec.COD, false);
    Brw.AddLocator(&locator);
    Brw.AddField(rec.COD, queue.COD);
    Brw.AddField(rec.DESCRIPTIONS, queue.DESCRIPTIONS);
    Brw.AddField(rec.CODID, queue.CODID);
    // Updates go through RunProcedure, which ignores its number and opens UpdateCodes.
    Brw.AskProcedure = 1;
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_CODES->Close(); }
  void SetStrategies() override {
    Resizer.SetStrategy(BROWSE_1, 0x404, 0x0C);
    for (long b : {SELECT_2, INSERT_3, CHANGE_3, DELETE_3, CLOSE, HELP}) Resizer.SetStrategy(b, 0x202, 3);
  }
  void RunProcedure(long) override { UpdateCodes(); }
};

}  // namespace

// Opens its own read-only CODES file so the scan leaves CODES->rec untouched. It positions on
// KCODE at the code and walks forward while each key still matches the code as sameLanguageCode
// compares them.
bool codeHeld(const std::string& code, unsigned long codid) {
  CODES_FILE other;
  // When the file cannot be opened, the code counts as free.
  if (!rt::OPEN(other, rt::access::ReadOnly | rt::access::DenyNone)) return false;
  other.rec.COD = code;
  bool taken = false;
  for (rt::SET(other.KCODE, other.KCODE); rt::NEXT(other) && sameLanguageCode(other.rec.COD.str(), code);)
    if (static_cast<unsigned long>(other.rec.CODID) != codid) taken = true;
  rt::CLOSE(other);
  return taken;
}

namespace {

struct UpdateCodesForm : FormProcedure {
  enum { SHEET = 1, TAB, COD_PROMPT, COD, DESCRIPTIONS_PROMPT, DESCRIPTIONS, OK, CANCEL, HELP };
  COD_RECORD& rec = CODES->rec;
  rt::Window w{rt::WINDOW("Update the Codes File").at(0, 0, 200, 86).center().mdi().prop(rt::PROP_Hlp, "UpdateCodes").controls({
      rt::SHEET(SHEET, {rt::TAB(TAB, "Update Language Code", {
                                    rt::PROMPT(COD_PROMPT, "Code:").at(10, 22),
                                    rt::ENTRY(COD, "@s3").at(70, 22, 24).use(rec.COD).imm().req(),
                                    rt::PROMPT(DESCRIPTIONS_PROMPT, "Description:").at(10, 38),
                                    rt::ENTRY(DESCRIPTIONS, "@s25").at(70, 38, 110).use(rec.DESCRIPTIONS)
                                        .tip("Code Descriptions"),
                                })})
          .at(4, 4, 192, 60),
      rt::BUTTON(OK, "OK").at(54, 68, 45, 14).isDefault(),
      rt::BUTTON(CANCEL, "Cancel").at(102, 68, 45, 14),
      rt::BUTTON(HELP, "Help").at(150, 68, 45, 14),
  })};

  UpdateCodesForm() : FormProcedure("UpdateCodes", lmsmb()) {
    FormWindow = &w;
    UpdateFile = &*ACCESS_CODES;
    Primary = &*RELATE_CODES;
    OkControl = OK;
    CancelControl = CANCEL;
    AddHistoryFile(*CODES);
    AddHistoryField(COD, 2);
    AddHistoryField(DESCRIPTIONS, 4);
  }

  long Init() override {
    long r = FormProcedure::Init();
    InsertMessage = "Adding a Codes Record";
    ChangeMessage = "Changing a Codes Record";
    return r;
  }

  std::string opened;  // the code as the form began with it

  // The code is kept before any edit so TakeCompleted can tell a typed code from one left as
  // loaded.
  long TakeWindowOpened() override {
    opened = rec.COD.str();
    w.set(COD, rt::PROP_Color, 0x8080FFL);
    return FormProcedure::TakeWindowOpened();
  }

  // The code entry is immediate, so this runs as the code is typed. The screen value is pulled
  // into the record, made canonical and shown again.
  long TakeNewSelection() override {
    if (rt::FIELD() == COD) {
      w.UPDATE(COD);
      rec.COD = canonicalLanguageCode(rec.COD.str());
      w.DISPLAY(COD);
    }
    return FormProcedure::TakeNewSelection();
  }

  // Runs on insert and change only. Update first pulls the screen into the record. The code is
  // made canonical only when it differs from opened. codeHeld excludes the record's own CODID, so
  // saving an unchanged code is not a duplicate.
  long TakeCompleted() override {
    if (Request == abc::InsertRecord || Request == abc::ChangeRecord) {
      Update();
      // A code typed is kept in the codes' case; one left as it was keeps its own.
      if (rec.COD.str() != opened) {
        rec.COD = canonicalLanguageCode(rec.COD.str());
        w.DISPLAY(COD);
      }
      if (codeHeld(rec.COD.clip(), static_cast<unsigned long>(rec.CODID))) {
        rt::MESSAGE(LMTrn.MERGE("The language code %1 exists already.", rec.COD.clip()),
                    LMTrn.TRANSLATESTRING("Duplicate Code"), rt::ICON_Exclamation);
        w.SELECT(COD);
        // Notify keeps the form open with the cursor on the code instead of writing the record.
        return abc::Level_Notify;
      }
    }
    return FormProcedure::TakeCompleted();
  }
};

}  // namespace

void BROWSECODES() { runProcedure<BrowseCodes>(); }
void UpdateCodes() { runForm<UpdateCodesForm>(); }

}  // namespace lm
