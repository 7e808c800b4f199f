#include "editor/editlangfile.h"

#include <algorithm>
#include <iterator>

#include "editor/dictionary.h"
#include "editor/langfile.h"
#include "editor/lmta.h"
#include "editor/window.h"
#include "common/dictlookup.h"
#include "common/filterwindow.h"
#include "platform/abc/resize.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/string.h"
#include "platform/rt/system.h"

namespace lmta {

namespace {

// Does the row hold the (upper-cased, clipped) text in one of its texts?
bool rowHolds(const LFQ_RECORD& row, const std::string& text) {
  // The caller passes text already upper-cased and each field is upper-cased here, so case never
  // matters: a filter of "ok" becomes "OK" and matches a Replacement of "Ok".
  for (std::string_view field : {row.Lookup.view(), row.LuHotKey.view(), row.Replacement.view(),
                                 row.RepHotKey.view(), row.EntryType.view()})
    if (rt::UPPER(field).find(text) != std::string::npos) return true;
  return false;
}

// The language-file browse: a resizable window over LangFileQueue with a Display option, a text
// filter, two sort tabs, in-place editing of the replacement and its hot key, and buttons for
// change, delete, dictionary lookup, consolidation, auto edit and saving. Init copies every loaded
// row into LangFileBackupQueue, sorted by lookup, as the full set. Filtering rebuilds
// LangFileQueue from that copy, so a change must reach both: putChanged writes the queue and calls
// BackupRowInStep, and deleteRow removes the row from each. Buttons, list keys and the popup menu
// all end in command(). Closing the window puts the full set back in the queue in lookup order and
// frees the copy.
struct EditLangFileWindow : LmtaWindow {
  enum {
    ITEMTOSHOW = 1, AllRadio, StrRadio, MenuRadio, MenuItemRadio, MessageRadio, TextRadio, TipRadio, TitleRadio,
    LBoxRadio, HelpRadio, PicRadio, FILTERBTN, RecordsPrompt, RECORDSINQUEUE, EDITINPLACESTRING, SORTORDER,
    ByLookupTab, ByReplacementTab, LIST, DICTIONARYBUTTON, AUTODICTBUTTON, AUTOEDITBUTTON, APPLYBUTTON, CHANGEBUTTON,
    DELETEBUTTON, CANCELBUTTON, HELPBUTTON
  };
  // The buttons that change entries.
  static constexpr long kChanges[] = {DICTIONARYBUTTON, AUTODICTBUTTON, AUTOEDITBUTTON, APPLYBUTTON, CHANGEBUTTON,
                                      DELETEBUTTON};
  // The Display option's value: 0 keeps every row, and any other value is compared with each row's
  // Icon in rebuild. The radios give 0 to 9 and 11.
  rt::BYTE ItemToShow = 0;
  // The text filter, blank while it is off; rebuild upper-cases it.
  rt::String<20> Loc_Filter;
  long RecordsInQueue = 0;
  // The cell's values before an in-place edit. endEdit compares against them and dropEdit restores
  // them.
  rt::String<255> OriginalReplacement;
  rt::String<1> OriginalRepHotKey = " ";
  abc::WindowResizeClass resizer;
  rt::Window w{
      rt::WINDOW("Browse Language File")
          .at(0, 0, 376, 220)
          .center()
          .mdi()
          .resize()
          .icon("BOOKS01.ICO")
          .prop(rt::PROP_Hlp, "~Editing_Language_Files")
          .controls({
              rt::OPTION(ITEMTOSHOW, "&Display",
                         {rt::RADIO(AllRadio, "All items").at(8, 14).icon("ASTERISK.ICO").value("0"),
                          rt::RADIO(StrRadio, "Strings").at(8, 26).icon("STR.ICO").value("1"),
                          rt::RADIO(MenuRadio, "Menu text").at(8, 38).icon("MENU.ICO").value("2"),
                          rt::RADIO(MenuItemRadio, "Menu items").at(8, 50).icon("MENUITEM.ICO").value("3"),
                          rt::RADIO(MessageRadio, "Messages").at(8, 62).icon("MESSAGE.ICO").value("4"),
                          rt::RADIO(TextRadio, "Prompts").at(8, 74).icon("TEXT.ICO").value("5"),
                          rt::RADIO(TipRadio, "Tool tips").at(8, 86).icon("TIP.ICO").value("6"),
                          rt::RADIO(TitleRadio, "Window titles").at(8, 98).icon("WINTITLE.ICO").value("7"),
                          rt::RADIO(LBoxRadio, "List box headers").at(8, 110).icon("LBOXFMT.ICO").value("8"),
                          rt::RADIO(HelpRadio, "Help context strings").at(8, 122).icon("HELPITEM.ICO").value("9"),
                          rt::RADIO(PicRadio, "").at(8, 134).icon("Pic.ico").value("11")})
                  .at(4, 4, 96, 146)  // wide enough for "Help context strings" beside its icon
                  .use(ItemToShow),
              rt::BUTTON(FILTERBTN, "&Filter Off").at(4, 154, 80, 14).icon("~FilterOff.ico"),
              rt::PROMPT(RecordsPrompt, "Records:").at(4, 172),
              rt::STRING(RECORDSINQUEUE, "@n12").at(36, 172).use(RecordsInQueue),
              rt::ENTRY(EDITINPLACESTRING, "@s255").hide(),
              rt::SHEET(SORTORDER, {rt::TAB(ByLookupTab, "List by Lookup &Value", {}),
                                    rt::TAB(ByReplacementTab, "List by &Replacement Value", {})})
                  .at(104, 4, 268, 180),
              // Its four columns within its width, the scroll bar's beside them.
              rt::LIST(LIST)
                  .at(108, 20, 260, 160)
                  .from(LangFileQueue)
                  .format("120L(2)|MI~Lookup Value~L(1)@s255@10L(2)|M~L~L(1)@s1@109L(2)|M~Replacement "
                          "Value~L(1)@s255@10L(2)|M~R~L(1)@s1@")
                  .vscroll()
                  .alrt(rt::MouseLeft2)
                  .alrt(rt::EnterKey)
                  .alrt(rt::MouseRight2),
              rt::BUTTON(DICTIONARYBUTTON, "Dictionary &Lookup").at(4, 190, 70, 14).tip(
                  "Lookup item from current dictionary"),
              rt::BUTTON(AUTODICTBUTTON, "A&uto Dictionary").at(76, 190, 60, 14).tip(
                  "Consolodates file against current dictionary"),
              rt::BUTTON(AUTOEDITBUTTON, "Au&to Edit").at(138, 190, 44, 14).tip(
                  "Allows automatic edit sequentially through file"),
              rt::BUTTON(APPLYBUTTON, "&Apply").at(184, 190, 40, 14).tip("Apply changes to file").hide(),
              rt::BUTTON(CHANGEBUTTON, "&Change").at(226, 190, 40, 14).tip("Change current item"),
              rt::BUTTON(DELETEBUTTON, "&Delete").at(268, 190, 40, 14).tip("Delete current item"),
              rt::BUTTON(CANCELBUTTON, "E&xit").at(310, 190, 40, 14).tip("Exit edit window"),
              rt::BUTTON(HELPBUTTON, "&Help").at(310, 204, 40, 14).tip("Help"),
          })};

