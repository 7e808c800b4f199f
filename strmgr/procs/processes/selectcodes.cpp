/*
 * The code browse behind PRO_SELECTCODES is a BrowseProcedure whose window lists CODES records
 * through a queue of CodeRow. OpenFiles opens the CODES relation, then wires the browse to the
 * list control, queue, view and relation. The browse sorts on KCODE with a step locator on COD,
 * and copies COD, DESCRIPTIONS and CODID into each row. The window's running comes from
 * BrowseProcedure and ProcedureSteps, and runProcedure leaves the response in GLOBALRESPONSE.
 */
#include "strmgr/procs/processes/selectcodes.h"

#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/browseprocedure.h"
#include "strmgr/procs/processes/lmsmp.h"

namespace lm {

namespace {

struct CodeRow {
  rt::String<3> COD;
  rt::String<25> DESCRIPTIONS;
  unsigned long CODID = 0;
};

struct SelectCodes : BrowseProcedure {
  // Control numbers of the window: CURRENTTAB is 1 and the rest follow in order, so BROWSE_1 is 3,
  // SELECT_2 is 4 and CLOSE is 5.
  enum { CURRENTTAB = 1, TAB1, BROWSE_1, SELECT_2, CLOSE, HELP };
  COD_RECORD& rec = CODES->rec;
  rt::Queue<CodeRow> queue{&CodeRow::COD, &CodeRow::DESCRIPTIONS};
  rt::View view{*CODES};
  abc::StepStringClass step;
  abc::StepLocatorClass locator;
  rt::Window w{rt::WINDOW("Browse the Codes File").at(0, 0, 180, 150).center()
                   .font("MS Sans Serif", 8).prop(rt::PROP_Hlp, "SelectCodes").controls({
      rt::SHEET(CURRENTTAB, {rt::TAB(TAB1, "Select a Language Code", {
          rt::LIST(BROWSE_1).at(8, 20, 164, 94).from(queue)
              .format("25L(2)|M~Cod~@s3@80L(2)|M~Descriptions~@s25@").msg("Browsing Records").vscroll(),
          rt::BUTTON(SELECT_2, "&Select").at(126, 116, 45, 14),
      })}).at(4, 4, 172, 128),
      rt::BUTTON(CLOSE, "Close").at(84, 134, 45, 14),
      rt::BUTTON(HELP, "Help").at(131, 134, 45, 14),
  })};

  SelectCodes() : BrowseProcedure("PRO:SelectCodes", lmsmp()) { CloseControl = CLOSE; }
  rt::Window& ProcedureWindow() override { return w; }

  long OpenFiles() override {
    if (long r = RELATE_CODES->Open()) return r;
    // Set only after Open succeeds, so Kill closes the relation only when this procedure opened
    // it.
    FilesOpened = true;
    Brw.Init(BROWSE_1, queue, view, *RELATE_CODES, *this);
    Brw.SelectControl = SELECT_2;
    step.Init(1, 3);
    Brw.AddSortOrder(&step, &CODES->KCODE);
    locator.Init(rec.COD, false);
    Brw.AddLocator(&locator);
    Brw.AddField(rec.COD, queue.COD);
    Brw.AddField(rec.DESCRIPTIONS, queue.DESCRIPTIONS);
    Brw.AddField(rec.CODID, queue.CODID);
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_CODES->Close(); }
  void RunProcedure(long) override {}
};

}  // namespace

void PRO_SELECTCODES() { runProcedure<SelectCodes>(); }

}  // namespace lm
