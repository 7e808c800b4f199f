/*
 * Browses and edits the language translation file. BrowseLtf turns its start argument into
 * G_LANGFILE and opens LANGFILE read-only when the disk file cannot be written. It loads the list
 * in LOOKUPKEY order through a filter on the bound L:EntryType and L:Empty, plus an optional text
 * filter over Ltf:Record. After each event, afterEvent sets each row's icon from its entry type
 * and enables Pictures only on a picture row; translatePicture rewrites that row's replacement
 * through LMPICCT. Edits run UpdateLtfForm on the same LANGFILE record buffer, and it hides
 * accelerator fields for types without them.
 */
#include "strmgr/procs/browses/ltf.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/trace.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/browseprocedure.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/utilities/formprocedure.h"
#include "strmgr/procs/utilities/openpicfile.h"
#include "translation/lmpicct.h"
#include "translation/lmtypct_tables.h"

namespace lm {

namespace {

// Each entry type with its icon in the list (its number is its place here
// plus one; "~QUEST.ICO" is in the list but no type uses it) and the header
// column 1 takes when the list shows that type alone.
struct TypeShown {
  // The value stored in ENTRYTYPE; it is empty only for the placeholder entry.
  const char* type;
  const char* icon;
  // Column 1's header when the list is narrowed to this type.
  const char* header;
};
// The order fixes the icon numbers. "String" is icon 1 and "Picture" icon 11, and the list's icon
// slots 1 to 11 are loaded from this same array.
constexpr std::array<TypeShown, 11> kTypes = {{
    {"String", "~STR.ICO", "Strings"},
    {"Menu", "~MENU.ICO", "Menus"},
    {"MenuItem", "~MENUITEM.ICO", "Menu Items"},
    {"Message", "~MESSAGE.ICO", "Messages"},
    {"Text", "~TEXT.ICO", "Text"},
    {"ToolTip", "~TIP.ICO", "Tips"},
    {"WinTitle", "~WINTITLE.ICO", "Window Titles"},
    {"LBoxFmt", "~LBOXFMT.ICO", "List Box Headers"},
    {"HelpItem", "~HELPITEM.ICO", "Help ID's"},
    {"", "~QUEST.ICO", ""},
    {"Picture", "~PIC.ICO", "Clarion Picture Tokens"},
}};

// Linear search giving place plus one, so "Menu" gives 2. The placeholder is skipped by the
// empty-type test, so a type matching nothing gives 0 (no icon) rather than 10.
long iconOf(const rt::String<8>& type) {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (*kTypes[i].type && type == kTypes[i].type) return static_cast<long>(i) + 1;
  return 0;
}

// A radio of an option of entry types: its icon shows, its text is also its tip.
rt::ControlDecl iconRadio(long feq, const char* text, const char* icon, const char* value) {
  return rt::RADIO(feq, text).icon(icon).tip(text).value(value);
}

// Clipped and upper-cased first, so "picture" and "Picture" both count.
bool isPicture(const rt::String<8>& type) { return rt::UPPER(type.clip()) == "PICTURE"; }

// ICON has no AddField pair; afterEvent computes it from ENTRYTYPE.
struct LtfRow {
  rt::String<255> LOOKUP;
  long ICON = 0;
  rt::String<1> LUHOTKEY;
  rt::String<255> REPLACEMENT;
  rt::String<1> REPHOTKEY;
  rt::String<8> ENTRYTYPE;
};

struct BrowseLtf : BrowseProcedure {
  enum {
    ENTRYTYPE = 1, R_ALL, R_PICTURE, R_STRING, R_LBOXFMT, R_TEXT, R_MESSAGE, R_HELPITEM, R_TOOLTIP, R_WINTITLE,
    R_MENU, R_MENUITEM, FILTERBTN, REPLACEMENTGROUP, EMPTY, CURRENTTAB, TAB1, BROWSE_1, PICBUTTON, INSERT_2,
    CHANGE_2, DELETE_2, CLOSE, HELP
  };
  LTF_RECORD& rec = LANGFILE->rec;
  std::string project;
  // "All" makes the filter's type test pass every row.
  rt::String<8> L_EntryType = "All";
  // Nonzero keeps only entries whose replacement is blank.
  rt::BYTE L_Empty = 0;
  rt::String<20> Loc_Filter;
  // Picture parameters, filled from the saved values or from the dialog and then passed to
  // pictures.INIT.
  rt::ULONG primary = 0, currency = 0, flags = 0;
  rt::String<6> symbol;
  rt::String<32> langFileText;
  // True once pictures has been INITed, so KILL runs before a re-INIT and on exit.
  bool pictureReady = false;
  // The file may not be written (rt::readOnlyFile): it is opened to read,
  // and what would change it says why it does not.
  bool readOnly = false;
  LMPICCT pictures;
  rt::Queue<LtfRow> queue{&LtfRow::LOOKUP,    &LtfRow::ICON,      &LtfRow::LUHOTKEY,
                          &LtfRow::REPLACEMENT, &LtfRow::REPHOTKEY, &LtfRow::ENTRYTYPE};
  // The queue version when icons were last set. A different version means the rows were reloaded
  // and need their icons again.
  std::uint64_t iconsSeen = 0;
  rt::View view{*LANGFILE};
  abc::StepStringClass step;
  abc::IncrementalLocatorClass locator;
  // The type radios show their texts as well as their icons, in three columns.
  rt::Window w{rt::WINDOW("Browse the Language Translation File").at(0, 0, 400, 196).center().mdi()
                   .icon("Lion.ico").prop(rt::PROP_Hlp, "BrowseLTF").controls({
      rt::OPTION(ENTRYTYPE, "", {
          // The first column the widest: its longest text is whole beside its icon.
          iconRadio(R_ALL, "Display all source and replacement strings", "Asterisk.ico", "All").at(8, 4, 164, 10),
          iconRadio(R_PICTURE, "Display \"Clarion Picture Tokens\"", "Pic.ico", "Picture").at(8, 14, 164, 10),
          iconRadio(R_STRING, "Display \"Strings\"", "Str.ico", "String").at(8, 24, 164, 10),
          iconRadio(R_LBOXFMT, "Display \"List Box Headers\"", "Lboxfmt.ico", "LBoxFmt").at(8, 34, 164, 10),
          iconRadio(R_TEXT, "Display \"Text Strings\"", "Text.ico", "Text").at(174, 4, 112, 10),
          iconRadio(R_MESSAGE, "Display \"Message Strings\" ", "Message.ico", "Message").at(174, 14, 112, 10),
          iconRadio(R_HELPITEM, "Display \"Help ID's\"", "Helpitem.ico", "HelpItem").at(174, 24, 112, 10),
          iconRadio(R_TOOLTIP, "Display \"Tool Tips\"", "Tip.ico", "ToolTip").at(174, 34, 112, 10),
          iconRadio(R_WINTITLE, "Display \"Window  Titles\"", "Wintitle.ico", "WinTitle").at(288, 4, 104, 10),
          iconRadio(R_MENU, "Display \"Menus\"", "Menu.ico", "Menu").at(288, 14, 104, 10),
          iconRadio(R_MENUITEM, "Dislay \"Menu Items\"", "Menuitem.ico", "MenuItem").at(288, 24, 104, 10),
      }).use(L_EntryType).at(4, 2, 392, 44),
      rt::BUTTON(FILTERBTN, "Fi&lter Off").icon("Filter.ico").at(4, 50, 60, 14),
      rt::GROUP(REPLACEMENTGROUP, "&Replacement Filter", {
          rt::CHECK(EMPTY, "No &Replacement").at(76, 54).use(L_Empty),
      }).at(70, 44, 110, 22),
      rt::SHEET(CURRENTTAB, {rt::TAB(TAB1, "Language File (Case Sensitive Sort)", {
          rt::LIST(BROWSE_1).at(8, 84, 384, 88).from(queue).msg("Browsing Records").vscroll()
              .format("[176L(2)|_MJ~All Source Strings~@s255@20L(2)|_M~Acc~@s1@]|_M~Source Strings and Accelerator "
                      "Keys~[176L(2)|_M~Replacement~@s255@20L(2)|_M~Acc~@s1@]|_M~Replacement Strings and "
                      "Accelerator Keys~")
              .prop(rt::PROP_IconList, 1, kTypes[0].icon).prop(rt::PROP_IconList, 2, kTypes[1].icon)
              .prop(rt::PROP_IconList, 3, kTypes[2].icon).prop(rt::PROP_IconList, 4, kTypes[3].icon)
              .prop(rt::PROP_IconList, 5, kTypes[4].icon).prop(rt::PROP_IconList, 6, kTypes[5].icon)
              .prop(rt::PROP_IconList, 7, kTypes[6].icon).prop(rt::PROP_IconList, 8, kTypes[7].icon)
              .prop(rt::PROP_IconList, 9, kTypes[8].icon).prop(rt::PROP_IconList, 10, kTypes[9].icon)
              .prop(rt::PROP_IconList, 11, kTypes[10].icon),
      })}).at(4, 68, 392, 108),
      rt::BUTTON(PICBUTTON, "&Pictures").icon("Pic.ico").at(4, 180, 56, 14).disable(),
      rt::BUTTON(INSERT_2, "&Add").icon("insert.ico").at(206, 180, 42, 14),
      rt::BUTTON(CHANGE_2, "&Edit").icon("edit.ico").at(250, 180, 42, 14),
      rt::BUTTON(DELETE_2, "&Delete").icon("delete.ico").at(294, 180, 42, 14),
      rt::BUTTON(CLOSE, "Close").at(338, 180, 28, 14),
      rt::BUTTON(HELP, "Help").at(368, 180, 28, 14),
  })};