  EditLangFileWindow() : LmtaWindow("EditLangFile") {}

  long Init() override {
    if (long r = prepare()) return r;
    FirstField = ITEMTOSHOW;
    // With no language file loaded, Init stops with Level_Notify before the window opens or the
    // copy is made.
    if (!LangFileLoaded) return abc::Level_Notify;
    ItemToShow = 0;
    // The backup is rebuilt from the shown queue on every open. It is sorted by lookup so that
    // deleteRow can find a row by that key.
    LangFileBackupQueue.FREE();
    for (long row = 1; row <= LangFileQueue.RECORDS(); ++row) {
      LangFileBackupQueue.buffer() = LangFileQueue.entry(row);
      LangFileBackupQueue.ADD();
    }
    LangFileBackupQueue.SORT(byLookup());
    FilterApplied = 0;
    Open(w);
    LangEditOpen = 1;
    RecordsInQueue = LangFileQueue.RECORDS();
    // Registers icons 1 to 11 on the list; each row's Icon picks one of them.
    for (long icon = 1; icon <= 11; ++icon) w.set(LIST, rt::PROP_IconList, IconFile(icon), icon);
    w.set(0, rt::PROP_MinWidth, 315L);
    w.set(0, rt::PROP_MinHeight, 192L);
    resizer.Init(w, 0, false);
    resizer.SetParentDefaults();
    // The list and its sheet grow with the window; the buttons keep to its foot.
    resizer.SetStrategy(SORTORDER, 0x404, abc::Resize_GrowWidth | abc::Resize_GrowHeight);
    resizer.SetStrategy(LIST, 0x404, abc::Resize_GrowWidth | abc::Resize_GrowHeight);
    for (long feq : {DICTIONARYBUTTON, AUTODICTBUTTON, AUTOEDITBUTTON, APPLYBUTTON, CHANGEBUTTON, DELETEBUTTON,
                     CANCELBUTTON, HELPBUTTON})
      resizer.SetStrategy(feq, 0x204, abc::Resize_FixWidth | abc::Resize_FixHeight);
    AddItem(resizer);
    INIMgr.Fetch(procedure(), w);
    // A file that may not be written is shown only: nothing offers a change.
    if (LangFileReadOnly()) {
      w.set(0, rt::PROP_Text, w.get(0, rt::PROP_Text) + " " + tr("(read-only)"));
      for (long feq : kChanges) w.DISABLE(feq);
    }
    // Enter ends an edit in place and stores it; Esc drops it.
    w.ALERT_CONTROL(EDITINPLACESTRING, rt::EnterKey);
    w.ALERT_CONTROL(EDITINPLACESTRING, rt::EscKey);
    return abc::Level_Benign;
  }

