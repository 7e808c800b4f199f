/*
 * Lists the source files of the current project and keeps each file's tag in the file itself.
 * FileListB builds the window and feeds the browse from FILELIST in KFILEIDNAME order, ranged on
 * the project's PROID. FileListBrowse adds the tag text and icon to each queue row and re-enables
 * the tag buttons after every refill. Each tag action reads the highlighted record, writes FIL:TAG
 * with PUT and then redraws the row from the record buffer. The names bound for the filter in Init
 * and OpenFiles are unbound in Kill. DeleteTagged is a process that deletes every row of the
 * project whose tag is set.
 */
#include "strmgr/procs/browses/filelistb.h"

#include <string>

#include "platform/rt/equates.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/picture.h"
#include "platform/rt/system.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/filelistf.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/browseprocedure.h"

namespace lm {

namespace {

// One list row. TAG and TAG_ICON are filled by FileListBrowse::SetQueueRecord. The other fields
// come from the AddField pairs in OpenFiles, which copy rec.TAG into both FILTAG and TAG2.
struct FileRow {
  rt::String<10> TAG;  // "*" when tagged
  // This index picks from the list's icon list set in AfterOpen: entry 1 is BOXCHECK.ICO and entry
  // 2 is BOXEMPTY.ICO.
  long TAG_ICON = 0;   // 1 tagged, 2 not
  rt::String<64> FILENAME;
  rt::String<60> DESCRIPTION;
  rt::BYTE FILTAG = 0;
  long PROID = 0;
  rt::BYTE SOURCEFILE = 0;
  rt::BYTE TAG2 = 0;
  rt::BYTE MARK = 0;
  rt::String<1024> VIEWPOSITION;
};

// The tag column shows this text for a tagged row and an empty text otherwise. refreshRow and
// writeTag use the same rule.
constexpr const char* kTagged = "*";

class FileListBrowse;

// The browse's own steps: each row shows its tag; the tag buttons follow
// whether the list holds rows; a new selection after a search from the
// popup menu counts as a click.
class FileListBrowse : public abc::BrowseClass {
 public:
  // The constructor of FileListB points this at its own queue, the RightClick flag and the button
  // refresh. All three must be set before the first fill.
  rt::Queue<FileRow>* Rows = nullptr;
  std::function<void()> AfterReset;
  bool* RightClick = nullptr;

