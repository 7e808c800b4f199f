/*
 * Two forms over the current row of LangFileQueue: one changes that row alone, the other steps
 * through the queue from one untranslated row to the next. EntryForm supplies the fields both
 * forms share and remembers the row's Replacement and RepHotKey when it is shown; differs and
 * restore compare against that copy or put it back. putRow writes the shown row with PUT and only
 * then calls BackupRowInStep. formWindow builds each window from the shared fields followed by the
 * form's own buttons. AutoEdit and ChangeLangEntry each build their window and Run it.
 */
#include <string>
#include <vector>

#include "editor/editlangfile.h"
#include "editor/langfile.h"
#include "editor/lmta.h"
#include "editor/window.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/system.h"

namespace lmta {

namespace {

// What both forms share: the row's fields, its entry-type icon, and the
// row as it was when it was shown.
struct EntryForm : LmtaWindow {
  // Control ids count up from 1 in this order, so NEXTBUTTON is 9 and OKBUTTON 16; CANCELBUTTON is
  // fixed at 20 and serves as Stop in AutoEdit and as Cancel in ChangeLangEntry.
  enum {
    LookupPrompt = 1, LOOKUP, LUHOTKEY, ReplacementPrompt, REPLACEMENT, REPHOTKEY, ICON, HELPBUTTON,
    // AutoEdit
    NEXTBUTTON, PREVIOUSBUTTON, RecordPrompt, QUEUEPOINTER, OfText, RECORDSINQUEUE,
    // ChangeLangEntry
    UNDOBUTTON, OKBUTTON, CANCELBUTTON = 20
  };
  // The Replacement as it was when the row was shown; differs, restore and Undo all measure
  // against it.
  rt::String<255> OriginalReplacement;
  // The shown row's RepHotKey, a single character like the @s1 field it mirrors.
  rt::String<1> OriginalRepHotKey = " ";

  using LmtaWindow::LmtaWindow;

  // Lookup and LuHotKey are read-only, so a form can change only Replacement and RepHotKey, which
  // are the two values remember and restore cover.
  static std::vector<rt::ControlDecl> fields() {
    return {
        rt::PROMPT(LookupPrompt, "&Lookup Value:").at(8, 10),
        rt::ENTRY(LOOKUP, "@s255").at(70, 10, 200).use(LangFileQueue.Lookup).readOnly().tip("Lookup Value"),
        rt::ENTRY(LUHOTKEY, "@s1").at(274, 10, 12).use(LangFileQueue.LuHotKey).readOnly().tip(
            "Lookup Accelerator Character"),
        rt::PROMPT(ReplacementPrompt, "&Replacement:").at(8, 28),
        rt::ENTRY(REPLACEMENT, "@s255").at(70, 28, 200).use(LangFileQueue.Replacement),
        rt::ENTRY(REPHOTKEY, "@s1").at(274, 28, 12).use(LangFileQueue.RepHotKey),
        rt::IMAGE(ICON, "").at(292, 8, 16, 16),
        rt::BUTTON(HELPBUTTON, "&Help").at(250, 50, 40, 14).tip("Help"),
    };
  }

  void remember() {
    OriginalReplacement = LangFileQueue.Replacement;
    OriginalRepHotKey = LangFileQueue.RepHotKey;
  }
  void restore() {
    LangFileQueue.Replacement = OriginalReplacement;
    LangFileQueue.RepHotKey = OriginalRepHotKey;
  }
  // Compares the clip() forms of both values, so a difference that clip() removes does not count
  // as a change.
  bool differs() const {
    return LangFileQueue.Replacement.clip() != OriginalReplacement.clip() ||
           LangFileQueue.RepHotKey.clip() != OriginalRepHotKey.clip();
  }
  void showIcon() {
    // EntryIcon returns 0 when the entry type has no icon, and icon 1 is shown in its place.
    long icon = EntryIcon(LangFileQueue.EntryType.clip());
    window->set(ICON, rt::PROP_Text, IconFile(icon ? icon : 1));
  }
  // The shown row back into the queue; false (after saying so) when it fails.
  bool putRow(const std::string& failure) {
    LangFileQueue.PUT();
    if (rt::ERRORCODE() != 0) {
      LMTrn.STOP(failure);
      return false;
    }
    // The backup row is updated only after a successful PUT, so it never holds a row the queue
    // rejected.
    BackupRowInStep();
    return true;
  }
  std::string putFailure() { return tr("Error putting LangFileQueue: ") + " " + std::to_string(rt::ERRORCODE()); }
};

// Every form window is 316 by 70 and centred; the shared fields come first and the form's own
// controls are appended after them.
rt::WindowDecl formWindow(const char* title, std::initializer_list<rt::ControlDecl> own) {
  rt::WindowDecl d = rt::WINDOW(title).at(0, 0, 316, 70).center().icon("BOOKS01.ICO");
  d.prop(rt::PROP_Hlp, "~Editing_Language_Files");
  d.body = EntryForm::fields();
  d.body.insert(d.body.end(), own.begin(), own.end());
  return d;
}

// QueuePointer is the 1-based number of the row on show and is 0 before the first one;
// RecordsInQueue is counted once, when the window opens.
struct AutoEditWindow : EntryForm {
  long QueuePointer = 0;
  long RecordsInQueue = 0;
  rt::Window w{formWindow("Update Translation Item - Auto Edit Mode",
                          {rt::BUTTON(NEXTBUTTON, "&Next").at(8, 50, 40, 14).tip("Save this and get next record")
                               .isDefault(),
                           rt::BUTTON(PREVIOUSBUTTON, "&Previous").at(52, 50, 40, 14).tip(
                               "Save this and get previous record"),
                           rt::BUTTON(CANCELBUTTON, "&Stop").at(96, 50, 40, 14).tip("Stop Auto Edit"),
                           rt::PROMPT(RecordPrompt, "&Record Number:").at(140, 52),
                           rt::STRING(QUEUEPOINTER, "@n6").at(196, 52).use(QueuePointer),
                           rt::STRING(OfText, "of").at(216, 52),
                           rt::STRING(RECORDSINQUEUE, "@n6").at(226, 52).use(RecordsInQueue)})};

