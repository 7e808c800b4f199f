// The conversion procedures: the process skeleton's progress window walking
// the source file and handing each record to its work (converters.h).

#include "platform/abc/equates.h"
#include "platform/rt/equates.h"
#include "platform/rt/view.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/processes/procedure.h"

namespace lm {

namespace {

// Walks LANGFILE through view_ and hands each record to TypToWork, which opens both files itself.
// FilesOpened is set even when the work's open fails, and TypToWork::Close copes with a work that
// never opened its source.
class TypToProcedure : public ProcessProcedure {
 public:
  TypToProcedure(std::string_view name, std::string_view kind) : ProcessProcedure("PRO:TypTo"), work_(name, kind) {}

 protected:
  long OpenFiles() override {
    FilesOpened = true;
    return work_.Open(view_);
  }
  // The duplicate question comes only once the files are open. TypToWork asks it only for a merge
  // whose source was opened.
  long AfterOpen() override {
    work_.AskRemoveDuplicates();
    return abc::Level_Benign;
  }
  // The base class takes the record first. A nonzero level from the work, such as a fatal write,
  // replaces the base's level and stops the walk.
  long TakeRecord() override {
    long level = ProcessProcedure::TakeRecord();
    long own = work_.TakeRecord();
    return own ? own : level;
  }
  void CloseFiles() override {
    // A read failure of the walk is passed to the work before it closes. closed() gets whether the
    // work's writes were kept.
    if (ReadFailed()) work_.ReadFailed();
    closed(work_.Close());
  }
  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_LANGFILE; }

 private:
  rt::View view_{*LANGFILE};
  TypToWork work_;
};

// Walks STRINGS and lets StrToWork collect every pair. All writing happens in CloseFiles, once the
// walk is over.
class StrToProcedure : public ProcessProcedure {
 public:
  StrToProcedure(std::string_view name, std::string_view kind) : ProcessProcedure("PRO:StrTo"), work_(name, kind) {}

 protected:
  long OpenFiles() override {
    FilesOpened = true;
    return work_.Open();
  }
  // The work always returns a benign level, so only the base's level decides whether the walk goes
  // on.
  long TakeRecord() override {
    work_.TakeRecord();
    return ProcessProcedure::TakeRecord();
  }
  // The pairs are written when the walk ends, cancelled or not.
  void CloseFiles() override {
    if (ReadFailed()) work_.ReadFailed();
    closed(work_.Close());
  }
  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_STRINGS; }

 private:
  rt::View view_{*STRINGS};
  StrToWork work_;
};

// Walks SOURCEFILE, a TRN text file, line by line for GrpToWork.
class GrpToProcedure : public ProcessProcedure {
 public:
  GrpToProcedure(std::string_view targetPath, std::string_view trnType, std::string_view kind)
      : ProcessProcedure("PRO:GrpTo"), work_(targetPath, trnType, kind) {}

 protected:
  long OpenFiles() override {
    FilesOpened = true;
    return work_.Open();
  }
  long TakeRecord() override {
    long level = ProcessProcedure::TakeRecord();
    // The process is passed on so that the work can read the following lines of a statement
    // continued over several lines.
    long own = work_.TakeRecord(Process);
    return own ? own : level;
  }
  void CloseFiles() override {
    if (ReadFailed()) work_.ReadFailed();
    closed(work_.Close());
  }
  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_SOURCEFILE; }

 private:
  rt::View view_{*SOURCEFILE};
  GrpToWork work_;
};

// Imports the text list named by FILELIST's current record into the project's resource file,
// through SouPWork.
class SouPProcedure : public ProcessProcedure {
 public:
  SouPProcedure() : ProcessProcedure("PRO:SouP") {}

 protected:
  long OpenFiles() override {
    FilesOpened = true;
    return work_.Open();
  }
  long AfterOpen() override {
    // The progress window shows the list's file name at font size 8. Its title is the language
    // file name without its folder, cut after the last backslash, slash or colon:
    // "C:\lang\app.tps" gives "app.tps".
    window->set(Progress_UserString, rt::PROP_Text, work_.fileName());
    window->set(Progress_UserString, rt::PROP_FontSize, 8L);
    std::string langFile = G_LANGFILE.clip();
    std::size_t at = langFile.find_last_of("\\/:");
    window->set(0, rt::PROP_Text, at == std::string::npos ? langFile : langFile.substr(at + 1));
    return abc::Level_Benign;
  }
  // A line without "=" is passed over before it reaches TakeRecord.
  long ValidateRecord() override {
    return SOURCEFILE->rec.STR.view().find('=') == std::string_view::npos ? abc::Record_Filtered : abc::Record_OK;
  }
  long TakeRecord() override {
    long level = ProcessProcedure::TakeRecord();
    // RecordsProcessed is passed as the line number that read problems are reported against.
    long own = work_.TakeRecord(Process.RecordsProcessed);
    return own ? own : level;
  }
  // Overridden to do nothing when the list has no records.
  void TakeNoRecords() override {}
  void CloseFiles() override {
    if (ReadFailed()) work_.ReadFailed();
    closed(work_.Close());
  }
  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_SOURCEFILE; }

 private:
  rt::View view_{*SOURCEFILE};
  SouPWork work_;
};

}  // namespace

// Each entry point constructs its procedure from these arguments and runs it with runProcedure.
void PRO_TypTo(std::string_view name, std::string_view kind) { runProcedure<TypToProcedure>(name, kind); }

void PRO_StrTo(std::string_view name, std::string_view kind) { runProcedure<StrToProcedure>(name, kind); }

void PRO_GRPTO(std::string_view targetPath, std::string_view trnType, std::string_view kind) {
  runProcedure<GrpToProcedure>(targetPath, trnType, kind);
}

void PRO_SouP() { runProcedure<SouPProcedure>(); }

}  // namespace lm
