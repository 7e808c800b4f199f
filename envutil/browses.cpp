// The dictionary and error-text browses and their forms.

#include "envutil/browses.h"

#include "envutil/dicttext.h"
#include "common/dictfilter.h"
#include "envutil/envdata.h"
#include "common/filterwindow.h"
#include "envutil/lmev.h"
#include "platform/abc/browse.h"
#include "platform/xplore/xplore.h"
#include "platform/abc/form.h"
#include "platform/rt/date.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/system.h"
#include "platform/rt/view.h"
#include "translation/vxwindowmanager.h"

namespace lmev {

namespace {

// Runs a message text through the shared translator, so the boxes these forms show follow the
// interface language.
std::string tr(std::string_view text) { return Translator.TranslateString(text); }

// What every form here shares: the window, the file's managers, OK and
// Cancel, the error manager, the INI file and the translator.
struct LmevForm : abc::FormManager {
  // Points the form manager at the shared managers; ok and cancel are the control numbers that end
  // the form with and without saving.
  LmevForm(const char* name, rt::Window& w, abc::FileManager& access, abc::RelationManager& relate, long ok,
           long cancel) {
    FormWindow = &w;
    UpdateFile = &access;
    Primary = &relate;
    OkControl = ok;
    CancelControl = cancel;
    ProcedureName = name;
    Errors = &GlobalErrors;
    Ini = &INIMgr;
    Translator = &lmev::Translator;
  }
};

// The tab colours of the program's sheets: alternately olive and cyan, the
// selected tab in bold black on the sheet's own colour.
void colourTabs(rt::Window& w, std::initializer_list<long> tabs, long selected) {
  // Only unselected tabs advance the counter, so with tabs {AllTab, CurrentTab} and CurrentTab
  // selected, AllTab takes 0x808000 and CurrentTab takes -1.
  long i = 0;
  for (long tab : tabs) {
    bool on = tab == selected;
    w.set(tab, rt::PROP_Color, on ? -1L : (i++ % 2 ? 0xFFFF00L : 0x808000L));
    // Every tab's style is set on each call, so the tab that was selected before loses its bold.
    w.set(tab, rt::PROP_FontStyle, on ? 700L : 100L);
    if (on) w.set(tab, rt::PROP_FontColor, 0L);
  }
}

// ---- the dictionary ----

struct DictRow {
  // One row of the list, its fields in column order, with widths matching the @s3, @s255 and @s1
  // pictures of the list's format.
  rt::String<3> Language;
  rt::String<255> Lookup;
  rt::String<1> LuHotKey;
  rt::String<255> Replacement;
  rt::String<1> RepHotKey;
  // Shown through the @d6 picture of the Added column.
  long Added = 0;
};

// The dictionary browse: a two-tab sheet over one list, where the second tab holds the rows to
// CurrentLanguage and the filter button applies a text filter; update requests open
// UpdateDictFile.
struct BrowseDictionaryProc : lm::VXSTRWINDOWMANAGER {
  // Control numbers count from 1 in this order; the window's controls and the tab checks below use
  // them by name.
  enum { FILTERBTN = 1, Browse_1, Select, Insert, Change, Delete, Close, Help, Sheet, AllTab, CurrentTab };
  DICTFILE_FILE& file = *DictFile;
  // The member order fixes the column order: six fields for the six columns of the list's format.
  rt::Queue<DictRow> queue{&DictRow::Language, &DictRow::Lookup,    &DictRow::LuHotKey,
                           &DictRow::Replacement, &DictRow::RepHotKey, &DictRow::Added};
  rt::View view{file};
  abc::BrowseClass brw;
  xplore::XploreClass xp;
  abc::StepStringClass step;
  abc::IncrementalLocatorClass locator;
  rt::String<3> CurrentLanguage; // the "Current Languages" tab's language
  rt::Window w{rt::WINDOW("Browse the DictFile File")
                   .at(0, 0, 358, 200)
                   .center()
                   .controls({
                       rt::BUTTON(FILTERBTN, "&Filter Off").at(4, 4, 50, 14).icon("Filter.ico"),
                       // Before the list and buttons it holds, so that they are drawn over it.
                       rt::SHEET(Sheet, {rt::TAB(AllTab, "All Languages", {}), rt::TAB(CurrentTab, "Current &Languages", {})})
                           .at(4, 20, 350, 160),
                       rt::LIST(Browse_1)
                           .at(8, 34, 342, 126)
                           .from(queue)
                           .format("20L(2)|M~Lang~@s3@80L(2)|M~Lookup~@s255@12C|~~@s1@80L(2)|M~Replacement~@s255@"
                                   "12C|~~@s1@40R(2)|M~Added~C(0)@d6@")
                           .vscroll(),
                       rt::BUTTON(Select, "&Select").at(8, 164, 42, 14),
                       rt::BUTTON(Insert, "&Insert").at(54, 164, 42, 14),
                       rt::BUTTON(Change, "&Change").at(100, 164, 42, 14),
                       rt::BUTTON(Delete, "&Delete").at(146, 164, 42, 14),
                       rt::BUTTON(Close, "Close").at(254, 182, 45, 14),
                       rt::BUTTON(Help, "Help").at(304, 182, 45, 14),
                   })};
  // Bound to the list and to its filter button; its settings go through INIMgr.
  lm::DictTextFilter filter{brw, w, FILTERBTN, Browse_1, INIMgr, lmev::Translator, "@d17"};