  AutoEditWindow() : EntryForm("AutoEdit") {}

  // With rows present, forward from pointer 0 lands on the first row with a blank Replacement: if
  // rows 1 and 2 are translated and row 3 is not, rows 1, 2 and 3 are shown in turn and the form
  // stops on 3.
  long Init() override {
    if (long r = openWindow(w)) return r;
    RecordsInQueue = LangFileQueue.RECORDS();
    QueuePointer = 0;
    if (RecordsInQueue == 0) {
      // Nothing to edit: an empty form that can only be left.
      LangFileQueue.CLEAR();
      w.HIDE(NEXTBUTTON);
      w.HIDE(PREVIOUSBUTTON);
    } else {
      forward();
    }
    showIcon();
    w.SELECT(REPLACEMENT);
    return abc::Level_Benign;
  }

  // Loads the row into the queue buffer and remembers it; with a single row, both Previous and
  // Next are hidden.
  void show(long row) {
    LangFileQueue.GET(row);
    remember();
    if (row == 1)
      w.HIDE(PREVIOUSBUTTON);
    else
      w.UNHIDE(PREVIOUSBUTTON);
    if (row == RecordsInQueue)
      w.HIDE(NEXTBUTTON);
    else
      w.UNHIDE(NEXTBUTTON);
    showIcon();
    w.DISPLAY();
  }

  // On to the next row without a translation, or the last row.
  void forward() {
    while (QueuePointer < RecordsInQueue) {
      show(++QueuePointer);
      if (QueuePointer == RecordsInQueue || LangFileQueue.Replacement.blank()) break;
      // Gives way between rows, so a long run of translated rows does not hold up other events.
      rt::YIELD();
    }
  }
  // Back to the previous row without a translation, or the first row.
  void backward() {
    while (true) {
      rt::YIELD();
      // The pointer never drops below 1, so at row 1 the loop shows row 1 and stops there; from
      // row 4, with row 3 translated and row 2 blank, it shows 3 and then stops on 2.
      QueuePointer = std::max(1L, QueuePointer - 1);
      show(QueuePointer);
      if (QueuePointer == 1 || LangFileQueue.Replacement.blank()) break;
    }
  }

  long TakeAccepted() override {
    long field = rt::FIELD();
    switch (field) {
      case NEXTBUTTON:
      case PREVIOUSBUTTON:
        // Update copies the screen values into the queue buffer before they are put.
        Update();
        // When the put fails, the form stays on the same row.
        if (putRow(putFailure())) {
          if (field == NEXTBUTTON)
            forward();
          else
            backward();
          // The next translation is typed at once, over the text shown, as
          // when the window opened: the button kept the focus, so typing went
          // nowhere and a blank pressed it again.
          w.SELECT(REPLACEMENT);
        }
        break;
      case CANCELBUTTON:
        Update();
        // The last row can only be left here: a change to it is kept when the user says so.
        if (RecordsInQueue > 0 && differs()) {
          if (LMTrn.TMESSAGE("Save the changes to this item?", "Update Translation Item", rt::ICON_Question,
                             rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES) == rt::BUTTON_YES)
            putRow(putFailure());
          else
            restore();
        }
        rt::POST(rt::EVENT_CloseWindow);
        break;
      case HELPBUTTON:
        rt::HELP(kHelpFile, "~Editing_Language_Files");
        break;
      default:
        break;
    }
    // Runs after every accepted field and checks the row now on show against what was remembered
    // for that row.
    if (RecordsInQueue > 0 && differs()) LangFileChanged = 1;
    return WindowManager::TakeAccepted();
  }
};

// Changed latches at 1 once any difference is seen and is cleared only by Undo or Cancel.
struct ChangeWindow : EntryForm {
  rt::BYTE Changed = 0;
  rt::Window w{formWindow("Update Translation Item",
                          {rt::BUTTON(UNDOBUTTON, "&Undo").at(8, 50, 40, 14).tip("Undo changes").hide(),
                           rt::BUTTON(OKBUTTON, "OK").at(120, 50, 40, 14).tip("Save changes to this item").isDefault(),
                           rt::BUTTON(CANCELBUTTON, "Cancel").at(164, 50, 40, 14).tip(
                               "Abandon changes to this item")})};

