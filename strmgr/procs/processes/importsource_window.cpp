// The import's procedure: the progress window that walks SOURCEFILE and hands
// each logical line to SourceImport.

#include <filesystem>

#include "platform/abc/equates.h"
#include "platform/abc/process.h"
#include "platform/rt/error.h"
#include "platform/rt/file_text.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/rt/view.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/concatinate.h"
#include "strmgr/procs/processes/importlog.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/processes/procedure.h"
#include "strmgr/procs/utilities/fileselector.h"
#include "strmgr/procs/utilities/formprocedure.h"

namespace lm {

namespace {

constexpr std::string_view kName = "PRO:ImportSource";
constexpr std::string_view kLog = ".\\LMSM_Log.txt";
constexpr std::string_view kSection = "Import Strings";

// A project run: the project import walks FILELIST on this thread and its
// current record is the file being imported, so the thread's PROJECTS and
// FILELIST buffers describe this file. Run alone, those buffers may hold
// whatever an earlier procedure left there.
bool projectRun() {
  if (!G_ISBATCH || !FILELIST->isOpen() || !PROJECTS->isOpen()) return false;
  return rt::compareBlankPadded(FILELIST->rec.FILENAME.view(), G_SOU.view()) == 0 &&
         long(FILELIST->rec.PROID) == long(PROJECTS->rec.PROID);
}

class ImportSourceProcedure : public ProcessProcedure {
 public:
  ImportSourceProcedure(rt::Byte target, bool startAnew)
      : ProcessProcedure(std::string(kName)), import_(target), startAnew_(startAnew) {}

  long Init() override {
    import_.init();
    import_.Check = &check_;
    return ProcessProcedure::Init();
  }

  long TakeRecord() override {
    ++lineNumber_;
    const long first = lineNumber_;
    lineLog_.put(first);
    noteLogRefused();
    noteLine();
    auto& record = SOURCEFILE->rec.STR;
    if (rt::clipLength(record.view()) == 0) return abc::Level_Benign;
    line_.assign(record.view());
    blankTabs(line_);
    line_ = rt::LEFT(line_);
    const bool cut = joinSourceLines(line_, ImportLineLength, record, [this] {
      if (Process.Next() != abc::Level_Benign) return false;
      ++lineNumber_;
      noteLine();
      return true;
    });
    if (cut) importCounts().CutStatements.push_back(first);
    if (rt::clipLength(line_) == 0) return abc::Level_Benign;
    window->set(Progress_UserString, rt::PROP_Text, "Line " + std::to_string(first));
    import_.takeLine(std::string_view(line_).substr(0, rt::clipLength(line_)));
    // A store that failed (a full disk) stops the import; nothing of it is kept.
    if (check_.failed()) return abc::Level_Fatal;
    return ProcessProcedure::TakeRecord();
  }

  // An empty file ends without a message.
  void TakeNoRecords() override {}

 protected:
  long OpenFiles() override {
    if (!G_ISBATCH && !chooseFile()) return abc::Level_Fatal;
    // Made (or emptied) only now that there is a source to store from.
    if (startAnew_ && import_.Target == 1) {
      rt::CLOSE(*LANGFILE);
      if (!check_.written(rt::CREATE(*LANGFILE), *LANGFILE)) {
        check_.report();
        return abc::Level_Fatal;
      }
    }
    RELATE_CTL->Open();
    RELATE_CODES->Open();
    RELATE_LABELS->Open();
    RELATE_LANGFILE->Open();
    RELATE_SOURCEFILE->Open();
    // The target is written in STREAM mode, so that a failed import keeps
    // nothing of what it had stored.
    if (import_.Target == 1) {
      RELATE_LANGFILE->Open();
      check_.written(rt::STREAM(*LANGFILE), *LANGFILE);
    } else if (import_.Target == 2) {
      RELATE_STRINGS->Open();
      check_.written(rt::STREAM(*STRINGS), *STRINGS);
    }
    if (check_.failed()) return abc::Level_Fatal;
    FilesOpened = true;
    takeUserLabels();
    const bool project = projectRun();
    import_.PictureFlag = project && (long(PROJECTS->rec.FLAGS) & 0x20) != 0;
    import_.ToolbarFile = project && rt::UPPER(fileNamePart(FILELIST->rec.FILENAME.clip())) == "ABTOOLBA.TRN";
    import_.ExtractHotKeys = G_EXTRACTHOTKEYS != 0;
    import_.applyPictureFlag();
    lineNumber_ = 0;
    rt::PUTINI(kSection, "Source File", fileNamePart(G_SOU.clip()), kLog);
    return abc::Level_Benign;
  }

  // Shown below the project import's window, unless a saved position says otherwise.
  void SetTexts() override { window->set(0, rt::PROP_Ypos, window->getLong(0, rt::PROP_Ypos) + 62); }

  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_SOURCEFILE; }

  void CleanUp() override {
    import_.kill();
    // The line reached is logged however the walk ended.
    lineLog_.close();
    noteLogRefused();
    importCounts().Offered = import_.Offered;
    importCounts().Added = import_.Added;
  }