  // The argument is copied into a std::string, so it outlives the caller's view.
  explicit BrowseLtf(std::string_view startArgument) : BrowseProcedure("BrowseLTF", lmsmb()), project(startArgument) {
    CloseControl = CLOSE;
    FilterButton = FILTERBTN;
    FilterText = Loc_Filter;
  }
  rt::Window& ProcedureWindow() override { return w; }

  long Init() override {
    // Bound before the base Init, so the filter set in OpenFiles can find these names.
    rt::BIND("L:EntryType", L_EntryType);
    rt::BIND("L:Empty", L_Empty);
    return BrowseProcedure::Init();
  }

  // G_LANGFILE from the start argument (see ltf.h); false when that names no file.
  bool nameTheFile() {
    // A non-empty argument of digits only is a project number: "12" is one, while "12a" and "" are
    // not.
    const bool projectId = !project.empty() && project.find_first_not_of("0123456789") == std::string::npos;
    if (projectId) {
      std::int32_t id = 0;  // PROID's range: a longer number names no project
      // A number too large for int32, such as "99999999999", fails to parse. found then stays
      // false and false is returned.
      const auto [end, error] = std::from_chars(project.data(), project.data() + project.size(), id);
      bool found = false;
      // If the projects file fails to open, found also stays false.
      if (error == std::errc() && end == project.data() + project.size() &&
          RELATE_PROJECTS->Open() == abc::Level_Benign) {
        // The buffer is cleared before the key fetch, and cleared again on a miss, so a failed
        // lookup leaves no partial project behind.
        rt::CLEAR(*PROJECTS);
        PROJECTS->rec.PROID = id;
        found = ACCESS_PROJECTS->TryFetch(PROJECTS->KPROID) == abc::Level_Benign;
        if (!found) rt::CLEAR(*PROJECTS);
        RELATE_PROJECTS->Close();
      }
      if (!found) return false;
    }
    // Empty or numeric arguments take the project's RESOURCEFILENAME from the buffer; any other
    // argument, such as "x.trn", is itself the name.
    G_LANGFILE = project.empty() || projectId ? PROJECTS->rec.RESOURCEFILENAME.str() : project;
    // A name that is blank after clipping gives false.
    return !G_LANGFILE.clip().empty();
  }