  ChangeWindow() : EntryForm("ChangeLangEntry") {}

  long Init() override {
    // The row is remembered before the window opens, so the base is the row exactly as it was
    // handed over.
    remember();
    Changed = 0;
    if (long r = openWindow(w)) return r;
    // String-layout files carry no accelerator characters, so both hotkey fields are hidden.
    if (LangFile.layout() == StringLayout) {
      w.HIDE(LUHOTKEY);
      w.HIDE(REPHOTKEY);
    }
    showIcon();
    return abc::Level_Benign;
  }

  long TakeWindowEvent() override {
    if (rt::EVENT() == rt::EVENT_OpenWindow) {
      // When RepFont.Flag is 1, both replacement fields show text in the font set for
      // replacements.
      if (RepFont.Flag == 1) {
        for (long feq : {REPLACEMENT, REPHOTKEY}) {
          w.set(feq, rt::PROP_FontName, RepFont.typeface.clip());
          w.set(feq, rt::PROP_FontSize, static_cast<long>(RepFont.size));
          w.set(feq, rt::PROP_FontColor, RepFont.color);
          w.set(feq, rt::PROP_FontStyle, static_cast<long>(RepFont.style));
          w.set(feq, rt::PROP_FontCharSet, RepFont.charset);
        }
      }
      w.SELECT(REPLACEMENT);
    }
    return WindowManager::TakeWindowEvent();
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case UNDOBUTTON:
        Update();
        restore();
        Changed = 0;
        w.DISPLAY();
        return abc::Level_Benign;
      case OKBUTTON:
        Update();
        // When nothing was changed, OK writes nothing and only closes.
        if (Changed == 1 || differs()) {
          Changed = 1;
          LangFileQueue.PUT();
          if (rt::ERRORCODE() != 0) {
            LMTrn.STOP(LMTrn.MERGE(tr("Error putting LangFileQueue: %1"), std::to_string(rt::ERRORCODE())));
          } else {
            BackupRowInStep();
            LangFileChanged = 1;
          }
        }
        rt::POST(rt::EVENT_CloseDown);
        return abc::Level_Benign;
      case CANCELBUTTON:
        Update();
        // restore puts the remembered values back into the queue buffer; there is no PUT, so the
        // queue row stays as it was.
        restore();
        Changed = 0;
        rt::POST(rt::EVENT_CloseWindow);
        return abc::Level_Benign;
      case HELPBUTTON:
        rt::HELP(kHelpFile, "~Editing_Language_Files");
        return abc::Level_Benign;
      default:
        return WindowManager::TakeAccepted();
    }
  }

  // After each event, latches Changed and shows Undo only while a change is pending; the Cancel
  // accept is skipped, so the restore it has just made is not judged again.
  long TakeEvent() override {
    long r = WindowManager::TakeEvent();
    bool cancelling = rt::EVENT() == rt::EVENT_Accepted && rt::FIELD() == CANCELBUTTON;
    if (window && window->isOpen() && !cancelling) {
      if (differs()) Changed = 1;
      if (Changed == 1)
        w.UNHIDE(UNDOBUTTON);
      else
        w.HIDE(UNDOBUTTON);
    }
    return r;
  }

  // A benign close with Changed latched marks the language file as changed.
  long Kill() override {
    long r = LmtaWindow::Kill();
    if (r == abc::Level_Benign && Changed == 1) LangFileChanged = 1;
    return r;
  }
};

}  // namespace

// Runs on the calling thread and returns when the window closes.
void AutoEdit() {
  AutoEditWindow p;
  p.Run();
}

// Runs on the calling thread and returns when the window closes.
void ChangeLangEntry() {
  ChangeWindow p;
  p.Run();
}

}  // namespace lmta