  long Init() override {
    // Named before the platform's Init, so errors raised during it carry this procedure's name.
    GlobalErrors.SetProcedureName("BrowseDictionary");
    if (long r = WindowManager::Init()) return r;
    Errors = &GlobalErrors;
    AddItem(lmev::Translator);
    // The dictionary is opened before the window, so a file that fails to open ends Init with
    // nothing shown.
    if (long r = Relate_DictFile->Open()) return r;
    Open(w);
    // Taken once at open: a language changed in the preferences later shows only when the browse
    // is opened again.
    CurrentLanguage = G_SLANGUAGE;
    brw.Init(Browse_1, queue, view, *Relate_DictFile, *this);
    // One sort order, along LookupKey, stepped by string.
    brw.AddSortOrder(&step, &file.LookupKey);
    // Typing in the list locates rows by the LANGUAGE field.
    locator.Init(file.rec.LANGUAGE);
    brw.AddLocator(&locator);
    lm::AddDictFields(brw, file.rec, queue);
    brw.SelectControl = Select;
    brw.InsertControl = Insert;
    brw.ChangeControl = Change;
    brw.DeleteControl = Delete;
    // Insert, change and delete requests come back through Run(1, request), which opens the update
    // form.
    brw.AskProcedure = 1;
    filter.bind(file.rec);
    // Makes CurrentLanguage visible to runtime expressions under the name Loc:Language.
    rt::BIND("Loc:Language", CurrentLanguage);
    // The column layout is kept in the INI file under BrowseDictionary and the list's name.
    xp.Init(*this, Browse_1, brw, INIMgr.FileName, "BrowseDictionary", "?Browse:1");
    AddItem(xp);
    AddItem(brw);
    AddItem(Close, abc::RequestCompleted);
    INIMgr.Fetch("BrowseDictionary", w);
    // The browse opens on the first tab, coloured as the selected one.
    colourTabs(w, {AllTab, CurrentTab}, AllTab);
    Reset(true);
    return abc::Level_Benign;
  }

  void applyFilters() {
    // The text filter is set first; then the language restriction is added or removed for the tab
    // now shown.
    filter.apply();
    // The second tab keeps to one language.
    lm::KeepToLanguage(brw, w.CHOICE(Sheet) == 2);
  }

  long TakeNewSelection() override {
    // Only a change of tab is handled here; every other selection goes straight to the base.
    if (rt::FIELD() == Sheet) {
      colourTabs(w, {AllTab, CurrentTab}, w.CHOICE(Sheet) == 2 ? CurrentTab : AllTab);
      applyFilters();
      // Reloads the list under the filters just set.
      brw.ResetSort(true);
    }
    return WindowManager::TakeNewSelection();
  }

  long TakeAccepted() override {
    // Help opens the dictionary topic and takes the event, so the base never sees it.
    if (rt::FIELD() == Help) {
      rt::HELP(kHelpFile, "~USING_THE_DICTIONARY");
      return abc::Level_Benign;
    }
    if (rt::FIELD() != FILTERBTN) return WindowManager::TakeAccepted();
    // The filter button is handled entirely by the filter object.
    filter.takeButton();
    return abc::Level_Benign;
  }

