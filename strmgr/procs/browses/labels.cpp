/*
 * Runs the label map's browse and its edit form over LABELS. BrowseLabels opens the related file
 * and lists each row's label and type in KLABEL order, with a step-string sort and a locator on
 * the label. Add, Edit and Delete reach RunProcedure, which runs UpdateLabels. UpdateLabelsForm
 * then edits the LABELS record buffer that the browse left filled. The form hides the type list
 * whenever bit 0 of FLAGS is set, and checks this again after a reset, once the window opens and
 * after the Exclude box is accepted.
 */
#include "strmgr/procs/browses/labels.h"

#include "platform/rt/event.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/browseprocedure.h"
#include "strmgr/procs/utilities/formprocedure.h"

namespace lm {

namespace {

// One list row, filled from the record through the browse's AddField pairs.
struct LabelRow {
  rt::String<80> LABEL;
  rt::CString<20> TYPE;
};

struct BrowseLabels : BrowseProcedure {
  enum { BROWSE_1 = 1, INSERT_2, CHANGE_2, DELETE_2, CLOSE, HELP };
  LAB_RECORD& rec = LABELS->rec;
  rt::Queue<LabelRow> queue{&LabelRow::LABEL, &LabelRow::TYPE};
  rt::View view{*LABELS};
  abc::StepStringClass step;
  abc::StepLocatorClass locator;
  rt::Window w{rt::WINDOW("Browse the Labels File").at(0, 0, 240, 170).center().mdi().prop(rt::PROP_Hlp, "BrowseLabels").controls({
      rt::LIST(BROWSE_1).at(6, 6, 228, 128).from(queue)
          .format("84L(2)|M~Label~@s20@80L(2)|M~Type~@s19@").msg("Browsing Records").vscroll(),
      rt::BUTTON(INSERT_2, "&Add").at(96, 138, 44, 14),
      rt::BUTTON(CHANGE_2, "&Edit").at(142, 138, 44, 14),
      rt::BUTTON(DELETE_2, "&Delete").at(188, 138, 44, 14),
      rt::BUTTON(CLOSE, "Close").at(142, 154, 44, 14),
      rt::BUTTON(HELP, "Help").at(188, 154, 44, 14),
  })};

  BrowseLabels() : BrowseProcedure("BrowseLabels", lmsmb()) { CloseControl = CLOSE; }
  rt::Window& ProcedureWindow() override { return w; }

  long OpenFiles() override {
    // A nonzero open level is returned unchanged, so no browse is set up over a file that did not
    // open.
    if (long r = RELATE_LABELS->Open()) return r;
    FilesOpened = true;
    Brw.Init(BROWSE_1, queue, view, *RELATE_LABELS, *this);
    // A view request gets no insert, change or delete controls, so its rows can only be read.
    if (Request != abc::ViewRecord) {
      Brw.InsertControl = INSERT_2;
      Brw.ChangeControl = CHANGE_2;
      Brw.DeleteControl = DELETE_2;
    }
    step.Init(1, 3);
    Brw.AddSortOrder(&step, &LABELS->KLABEL);
    locator.Init(rec.LABEL, false);
    Brw.AddLocator(&locator);
    Brw.AddField(rec.LABEL, queue.LABEL);
    Brw.AddField(rec.TYPE, queue.TYPE);
    // Every edit request lands in RunProcedure, which ignores the number and runs the one form.
    Brw.AskProcedure = 1;
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_LABELS->Close(); }
  void SetStrategies() override {
    Resizer.SetStrategy(BROWSE_1, 0x404, 0x0C);
    for (long b : {INSERT_2, CHANGE_2, DELETE_2, CLOSE, HELP}) Resizer.SetStrategy(b, 0x202, 3);
  }
  void RunProcedure(long) override { UpdateLabels(); }
};

struct UpdateLabelsForm : FormProcedure {
  enum { LABEL_PROMPT = 1, LABEL, TYPE_PROMPT, TYPE, EXCLUDE, SAVE, CANCEL, HELP };
  LAB_RECORD& rec = LABELS->rec;
  rt::Window w{rt::WINDOW("Update the Labels File").at(0, 0, 220, 90).center().mdi().prop(rt::PROP_Hlp, "UpdateLabels").controls({
      rt::PROMPT(LABEL_PROMPT, "&Label").at(8, 10),
      rt::ENTRY(LABEL, "@s80").at(60, 10, 150).use(rec.LABEL).req(),
      rt::PROMPT(TYPE_PROMPT, "&Type:").at(8, 28),
      rt::LIST(TYPE).at(60, 28, 80, 12).use(rec.TYPE).drop(10)
          .from("WinTitle|HelpItem|Message|ToolTip|Text|LBoxFmt|MenuItem|Menu|String|Picture"),
      rt::CHECK(EXCLUDE, "&Exclude All Types For This Label").at(60, 46).use(rec.FLAGS).value("1", "0"),
      rt::BUTTON(SAVE, "&Save").at(72, 70, 45, 14).isDefault(),
      rt::BUTTON(CANCEL, "Cancel").at(120, 70, 45, 14),
      rt::BUTTON(HELP, "Help").at(168, 70, 45, 14),
  })};

  UpdateLabelsForm() : FormProcedure("UpdateLabels", lmsmb()) {
    FormWindow = &w;
    // Writes go through ACCESS_LABELS, while RELATE_LABELS is the primary file the form works on.
    UpdateFile = &*ACCESS_LABELS;
    Primary = &*RELATE_LABELS;
    OkControl = SAVE;
    CancelControl = CANCEL;
    AddHistoryFile(*LABELS);
    // History numbers follow this call order: LABEL 1, EXCLUDE 2, TYPE 3.
    AddHistoryField(LABEL, 1);
    AddHistoryField(EXCLUDE, 2);
    AddHistoryField(TYPE, 3);
  }

  // Runs only for a new row, which starts as a String.
  void PrimeFields() override { rec.TYPE = "String"; }

  // The type does not matter for a label taken out of the map.
  void showType() {
    // Nothing is toggled before the window is open or while its AcceptAll property is 1.
    if (!window || !window->isOpen() || window->getLong(0, AcceptAllProperty) == 1) return;
    // The Exclude box writes "1" or "0" into FLAGS. For example, FLAGS 1 hides the prompt and the
    // list, and FLAGS 0 shows them.
    if (static_cast<unsigned long>(rec.FLAGS) & 1) w.HIDE(TYPE_PROMPT, TYPE);
    else w.UNHIDE(TYPE_PROMPT, TYPE);
  }

  void Reset(bool force) override {
    // The base reset runs first, so showType reads the record as it was reset.
    FormProcedure::Reset(force);
    showType();
  }

  long TakeWindowOpened() override {
    showType();
    return FormProcedure::TakeWindowOpened();
  }

  long TakeAccepted() override {
    // The base handles the event first, so FLAGS already holds the box's new value when showType
    // reads it.
    long r = FormProcedure::TakeAccepted();
    if (rt::FIELD() == EXCLUDE) showType();
    return r;
  }
};

}  // namespace

void BROWSELABELS() { runProcedure<BrowseLabels>(); }
void UpdateLabels() { runForm<UpdateLabelsForm>(); }

}  // namespace lm