  // The tag text is put in the queue buffer from the record before the base fills the bound
  // fields. The icon is then derived from that text: "*" gives 1 and an empty text gives 2.
  void SetQueueRecord() override {
    Rows->TAG = FILELIST->rec.TAG != 0 ? kTagged : "";
    BrowseClass::SetQueueRecord();
    Rows->TAG_ICON = Rows->TAG.clip().empty() ? 2 : 1;
  }
  // After every refill, whatever the mode, the owner gets to follow the new row count.
  void ResetQueue(long mode = Reset_Queue) override {
    BrowseClass::ResetQueue(mode);
    if (AfterReset) AfterReset();
  }
  // A selection posted by findTag after a popup-menu search arrives with RightClick set. The flag
  // is cleared and the key code becomes a left click, so the base takes the selection as a click.
  long TakeNewSelection() override {
    if (RightClick && *RightClick) {
      *RightClick = false;
      rt::SETKEYCODE(rt::MouseLeft);
    }
    return BrowseClass::TakeNewSelection();
  }
};

// Control numbers run from 1 in the listed order. FileListB owns the queue, view and browse that
// FileListBrowse works on.
struct FileListB : BrowseProcedure {
  enum {
    TAGONE = 1, UNTAGONE, FLIPONE, PREVTAG, FILTERBTN, TAGALL, UNTAGALL, FLIPALL, NEXTTAG, LIST, DIRECTORYBUTTON,
    DELETETAGGED, SELECT, INSERT, CHANGE, DELETE, CLOSE
  };
  FIL_RECORD& rec = FILELIST->rec;
  rt::String<10> TagText;
  rt::String<20> Loc_Filter;
  long Steps = 0;           // records read by the tag loops, for the window's life
  bool RightClick = false;  // "Next Tag"/"Prev Tag" came from the popup menu
  // Only these four fields are display columns. The remaining FileRow fields are filled through
  // AddField but are not listed in this column list.
  rt::Queue<FileRow> queue{&FileRow::TAG, &FileRow::TAG_ICON, &FileRow::FILENAME, &FileRow::DESCRIPTION};
  rt::View view{*FILELIST};
  FileListBrowse browse;
  abc::StepStringClass step;
  abc::IncrementalLocatorClass locator;
  rt::Window w{rt::WINDOW("File List").at(0, 0, 417, 204).center().mdi().icon("Lion.ico").resize().controls({
      rt::BUTTON(TAGONE, "&Tag").icon("TAGONE.ICO").at(4, 4, 44, 14).tip("Tag this item").msg("Tag this item"),
      rt::BUTTON(UNTAGONE, "&Untag").icon("UNTAGONE.ICO").at(50, 4, 44, 14).tip("Untag this item")
          .msg("Untag this item"),
      rt::BUTTON(FLIPONE, "&Flip").icon("FLIPONE.ICO").at(96, 4, 44, 14).tip("Flip the tag on this item")
          .msg("Flip the tag on this item"),
      rt::BUTTON(PREVTAG, "&Prev Tag").icon("PREVTAG.ICO").at(142, 4, 50, 14).tip("Go to previous tagged item")
          .msg("Go to previous tagged item"),
      rt::BUTTON(FILTERBTN, "&Filter Off").icon("Filter.ico").at(340, 4, 70, 14),
      rt::BUTTON(TAGALL, "Tag &All").icon("TAGALL2.ICO").at(4, 20, 44, 14).tip("Tag all items").msg("Tag all items"),
      rt::BUTTON(UNTAGALL, "Unta&g All").icon("UNTAGAL2.ICO").at(50, 20, 44, 14).tip("Untag all items")
          .msg("Untag all items"),
      rt::BUTTON(FLIPALL, "F&lip All").icon("FLIPALL2.ICO").at(96, 20, 44, 14).tip("Flip the tags on all items")
          .msg("Flip the tags on all items"),
      rt::BUTTON(NEXTTAG, "&Next Tag").icon("NEXTTAG.ICO").at(142, 20, 50, 14).tip("Go to next tagged item")
          .msg("Go to next tagged item"),
      rt::LIST(LIST).at(4, 38, 409, 142).from(queue).vscroll().msg("Browsing Records")
          .format("40L(4)|_M@s10@241L(4)|_M~File Name~@s64@240L(4)_M~Description~@s60@"),
      rt::BUTTON(DIRECTORYBUTTON, "Add Files").icon("Lboxfmt.ico").at(4, 184, 56, 14),
      rt::BUTTON(DELETETAGGED, "De&lete Tagged").icon("Delete.ico").at(64, 184, 64, 14),
      rt::BUTTON(SELECT, "&Select").icon("Find.ico").at(160, 184, 42, 14),
      rt::BUTTON(INSERT, "&Add").icon("INSERT.ICO").at(206, 184, 42, 14),
      rt::BUTTON(CHANGE, "Edit").icon("edit.ico").at(252, 184, 42, 14),
      rt::BUTTON(DELETE, "&Delete").icon("DELETE.ICO").at(298, 184, 42, 14),
      rt::BUTTON(CLOSE, "E&xit").icon("exits.ico").at(368, 184, 42, 14),
  })};

  // The lambda captures this. It is used only through the browse member, which lives and dies with
  // this procedure.
  FileListB() : BrowseProcedure("FileListB", lmsmb(), &browse) {
    CloseControl = CLOSE;
    FilterButton = FILTERBTN;
    FilterText = Loc_Filter;
    PopupUpdates = false;
    browse.Rows = &queue;
    browse.RightClick = &RightClick;
    browse.AfterReset = [this] { enableTagButtons(); };
  }
  rt::Window& ProcedureWindow() override { return w; }

  long Init() override {
    // "Tag" is bound in Init, and Kill unbinds it together with the names bound in OpenFiles.
    rt::BIND("Tag", TagText);
    return BrowseProcedure::Init();
  }