  // ---- filtering and sorting ----
  void rebuild() {
    std::string text = rt::UPPER(Loc_Filter.clip());
    LangFileQueue.FREE();
    for (long row = 1; row <= LangFileBackupQueue.RECORDS(); ++row) {
      const LFQ_RECORD& e = LangFileBackupQueue.entry(row);
      // A text filter wins over the Display option. With ItemToShow 4 and filter "SAVE", any row
      // holding SAVE in one of its texts is kept, whatever its type.
      bool keep = !text.empty() ? rowHolds(e, text) : ItemToShow == 0 || e.Icon == ItemToShow;
      if (!keep) continue;
      LangFileQueue.buffer() = e;
      LangFileQueue.ADD();
    }
  }

  // Rebuilds when a filter is set. When none is set but one was applied, it rebuilds once to bring
  // back the full set; otherwise the queue is left alone. The posted NewSelection reaches
  // TakeNewSelection, which re-sorts the rebuilt rows to the current tab.
  void filter() {
    if (ItemToShow != 0 || !Loc_Filter.blank()) {
      rebuild();
      FilterApplied = 1;
    } else if (FilterApplied) {
      rebuild();
      FilterApplied = 0;
    }
    w.SELECT(LIST, 1);
    rt::POST(rt::EVENT_NewSelection, SORTORDER);
  }

  void sort() {
    // Tab 2 is the replacement tab; any other choice sorts by lookup.
    LangFileQueue.SORT(w.CHOICE(SORTORDER) == 2 ? byReplacement() : byLookup());
    w.DISPLAY(LIST);
  }

  void filterOn() {
    w.set(FILTERBTN, rt::PROP_Text, tr("&Filter On"));
    w.set(FILTERBTN, rt::PROP_Icon, "~Filter.ico");
    filter();
    // If nothing matches, the filter is switched straight off again, so the list is never left
    // empty by a filter.
    if (LangFileQueue.RECORDS() == 0) {
      LMTrn.MESSAGE(LMTrn.MERGE(tr("No Records match: %1"), Loc_Filter.clip()), tr("No Records"),
                    rt::ICON_Exclamation, rt::BUTTON_OK);
      filterOff();
      w.SELECT(LIST);
    }
  }

  void filterOff() {
    Loc_Filter = "";
    w.set(FILTERBTN, rt::PROP_Text, tr("&Filter Off"));
    w.set(FILTERBTN, rt::PROP_Icon, "~FilterOff.ico");
    filter();
  }