  long OpenFiles() override {
    // When pathFits rejects the argument against G_LANGFILE's size, the browse opens nothing.
    if (!pathFits(project, G_LANGFILE.size)) return abc::Level_Notify;
    if (!nameTheFile()) {
      // A blank name would make a file of no name in the current folder.
      LMTrn.MESSAGE(LMTrn.TRANSLATESTRING("No language file is named for this project."),
                    LMTrn.TRANSLATESTRING("Language File"), rt::ICON_Exclamation);
      return abc::Level_Notify;
    }
    // Decided from the disk path before opening, and kept for RunProcedure and the Pictures
    // button.
    readOnly = rt::readOnlyFile(rt::diskPath(G_LANGFILE.clip()));
    // A nonzero level from either kind of open is returned, and no browse is set up.
    if (long r = readOnly ? openReadOnly(DataFile::LANGFILE) : RELATE_LANGFILE->Open()) return r;
    FilesOpened = true;
    Brw.Init(BROWSE_1, queue, view, *RELATE_LANGFILE, *this);
    Brw.FileLoaded = true;
    if (Request != abc::ViewRecord) {
      Brw.InsertControl = INSERT_2;
      Brw.ChangeControl = CHANGE_2;
      Brw.DeleteControl = DELETE_2;
    }
    step.Init(1, 3);
    Brw.AddSortOrder(&step, &LANGFILE->LOOKUPKEY);
    locator.Init(rec.LOOKUP, true);
    Brw.AddLocator(&locator);
    rt::BIND("LTF:Entrytype", rec.ENTRYTYPE);
    rt::BIND("LTF:Replacement", rec.REPLACEMENT);
    // For example, "All" with L:Empty 0 passes every row. "Menu" with L:Empty 1 passes only Menu
    // rows whose replacement is blank.
    Brw.SetFilter("((L:EntryType='All' OR LTF:Entrytype=L:EntryType) AND (NOT L:Empty OR NOT LTF:Replacement))");
    Brw.AddField(rec.LOOKUP, queue.LOOKUP);
    Brw.AddField(rec.LUHOTKEY, queue.LUHOTKEY);
    Brw.AddField(rec.REPLACEMENT, queue.REPLACEMENT);
    Brw.AddField(rec.REPHOTKEY, queue.REPHOTKEY);
    Brw.AddField(rec.ENTRYTYPE, queue.ENTRYTYPE);
    Brw.AskProcedure = 1;
    // Bound for FilterExpression, which reads the text the user typed.
    rt::BIND("Loc:Filter", Loc_Filter);
    // The record's five fields in record order, each at its full width.
    rt::BIND("Ltf:Record", [&r = rec] {
      // Because the fields are joined, a filter text can match inside one field or across the join
      // of two.
      return rt::Value::ofText(r.LOOKUP.str() + r.LUHOTKEY.str() + r.REPLACEMENT.str() + r.REPHOTKEY.str() +
                               r.ENTRYTYPE.str());
    });
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_LANGFILE->Close(); }

