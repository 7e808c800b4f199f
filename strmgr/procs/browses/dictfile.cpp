/*
 * Holds the dictionary browse and its update form. BrowseDictFile shows the DICTFILE entries of
 * one language, chosen in an entry with a CODES lookup. A free-text filter over each entry's texts
 * and date can narrow the list further. Add, change and delete go to UpdateDictFile. The form
 * dates new entries today, offers a lookup and a codes browse for the language, and refuses a
 * language that CODES does not hold.
 */
#include "strmgr/procs/browses/dictfile.h"

#include "platform/rt/date.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/vxlookupct.h"
#include "strmgr/procs/browses/codes.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/browseprocedure.h"
#include "strmgr/procs/processes/selectcodes.h"
#include "strmgr/procs/utilities/filterwindow.h"
#include "strmgr/procs/utilities/formprocedure.h"
#include "translation/langcode.h"

namespace lm {

namespace {

struct DictRow {
  rt::String<3> LANGUAGE;
  rt::String<255> LOOKUP;
  rt::String<1> LUHOTKEY;
  rt::String<255> REPLACEMENT;
  rt::String<1> REPHOTKEY;
  // The date as stored; the list's @d6 column formats it.
  long ADDED = 0;
};

// The browse's language lookup: each lookup shows its language at once.
struct BrowseLanguageLookup : VXLOOKUPCT {
  void AFTERLOOKUP() override {
    WM->Reset(true);
    VXLOOKUPCT::AFTERLOOKUP();
  }
};

struct BrowseDictFile : BrowseProcedure {
  enum { LANGUAGE_PROMPT = 1, LANGUAGE, LOOKUP, FILTERBTN, BROWSE_1, INSERT_2, CHANGE_2, DELETE_2, CLOSE, HELP };
  DCT_RECORD& rec = DICTFILE->rec;
  // The language the list is limited to, bound as L:Language for the filter set in OpenFiles.
  rt::String<3> L_Language;
  // The filter button's text, bound as Loc:Filter for FilterExpression.
  rt::String<20> Loc_Filter;
  rt::Queue<DictRow> queue{&DictRow::LANGUAGE, &DictRow::LOOKUP,      &DictRow::LUHOTKEY,
                           &DictRow::REPLACEMENT, &DictRow::REPHOTKEY, &DictRow::ADDED};
  rt::View view{*DICTFILE};
  rt::View codesView{*CODES};
  abc::StepStringClass step;
  abc::IncrementalLocatorClass locator;
  BrowseLanguageLookup language;
  rt::Window w{rt::WINDOW("Browse the DictFile File").at(0, 0, 417, 205).center().mdi()
                   .prop(rt::PROP_Hlp, "BrowseDictFile").controls({
      rt::PROMPT(LANGUAGE_PROMPT, "&Language Code Filter:").at(6, 8),
      rt::ENTRY(LANGUAGE, "@s3").at(84, 8, 24).use(L_Language),
      rt::BUTTON(LOOKUP, "").icon("ALTDOWN.ICO").tip("Mouse Look Up Button").at(110, 7, 12, 12),
      rt::BUTTON(FILTERBTN, "&Filter Off").icon("Filter.ico").at(340, 6, 70, 14),
      rt::LIST(BROWSE_1).at(6, 24, 405, 154).from(queue).msg("Browsing Records").vscroll()
          // Its columns within its width, the scroll bar's beside them.
          .format("39L(2)|_M~Language~@s3@140L(2)|_M~Lookup~@s255@8L(2)|_M@s1@110L(2)|_M~Replacement~@s255@"
                  "8L(2)|_M@s1@80R(2)|_M~Added~C(0)@d6@"),
      rt::BUTTON(INSERT_2, "&Add").icon("insert.ico").at(230, 184, 42, 14),
      rt::BUTTON(CHANGE_2, "&Edit").icon("edit.ico").at(274, 184, 42, 14),
      rt::BUTTON(DELETE_2, "&Delete").icon("delete.ico").at(318, 184, 42, 14),
      rt::BUTTON(CLOSE, "E&xit").icon("exits.ico").at(362, 184, 24, 14),
      rt::BUTTON(HELP, "Help").at(388, 184, 24, 14),
  })};