  long OpenFiles() override {
    // A nonzero level from Open is returned unchanged, before FilesOpened is set or the browse is
    // initialised.
    if (long r = RELATE_FILELIST->Open()) return r;
    FilesOpened = true;
    ACCESS_PROJECTS->InUseFile = true;
    Brw.Init(LIST, queue, view, *RELATE_FILELIST, *this);
    SetButtons(SELECT, INSERT, CHANGE, DELETE);
    step.Init(1, 3);
    // There is a single sort order, by KFILEIDNAME. The range on PROID limits it to the current
    // project, and the incremental locator searches on FILENAME.
    Brw.AddSortOrder(&step, &FILELIST->KFILEIDNAME);
    Brw.AddRange(rec.PROID, PROJECTS->rec.PROID);
    locator.Init(rec.FILENAME, false);
    Brw.AddLocator(&locator);
    Brw.AddField(rec.FILENAME, queue.FILENAME);
    Brw.AddField(rec.DESCRIPTION, queue.DESCRIPTION);
    // rec.TAG is copied twice, into FILTAG here and into TAG2 below. refreshRow later sets both by
    // hand.
    Brw.AddField(rec.TAG, queue.FILTAG);
    Brw.AddField(rec.PROID, queue.PROID);
    Brw.AddField(rec.SOURCEFILE, queue.SOURCEFILE);
    Brw.AddField(rec.TAG, queue.TAG2);
    // With AskProcedure set, the insert, change and delete buttons run RunProcedure, which opens
    // the FileListF form.
    Brw.AskProcedure = 1;
    rt::BIND("Loc:Filter", Loc_Filter);
    // The record's texts as text, the numbers as they read: a filter never
    // matches the raw bytes of a number.
    rt::BIND("FIL:Record", [&r = rec] { return rt::Value::ofText(r.FILENAME.str() + r.DESCRIPTION.str()); });
    // These bindings feed FilterExpression, which refers to them by name.
    rt::BIND("FIL:ProID", rec.PROID);
    rt::BIND("FIL:Tag", rec.TAG);
    rt::BIND("FIL:SourceFile", rec.SOURCEFILE);
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_FILELIST->Close(); }

  long AfterOpen() override {
    // With MouseLeft alerted, a left click also arrives as an EVENT_AlertKey event, and
    // clickedTagColumn looks for exactly that event.
    w.ALERT(rt::MouseLeft);
    // Column 1 is the tag: its icon, narrow, no header.
    w.set(LIST, rt::PROPLIST_Header, "", 1);
    w.set(LIST, rt::PROPLIST_Width, 11, 1);
    w.set(LIST, rt::PROPLIST_Icon, 1, 1);
    w.set(LIST, rt::PROPLIST_IconTrn, 1, 1);
    w.set(LIST, rt::PROPLIST_RightBorder, 1, 1);
    // The icon list positions 1 and 2 must match the TAG_ICON values set in SetQueueRecord and
    // refreshRow.
    w.set(LIST, rt::PROP_IconList, "~BOXCHECK.ICO", 1);
    w.set(LIST, rt::PROP_IconList, "~BOXEMPTY.ICO", 2);
    w.set(0, rt::PROP_MinWidth, 417);
    w.set(0, rt::PROP_MinHeight, 204);
    long r = BrowseProcedure::AfterOpen();
    // Entries with button 0 become separators ("-"). Every other entry mimics its button, and all
    // of them sit at menu level 1.
    const std::pair<const char*, long> items[] = {
        {"STAG::Separator1", 0}, {"TagOne", TAGONE},   {"UntagOne", UNTAGONE}, {"FlipOne", FLIPONE},
        {"STAG::Separator2", 0}, {"TagAll", TAGALL},   {"UntagAll", UNTAGALL}, {"FlipAll", FLIPALL},
        {"STAG::Separator3", 0}, {"PrevTag", PREVTAG}, {"NextTag", NEXTTAG},
    };
    for (const auto& [name, button] : items) {
      if (button) Popup.AddItemMimic(name, button);
      else Popup.AddItem("-", name);
      Popup.SetLevel(name, 1);
    }
    return r;
  }

  void SetStrategies() override {
    // The list and the bottom-row buttons get their own resize strategies. The tag buttons along
    // the top are given none.
    Resizer.SetStrategy(LIST, 0x404, 0x0C);
    for (long b : {DIRECTORYBUTTON, INSERT, CHANGE, DELETE, SELECT, CLOSE, DELETETAGGED})
      Resizer.SetStrategy(b, 0x202, 3);
  }

