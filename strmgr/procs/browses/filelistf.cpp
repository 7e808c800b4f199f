/*
 * Lets the user list a folder's files by mask and add the marked ones to the current project's
 * FILELIST, and edit a single FILELIST entry. sourceKind sorts a file name into a list type and a
 * SOURCEFILE value by its extension. GetFromDirectoryWindow fills its queue from the directory.
 * After "Update File List" its timer adds up to 25 queue rows per tick, inserting the marked files
 * that the project does not already list. FileListForm edits one entry, sets the project id on a
 * new record, and derives SOURCEFILE from the name only when inserting.
 */
#include "strmgr/procs/browses/filelistf.h"

#include <string>

#include "platform/abc/toolbar.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/rt/system.h"
#include "platform/v63/v63.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/processes/procedure.h"
#include "strmgr/procs/utilities/formprocedure.h"

namespace lm {

// Only the extension of the last path part counts, compared without case. "MAIN.clw" gives
// "Source" and 1, and "X.TLF" gives "TLF" and 0. Any other extension, or none, gives "[Source]"
// and 1. "C:\a.b\MAIN" has no extension, because its dot is in the folder name.
SourceKind sourceKind(std::string_view fileName) {
  static constexpr const char* kSources[] = {"TXA", "CLW", "TPW", "TPL", "INC", "EQU", "INX", "TRN"};
  // The extension of the file's own name: a dot in a folder's name is no extension.
  const std::string name = v63::EXTRACTNAME(rt::CLIP(fileName));
  const std::size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : rt::UPPER(name.substr(dot + 1));
  for (const char* s : kSources)
    if (ext == s) return {"Source", 1};
  if (ext == "TLF") return {"TLF", 0};
  return {"[Source]", 1};
}

namespace {

// One directory entry. MARK is toggled by the list's mark setting and cleared by addRow once the
// file is handled.
struct DirRow {
  rt::String<256> NAME;
  rt::String<13> SHORTNAME;
  long DATE = 0;
  long TIME = 0;
  long SIZE = 0;
  rt::BYTE ATTRIB = 0;
  rt::String<10> TYPE;
  rt::BYTE MARK = 0;
};

constexpr long kBatch = 25;  // rows handled per timer tick

struct GetFromDirectoryWindow : WindowProcedure {
  enum {
    DIRBUTTON = 1, DIRECTORYVARIABLE, PROMPT3, MASK, FILEPATH, GROUP1, LIST1, MARKALL, PROMPT2, OKBUTTON,
    UNMARKALL, CANCELBUTTON, PROGRESS
  };
  rt::String<255> Folder;
  rt::String<12> Mask;
  rt::String<255> FilePath;
  rt::Queue<DirRow> queue{&DirRow::NAME, &DirRow::SHORTNAME, &DirRow::DATE, &DirRow::TIME,
                          &DirRow::SIZE, &DirRow::ATTRIB,    &DirRow::TYPE, &DirRow::MARK};
  // Progress runs from 0 to 100 in the progress bar. Step is what each row adds: 8 rows give 12.5
  // each.
  double Progress = 0, Step = 0;
  // Running is nonzero during an add run. RowIndex is the last queue row taken, counted from 1.
  rt::BYTE Running = 0;
  long RowIndex = 0;
  abc::ToolbarClass Toolbar;
  rt::Window w{rt::WINDOW("Select Files to Parse").at(0, 0, 300, 226).center().mdi().controls({
      rt::BUTTON(DIRBUTTON, "Select Path:").icon("AltDown.ico").at(6, 6, 60, 14),
      rt::ENTRY(DIRECTORYVARIABLE, "S120").at(70, 7, 224).use(Folder),
      rt::PROMPT(PROMPT3, "&Mask:").at(6, 26),
      rt::COMBO(MASK, "s12").at(70, 25, 60).use(Mask).drop(7).from("*.CLW|*.TLF|*.TXA|*.TPL|*.TPW|*.TRN|*.INC"),
      rt::ENTRY(FILEPATH, "s120").at(134, 25, 160).use(FilePath),
      rt::GROUP(GROUP1, "Select Files from List", {
          rt::LIST(LIST1).at(10, 54, 280, 110).vscroll().mark(queue, &DirRow::MARK),
          rt::BUTTON(MARKALL, "Mark &All").at(10, 168, 50, 14),
          rt::PROMPT(PROMPT2, "Enter path and mask to list files.  Press mouseleft or space bar to mark or unmark a file.")
              .at(64, 168, 226, 16),
      }).at(6, 42, 288, 146),
      rt::BUTTON(OKBUTTON, "&Update File List").at(6, 192, 70, 14),
      rt::BUTTON(UNMARKALL, "&Unmark All").at(80, 192, 50, 14),
      rt::BUTTON(CANCELBUTTON, "Exit").icon("Close.ico").at(244, 192, 50, 14),
      rt::PROGRESS(PROGRESS).at(6, 212, 288, 8).range(0, 100).use(Progress),
  })};