  BrowseDictFile() : BrowseProcedure("BrowseDictFile", lmsmb()) {
    CloseControl = CLOSE;
    FilterButton = FILTERBTN;
    FilterText = Loc_Filter;
  }
  rt::Window& ProcedureWindow() override { return w; }

  long Init() override {
    UT_GETDICTCODES();
    // Bound here because the filter set in OpenFiles refers to this name.
    rt::BIND("L:Language", L_Language);
    return BrowseProcedure::Init();
  }

  long OpenFiles() override {
    // CODES is opened, and marked opened, before DICTFILE, since the language lookup and codesView
    // read it.
    if (long r = RELATE_CODES->Open()) return r;
    FilesOpened = true;
    if (long r = RELATE_DICTFILE->Open()) return r;
    Brw.Init(BROWSE_1, queue, view, *RELATE_DICTFILE, *this);
    if (Request != abc::ViewRecord) {
      Brw.InsertControl = INSERT_2;
      Brw.ChangeControl = CHANGE_2;
      Brw.DeleteControl = DELETE_2;
    }
    step.Init(9, 3);
    Brw.AddSortOrder(&step, &DICTFILE->LOOKUPKEY);
    // The language the list shows, whatever the case its entries were written in.
    Brw.SetFilter("UPPER(DCT:LANGUAGE) = UPPER(L:Language)", "Language");
    locator.Init(rec.LOOKUP, true);
    Brw.AddLocator(&locator);
    Brw.AddField(rec.LANGUAGE, queue.LANGUAGE);
    Brw.AddField(rec.LOOKUP, queue.LOOKUP);
    Brw.AddField(rec.LUHOTKEY, queue.LUHOTKEY);
    Brw.AddField(rec.REPLACEMENT, queue.REPLACEMENT);
    Brw.AddField(rec.REPHOTKEY, queue.REPHOTKEY);
    Brw.AddField(rec.ADDED, queue.ADDED);
    // An update request reaches RunProcedure as 2, which opens UpdateDictFile; 1 is the codes
    // selection.
    Brw.AskProcedure = 2;
    rt::BIND("Loc:Filter", Loc_Filter);
    rt::BIND("DCT:LANGUAGE", rec.LANGUAGE);
    rt::BIND("Dct:Added", rec.ADDED);
    // The record's texts as text: the date is matched as the list shows it, never as raw bytes.
    rt::BIND("Dct:Record", [&r = rec] {
      // The texts are joined end to end, so a filter can also match across the boundary of two
      // fields.
      return rt::Value::ofText(r.LANGUAGE.str() + r.LOOKUP.str() + r.LUHOTKEY.str() + r.REPLACEMENT.str() +
                               r.REPHOTKEY.str());
    });
    return abc::Level_Benign;
  }
  void CloseFiles() override {
    RELATE_DICTFILE->Close();
    RELATE_CODES->Close();
  }

  long AfterOpen() override {
    // The lookup works on L_Language against COD in CODES, read through codesView on KCODE. It
    // uses the LOOKUP button and the LANGUAGE entry.
    language.INIT(*this, rt::AnyRef(L_Language), rt::AnyRef(CODES->rec.COD), codesView, *ACCESS_CODES,
                  CODES->KCODE, std::nullopt, std::nullopt, nullptr, std::nullopt, LU_InitField | 0xA01, LOOKUP,
                  LANGUAGE, 1);
    language.OPEN();
    return BrowseProcedure::AfterOpen();
  }

  void SetStrategies() override {
    Resizer.SetStrategy(BROWSE_1, 0x404, 0x0C);
    for (long b : {INSERT_2, CHANGE_2, DELETE_2, CLOSE, HELP}) Resizer.SetStrategy(b, 0x202, 3);
  }