  std::string FilterExpression() override {
    // Matching ignores case and looks for the clipped filter text anywhere in the joined text.
    // That text is the file name and description, then PROID as 12 digits, the tag as 1 digit and
    // SOURCEFILE as 3 digits. For example, the filter "clw" matches a row named "C:\SRC\MAIN.CLW".
    return "INSTRING(UPPER(CLIP(Loc:Filter)),UPPER(FIL:Record&FORMAT(FIL:ProID,@n_12)&FORMAT(FIL:Tag,@n1)&"
           "FORMAT(FIL:SourceFile,@n3)),1,1)";
  }

  void RunProcedure(long) override { FileListF(); }

  void enableTagButtons() {
    // This runs after every refill through AfterReset, so an empty list disables all eight tag
    // buttons.
    for (long b : {TAGONE, UNTAGONE, FLIPONE, PREVTAG, TAGALL, UNTAGALL, FLIPALL, NEXTTAG})
      Brw.NoRecords() ? w.DISABLE(b) : w.ENABLE(b);
  }

  // ---- one row ----

  // The highlighted row shows the tag as now stored and the highlight moves
  // on, unless the action came from the popup menu.
  void refreshRow() {
    // Nothing is done when no row is highlighted (choice 0).
    long row = Brw.CurrentChoice();
    if (row < 1) return;
    queue.GET(row);
    // TagText and rec.TAG hold what writeTag left, which is the stored value even when the PUT
    // failed.
    queue.TAG = TagText;
    queue.TAG_ICON = TagText.clip().empty() ? 2 : 1;
    queue.FILTAG = rec.TAG;
    queue.TAG2 = rec.TAG;
    queue.PUT();
    w.SELECT(LIST, w.CHOICE(LIST));
    // Scrolling down moves the highlight to the next row. After a popup-menu action, where the key
    // code is MouseRight, the highlight stays put.
    if (rt::KEYCODE() != rt::MouseRight) rt::POST(rt::EVENT_ScrollDown, LIST);
  }

  // Writes the row's new tag; the row shows what the file holds afterwards.
  void writeTag(rt::BYTE tag) {
    // If PUT fails, the error is reported and the buffer gets the old tag back. The row then shows
    // the value the file still holds.
    const rt::BYTE before = rec.TAG;
    rec.TAG = tag;
    if (!rt::PUT(*FILELIST)) {
      ACCESS_FILELIST->Throw(abc::Msg::PutFailed);
      rec.TAG = before;
    }
    TagText = rec.TAG ? kTagged : "";
  }

  void tagOne(int rule) {  // 1 tag, 0 untag, -1 flip
    // UpdateViewRecord loads the highlighted row into rec. With no row, or a failed load, nothing
    // is written.
    if (Brw.CurrentChoice() < 1 || !Brw.UpdateViewRecord()) return;
    // TagText is set from the current tag first, so a rule that changes nothing still redraws the
    // row correctly.
    TagText = rec.TAG ? kTagged : "";
    // Tagging writes only when the tag is 0, and untagging only when it is nonzero. Flipping
    // always writes: 0 becomes 1 and any nonzero value becomes 0.
    if (rule == 1 && rec.TAG == 0) writeTag(1);
    else if (rule == 0 && rec.TAG != 0) writeTag(0);
    else if (rule == -1) writeTag(rec.TAG ? 0 : 1);
    refreshRow();
  }

  void countStep() {
    // This yields on every tenth record read. Steps is never reset, so the count carries across
    // tagAll and findTag calls.
    if (++Steps % 10 == 0) rt::YIELD();
  }