  GetFromDirectoryWindow() : WindowProcedure("GetFromDirectory", lmsmb()) {}
  rt::Window& ProcedureWindow() override { return w; }

  long OpenFiles() override {
    Toolbar.Init(*this);
    AddItem(Toolbar);
    // The folder is taken from the project's resource file path, else from the global language
    // file's path, else from the current short path with a separator added.
    if (!PROJECTS->rec.RESOURCEFILENAME.clip().empty())
      Folder = v63::EXTRACTPATH(PROJECTS->rec.RESOURCEFILENAME.clip());
    else if (!G_LANGFILE.clip().empty())
      Folder = v63::EXTRACTPATH(G_LANGFILE.clip());
    else
      Folder = rt::joinPath(rt::SHORTPATH(), "");
    Mask = "*.CLW";
    // The window is not open yet, so fillList skips its UPDATE and DISPLAY calls here.
    fillList();
    if (long r = RELATE_FILELIST->Open()) return r;
    FilesOpened = true;
    ACCESS_PROJECTS->InUseFile = true;
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_FILELIST->Close(); }

  long AfterOpen() override {
    w.set(MASK, rt::PROP_Selected, 1);
    w.set(LIST1, rt::PROP_Format, "199L(2)|M~Name~L(0)@s60@#1#48L(2)|M~Type~L(0)@s12@#7#");
    // This timer of 100 drives addBatch, and the cancel handling stops and restarts it.
    w.set(0, rt::PROP_Timer, 100);
    return abc::Level_Benign;
  }

  void fillList() {
    // With the window open, UPDATE first takes the typed folder and mask into their variables.
    if (w.isOpen()) {
      w.UPDATE();
      w.DISPLAY();
    }
    if (Folder.clip().empty()) Folder = rt::SHORTPATH();
    if (Mask.clip().empty()) Mask = "*.CLW";
    std::string path = Folder.clip();
    if (path.empty() || path.back() != '\\') path += '\\';
    // The mask is left-justified, clipped and upper-cased after a separator is ensured. Folder
    // "C:\Src" with mask " *.clw" gives "C:\Src\*.CLW".
    FilePath = path + rt::UPPER(rt::CLIP(rt::LEFT(Mask.str())));
    if (w.isOpen()) w.DISPLAY(FILEPATH);
    // The queue is emptied on each fill, which drops the marks. Each normal entry the directory
    // returns is then added with its type.
    queue.FREE();
    for (const rt::DirEntry& e : rt::DIRECTORY(FilePath.clip(), rt::ff::Normal)) {
      queue.CLEAR();
      queue.NAME = e.name;
      queue.SHORTNAME = e.shortName;
      queue.DATE = e.date;
      queue.TIME = e.time;
      queue.SIZE = static_cast<long>(e.size);
      queue.ATTRIB = static_cast<rt::BYTE>(e.attrib);
      queue.TYPE = sourceKind(e.name).type;
      queue.ADD();
    }
    if (w.isOpen()) w.DISPLAY();
  }

  void markAll(bool on) {
    for (long i = 1; i <= queue.RECORDS(); ++i) {
      queue.GET(i);
      // Rows already in the wanted state are not written again.
      if ((queue.MARK != 0) == on) continue;
      queue.MARK = on ? 1 : 0;
      queue.PUT();
    }
  }

