// The dictionary windows: the browse of the current language's entries, the
// entry form, and the printed dictionary.

#include <string>

#include "editor/dictionary.h"
#include "editor/langfile.h"
#include "editor/listreport.h"
#include "editor/lmta.h"
#include "editor/window.h"
#include "common/dictfilter.h"
#include "platform/abc/browse.h"
#include "platform/abc/form.h"
#include "platform/abc/resize.h"
#include "platform/rt/date.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/system.h"
#include "platform/rt/view.h"
#include "platform/xplore/xplore.h"
#include "translation/langcode.h"

namespace lmta {

namespace {

// Declared ahead so that the browse's Run can open the entry form for each insert, change or
// delete. It is defined after the form.
long UpdateDictFile(long request, const std::string& language);

// One list row, with fields in the order the queue binds them. Language is carried but has no
// column in the list's format; Added is a date shown with @d6.
struct DictRow {
  rt::String<255> Lookup;
  rt::String<1> LuHotKey;
  rt::String<255> Replacement;
  rt::String<1> RepHotKey;
  long Added = 0;
  rt::String<3> Language;
};

struct EditDictFileProc : LmtaWindow {
  enum { FILTERBTN = 1, Browse_1, INSERT_2, CHANGE_2, DELETE_2, CLOSE, HELP };
  static constexpr const char* kTitle = "Browse the Dictionary File";
  // All of these share the global dictionary's record buffer: the view, the sort key, the locator
  // and the list's field pairs.
  DICTFILE_FILE& file = *DictFile;
  rt::Queue<DictRow> queue{&DictRow::Lookup,    &DictRow::LuHotKey, &DictRow::Replacement,
                           &DictRow::RepHotKey, &DictRow::Added,    &DictRow::Language};
  rt::View view{file};
  abc::BrowseClass brw;
  xplore::XploreClass xp;
  abc::StepStringClass step;
  abc::IncrementalLocatorClass locator;
  abc::WindowResizeClass resizer;
  rt::String<3> rangeLanguage;  // the language code the list keeps to
  // Set only once a dictionary is known to be assigned. Kill then closes the file and clears
  // DictEditOpen only when Init got that far.
  bool opened = false;
  rt::Window w{rt::WINDOW(kTitle)
                   .at(0, 0, 320, 184)
                   .center()
                   .resize()
                   .icon("BOOKS01.ICO")
                   .prop(rt::PROP_MinWidth, 320L)
                   .prop(rt::PROP_MinHeight, 184L)
                   .controls({
                       rt::BUTTON(FILTERBTN, "&Filter Off").at(4, 4, 56, 14).icon("Filter.ico"),
                       rt::LIST(Browse_1)
                           .at(4, 22, 312, 138)
                           .from(queue)
                           .format("118L(2)|M~Lookup~@s255@8L(2)|M@s1@118L(2)|~Replacement~@s255@8L(2)|@s1@"
                                   "40L(2)|~Added~@d6@")
                           .tip("Browsing Records")
                           .hlp("~Editing_Dictionary_Files")
                           .vscroll(),
                       rt::BUTTON(INSERT_2, "&Insert").at(4, 166, 45, 14),
                       rt::BUTTON(CHANGE_2, "&Change").at(53, 166, 45, 14),
                       rt::BUTTON(DELETE_2, "&Delete").at(102, 166, 45, 14),
                       rt::BUTTON(CLOSE, "Close").at(222, 166, 45, 14),
                       rt::BUTTON(HELP, "Help").at(271, 166, 45, 14),
                   })};
  // Drives FILTERBTN for the browse. It is bound to the record and applied only at the end of
  // Init, once the list exists.
  lm::DictTextFilter filter{brw, w, FILTERBTN, Browse_1, INIMgr, lmta::Translator, "@d6"};

  EditDictFileProc() : LmtaWindow("EditDictFile") {}

