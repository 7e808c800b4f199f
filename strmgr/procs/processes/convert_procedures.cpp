// The conversion procedures: a progress window walking the source file and
// handing each record to its work (converters.h).

#include "platform/abc/equates.h"
#include "platform/abc/process.h"
#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/view.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/converters.h"

namespace lm {

namespace {

// What every conversion procedure does around its work: its name for the
// error texts, the error manager, the progress window with its saved
// position, and the walk of `file` in file order.
class ConvertProcedure : public abc::ReportManager {
 protected:
  ConvertProcedure(std::string_view name, rt::File& file) : name_(name), view_(file) {}

  // The procedure's own steps before the window opens; non-zero ends it.
  virtual long OpenFiles() = 0;
  // Its own steps once the window is up.
  virtual void AfterOpen() {}
  // Its own steps after the walk, once the view is closed.
  virtual void CloseFiles() = 0;

  long Init() override {
    if (abc::ErrorClass* e = DllErrorsRef.load()) e->SetProcedureName(name_);
    if (long r = ReportManager::Init()) return r;
    if (abc::ErrorClass* e = DllErrorsRef.load()) Errors = e;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    if (long r = OpenFiles()) return r;
    Open(ProgressWindow);
    if (abc::IniClass* ini = lmsmfIniRef()) ini->Fetch(name_, *window);
    process_.Init(view_, primary(), Progress_PctText, Thermometer);
    process_.AddSortOrder();
    ReportManager::Init(process_);
    TranslateWindow();
    AfterOpen();
    return abc::Level_Benign;
  }

  void TakeNoRecords() override {}

  long Kill() override {
    if (killed_) return abc::Level_Notify;
    killed_ = true;
    long r = ReportManager::Kill();
    CloseFiles();
    if (Opened)
      if (abc::IniClass* ini = lmsmfIniRef()) ini->Update(name_, ProgressWindow);
    if (abc::ErrorClass* e = DllErrorsRef.load()) e->SetProcedureName();
    return r;
  }

  virtual abc::RelationManager& primary() = 0;

  std::string name_;
  rt::View view_;
  abc::ProcessClass process_;
  bool killed_ = false;
};

class TypToProcedure : public ConvertProcedure {
 public:
  TypToProcedure(std::string_view name, std::string_view kind)
      : ConvertProcedure("PRO:TypTo", *LANGFILE), work_(name, kind) {}

 private:
  long OpenFiles() override { return work_.Open(view_); }
  void AfterOpen() override { work_.AskRemoveDuplicates(); }
  long TakeRecord() override {
    long level = ReportManager::TakeRecord();
    long own = work_.TakeRecord();
    return own ? own : level;
  }
  void CloseFiles() override { work_.Close(); }
  abc::RelationManager& primary() override { return *RELATE_LANGFILE; }
  TypToWork work_;
};

class StrToProcedure : public ConvertProcedure {
 public:
  StrToProcedure(std::string_view name, std::string_view kind)
      : ConvertProcedure("PRO:StrTo", *STRINGS), work_(name, kind) {}

 private:
  long OpenFiles() override { return work_.Open(); }
  long TakeRecord() override {
    work_.TakeRecord();
    return ReportManager::TakeRecord();
  }
  void CloseFiles() override { work_.Close(); }
  abc::RelationManager& primary() override { return *RELATE_STRINGS; }
  StrToWork work_;
};

class GrpToProcedure : public ConvertProcedure {
 public:
  GrpToProcedure(std::string_view targetPath, std::string_view trnType, std::string_view kind)
      : ConvertProcedure("PRO:GrpTo", *SOURCEFILE), work_(targetPath, trnType, kind) {}

 private:
  long OpenFiles() override { return work_.Open(); }
  long TakeRecord() override {
    work_.TakeRecord(process_);
    return ReportManager::TakeRecord();
  }
  void CloseFiles() override { work_.Close(); }
  abc::RelationManager& primary() override { return *RELATE_SOURCEFILE; }
  GrpToWork work_;
};

class SouPProcedure : public ConvertProcedure {
 public:
  SouPProcedure() : ConvertProcedure("PRO:SouP", *SOURCEFILE) {}

 private:
  long OpenFiles() override { return work_.Open(); }
  void AfterOpen() override {
    window->set(Progress_UserString, rt::PROP_Text, work_.fileName());
    window->set(Progress_UserString, rt::PROP_FontSize, 8L);
    std::string langFile = G_LANGFILE.clip();
    std::size_t at = langFile.find_last_of("\\/:");
    window->set(0, rt::PROP_Text, at == std::string::npos ? langFile : langFile.substr(at + 1));
  }
  // A line without "=" is passed over before it reaches TakeRecord.
  long ValidateRecord() override {
    return SOURCEFILE->rec.STR.view().find('=') == std::string_view::npos ? abc::Record_Filtered : abc::Record_OK;
  }
  long TakeRecord() override {
    long level = ReportManager::TakeRecord();
    work_.TakeRecord(process_.RecordsProcessed);
    return level;
  }
  void CloseFiles() override { work_.Close(); }
  abc::RelationManager& primary() override { return *RELATE_SOURCEFILE; }
  SouPWork work_;
};

template <class P>
void run(P& procedure) {
  GLOBALRESPONSE = static_cast<rt::BYTE>(procedure.Run());
}

}  // namespace

void PRO_TypTo(std::string_view name, std::string_view kind) {
  TypToProcedure p(name, kind);
  run(p);
}

void PRO_StrTo(std::string_view name, std::string_view kind) {
  StrToProcedure p(name, kind);
  run(p);
}

void PRO_GRPTO(std::string_view targetPath, std::string_view trnType, std::string_view kind) {
  GrpToProcedure p(targetPath, trnType, kind);
  run(p);
}

void PRO_SouP() {
  SouPProcedure p;
  run(p);
}

}  // namespace lm