  void filterButton() {
    // The button's caption tells the state, compared upper-cased. Any caption but "&Filter On"
    // means no filter is on, so the filter window is asked for text; blank text leaves the filter
    // off.
    if (rt::UPPER(w.get(FILTERBTN, rt::PROP_Text)) != rt::UPPER(tr("&Filter On"))) {
      std::string text = Loc_Filter.clip();
      lm::UT_FilterWindow(text, INIMgr, &lmta::Translator);
      Loc_Filter = text;
      if (!Loc_Filter.blank()) filterOn();
    } else {
      w.set(FILTERBTN, rt::PROP_Icon, "~Filter.ico");
      filterOff();
    }
  }

  // ---- rows ----
  // Loads the highlighted row into the queue's buffer; false when none is.
  bool getSelected() {
    // The range check turns away no highlight (0) and a choice past the last row.
    long row = w.CHOICE(LIST);
    if (row < 1 || row > LangFileQueue.RECORDS()) return false;
    LangFileQueue.GET(row);
    return true;
  }

  // The buffer's row, changed, back into the queue and the full set.
  void putChanged() {
    LangFileQueue.PUT();
    LangFileChanged = 1;
    BackupRowInStep();
  }

  // ---- in-place editing ----
  long editColumn = 0;

  void startEdit(long column) {
    if (!getSelected()) return;
    // The hidden entry is filled with the cell's text and shown over that column. Its use-variable
    // is the queue buffer's field, so w.UPDATE() later writes the typed text there.
    w.set(EDITINPLACESTRING, rt::PROP_Text, w.get(LIST, rt::PROPLIST_Picture, column));
    w.set(LIST, rt::PROP_Edit, static_cast<long>(EDITINPLACESTRING), column);
    // Only columns 3 and 4 come here from TakeFieldEvent; any column other than 3 is treated as
    // the replacement hot key.
    if (column == 3) {
      w.setUse(EDITINPLACESTRING, rt::AnyRef(LangFileQueue.Replacement));
      OriginalReplacement = LangFileQueue.Replacement;
    } else {
      w.setUse(EDITINPLACESTRING, rt::AnyRef(LangFileQueue.RepHotKey));
      OriginalRepHotKey = LangFileQueue.RepHotKey;
    }
    editColumn = column;
    w.set(EDITINPLACESTRING, rt::PROP_Touched, 1L);
    w.SELECT(EDITINPLACESTRING);
  }

  void endEdit() {
    // Pulls the entry into the buffer. The clipped comparison ignores trailing spaces. Only a real
    // change marks the file changed and reaches the backup; otherwise PUT just writes the row back
    // as it was.
    w.UPDATE();
    bool changed = editColumn == 3 ? LangFileQueue.Replacement.clip() != OriginalReplacement.clip()
                                   : LangFileQueue.RepHotKey.clip() != OriginalRepHotKey.clip();
    if (changed)
      putChanged();
    else
      LangFileQueue.PUT();
    w.set(LIST, rt::PROP_Edit, 0L, editColumn);
    editColumn = 0;
    w.SELECT(LIST);
    w.DISPLAY();
  }

  // The edit in place ends with the row as it was.
  void dropEdit() {
    // Nothing to undo when no edit is open, as when Esc comes twice.
    if (!editColumn) return;
    if (editColumn == 3)
      LangFileQueue.Replacement = OriginalReplacement;
    else
      LangFileQueue.RepHotKey = OriginalRepHotKey;
    w.set(LIST, rt::PROP_Edit, 0L, editColumn);
    editColumn = 0;
    w.SELECT(LIST);
    w.DISPLAY();
  }

  void dropEdits() {
    // Loads the newly highlighted row into the buffer without w.UPDATE(), so text typed but not
    // accepted is not stored. Edit controls on the current column and on columns 3 and 4 are
    // closed.
    getSelected();
    for (long column : {w.getLong(LIST, rt::PROP_Column), 3L, 4L})
      if (column > 0) w.set(LIST, rt::PROP_Edit, 0L, column);
    editColumn = 0;
    w.DISPLAY();
  }