  long Init() override {
    if (long r = prepare()) return r;
    rt::BIND("g:sLanguage", G_SLANGUAGE);
    // Without an assigned dictionary, Init stops with Level_Notify before anything is opened.
    if (!DictionaryAssigned) return abc::Level_Notify;
    DictEditOpen = 1;
    opened = true;
    if (long r = Relate_DictFile->Open()) return r;
    // The list holds one language, whatever the case each entry's code is
    // stored in: a filter, since the key compares codes by their bytes and
    // "ENU" and "enu" lie apart in it.
    rangeLanguage = lm::canonicalLanguageCode(G_SLANGUAGE.view());
    // Bound by name like g:sLanguage above; Kill unbinds both.
    rt::BIND("Loc:Language", rangeLanguage);
    brw.Init(Browse_1, queue, view, *Relate_DictFile, *this);
    // The lookup key is the list's only sort order; KeepToLanguage then holds that order to
    // rangeLanguage.
    brw.AddSortOrder(&step, &file.LookupKey);
    lm::KeepToLanguage(brw, true);
    locator.Init(file.rec.LOOKUP);
    brw.AddLocator(&locator);
    lm::AddDictFields(brw, file.rec, queue);
    brw.InsertControl = INSERT_2;
    brw.ChangeControl = CHANGE_2;
    brw.DeleteControl = DELETE_2;
    // Insert, change and delete requests come to this window's Run(long, long), which opens the
    // form.
    brw.AskProcedure = 1;
    Open(w);
    // The list grows with the window; the buttons keep to its foot, the
    // last two to its right-hand corner, the filter button to its top.
    resizer.Init(w, 0, false);
    resizer.SetParentDefaults();
    resizer.SetStrategy(Browse_1, 0x404, abc::Resize_GrowWidth | abc::Resize_GrowHeight);
    for (long feq : {INSERT_2, CHANGE_2, DELETE_2})
      resizer.SetStrategy(feq, 0x204, abc::Resize_FixWidth | abc::Resize_FixHeight);
    for (long feq : {CLOSE, HELP}) resizer.SetStrategy(feq, 0x202, abc::Resize_FixWidth | abc::Resize_FixHeight);
    AddItem(resizer);
    INIMgr.Fetch(procedure(), w);
    // The title is set after the INI fetch so that the language code shows, as in "Browse the
    // Dictionary File Language Code: ENU", with the middle words translated.
    w.set(0, rt::PROP_Text, std::string(kTitle) + " " + tr("Language Code:") + " " + G_SLANGUAGE.clip());
    filter.bind(file.rec);
    // The list's columns and sort as the person left them, in lmta.INI; a sort keeps the language range.
    xp.Init(*this, Browse_1, brw, INIMgr.FileName, "EditDictFile", "?Browse:1");
    AddItem(xp);
    AddItem(brw);
    // Close ends the window as completed.
    AddItem(CLOSE, abc::RequestCompleted);
    filter.apply();
    Reset(true);
    return abc::Level_Benign;
  }

  long TakeAccepted() override {
    if (rt::FIELD() == HELP) {
      rt::HELP(kHelpFile, "~Editing_Dictionary_Files");
      return abc::Level_Benign;
    }
    if (rt::FIELD() != FILTERBTN) return LmtaWindow::TakeAccepted();
    // Update() takes the screen's values before the filter reacts to its button; Reset redraws the
    // list.
    Update();
    filter.takeButton();
    Reset(true);
    return abc::Level_Benign;
  }

  using WindowManager::Run;
  long Run(long, long request) override {
    // Viewing a record is refused; only the other requests get a form.
    if (request == abc::ViewRecord) return abc::RequestCancelled;
    // The form is given the canonical code, so a new entry falls in the range the list shows.
    long response = UpdateDictFile(request, rangeLanguage.clip());
    // When the filter switches itself off after the update, the list is refreshed.
    if (filter.switchOffForUpdate(request, response)) Reset(true);
    return response;
  }

