// The import's procedure: the progress window that walks SOURCEFILE and hands
// each logical line to SourceImport.

#include "platform/abc/equates.h"
#include "platform/abc/process.h"
#include "platform/rt/error.h"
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

class ImportSourceProcedure : public abc::ReportManager {
 public:
  explicit ImportSourceProcedure(rt::Byte target) : import_(target) {}

  long Init() override {
    import_.init();
    if (abc::ErrorClass* e = DllErrorsRef.load()) e->SetProcedureName(kName);
    if (long r = ReportManager::Init()) return r;
    if (abc::ErrorClass* e = DllErrorsRef.load()) Errors = e;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    if (!G_ISBATCH && !chooseFile()) {
      Kill();
      return abc::Level_Fatal;
    }
    openFiles();
    takeUserLabels();
    const bool project = projectRun();
    import_.PictureFlag = project && (long(PROJECTS->rec.FLAGS) & 0x20) != 0;
    import_.ToolbarFile = project && rt::UPPER(fileNamePart(rt::CLIP(FILELIST->rec.FILENAME.view()))) == "ABTOOLBA.TRN";
    import_.ExtractHotKeys = G_EXTRACTHOTKEYS != 0;
    import_.applyPictureFlag();
    lineNumber_ = 0;
    rt::PUTINI(kSection, "Source File", fileNamePart(rt::CLIP(G_SOU.view())), kLog);
    Open(ProgressWindow);
    window->set(0, rt::PROP_Ypos, window->getLong(0, rt::PROP_Ypos) + 62);
    if (abc::IniClass* ini = lmsmfIniRef()) ini->Fetch(kName, *window);
    process_.Init(view_, *RELATE_SOURCEFILE, Progress_PctText, Thermometer);
    process_.AddSortOrder();
    ReportManager::Init(process_);
    TranslateWindow();
    return abc::Level_Benign;
  }

  long TakeRecord() override {
    ++lineNumber_;
    const long first = lineNumber_;
    lineLog_.put(first);
    auto& record = SOURCEFILE->rec.STR;
    if (rt::clipLength(record.view()) == 0) return abc::Level_Benign;
    line_.assign(record.view());
    blankTabs(line_);
    line_ = rt::LEFT(line_);
    joinSourceLines(line_, ImportLineLength, record, [this] {
      if (process_.Next() != abc::Level_Benign) return false;
      ++lineNumber_;
      return true;
    });
    if (rt::clipLength(line_) == 0) return abc::Level_Benign;
    window->set(Progress_UserString, rt::PROP_Text, "Line " + std::to_string(first));
    import_.takeLine(std::string_view(line_).substr(0, rt::clipLength(line_)));
    return ReportManager::TakeRecord();
  }

  void TakeNoRecords() override {}

  long Kill() override {
    import_.kill();
    lineLog_.close();
    if (long r = ReportManager::Kill()) return r;
    if (opened_) {
      if (import_.Target == 1) rt::FLUSH(*LANGFILE);
      if (import_.Target == 2) rt::FLUSH(*STRINGS);
      closeFiles();
    }
    if (Opened)
      if (abc::IniClass* ini = lmsmfIniRef()) ini->Update(kName, ProgressWindow);
    if (abc::ErrorClass* e = DllErrorsRef.load()) e->SetProcedureName();
    return abc::Level_Benign;
  }

 private:
  // The interactive choice of the source file; false when none was opened.
  bool chooseFile() {
    if (G_TXTISUSED) G_TXTISUSED = 0;
    rt::CLOSE(*SOURCEFILE);
    std::string chosen = rt::CLIP(G_SOU.view());
    const auto cut = chosen.find_last_of("\\/");
    if (cut != std::string::npos) rt::SETPATH(chosen.substr(0, cut));
    for (;;) {
      const std::string title = static_cast<LMSTRCT&>(LMTrn).TRANSLATESTRING("Open Source File");
      if (!rt::FILEDIALOG(title, chosen, "TXA|*.txa|CLW|*.clw|TPW|*.tpw|TPL|*.tpl|All|*.*", 0x12)) return false;
      G_SOU = chosen;
      rt::OPEN(*SOURCEFILE, 0x42);
      if (rt::ERRORCODE() == 0) {
        G_TXTISUSED = 1;
        return true;
      }
      const std::string text = static_cast<LMSTRCT&>(LMTrn).TRANSLATESTRING("An error occured opening this file") +
                               "||" + std::to_string(rt::ERRORCODE()) + " " + rt::CLIP(rt::ERROR());
      const std::string caption = static_cast<LMSTRCT&>(LMTrn).TRANSLATESTRING("File Open Error");
      if (rt::MESSAGE(text, caption, "", rt::BUTTON_RETRY | rt::BUTTON_CANCEL, rt::BUTTON_RETRY) !=
          rt::BUTTON_RETRY)
        return false;
    }
  }

  void openFiles() {
    RELATE_CTL->Open();
    RELATE_CODES->Open();
    RELATE_LABELS->Open();
    RELATE_LANGFILE->Open();
    RELATE_SOURCEFILE->Open();
    if (import_.Target == 1) {
      RELATE_LANGFILE->Open();
      rt::STREAM(*LANGFILE);
    } else if (import_.Target == 2) {
      RELATE_STRINGS->Open();
    }
    opened_ = true;
  }

  void closeFiles() {
    if (import_.Target == 1) RELATE_LANGFILE->Close();
    if (import_.Target == 2) RELATE_STRINGS->Close();
    RELATE_SOURCEFILE->Close();
    RELATE_LANGFILE->Close();
    RELATE_LABELS->Close();
    RELATE_CODES->Close();
    RELATE_CTL->Close();
  }

  // The user's label map, in label order.
  void takeUserLabels() {
    if (!LABELS->isOpen()) return;
    rt::CLEAR(*LABELS);
    rt::SET(LABELS->KLABEL);
    while (ACCESS_LABELS->Next() == abc::Level_Benign)
      import_.takeUserLabel(LABELS->rec.LABEL.view(), static_cast<rt::ULONG>(long(LABELS->rec.FLAGS)), LABELS->rec.TYPE.view());
  }

  SourceImport import_;
  rt::View view_{*SOURCEFILE};
  abc::ProcessClass process_;
  std::string line_;
  long lineNumber_ = 0;
  ImportLineLog lineLog_{kLog, kSection, "Line"};
  bool opened_ = false;
};

}  // namespace

void PRO_IMPORTSOURCE(rt::Byte target) {
  ImportSourceProcedure procedure(target);
  GLOBALRESPONSE = static_cast<rt::BYTE>(procedure.Run());
}

}  // namespace lm