  void CloseFiles() override {
    if (ReadFailed()) check_.stop();
    if (import_.Target == 1) {
      check_.finish(*LANGFILE);
      RELATE_LANGFILE->Close();
    } else if (import_.Target == 2) {
      check_.finish(*STRINGS);
      RELATE_STRINGS->Close();
    }
    RELATE_SOURCEFILE->Close();
    RELATE_LANGFILE->Close();
    RELATE_LABELS->Close();
    RELATE_CODES->Close();
    RELATE_CTL->Close();
    check_.report();
    closed(!check_.failed());
  }

 private:
  // The interactive choice of the source file; false when none was opened.
  // The dialog shows the last source's folder; the current folder is put back
  // afterwards, and G:SOU names the file chosen by its full path.
  bool chooseFile() {
    if (G_TXTISUSED) G_TXTISUSED = 0;
    rt::CLOSE(*SOURCEFILE);
    const std::string here = rt::PATH();
    std::string chosen = G_SOU.clip();
    const auto cut = chosen.find_last_of("\\/");
    if (cut != std::string::npos) rt::SETPATH(chosen.substr(0, cut));
    const bool opened = openChosen(chosen);
    rt::SETPATH(here);
    return opened;
  }

  bool openChosen(std::string& chosen) {
    auto& trn = static_cast<LMSTRCT&>(LMTrn);
    for (;;) {
      if (!rt::FILEDIALOG(trn.TRANSLATESTRING("Open Source File"), chosen,
                          "TXA|*.txa|CLW|*.clw|TPW|*.tpw|TPL|*.tpl|All|*.*", 0x12))
        return false;
      const std::string name = chosenFileName(chosen);
      if (!pathFits(name, G_SOU.size)) continue;
      G_SOU = name;
      // Only read: a read-only source is imported too.
      rt::OPEN(*SOURCEFILE, rt::access::ReadOnly | rt::access::DenyNone);
      if (rt::ERRORCODE() == 0) {
        G_TXTISUSED = 1;
        return true;
      }
      const std::string text = trn.TRANSLATESTRING("An error occured opening this file") + "||" +
                               std::to_string(rt::ERRORCODE()) + " " + rt::CLIP(rt::ERROR());
      if (rt::MESSAGE(text, trn.TRANSLATESTRING("File Open Error"), "", rt::BUTTON_RETRY | rt::BUTTON_CANCEL,
                      rt::BUTTON_RETRY) != rt::BUTTON_RETRY)
        return false;
    }
  }

  // A log of the line reached that may not be written (a read-only one) is
  // said once; the import goes on without it.
  void noteLogRefused() {
    std::string why = lineLog_.takeRefusal();
    if (why.empty()) return;
    std::error_code ec;
    const std::filesystem::path log = std::filesystem::absolute(rt::diskPath(kLog), ec).lexically_normal();
    importCounts().LogRefused = log.string() + ": the line reached is not logged: " + why;
    if (!G_ISBATCH) rt::MESSAGE(importCounts().LogRefused, "Import", rt::ICON_Exclamation);
  }

  // The line just read: counted, noted when it was longer than a record,
  // and the first one whose text reads as UTF-8 said once.
  void noteLine() {
    ImportCounts& counts = importCounts();
    counts.Line = lineNumber_;
    const bool cut = rt::lastLineCut(*SOURCEFILE);
    if (cut) counts.CutLines.push_back(lineNumber_);
    if (counts.Utf8Line == 0 && readsAsUtf8(SOURCEFILE->rec.STR.view(), cut)) {
      counts.Utf8Line = lineNumber_;
      if (!G_ISBATCH)
        rt::MESSAGE(G_SOU.clip() + ":" + std::to_string(lineNumber_) + ": " + std::string(Utf8Warning),
                    "Import", rt::ICON_Exclamation);
    }
  }

  // The user's label map, in label order.
  void takeUserLabels() {
    if (!LABELS->isOpen()) return;
    rt::CLEAR(*LABELS);
    rt::SET(LABELS->KLABEL);
    while (ACCESS_LABELS->Next() == abc::Level_Benign)
      import_.takeUserLabel(LABELS->rec.LABEL.view(), static_cast<rt::ULONG>(long(LABELS->rec.FLAGS)),
                            LABELS->rec.TYPE.view());
  }

  WriteCheck check_;
  SourceImport import_;
  const bool startAnew_;
  rt::View view_{*SOURCEFILE};
  std::string line_;
  long lineNumber_ = 0;
  ImportLineLog lineLog_{kLog, kSection, "Line"};
};

}  // namespace

ImportCounts& importCounts() {
  thread_local ImportCounts counts;
  return counts;
}

void PRO_IMPORTSOURCE(rt::Byte target, bool startAnew) {
  ImportCounts& counts = importCounts();
  counts.Line = 0;
  counts.Offered = counts.Added = 0;
  counts.CutLines.clear();
  counts.LogRefused.clear();
  counts.CutStatements.clear();
  counts.Utf8Line = 0;
  runProcedure<ImportSourceProcedure>(target, startAnew);
}

}  // namespace lm