  // ---- buttons ----
  void dictionaryLookup() {
    // Needs both an assigned dictionary and a highlighted row. The dictionary file is opened here
    // on first use.
    if (!DictionaryAssigned || !getSelected()) return;
    if (!DictFile->isOpen()) rt::OPEN(*DictFile, rt::access::ReadWrite | rt::access::DenyNone);
    // Looks up the row's lookup text under the current language code; the lambda performs the
    // keyed GET.
    if (!lm::FetchDictEntry(DictFile->rec, G_SLANGUAGE.view(), LangFileQueue.Lookup.view(),
                            [] { return rt::GET(*DictFile, DictFile->LookupKey); })) {
      rt::MESSAGE("Entry not found in dictionary", "Not Found!", rt::ICON_Exclamation, rt::BUTTON_OK);
      return;
    }
    // The replacement and hot key are both taken, and the row counts as changed even when they
    // were already equal.
    LangFileQueue.Replacement = DictFile->rec.REPLACEMENT;
    LangFileQueue.RepHotKey = DictFile->rec.REPHOTKEY;
    putChanged();
  }

  void apply() {
    // Both filters are cleared so the full set is back in the queue before SaveLangFile. Apply is
    // hidden only when the save reports success.
    ItemToShow = 0;
    Loc_Filter = "";
    filter();
    if (SaveLangFile()) w.HIDE(APPLYBUTTON);
  }

  void deleteRow() {
    if (!getSelected()) return;
    // No is the default button, so Enter alone keeps the row.
    if (LMTrn.TMESSAGE("Delete: Are you sure?", "Confirmation Required", rt::ICON_Question,
                       rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_NO) != rt::BUTTON_YES)
      return;
    // The row is copied first, because after DELETE the buffer no longer stands for it.
    LFQ_RECORD gone = LangFileQueue.buffer();
    LangFileQueue.DELETE();
    LangFileChanged = 1;
    LangFileBackupQueue.buffer() = gone;
    // The row is found in the backup by its lookup key, and it is deleted there only when the GET
    // found it (ERRORCODE 0).
    LangFileBackupQueue.GET(byLookup());
    if (rt::ERRORCODE() == 0) LangFileBackupQueue.DELETE();
  }

  long TakeAccepted() override {
    // Update() brings screen values such as ItemToShow into their variables before command() acts
    // on them.
    Update();
    return command(rt::FIELD()) ? abc::Level_Benign : WindowManager::TakeAccepted();
  }

  // What a control of the browse does when accepted; false for one it leaves
  // to the window manager.
  bool command(long feq) {
    // Returning true marks the event handled, so a refused change button does nothing at all.
    if (std::find(std::begin(kChanges), std::end(kChanges), feq) != std::end(kChanges) && !MayChangeLangFile())
      return true;
    switch (feq) {
      case ITEMTOSHOW:
        filter();
        break;
      case FILTERBTN:
        filterButton();
        break;
      case EDITINPLACESTRING:
        if (editColumn) endEdit();
        break;
      case DICTIONARYBUTTON:
        dictionaryLookup();
        break;
      case AUTODICTBUTTON:
        // Consolidation and auto edit change rows in bulk; Reset redraws the window from them.
        lmta_Consolidate();
        Reset();
        break;
      case AUTOEDITBUTTON:
        AutoEdit();
        Reset();
        break;
      case APPLYBUTTON:
        apply();
        break;
      case CHANGEBUTTON:
        if (getSelected()) ChangeLangEntry();
        break;
      case DELETEBUTTON:
        deleteRow();
        break;
      case CANCELBUTTON:
        // Exit posts CloseWindow, so the restore in TakeWindowEvent runs before the window goes.
        rt::POST(rt::EVENT_CloseWindow);
        break;
      case HELPBUTTON:
        rt::HELP(kHelpFile, "~Editing_Language_Files");
        break;
      default:
        return false;
    }
    return true;
  }

  long TakeNewSelection() override {
    if (rt::FIELD() == SORTORDER) sort();
    // A new highlight closes any in-place edit without storing it.
    if (rt::FIELD() == LIST) dropEdits();
    return WindowManager::TakeNewSelection();
  }