  long Kill() override {
    // If the base refuses to close, nothing is released and the refusal is passed on.
    if (long r = LmtaWindow::Kill()) return r;
    if (opened) {
      Relate_DictFile->Close();
      DictEditOpen = 0;
    }
    rt::UNBIND("g:sLanguage");
    rt::UNBIND("Loc:Language");
    return abc::Level_Benign;
  }
};

// The entry form edits the dictionary record buffer directly, since each entry uses one of its
// fields. The caller sets Request before Run.
struct UpdateDictFileForm : abc::FormManager {
  enum { LanguageEntry = 1, LookupEntry, LuKeyEntry, ReplacementEntry, RepKeyEntry, AddedEntry, OK, CANCEL, HELP };
  lm::DCT_RECORD& rec = DictFile->rec;
  std::string language;  // the browse's language code, a new entry's
  rt::Window w{rt::WINDOW("Update Dictionary")
                   .at(0, 0, 300, 110)
                   .center()
                   .icon("BOOKS01.ICO")
                   .controls({
                       rt::PROMPT(0, "&Language:").at(8, 8),
                       rt::ENTRY(LanguageEntry, "@s3").at(70, 8, 24).use(rec.LANGUAGE),
                       rt::PROMPT(0, "&Lookup:").at(8, 26),
                       rt::ENTRY(LookupEntry, "@s255").at(70, 26, 200).use(rec.LOOKUP),
                       rt::ENTRY(LuKeyEntry, "@s1").at(274, 26, 14).use(rec.LUHOTKEY),
                       rt::PROMPT(0, "&Replacement:").at(8, 44),
                       rt::ENTRY(ReplacementEntry, "@s255").at(70, 44, 200).use(rec.REPLACEMENT),
                       rt::ENTRY(RepKeyEntry, "@s1").at(274, 44, 14).use(rec.REPHOTKEY),
                       rt::PROMPT(0, "Date &Added:").at(8, 62),
                       rt::ENTRY(AddedEntry, "@d6").at(70, 62, 60).use(rec.ADDED),
                       rt::BUTTON(OK, "OK").at(146, 88, 45, 14).isDefault(),
                       rt::BUTTON(CANCEL, "Cancel").at(195, 88, 45, 14),
                       rt::BUTTON(HELP, "Help").at(244, 88, 45, 14),
                   })};

  // Wires the form to the window and to the dictionary's access and relation, along with errors,
  // INI and translation, so FormManager can read and write the record.
  explicit UpdateDictFileForm(std::string code) : language(std::move(code)) {
    FormWindow = &w;
    UpdateFile = &*Access_DictFile;
    Primary = &*Relate_DictFile;
    OkControl = OK;
    CancelControl = CANCEL;
    ProcedureName = "UpdateDictFile";
    Errors = &GlobalErrors;
    Ini = &INIMgr;
    Translator = &lmta::Translator;
    InsertMessage = "Adding a Dictionary Record";
    ChangeMessage = "Changing a Dictionary Record";
  }
  // A new entry is dated today and belongs to the language the browse lists.
  void PrimeFields() override {
    rec.LANGUAGE = language;
    rec.ADDED = rt::TODAY();
  }
  long TakeWindowOpened() override {
    // Marks the language entry with a color as the form opens.
    w.set(LanguageEntry, rt::PROP_Color, 8421631L);
    return abc::Level_Benign;
  }
  long TakeAccepted() override {
    if (rt::FIELD() == HELP) {
      rt::HELP(kHelpFile, "~Editing_Dictoinary_Files");
      return abc::Level_Benign;
    }
    return FormManager::TakeAccepted();
  }
  long TakeCompleted() override {
    // Stores the code in canonical form whatever case it was typed in, so the entry lands in the
    // range the browse keeps to.
    rec.LANGUAGE = lm::canonicalLanguageCode(rec.LANGUAGE.view());
    return FormManager::TakeCompleted();
  }
};

// One form per request. Its response goes back to the browse through Run.
long UpdateDictFile(long request, const std::string& language) {
  UpdateDictFileForm form(language);
  form.Request = request;
  return form.Run();
}

}  // namespace

void lmta_DictionaryBrowse() {
  EditDictFileProc p;
  p.Run();
}

void lmta_DictionaryReport() {
  if (!DictionaryAssigned) {
    rt::MESSAGE("Please open a dictionary file.", "Dictionary Not Open", rt::ICON_None, rt::BUTTON_OK);
    return;
  }
  // A failed open ends the report silently.
  if (Relate_DictFile->Open()) return;
  DICTFILE_FILE& file = *DictFile;
  // A report of lookup, replacement and date added; the record count is also passed.
  ListReport r("LM Dictionary File", "Language File Maintenance Utility: Language Dictionary Print", "Date Added",
               "@d6", file.rec.LOOKUP, file.rec.REPLACEMENT, file.rec.ADDED, DictFileName.clip(),
               rt::RECORDS(file));
  // Clearing the record before SET starts the lookup key from its first entry.
  rt::CLEAR(file);
  rt::SET(file.LookupKey);
  // Every language, in order of language, then lookup.
  r.run(tr("Printing Dictionary File"), true, [&](long) { return rt::NEXT(file); });
  // The dictionary is closed once the report ends.
  Relate_DictFile->Close();
}

}  // namespace lmta
