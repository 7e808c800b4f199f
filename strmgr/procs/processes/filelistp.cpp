/*
 * Runs the project import as a process over the project's FILELIST rows. OpenFiles fetches the
 * project, shows its form and stops unless the form completes, may re-create the language file,
 * and switches batch mode on. Each walked row is imported by PRO_IMPORTSOURCE or PRO_SouP and
 * logged to an INI file. The open flags record how far OpenFiles got, so that CloseFiles closes
 * only what was opened. Kill switches batch mode off again.
 */
#include "strmgr/procs/processes/filelistp.h"

#include "platform/rt/date.h"
#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/view.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/processes/procedure.h"
#include "strmgr/procs/utilities/prof.h"

namespace lm {

namespace {

// The current variant's progress log: under "Import Strings", the count of files processed and the
// last file's timestamp and name.
constexpr std::string_view kLog = ".\\LMSM_Log.txt";

class FileListProcedure : public ProcessProcedure {
 public:
  explicit FileListProcedure(bool older) : ProcessProcedure("PRO:FileListP"), older_(older) {}

 protected:
  long OpenFiles() override {
    GLOBALREQUEST = abc::ChangeRecord;
    // The project this thread was started for: the browse that runs the
    // import leaves it in its own thread's buffer.
    if (long r = RELATE_PROJECTS->Open()) return r;
    projectsOpen_ = true;
    FilesOpened = true;
    // The fetch uses the KPROID already in the PROJECTS buffer, so the project is the one the
    // caller left there. A missing row ends the procedure before the form is shown.
    if (ACCESS_PROJECTS->TryFetch(PROJECTS->KPROID) != abc::Level_Benign) return abc::Level_Fatal;
    UT_PROF();
    if (GLOBALRESPONSE != abc::RequestCompleted) return abc::Level_Fatal;
    project_ = PROJECTS->rec.PROJECT.clip();
    G_LANGFILE = PROJECTS->rec.RESOURCEFILENAME;
    // With CLEARFILE set, the language file is closed and created anew before any import runs.
    if (PROJECTS->rec.CLEARFILE) {
      ACCESS_LANGFILE->Close();
      rt::CLOSE(*LANGFILE);
      rt::CREATE(*LANGFILE);
      rt::OPEN(*LANGFILE, rt::access::ReadWrite | rt::access::DenyNone);
      langFileOpen_ = true;
    }
    G_ISBATCH = 1;
    walkOpen_ = true;
    RELATE_FILELIST->Open();
    RELATE_LABELS->Open();
    if (older_) RELATE_SOURCEFILE->Open();
    ACCESS_PROJECTS->InUseFile = true;
    return abc::Level_Benign;
  }

  void InitProcess() override {
    Process.Init(view_, *RELATE_FILELIST, Progress_PctText, Thermometer);
    Process.AddSortOrder(&FILELIST->KFILEIDNAME);
    Process.AddRange(FILELIST->rec.PROID, PROJECTS->rec.PROID);
    ReportManager::Init(Process);
    window->set(Progress_UserString, rt::PROP_Text, project_);
    rt::SEND(*FILELIST, "QUICKSCAN=on");
  }

  long TakeRecord() override {
    const long level = ProcessProcedure::TakeRecord();
    G_SOU = FILELIST->rec.FILENAME;
    const std::string name = fileNamePart(FILELIST->rec.FILENAME.clip());
    if (!older_) {
      // In the current variant, a listed file that is not on disk is skipped without being counted
      // or logged. The older variant passes it on to the import.
      if (!rt::EXISTS(G_SOU.clip())) return abc::Level_Benign;
      window->set(Progress_UserString, rt::PROP_Text, name);
    }
    if (G_SOU.clip().empty()) return level;
    // When the project imports only tagged files, an untagged row is not imported but is still
    // counted and logged below.
    if (!(PROJECTS->rec.TAGGEDFILES && FILELIST->rec.TAG == 0)) {
      if (FILELIST->rec.SOURCEFILE) {
        PRO_IMPORTSOURCE(1);
        if (const long line = importCounts().Utf8Line)
          utf8Sources_ += "|" + G_SOU.clip() + ":" + std::to_string(line);
      } else
        PRO_SouP();
    }
    ++filesProcessed_;
    const std::string stamp = rt::FORMAT(rt::TODAY(), "@d12") + " " + rt::FORMAT(rt::CLOCK(), "@t6");
    if (older_) {
      rt::PUTINI("Files Processed", stamp, name, ".\\VXSMLog.txt");
    } else {
      rt::PUTINI("Import Strings", "Files Processed", std::to_string(filesProcessed_), kLog);
      rt::PUTINI("Import Strings", "Last File", stamp + " " + name, kLog);
    }
    // Cancel pressed while this file was imported ends the walk before the next one.
    if (lastAccepted_ == Progress_Cancel || window->waiting(rt::EVENT_Accepted, Progress_Cancel))
      return abc::Level_Notify;
    return level;
  }

  long TakeAccepted() override {
    long level = ProcessProcedure::TakeAccepted();
    lastAccepted_ = rt::FIELD();
    if (lastAccepted_ != Progress_Cancel) return level;
    Update();
    return abc::Level_Notify;
  }

  void TakeNoRecords() override {}

  // Each close is guarded by the flag set once its open was reached, so an OpenFiles that stopped
  // early closes only what it had opened.
  void CloseFiles() override {
    if (langFileOpen_) rt::CLOSE(*LANGFILE);
    if (walkOpen_) {
      RELATE_FILELIST->Close();
      RELATE_LABELS->Close();
      if (older_) RELATE_SOURCEFILE->Close();
    }
    if (projectsOpen_) RELATE_PROJECTS->Close();
    // Each import runs as a batch, saying nothing: the sources whose text
    // reads as UTF-8 are said once, all of them, at the end.
    if (!utf8Sources_.empty())
      rt::MESSAGE("Sources are read as Windows-1252. These read as UTF-8 (their texts are stored as read), from "
                  "the line named:" + utf8Sources_,
                  "Import", rt::ICON_Exclamation);
  }

 public:
  // Batch mode is reset and G_LABELSQ is freed here, whether or not the import finished.
  long Kill() override {
    long r = ProcessProcedure::Kill();
    G_ISBATCH = 0;
    G_LABELSQ.FREE();
    return r;
  }

 protected:
  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_FILELIST; }

 private:
  bool older_;
  bool projectsOpen_ = false;
  bool langFileOpen_ = false;
  bool walkOpen_ = false;
  long filesProcessed_ = 0;
  long lastAccepted_ = 0;
  std::string project_;
  std::string utf8Sources_;  // "|file:line" of each source that reads as UTF-8
  rt::View view_{*FILELIST};
};

}  // namespace

void PRO_FILELISTP() { runProcedure<FileListProcedure>(false); }

void PRO_FILELISTP040705() { runProcedure<FileListProcedure>(true); }

}  // namespace lm