  long AfterOpen() override {
    long r = BrowseProcedure::AfterOpen();
    // Sets icons and the Pictures button for the first load, before any event arrives.
    afterEvent();
    return r;
  }

  void SetStrategies() override {
    Resizer.SetStrategy(CURRENTTAB, 0x404, 0x0C);
    Resizer.SetStrategy(BROWSE_1, 0x404, 0x0C);
    for (long b : {PICBUTTON, INSERT_2, CHANGE_2, DELETE_2, CLOSE, HELP}) Resizer.SetStrategy(b, 0x202, 3);
  }

  // Case-insensitive search for the clipped filter text anywhere in the record text: "file"
  // matches "Open File".
  std::string FilterExpression() override { return "INSTRING(UPPER(CLIP(Loc:Filter)),UPPER(Ltf:Record),1,1)"; }

  long TakeEvent() override {
    // The base handles the event first, so afterEvent sees the queue and selection as that event
    // left them.
    long r = BrowseProcedure::TakeEvent();
    afterEvent();
    return r;
  }

  long TakeAccepted() override {
    const long feq = rt::FIELD();
    // The option or any of its radios. "Menu" sets the header to "Menus", while "All" matches no
    // table type and keeps "All Source Strings". Reset(true) then reloads under the new filter.
    if (feq == ENTRYTYPE || (feq >= R_ALL && feq <= R_MENUITEM)) {
      std::string label = "All Source Strings";
      for (const TypeShown& t : kTypes)
        if (*t.type && L_EntryType == t.type) label = t.header;
      // The header is translated as a list box header entry.
      w.set(BROWSE_1, rt::PROPLIST_Header, LMTrn.TRANSLATESTRING(label, entrytype::LBoxFmt), 1);
      Reset(true);
    } else if (feq == EMPTY) {
      // Ticking or clearing No Replacement reloads the list under the filter.
      Reset(true);
    } else if (feq == PICBUTTON) {
      // A nonzero level, given when the user left the dialog, is returned without the base
      // handling.
      if (long r = translatePicture()) return r;
    }
    return BrowseProcedure::TakeAccepted();
  }