  void stopRun() {
    Progress = 0;
    Running = 0;
    RowIndex = 0;
    w.DISPLAY();
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case MASK:
      case FILEPATH:
        fillList();
        break;
      case MARKALL: markAll(true); break;
      case UNMARKALL: markAll(false); break;
      case OKBUTTON:
        // A press during a run is ignored. A new run starts from row 1 and sets the project id in
        // the FILELIST buffer.
        if (!Running) {
          FILELIST->rec.PROID = PROJECTS->rec.PROID;
          // An empty list has nothing to step through: the run ends at the next tick.
          Step = queue.RECORDS() ? 100.0 / static_cast<double>(queue.RECORDS()) : 0;
          Running = 1;
          RowIndex = 0;
        }
        break;
      case CANCELBUTTON:
        // Outside a run, Exit closes the window. During a run, the timer is stopped while the
        // question is open, so no batch runs meanwhile, and then restarted. Answering No also ends
        // the run.
        if (!Running) return abc::Level_Fatal;
        w.set(0, rt::PROP_Timer, 0);
        if (rt::MESSAGE("Procedure interrupted. Continue?", "Procedure Interrupted", rt::ICON_Asterisk,
                        rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_NO) == rt::BUTTON_YES) {
          w.set(0, rt::PROP_Timer, 100);
        } else {
          w.set(0, rt::PROP_Timer, 100);
          stopRun();
        }
        break;
      default:
        break;
    }
    long r = WindowProcedure::TakeAccepted();
    // The folder button is handled after the base has seen it.
    if (rt::FIELD() == DIRBUTTON) {
      w.UPDATE();
      // The entry shows the folder chosen, which the fill then takes from it.
      if (rt::FILEDIALOG("Select Directory", Folder, std::nullopt, 0x32)) {
        w.DISPLAY(DIRECTORYVARIABLE);
        fillList();
      }
    }
    return r;
  }

  long TakeWindowEvent() override {
    long r = WindowProcedure::TakeWindowEvent();
    if (rt::EVENT() == rt::EVENT_Timer && Running) addBatch();
    return r;
  }

  // One tick of the add run.
  void addBatch() {
    for (long batch = 0; batch < kBatch; ++batch) {
      ++RowIndex;
      // Running past the last row, or a failed GET, ends the run and resets the progress.
      if (RowIndex > queue.RECORDS()) return stopRun();
      queue.GET(RowIndex);
      if (rt::ERRORCODE()) return stopRun();
      Progress += Step;
      w.DISPLAY(PROGRESS);
      // A yield happens at batch counts 0, 10 and 20 within each tick.
      if (batch % 10 == 0) rt::YIELD();
      if (queue.MARK) addRow();
    }
  }

  void addRow() {
    // FilePath is cut back to its folder with a trailing separator, and each queue name is joined
    // onto it.
    std::string folder = v63::EXTRACTPATH(FilePath.clip());
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    FilePath = folder;
    const std::string name = folder + queue.NAME.clip();
    // A name cut to the field would be another file: refused, and left marked.
    if (!pathFits(name, FILELIST->rec.FILENAME.size)) return;
    // Only unlisted files are inserted, into a cleared record with the project id, name and source
    // kind. A file already listed just loses its mark.
    if (!listed(name)) {
      FILELIST->rec = FIL_RECORD{};
      FILELIST->rec.PROID = PROJECTS->rec.PROID;
      FILELIST->rec.FILENAME = name;
      FILELIST->rec.SOURCEFILE = sourceKind(queue.NAME.clip()).sourceFile;
      ACCESS_FILELIST->Insert();  // a failure is reported; the run goes on
    }
    queue.MARK = 0;
    queue.PUT();
  }