  // ---- every listed row ----
  void tagAll(int rule) {
    // The file is locked and streamed for the whole walk. FLUSH, UNLOCK and the cursor reset undo
    // this in reverse order at the end.
    rt::SETCURSOR(rt::CURSOR_Wait);
    rt::LOCK(*FILELIST, 1);
    rt::STREAM(*FILELIST);
    // The current project's id is placed in the buffer before the view is set.
    rec.PROID = PROJECTS->rec.PROID;
    rt::SET(view);
    while (rt::NEXT(view)) {
      countStep();
      // Flip turns 0 into 1 and any nonzero into 0. Tag keeps an existing nonzero tag and turns 0
      // into 1. Untag always gives 0. For example, a tag of 2 stays 2 under Tag All.
      const rt::BYTE now = rule == -1 ? (rec.TAG ? 0 : 1) : static_cast<rt::BYTE>(rule == 1 ? (rec.TAG ? rec.TAG : 1) : 0);
      // Only rows whose tag changes are written, except under flip, which always changes the tag.
      // The PUT result is not checked here.
      if (rule == -1 || now != rec.TAG) {
        rec.TAG = now;
        rt::PUT(*FILELIST);
      }
    }
    rt::FLUSH(*FILELIST);
    rt::UNLOCK(*FILELIST);
    rt::SETCURSOR();
    // The queue is reloaded because rows were changed behind it.
    Brw.ResetQueue(abc::BrowseClass::Reset_Queue);
    w.SELECT(LIST, w.CHOICE(LIST));
  }

  // ---- the next or previous tagged row ----
  void findTag(bool forward) {
    // A search started from the popup menu raises the flag that TakeNewSelection consumes once the
    // found row is selected.
    if (rt::KEYCODE() == rt::MouseRight) RightClick = true;
    rt::SETCURSOR(rt::CURSOR_Wait);
    const std::string at = Brw.RowPosition(Brw.CurrentChoice());
    rec.PROID = PROJECTS->rec.PROID;
    bool found = false;
    // An empty position means there is no current row, so the search reports that nothing was
    // found.
    if (!at.empty()) {
      rt::RESET(view, at);
      forward ? rt::NEXT(view) : rt::PREVIOUS(view);  // the current row itself
      for (;;) {
        countStep();
        // The search ends at the view's end or start without wrapping around. The first row after
        // the current one with a nonzero tag wins.
        if (!(forward ? rt::NEXT(view) : rt::PREVIOUS(view))) break;
        if (rec.TAG != 0) {
          found = true;
          break;
        }
      }
    }
    rt::SETCURSOR();
    // When nothing is found, the old selection is restored and the popup flag is cleared, because
    // no selection will follow.
    if (!found) {
      rt::MESSAGE("There are no more tagged records!", std::nullopt, rt::ICON_Exclamation, rt::BUTTON_OK);
      w.SELECT(LIST, w.CHOICE(LIST));
      RightClick = false;
      return;
    }
    // The browse repositions on the record just read, reloads, and posts the new selection, which
    // FileListBrowse then handles.
    Brw.ResetFromFile();
    Brw.ResetQueue(abc::BrowseClass::Reset_Queue);
    Brw.PostNewSelection();
    Reset(false);
  }

  // A left click in the tag column of a row flips it.
  bool clickedTagColumn() {
    // Only an alerted left click counts, and only on a list that is visible and enabled.
    if (rt::EVENT() != rt::EVENT_AlertKey || rt::KEYCODE() != rt::MouseLeft) return false;
    if (w.getLong(LIST, rt::PROP_Visible) == 0 || w.getLong(LIST, rt::PROP_Enabled) == 0) return false;
    const long x = w.getLong(LIST, rt::PROP_Xpos), y = w.getLong(LIST, rt::PROP_Ypos);
    const long width = w.getLong(LIST, rt::PROP_Width), height = w.getLong(LIST, rt::PROP_Height);
    // When the list has a horizontal scroll bar, 9 units are left off the bottom, otherwise 1. For
    // example, with y 38, height 142 and no scroll bar, clicks are accepted down to 179.
    const long bottom = y + height - (w.getLong(LIST, rt::PROP_HScroll) ? 9 : 1);
    if (rt::MOUSEX() < x || rt::MOUSEX() > x + width - 1 || rt::MOUSEY() < y || rt::MOUSEY() > bottom) return false;
    // The click must land on a data row in field 1, which is the tag column, and not on the
    // header.
    return w.getLong(LIST, rt::PROPLIST_MouseDownRow) > 0 &&
           w.getLong(LIST, rt::PROPLIST_MouseDownZone) != rt::LISTZONE_Header &&
           w.getLong(LIST, rt::PROPLIST_MouseDownField) == 1;
  }