  using WindowManager::Run;
  long Run(long, long request) override {
    // The first argument is ignored: every request opens the update form.
    long response = UpdateDictFile(request);
    // When the filter object reports that it switched itself off for this update, the list is
    // rebuilt from the file.
    if (filter.switchOffForUpdate(request, response)) brw.ResetFromFile();
    return response;
  }

  long Kill() override {
    // If the base Kill refuses, the file stays open and no position is written.
    if (long r = WindowManager::Kill()) return r;
    Relate_DictFile->Close();
    // Opened is false when Init stopped before Open(w), and then no position is written.
    if (Opened) INIMgr.Update("BrowseDictionary", w);
    GlobalErrors.SetProcedureName();
    return abc::Level_Benign;
  }
};

// One dictionary entry on one tab; the entries edit DictFile's record buffer directly.
struct UpdateDictFileForm : LmevForm {
  enum { Sheet = 1, Tab, LanguageEntry, LookupEntry, LuKeyEntry, ReplacementEntry, RepKeyEntry, AddedEntry, Ok,
         Cancel, Help };
  // The shared record buffer, the same one the browse reads; saving writes whatever the entries
  // hold.
  lm::DCT_RECORD& rec = DictFile->rec;
  rt::Window w{rt::WINDOW("Update the DictFile File")
                   .at(0, 0, 300, 150)
                   .center()
                   .controls({
                       rt::SHEET(Sheet,
                                 {rt::TAB(Tab, "Edit the Dictionary File",
                                          {rt::PROMPT(0, "Language:").at(8, 22),
                                           rt::ENTRY(LanguageEntry, "@s3").at(96, 22, 20).use(rec.LANGUAGE),
                                           rt::PROMPT(0, "Lookup:").at(8, 38),
                                           rt::ENTRY(LookupEntry, "@s255").at(96, 38, 190).use(rec.LOOKUP),
                                           rt::PROMPT(0, "L&ookup Hot Key").at(8, 54),
                                           rt::ENTRY(LuKeyEntry, "@s1").at(96, 54, 12).use(rec.LUHOTKEY),
                                           rt::PROMPT(0, "Replacement:").at(8, 70),
                                           rt::ENTRY(ReplacementEntry, "@s255").at(96, 70, 190).use(rec.REPLACEMENT),
                                           rt::PROMPT(0, "R&eplacement Hot Key").at(8, 86),
                                           rt::ENTRY(RepKeyEntry, "@s1").at(96, 86, 12).use(rec.REPHOTKEY),
                                           rt::PROMPT(0, "Added:").at(8, 102),
                                           rt::ENTRY(AddedEntry, "@d4").at(96, 102, 80).use(rec.ADDED)})})
                           .at(4, 4, 292, 122),
                       rt::BUTTON(Ok, "OK").at(140, 130, 45, 14).isDefault(),
                       rt::BUTTON(Cancel, "Cancel").at(190, 130, 45, 14),
                       rt::BUTTON(Help, "Help").at(240, 130, 45, 14),
                   })};
  UpdateDictFileForm()
      : LmevForm("UpdateDictFile", w, *Access_DictFile, *Relate_DictFile, Ok, Cancel) {
    InsertMessage = "Adding a DictFile Record";
    ChangeMessage = "Changing a DictFile Record";
    // Field numbers are counted in entry order: LanguageEntry is 1 and AddedEntry is 6.
    AddHistoryFile(*DictFile);
    long field = 1;
    for (long feq : {LanguageEntry, LookupEntry, LuKeyEntry, ReplacementEntry, RepKeyEntry, AddedEntry})
      AddHistoryField(feq, field++);
  }
  // Called to prime a new record, so a new entry's Added date is today.
  void PrimeFields() override { rec.ADDED = rt::TODAY(); }
  long TakeAccepted() override {
    if (rt::FIELD() == Help) {
      rt::HELP(kHelpFile, "~USING_THE_DICTIONARY");
      return abc::Level_Benign;
    }
    return LmevForm::TakeAccepted();
  }
};

// ---- the extra error texts ----

struct ErrorRow {
  // One row of the errors list, in its three columns.
  long ErrorNumber = 0;
  rt::String<255> Source;
  rt::String<255> Translation;
};

// The errors browse: the rows of one environment, sorted on KEnvID and ranged to envID; its update
// requests carry the environment and the language code on to UpdateErrors.
struct BrowseErrorsProc : lm::VXSTRWINDOWMANAGER {
  enum { Browse_1 = 1, Insert, Change, Delete, Close, Help };
  long envID;
  // Passed on to the form for its dictionary lookups.
  std::string languageCode;
  ERRORS_FILE& file = *lmev::Errors;
  rt::Queue<ErrorRow> queue{&ErrorRow::ErrorNumber, &ErrorRow::Source, &ErrorRow::Translation};
  rt::View view{file};
  abc::BrowseClass brw;
  abc::StepLongClass step;
  abc::IncrementalLocatorClass locator;
  // The range value the browse compares EnvID against; it is set from envID in Init.
  rt::Long rangeID;
  rt::Window w{rt::WINDOW("Browse the Errors File")
                   .at(0, 0, 340, 180)
                   .center()
                   .controls({
                       rt::LIST(Browse_1)
                           .at(8, 8, 324, 146)
                           .from(queue)
                           .format("30R(2)|M~Error~C(0)@n3@120L(2)|M~Source~@s255@120L(2)|M~Translation~@s255@")
                           .vscroll(),
                       rt::BUTTON(Insert, "&Insert").at(8, 160, 42, 14),
                       rt::BUTTON(Change, "&Change").at(54, 160, 42, 14),
                       rt::BUTTON(Delete, "&Delete").at(100, 160, 42, 14),
                       rt::BUTTON(Close, "Close").at(238, 160, 45, 14),
                       rt::BUTTON(Help, "Help").at(288, 160, 45, 14),
                   })};