  long TakeFieldEvent() override {
    if (rt::EVENT() == rt::EVENT_AlertKey && rt::FIELD() == EDITINPLACESTRING) {
      // Esc drops the edit. Enter posts Accepted, which command() turns into endEdit.
      if (rt::KEYCODE() == rt::EscKey)
        dropEdit();
      else
        rt::POST(rt::EVENT_Accepted, EDITINPLACESTRING);
      return abc::Level_Benign;
    }
    if (rt::EVENT() == rt::EVENT_AlertKey && rt::FIELD() == LIST) {
      long key = rt::KEYCODE();
      // A double-click or Enter opens the full change form on columns 1 and 2 and an in-place edit
      // on 3 and 4, but only while the file may be changed. A right double-click opens the menu in
      // any case.
      if ((key == rt::MouseLeft2 || key == rt::EnterKey) && MayChangeLangFile()) {
        long column = w.getLong(LIST, rt::PROP_Column);
        if (column == 1 || column == 2) {
          if (getSelected()) ChangeLangEntry();
        } else if (column == 3 || column == 4) {
          startEdit(column);
        }
      } else if (key == rt::MouseRight2) {
        popup();
      }
      return abc::Level_Benign;
    }
    return WindowManager::TakeFieldEvent();
  }

  void popup();

  long TakeWindowEvent() override {
    if (rt::EVENT() == rt::EVENT_OpenWindow) w.SELECT(LIST, 1);
    if (rt::EVENT() == rt::EVENT_CloseWindow || rt::EVENT() == rt::EVENT_CloseDown) {
      // With a filter on, rebuild with no text and ItemToShow 0 copies every backup row, already
      // in lookup order.
      if (FilterApplied) {
        ItemToShow = 0;
        Loc_Filter = "";
        rebuild();
        FilterApplied = 0;
      } else {
        // Sorted by replacement the rows would stay so, and the next browse
        // would open on the lookup tab with them.
        LangFileQueue.SORT(byLookup());
      }
      // Freed here; the next Init makes the copy again.
      LangFileBackupQueue.FREE();
    }
    return WindowManager::TakeWindowEvent();
  }

  long TakeEvent() override {
    // After every event the buttons follow the state. Apply appears once something has changed in
    // a writable file and is never hidden here; the dictionary buttons show only while a
    // dictionary is assigned.
    long r = WindowManager::TakeEvent();
    if (window && window->isOpen()) {
      if (LangFileChanged && !LangFileReadOnly()) w.UNHIDE(APPLYBUTTON);
      if (DictionaryAssigned)
        w.UNHIDE(DICTIONARYBUTTON, AUTODICTBUTTON);
      else
        w.HIDE(DICTIONARYBUTTON, AUTODICTBUTTON);
    }
    return r;
  }

  long Kill() override {
    long r = LmtaWindow::Kill();
    // LangEditOpen is cleared only when the window really closes.
    if (r == abc::Level_Benign) LangEditOpen = 0;
    return r;
  }
};

// Right double-click: the browse's commands as a menu; an entry runs its button.
void EditLangFileWindow::popup() {
  const bool may = !LangFileReadOnly();
  // A "~" before an entry greys it and "-|" separates groups. The four entries, separators aside,
  // are numbered 1 to 4 in the order of kButtons.
  std::string menu = (may ? "" : "~") + tr("Change") + "|" + (may ? "" : "~") + tr("Delete") + "|-|" +
                     (DictionaryAssigned && may ? "" : "~") + tr("Dictionary Lookup") + "|-|" +
                     (LangFileChanged && may ? "" : "~") + tr("Apply Changes");
  static constexpr long kButtons[] = {CHANGEBUTTON, DELETEBUTTON, DICTIONARYBUTTON, APPLYBUTTON};
  long chosen = rt::POPUP(menu);
  // 0, or anything outside the four entries, means nothing was chosen.
  if (chosen < 1 || chosen > 4) return;
  Update();
  // The chosen entry runs exactly as its button does, checks included.
  command(kButtons[chosen - 1]);
}

}  // namespace

void EditLangFile() {
  EditLangFileWindow p;
  p.Run();
}

}  // namespace lmta