  long TakeEvent() override {
    // The base handles the event first. A click in the tag column is then flipped through the same
    // path as the Flip button.
    long r = BrowseProcedure::TakeEvent();
    if (clickedTagColumn()) tagOne(-1);
    return r;
  }

  long TakeAccepted() override {
    const long feq = rt::FIELD();
    // The directory window runs before the base handles the button, and the browse is reset
    // afterwards.
    if (feq == DIRECTORYBUTTON) {
      GetFromDirectory();
      Reset(true);
    }
    // Answering No to the delete question returns at once, so the base never sees the button.
    if (feq == DELETETAGGED &&
        rt::MESSAGE("This procedure will delete all tagged records.  Continue?", "Delete Tagged Records",
                    rt::ICON_Asterisk, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_NO) != rt::BUTTON_YES)
      return abc::Level_Benign;
    long r = BrowseProcedure::TakeAccepted();
    switch (feq) {
      case TAGONE: case UNTAGONE: case FLIPONE:
        Update();
        tagOne(feq == TAGONE ? 1 : feq == UNTAGONE ? 0 : -1);
        break;
      case TAGALL: case UNTAGALL: case FLIPALL:
        Update();
        tagAll(feq == TAGALL ? 1 : feq == UNTAGALL ? 0 : -1);
        break;
      case NEXTTAG: case PREVTAG:
        Update();
        findTag(feq == NEXTTAG);
        break;
      case DELETETAGGED:
        Update();
        DELETETAGGEDFILELIST();
        Reset();
        // After the delete process has run, both resets rebuild the browse from the file.
        Reset(true);
        break;
      default:
        break;
    }
    return r;
  }

  long Kill() override {
    long r = BrowseProcedure::Kill();
    // These names must match those bound in Init and OpenFiles.
    for (const char* name : {"Tag", "Loc:Filter", "FIL:Record", "FIL:ProID", "FIL:Tag", "FIL:SourceFile"})
      rt::UNBIND(name);
    return r;
  }
};

// Walks FILELIST in KTAG order, passing only rows of the current project with a nonzero tag. Each
// row passed is deleted, and a failed delete is reported and ends the run with Level_Fatal.
struct DeleteTagged : ProcessProcedure {
  rt::View view{*FILELIST};
  DeleteTagged() : ProcessProcedure("DeleteTaggedFileList", lmsmb()) { EstimatedRecords = 100; }

  long OpenFiles() override {
    if (long r = RELATE_FILELIST->Open()) return r;
    FilesOpened = true;
    ACCESS_PROJECTS->InUseFile = true;
    rt::BIND("Fil:ProID", FILELIST->rec.PROID);
    rt::BIND("Pro:ProID", PROJECTS->rec.PROID);
    rt::BIND("FIL:Tag", FILELIST->rec.TAG);
    return abc::Level_Benign;
  }
  // The names stay bound: they read this thread's own buffers, which the
  // browses that run this one bind under the same names.
  void CloseFiles() override { RELATE_FILELIST->Close(); }
  rt::View& ProcessView() override { return view; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_FILELIST; }

  void InitProcess() override {
    Process.Init(view, *RELATE_FILELIST, Progress_PctText, Thermometer, EstimatedRecords);
    Process.AddSortOrder(&FILELIST->KTAG);
    // The filter reads the three names bound in OpenFiles.
    Process.SetFilter("Fil:ProID=Pro:ProID AND FIL:Tag");
    ReportManager::Init(Process);
    window->set(Progress_PctText, rt::PROP_Text, "0% Completed");
    window->set(Progress_UserString, rt::PROP_Text, "Delete Tagged Files");
    rt::SEND(*FILELIST, "QUICKSCAN=on");
  }

  // With no tagged rows, the process ends without any message.
  void TakeNoRecords() override {}

  long TakeRecord() override {
    long level = ProcessProcedure::TakeRecord();
    if (!rt::DELETE(view)) {
      if (auto* e = Library.DllErrorsRef()) e->ThrowMessage(abc::Msg::DeleteFailed, "Process:View");
      return abc::Level_Fatal;
    }
    return level;
  }
};

}  // namespace

// Each entry point runs its procedure through runProcedure.
void FILELISTB() { runProcedure<FileListB>(); }
void DELETETAGGEDFILELIST() { runProcedure<DeleteTagged>(); }

}  // namespace lm