  BrowseErrorsProc(long id, std::string code) : envID(id), languageCode(std::move(code)) {}

  long Init() override {
    GlobalErrors.SetProcedureName("BrowseErrors");
    if (long r = WindowManager::Init()) return r;
    Errors = &GlobalErrors;
    AddItem(lmev::Translator);
    // Opened before the window; an open that fails ends Init with nothing shown.
    if (long r = Relate_Errors->Open()) return r;
    Open(w);
    // Set before the range is added and before the list first loads.
    rangeID = envID;
    brw.Init(Browse_1, queue, view, *Relate_Errors, *this);
    brw.AddSortOrder(&step, &file.KEnvID);
    // The rows of this environment only: the key's first part held to its number.
    brw.AddRange(file.rec.EnvID, rangeID);
    // Typing locates by error number within the environment's rows.
    locator.Init(file.rec.ErrorNumber);
    brw.AddLocator(&locator);
    brw.AddField(file.rec.ErrorNumber, queue.ErrorNumber);
    brw.AddField(file.rec.Source, queue.Source);
    brw.AddField(file.rec.Translation, queue.Translation);
    brw.InsertControl = Insert;
    brw.ChangeControl = Change;
    brw.DeleteControl = Delete;
    // Insert, change and delete requests come back through Run.
    brw.AskProcedure = 1;
    AddItem(brw);
    AddItem(Close, abc::RequestCompleted);
    INIMgr.Fetch("BrowseErrors", w);
    Reset(true);
    return abc::Level_Benign;
  }

  long TakeAccepted() override {
    if (rt::FIELD() != Help) return WindowManager::TakeAccepted();
    rt::HELP(kHelpFile, "Contents");  // the window names no topic of its own
    return abc::Level_Benign;
  }