  void RunProcedure(long) override {
    // A read-only file answers RequestCancelled without running the form.
    if (refusedAsReadOnly())
      GLOBALRESPONSE = abc::RequestCancelled;
    else
      UpdateLTF();
  }

  long Kill() override {
    // KILL runs only after an INIT.
    if (pictureReady) pictures.KILL();
    pictureReady = false;
    long r = BrowseProcedure::Kill();
    // Each name bound in Init and OpenFiles is unbound here.
    for (const char* name : {"L:EntryType", "L:Empty", "Loc:Filter", "Ltf:Record", "LTF:Entrytype", "LTF:Replacement"})
      rt::UNBIND(name);
    return r;
  }

 private:
  // After every event: the rows' icons by their entry type, and Pictures
  // enabled only on a picture entry.
  void afterEvent() {
    if (!window || !window->isOpen()) return;
    // Rows are walked only when the queue changed, not on every event.
    if (queue.version() != iconsSeen) {
      for (long row = 1; row <= queue.RECORDS(); ++row) {
        queue.GET(row);
        long icon = iconOf(queue.ENTRYTYPE);
        // Only rows whose icon differs are written back.
        if (queue.ICON != icon) {
          queue.ICON = icon;
          queue.PUT();
        }
      }
      iconsSeen = queue.version();
    }
    const bool picture = currentRowIsPicture();
    // The button is touched only when its state differs from the row's.
    if ((w.getLong(PICBUTTON, rt::PROP_Disable) == 0) != picture) {
      if (picture) w.ENABLE(PICBUTTON);
      else w.DISABLE(PICBUTTON);
    }
  }

  bool currentRowIsPicture() {
    // A choice outside 1 to RECORDS, such as 0 on an empty list, gives false.
    const long row = Brw.CurrentChoice();
    if (row < 1 || row > queue.RECORDS()) return false;
    queue.GET(row);
    return isPicture(queue.ENTRYTYPE);
  }

  // Says that the file is read-only, when it is: true then.
  bool refusedAsReadOnly() {
    if (!readOnly) return false;
    LMTrn.MESSAGE(LMTrn.MERGE(LMTrn.TRANSLATESTRING("%1|is read-only: its entries can be read but not added, changed "
                                                    "or deleted."),
                              G_LANGFILE.clip()),
                  LMTrn.TRANSLATESTRING("Language File"), rt::ICON_Exclamation);
    return true;
  }