  std::string FilterExpression() override {
    // A case-blind search: the clipped filter text is looked for in the record's texts followed by
    // the date as @d6 shows it. Example: a filter of "ok   " clips to "OK" and matches a LOOKUP of
    // "Ok". A date filter matches the same characters that the Added column shows.
    return "INSTRING(UPPER(CLIP(Loc:Filter)),UPPER(Dct:Record&FORMAT(Dct:Added,@d6)),1,1)";
  }

  long TakeAccepted() override {
    // A language typed by hand resets the browse, so the list refills under the new filter.
    if (rt::FIELD() == LANGUAGE) Reset(true);
    return BrowseProcedure::TakeAccepted();
  }

  void RunProcedure(long number) override {
    // 1 runs the codes selection and 2 runs the update form; other numbers do nothing.
    if (number == 1) PRO_SELECTCODES();
    else if (number == 2) UpdateDictFile();
  }

  long Kill() override {
    long r = BrowseProcedure::Kill();
    // Every name that Init and OpenFiles bound is released after the base Kill has run.
    for (const char* name : {"L:Language", "Loc:Filter", "DCT:LANGUAGE", "Dct:Added", "Dct:Record"}) rt::UNBIND(name);
    return r;
  }
};

struct UpdateDictFileForm : FormProcedure {
  enum {
    SHEET = 1, TAB, LANGUAGE_PROMPT, LANGUAGE, LOOKUP, LOOKUP_PROMPT, DCTLOOKUP, LUHOTKEY_PROMPT, LUHOTKEY,
    REPLACEMENT_PROMPT, REPLACEMENT, REPHOTKEY_PROMPT, REPHOTKEY, ADDED_PROMPT, ADDED, OK, CANCEL, HELP
  };
  DCT_RECORD& rec = DICTFILE->rec;
  rt::View codesView{*CODES};
  VXLOOKUPCT language;
  std::string opened;  // the language as the form began with it
  rt::Window w{rt::WINDOW("Update the DictFile File").at(0, 0, 300, 150).center().mdi()
                   .prop(rt::PROP_Hlp, "UpdateDictFile").controls({
      rt::SHEET(SHEET, {rt::TAB(TAB, "Update Dictionary Record", {
          rt::PROMPT(LANGUAGE_PROMPT, "Language:").at(10, 22),
          rt::ENTRY(LANGUAGE, "@s3").at(90, 22, 24).use(rec.LANGUAGE).req(),
          rt::BUTTON(LOOKUP, "").icon("ALTDOWN.ICO").tip("Mouse Look Up Button").at(116, 21, 12, 12),
          rt::PROMPT(LOOKUP_PROMPT, "Lookup:").at(10, 38),
          rt::ENTRY(DCTLOOKUP, "@s255").at(90, 38, 190).use(rec.LOOKUP),
          rt::PROMPT(LUHOTKEY_PROMPT, "L&ookup Hot Key").at(10, 54),
          rt::ENTRY(LUHOTKEY, "@s1").at(90, 54, 12).use(rec.LUHOTKEY),
          rt::PROMPT(REPLACEMENT_PROMPT, "Replacement:").at(10, 70),
          rt::ENTRY(REPLACEMENT, "@s255").at(90, 70, 190).use(rec.REPLACEMENT),
          rt::PROMPT(REPHOTKEY_PROMPT, "R&eplacement Hot Key").at(10, 86),
          rt::ENTRY(REPHOTKEY, "@s1").at(90, 86, 12).use(rec.REPHOTKEY),
          rt::PROMPT(ADDED_PROMPT, "Added:").at(10, 102),
          rt::ENTRY(ADDED, "@d6").at(90, 102, 50).use(rec.ADDED),
      })}).at(4, 4, 292, 122),
      rt::BUTTON(OK, "OK").at(152, 130, 45, 14).isDefault(),
      rt::BUTTON(CANCEL, "Cancel").at(200, 130, 45, 14),
      rt::BUTTON(HELP, "Help").at(248, 130, 45, 14),
  })};