  using WindowManager::Run;
  // Every request opens the update form for this environment and language code.
  long Run(long, long request) override { return UpdateErrors(request, envID, languageCode); }

  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    Relate_Errors->Close();
    if (Opened) INIMgr.Update("BrowseErrors", w);
    GlobalErrors.SetProcedureName();
    return abc::Level_Benign;
  }
};

// One extra error text: its number, source and translation, and a button that fills the
// translation from the dictionary.
struct UpdateErrorsForm : LmevForm {
  enum { Sheet = 1, Tab, NumberEntry, SourceEntry, TranslationEntry, GetTranslation, Ok, Cancel, Help };
  // The environment a new record is given; languageCode is used for the dictionary lookups.
  long envID;
  std::string languageCode;
  ERR_RECORD& rec = lmev::Errors->rec;
  rt::Window w{rt::WINDOW("Update the Errors File")
                   .at(0, 0, 300, 130)
                   .center()
                   .controls({
                       rt::SHEET(Sheet,
                                 {rt::TAB(Tab, "Edit Error Translation",
                                          {rt::PROMPT(0, "&Error Number:").at(8, 22),
                                           rt::ENTRY(NumberEntry, "@n3B").at(70, 22, 24).use(rec.ErrorNumber),
                                           rt::PROMPT(0, "Source:").at(8, 38),
                                           rt::ENTRY(SourceEntry, "@s255").at(70, 38, 210).use(rec.Source),
                                           rt::PROMPT(0, "&Translation:").at(8, 54),
                                           rt::ENTRY(TranslationEntry, "@s255").at(70, 54, 210).use(rec.Translation),
                                           rt::BUTTON(GetTranslation, "&Get Translataion from Dictionary")
                                               .at(70, 72, 140, 14)})})
                           .at(4, 4, 292, 100),
                       rt::BUTTON(Ok, "OK").at(140, 110, 45, 14).isDefault(),
                       rt::BUTTON(Cancel, "Cancel").at(190, 110, 45, 14),
                       rt::BUTTON(Help, "Help").at(240, 110, 45, 14),
                   })};
  UpdateErrorsForm(long id, std::string code)
      : LmevForm("UpdateErrors", w, *Access_Errors, *Relate_Errors, Ok, Cancel),
        envID(id),
        languageCode(std::move(code)) {
    InsertMessage = "Adding a Errors Record";
    ChangeMessage = "Changing a Errors Record";
  }
  // A new row belongs to the environment the browse shows.
  void PrimeFields() override { rec.EnvID = envID; }
  // The number entry, the dictionary button and Help are handled here; everything else goes to the
  // form manager.
  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case NumberEntry:
        // A negative number is set to 0, shown and selected again, and Level_Notify returns
        // without the form's own handling; for example -5 becomes 0.
        if (rec.ErrorNumber < 0) {
          rec.ErrorNumber = 0;
          w.DISPLAY(NumberEntry);
          w.SELECT(NumberEntry);
          return abc::Level_Notify;
        }
        break;
      case GetTranslation:
        // Copies the entry's text into rec.Source first, since the person may still be typing in
        // it.
        w.UPDATE(SourceEntry);
        if (rec.Source.blank()) {
          rt::MESSAGE(tr("Please enter the source string text"), std::nullopt, rt::ICON_None, rt::BUTTON_OK);
        } else {
          // Any result replaces the translation, a blank one too when the dictionary has no entry
          // or cannot be used.
          rec.Translation = TranslateText(rec.Source.clip(), languageCode);
          w.DISPLAY(TranslationEntry);
        }
        // The button's event ends here, without the form manager seeing it.
        return abc::Level_Benign;
      case Help:
        rt::HELP(kHelpFile, "Contents");  // naming the file alone opened nothing
        return abc::Level_Benign;
      default:
        break;
    }
    return LmevForm::TakeAccepted();
  }
};

// Builds the form for one request, runs it and returns its answer, such as RequestCompleted when
// the record was saved; the form ends with the call.
template <class Form, class... A>
long runForm(long request, A&&... args) {
  Form form(std::forward<A>(args)...);
  form.Request = request;
  return form.Run();
}

}  // namespace

// Runs the browse's window loop until the window closes.
void BrowseDictionary() {
  BrowseDictionaryProc p;
  p.Run();
}

// The form edits DictFile's current record buffer.
long UpdateDictFile(long request) { return runForm<UpdateDictFileForm>(request); }

// languageCode is copied into the browse, which hands it to each form it opens.
void BrowseErrors(long envID, const std::string& languageCode) {
  BrowseErrorsProc p(envID, languageCode);
  p.Run();
}

long UpdateErrors(long request, long envID, const std::string& languageCode) {
  return runForm<UpdateErrorsForm>(request, envID, languageCode);
}

}  // namespace lmev