  // The Pictures button: Level_Notify when the user gave up in the dialog.
  long translatePicture() {
    // A read-only file gets the message and Level_Benign; nothing is written.
    if (refusedAsReadOnly()) return abc::Level_Benign;
    // Saved parameters are used when present; otherwise the dialog is asked, and a false answer
    // from it gives Level_Notify.
    if (!savedPictureParameters(primary, currency, symbol, flags) &&
        !UT_OPENPICFILE(langFileText, primary, currency, symbol, flags, 0))
      return abc::Level_Notify;
    // Re-INITed on each press, so the latest parameters apply.
    if (pictureReady) pictures.KILL();
    pictures.INIT(primary, flags, currency, symbol.view());
    pictureReady = true;
    // With no row selected, the parameters are set but nothing is written.
    if (Brw.CurrentChoice() < 1) return abc::Level_Benign;
    // The entry as it is in the file now: only a picture entry is rewritten;
    // one changed or gone since the list was read is shown as it is now.
    if (!Brw.UpdateViewRecord() || !isPicture(rec.ENTRYTYPE)) {
      Reset(true);
      return abc::Level_Benign;
    }
    rec.REPLACEMENT = pictures.TRANSLATEPICTURE(rec.LOOKUP.clip());
    // A failed write is reported by the file manager, and not sounded as done.
    const bool written = ACCESS_LANGFILE->Update() == abc::Level_Benign;
    // The list is refreshed from the file, so the written replacement shows.
    Brw.ResetFromFile();
    Reset(true);
    if (written) rt::BEEP(0x30);
    return abc::Level_Benign;
  }
};

// The edit form for one LANGFILE entry, working on the browse's record buffer.
struct UpdateLtfForm : FormProcedure {
  enum {
    SHEET = 1, TAB, PROMPT5, LOOKUP_PROMPT, LOOKUP, LUHOTKEY_PROMPT, LUHOTKEY, REPLACEMENT_PROMPT, REPLACEMENT,
    REPHOTKEY_PROMPT, REPHOTKEY, ENTRYTYPE, R_STRING, R_TEXT, R_MESSAGE, R_TOOLTIP, R_MENU, R_MENUITEM, R_WINTITLE,
    R_HELPITEM, R_LBOXFMT, R_PICTURE, PROMPT6, OK, CANCEL, HELP
  };
  LTF_RECORD& rec = LANGFILE->rec;
  rt::Window w{rt::WINDOW("").at(0, 0, 300, 190).center().mdi().prop(rt::PROP_Hlp, "UpdateLTF").controls({
      rt::SHEET(SHEET, {rt::TAB(TAB, "Edit Language File", {
          rt::PROMPT(PROMPT5, "Entries in this file can change text in windows and reports.").at(10, 20, 280, 10),
          rt::PROMPT(LOOKUP_PROMPT, "&Source String:").at(10, 36),
          rt::ENTRY(LOOKUP, "@s255").at(90, 36, 196).use(rec.LOOKUP),
          rt::PROMPT(LUHOTKEY_PROMPT, "&Accelerator Key:").at(10, 52),
          rt::ENTRY(LUHOTKEY, "@s1").at(90, 52, 12).use(rec.LUHOTKEY),
          rt::PROMPT(REPLACEMENT_PROMPT, "&Replacemment").at(10, 68),
          rt::ENTRY(REPLACEMENT, "@s255").at(90, 68, 196).use(rec.REPLACEMENT),
          rt::PROMPT(REPHOTKEY_PROMPT, "Rep. Accelerator Key:").at(10, 84),
          rt::ENTRY(REPHOTKEY, "@s1").at(90, 84, 12).use(rec.REPHOTKEY),
          rt::OPTION(ENTRYTYPE, "&Entry Type", {
              iconRadio(R_STRING, "String", "Str.ico", "String").at(16, 110, 22, 16),
              iconRadio(R_TEXT, "Text: Prompts and buttons", "Text.ico", "Text").at(42, 110, 22, 16),
              iconRadio(R_MESSAGE, "Messages (stutus bar text)", "Message.ico", "Message").at(68, 110, 22, 16),
              iconRadio(R_TOOLTIP, "Tooltips", "Tip.ico", "ToolTip").at(94, 110, 22, 16),
              iconRadio(R_MENU, "Window menus", "Menu.ico", "Menu").at(120, 110, 22, 16),
              iconRadio(R_MENUITEM, "Menu items", "Menuitem.ico", "MenuItem").at(146, 110, 22, 16),
              iconRadio(R_WINTITLE, "Window captions", "Wintitle.ico", "WinTitle").at(172, 110, 22, 16),
              iconRadio(R_HELPITEM, "Help identifiers", "Helpitem.ico", "HelpItem").at(198, 110, 22, 16),
              iconRadio(R_LBOXFMT, "List box headers", "Lboxfmt.ico", "LBoxFmt").at(224, 110, 22, 16),
              iconRadio(R_PICTURE, "Clarion picture tokens", "Pic.ico", "Picture").at(250, 110, 22, 16),
          }).use(rec.ENTRYTYPE).boxed().at(10, 100, 276, 30),
          rt::PROMPT(PROMPT6, "Entry Types are:  String, text, messages, tips, menus, menu items, window titles, "
                              "help items, list box headers, and pictures.").at(10, 134, 276, 20),
      })}).at(4, 4, 292, 160),
      rt::BUTTON(OK, "OK").at(152, 170, 45, 14).isDefault(),
      rt::BUTTON(CANCEL, "Cancel").at(200, 170, 45, 14),
      rt::BUTTON(HELP, "Help").at(248, 170, 45, 14),
  })};