  UpdateDictFileForm() : FormProcedure("UpdateDictFile", lmsmb()) {
    FormWindow = &w;
    UpdateFile = &*ACCESS_DICTFILE;
    Primary = &*RELATE_DICTFILE;
    OkControl = OK;
    CancelControl = CANCEL;
    AddHistoryFile(*DICTFILE);
    long field = 1;
    // History fields are numbered 1 to 6 in the order of the entries.
    for (long feq : {LANGUAGE, DCTLOOKUP, LUHOTKEY, REPLACEMENT, REPHOTKEY, ADDED}) AddHistoryField(feq, field++);
  }

  long Init() override {
    // CODES is opened for the language lookup before the base Init. codesOpen records this, so
    // Kill closes CODES only in that case.
    if (long r = RELATE_CODES->Open()) return r;
    codesOpen = true;
    long r = FormProcedure::Init();
    InsertMessage = "Adding a DictFile Record";
    ChangeMessage = "Changing a DictFile Record";
    return r;
  }
  bool codesOpen = false;

  // New entries are dated today; the date stays editable.
  void PrimeFields() override { rec.ADDED = rt::TODAY(); }

  long TakeWindowOpened() override {
    // The language is kept before any edit, so TakeCompleted makes canonical only a language the
    // user changed.
    opened = rec.LANGUAGE.str();
    for (long feq : {LANGUAGE, DCTLOOKUP, REPLACEMENT}) w.set(feq, rt::PROP_Color, 0x8080FFL);
    // The same lookup as the browse's, but on the record's LANGUAGE field and with a different
    // flag value.
    language.INIT(*this, rt::AnyRef(rec.LANGUAGE), rt::AnyRef(CODES->rec.COD), codesView, *ACCESS_CODES,
                  CODES->KCODE, std::nullopt, std::nullopt, nullptr, std::nullopt, LU_InitField | 0x800, LOOKUP,
                  LANGUAGE, 1);
    language.OPEN();
    return FormProcedure::TakeWindowOpened();
  }

  using FormProcedure::Run;
  // Runs the codes browse with the given request and returns its GLOBALRESPONSE. In view mode it
  // returns RequestCancelled without opening anything.
  long Run(long, long request) override {
    if (Request == abc::ViewRecord) return abc::RequestCancelled;
    GLOBALREQUEST = static_cast<rt::BYTE>(request);
    BROWSECODES();
    return GLOBALRESPONSE;
  }

  long TakeCompleted() override {
    if (Request == abc::InsertRecord || Request == abc::ChangeRecord) {
      Update();
      // The language must be a code of CODES, stored in the codes' case.
      if (!codeHeld(rec.LANGUAGE.clip())) {
        rt::MESSAGE(LMTrn.MERGE("The language code %1 is not in the language codes.", rec.LANGUAGE.clip()),
                    LMTrn.TRANSLATESTRING("Language Code"), rt::ICON_Exclamation);
        w.SELECT(LANGUAGE);
        return abc::Level_Notify;
      }
      // A language left as loaded keeps the case it was written in.
      if (rec.LANGUAGE.str() != opened) {
        rec.LANGUAGE = canonicalLanguageCode(rec.LANGUAGE.str());
        w.DISPLAY(LANGUAGE);
      }
    }
    return FormProcedure::TakeCompleted();
  }

  long Kill() override {
    // CODES is closed after the base Kill, only when Init opened it. The flag is cleared so a
    // further Kill closes nothing.
    long r = FormProcedure::Kill();
    if (codesOpen) RELATE_CODES->Close();
    codesOpen = false;
    return r;
  }
};

}  // namespace

void BROWSEDICTFILE() { runProcedure<BrowseDictFile>(); }
void UpdateDictFile() { runForm<UpdateDictFileForm>(); }

}  // namespace lm