  // Whether the project lists that file already, under this name in any case
  // or under another spelling of it (the form takes "folder/name", a relative
  // name or a link as typed).
  bool listed(const std::string& name) {
    // A keyed fetch on the project id and exact name comes first. Failing that, all of the
    // project's rows are scanned in KPROID order and compared with sameFile. The scan overwrites
    // the FILELIST buffer, which addRow clears again before an insert.
    FILELIST->rec.PROID = PROJECTS->rec.PROID;
    FILELIST->rec.FILENAME = name;
    if (ACCESS_FILELIST->TryFetch(FILELIST->KFILEIDNAME) == abc::Level_Benign) return true;
    const long project = PROJECTS->rec.PROID;
    rt::CLEAR(*FILELIST);
    FILELIST->rec.PROID = project;
    rt::SET(FILELIST->KPROID, FILELIST->KPROID);
    while (rt::NEXT(*FILELIST) && long(FILELIST->rec.PROID) == project)
      if (sameFile(FILELIST->rec.FILENAME.clip(), name)) return true;
    return false;
  }
};

// The form keeps FILELIST's current record in rec and updates it through ACCESS_FILELIST.
struct FileListForm : FormProcedure {
  enum {
    FILENAME_PROMPT = 1, FILENAME, FILEBUTTON, DESCRIPTION_PROMPT, DESCRIPTION, SOURCEFILE, RADIO1, RADIO2, PROMPT3,
    OK, CANCEL, ACTIONMESSAGE
  };
  FIL_RECORD& rec = FILELIST->rec;
  rt::CString<255> DialogName;
  rt::Window w{rt::WINDOW("Text File").at(0, 0, 280, 132).center().mdi().controls({
      rt::PROMPT(FILENAME_PROMPT, "&File Name:").at(8, 10),
      rt::ENTRY(FILENAME, "s64").at(60, 10, 196).use(rec.FILENAME).tip("Path and name of text resource file."),
      rt::BUTTON(FILEBUTTON, "").icon("Altdown.ico").at(260, 9, 12, 12),
      rt::PROMPT(DESCRIPTION_PROMPT, "&Description:").at(8, 28),
      rt::ENTRY(DESCRIPTION, "s60").at(60, 28, 212).use(rec.DESCRIPTION).tip("Text resource file description."),
      rt::OPTION(SOURCEFILE, "File and String Type", {
          rt::RADIO(RADIO1, "TLF (TextFile)").at(16, 56).value("0"),
          rt::RADIO(RADIO2, "Source Code").at(100, 56).value("1"),
      }).at(8, 44, 264, 28).use(rec.SOURCEFILE).boxed(),
      rt::PROMPT(PROMPT3, "TLF: created with the Text Utility Template.  Source code:  CLW, TPL, TPW, TXA, INC, TRN Files")
          .at(8, 76, 264, 20),
      rt::BUTTON(OK, "OK").at(168, 110, 50, 14).isDefault(),
      rt::BUTTON(CANCEL, "Cancel").icon("CANCEL.ICO").at(222, 110, 50, 14),
      rt::STRING(ACTIONMESSAGE, "").at(8, 112, 150),
  })};

  FileListForm() : FormProcedure("FileListF", lmsmb()) {
    FormWindow = &w;
    UpdateFile = &*ACCESS_FILELIST;
    Primary = &*RELATE_FILELIST;
    OkControl = OK;
    CancelControl = CANCEL;
    ActionControl = ACTIONMESSAGE;
  }

  // A new record belongs to the project current in this thread's PROJECTS buffer.
  void PrimeFields() override { rec.PROID = PROJECTS->rec.PROID; }

  long TakeWindowOpened() override {
    w.set(FILENAME, rt::PROP_Color, 0x8080FFL);
    return FormProcedure::TakeWindowOpened();
  }

  // On insert, the kind of the file named now.
  void classify() {
    // The kind is derived only when inserting, and only for a name whose last part has a dot. A
    // name without an extension keeps the radio choice.
    if (Request != abc::InsertRecord) return;
    const std::string name = v63::EXTRACTNAME(rec.FILENAME.clip());
    if (name.find('.') == std::string::npos) return;
    rec.SOURCEFILE = sourceKind(name).sourceFile;
    v63::D(SOURCEFILE, 0);
    w.DISPLAY(SOURCEFILE);
  }

  long TakeAccepted() override {
    long r = FormProcedure::TakeAccepted();
    switch (rt::FIELD()) {
      case FILENAME:
        classify();
        break;
      case FILEBUTTON:
        w.UPDATE();
        // The dialog opens on the entry's current name when there is one, otherwise on the last
        // path chosen.
        if (!rec.FILENAME.clip().empty()) DialogName = rec.FILENAME.clip();
        if (rt::FILEDIALOG("Source File", DialogName,
                           "TLF File|*.tlf|TXA File|*.txa|TPL File|*.tpl|TPW File|*.tpw|INC File|*.inc|TRN File|*.trn|All|*.*",
                           0x12)) {
          // A chosen path longer than the field is refused rather than cut.
          if (pathFits(DialogName.clip(), rec.FILENAME.size)) {
            rec.FILENAME = DialogName.clip();
            classify();
          }
        }
        w.DISPLAY();
        break;
      default:
        break;
    }
    return r;
  }
};

}  // namespace

void GetFromDirectory() { runProcedure<GetFromDirectoryWindow>(); }
// GetFromDirectory runs through runProcedure, while FileListF runs as a form through runForm.
void FileListF() { runForm<FileListForm>(); }

}  // namespace lm