  UpdateLtfForm() : FormProcedure("UpdateLTF", lmsmb()) {
    FormWindow = &w;
    UpdateFile = &*ACCESS_LANGFILE;
    Primary = &*RELATE_LANGFILE;
    OkControl = OK;
    CancelControl = CANCEL;
    HistoryKey = 0x2DE;
    AddHistoryFile(*LANGFILE);
    long field = 1;
    // History numbers 1 to 5 in the order LOOKUP, LUHOTKEY, REPLACEMENT, REPHOTKEY, ENTRYTYPE.
    for (long feq : {LOOKUP, LUHOTKEY, REPLACEMENT, REPHOTKEY, ENTRYTYPE}) AddHistoryField(feq, field++);
  }

  long Init() override {
    long r = FormProcedure::Init();
    // Set after the base Init, so these texts replace whatever it set.
    InsertMessage = "Adding a VXCON Record";
    ChangeMessage = "Changing a VXCON Record";
    return r;
  }

  void PrimeFields() override { rec.ENTRYTYPE = "String"; }

  long TakeWindowOpened() override {
    w.set(LOOKUP, rt::PROP_Color, 0x8080FFL);
    // false hides fields without emptying them, so accelerators already stored in an opened entry
    // are kept.
    showAccelerators(false);
    return FormProcedure::TakeWindowOpened();
  }

  long TakeAccepted() override {
    const long feq = rt::FIELD();
    // Choosing a type passes true, so a type without accelerators empties them.
    if (feq == ENTRYTYPE || (feq >= R_STRING && feq <= R_PICTURE)) showAccelerators(true);
    return FormProcedure::TakeAccepted();
  }

  // The accelerator fields show for the types that carry one; a type chosen
  // without them empties them, so that what cannot be seen is not saved.
  void showAccelerators(bool chosen) {
    static constexpr std::array<const char*, 7> without = {"String",   "Message", "ToolTip", "WinTitle",
                                                            "HelpItem", "LBoxFmt", "Picture"};
    static constexpr std::array<const char*, 3> with = {"Text", "Menu", "MenuItem"};
    bool hide = false, show = false;
    // A type on neither list, such as a blank one, leaves the fields as they were.
    for (const char* t : without) hide = hide || rec.ENTRYTYPE == t;
    for (const char* t : with) show = show || rec.ENTRYTYPE == t;
    if (hide) {
      w.HIDE(LUHOTKEY_PROMPT, LUHOTKEY);
      w.HIDE(REPHOTKEY_PROMPT, REPHOTKEY);
      if (chosen) {
        rec.LUHOTKEY = "";
        rec.REPHOTKEY = "";
      }
    } else if (show) {
      w.UNHIDE(LUHOTKEY_PROMPT, LUHOTKEY);
      w.UNHIDE(REPHOTKEY_PROMPT, REPHOTKEY);
    }
    w.DISPLAY();
  }
};

}  // namespace

// With no argument, the browse uses the project in the thread's PROJECTS buffer.
void BROWSELTF() { runProcedure<BrowseLtf>(std::string_view()); }
void BROWSELTF(std::string_view project) { runProcedure<BrowseLtf>(project); }
void UpdateLTF() { runForm<UpdateLtfForm>(); }

}  // namespace lm
