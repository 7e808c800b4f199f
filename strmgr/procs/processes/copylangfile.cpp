#include "strmgr/procs/processes/copylangfile.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/v63/v63.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/processes/procedure.h"
#include "strmgr/procs/processes/safewrite.h"

namespace lm {

namespace {

struct EntryRow {
  rt::String<255> LOOKUP;
  rt::String<1> LUHOTKEY;
  rt::String<8> ENTRYTYPE;
};

class CopyLangFile : public ProcessProcedure {
 public:
  CopyLangFile() : ProcessProcedure("PRO:CopyLangFile") {}

  long Init() override {
    if (auto* e = Library.DllErrorsRef()) e->SetProcedureName(ProcedureName);
    if (v63::OkCancel("This procedure will create a new Language Translation File (LTF).", "Create New File") ==
        rt::BUTTON_CANCEL)
      return abc::Level_Fatal;
    return ProcessProcedure::Init();
  }

 protected:
  long OpenFiles() override {
    rows_.clear();
    source_ = PROJECTS->rec.RESOURCEFILENAME.clip();
    G_LANGFILE = source_;
    // A project without a language file, or one whose file is gone, has
    // nothing to copy: no file of that name is made.
    if (!inputThere(source_)) return abc::Level_Fatal;
    if (long r = openReadOnly(DataFile::LANGFILE)) return r;
    FilesOpened = true;
    EstimatedRecords = 200;
    rt::SEND(*LANGFILE, "QUICKSCAN=on");
    return abc::Level_Benign;
  }
  long AfterOpen() override {
    window->set(Progress_UserString, rt::PROP_Text, "Preparing Language File");
    return abc::Level_Benign;
  }
  long TakeRecord() override {
    long level = ProcessProcedure::TakeRecord();
    const LTF_RECORD& ltf = LANGFILE->rec;
    rows_.push_back({ltf.LOOKUP, ltf.LUHOTKEY, ltf.ENTRYTYPE});
    v63::E("Adding Langfile Queue", 0);
    return level;
  }
  // The saving, with the progress window still up to show it.
  void CleanUp() override {
    if (!FilesOpened) return;
    G_LANGFILEISOPEN = 0;
    RELATE_LANGFILE->Close();
    const bool saved = !ReadFailed() && wanted() && save();
    G_LANGFILE = saved ? target_.Name.clip() : source_;
    G_LANGFILEISOPEN = saved ? 1 : 0;
    Response = saved ? abc::RequestCompleted : abc::RequestCancelled;
    rows_.clear();
  }
  void CloseFiles() override {}
  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_LANGFILE; }

 private:
  // A walk cancelled half-way writes the entries read only when the user says so.
  bool wanted() {
    if (WalkCompleted()) return true;
    return rt::MESSAGE(LMTrn.MERGE("The copy was cancelled after %1 entries were read.||Write a new file with only "
                                   "these entries?",
                                   std::to_string(rows_.size())),
                       LMTrn.TRANSLATESTRING("Create New File"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO,
                       rt::BUTTON_NO) == rt::BUTTON_YES;
  }

  // Asks for the target (in the project's folder, which is left again
  // afterwards) and writes the rows into it; true when they were written.
  bool save() {
    const std::string ext = G_LTFEXT.clip();
    const std::string mask = LMTrn.TRANSLATESTRING("Language File") + "|*." + ext + "|" +
                             LMTrn.TRANSLATESTRING("All") + "|*.*";
    std::string name = "*." + ext;
    const std::string here = rt::PATH();
    // A project's file named relative to the current folder is still found
    // once the dialog has moved into the project's folder.
    const std::string own = std::filesystem::path(rt::diskPath(source_)).is_absolute() ? source_
                                                                                        : rt::joinPath(here, source_);
    if (std::string folder = v63::EXTRACTPATH(source_); !folder.empty()) rt::SETPATH(folder);
    bool opened = false;
    while (rt::FILEDIALOG(LMTrn.TRANSLATESTRING("Save File"), rt::AnyRef(name), mask,
                          rt::FILE_Save | rt::FILE_KeepDir | rt::FILE_LongName)) {
      // The project's own file would lose its translations.
      if (sameFile(name, own)) {
        refuseOwnTarget(name);
        continue;
      }
      if ((opened = openTarget(name))) break;
      if (rt::MESSAGE(LMTrn.TRANSLATESTRING("An error occured opening this file") + "||" +
                          std::to_string(rt::ERRORCODE()) + " " + rt::CLIP(rt::ERROR()),
                      LMTrn.TRANSLATESTRING("File Open Error"), std::nullopt, rt::BUTTON_RETRY | rt::BUTTON_CANCEL,
                      rt::BUTTON_RETRY) != rt::BUTTON_RETRY)
        break;
    }
    rt::SETPATH(here);
    return opened && write();
  }

  // Opens the target alone: a new file is created first; an existing one
  // keeps its contents until the copy is complete.
  bool openTarget(const std::string& name) {
    if (name.size() > 255) {
      rt::setError(rt::err::BadName, name);
      return false;
    }
    target_.Name = name;
    created_ = !rt::EXISTS(name);
    if (created_ && !rt::CREATE(target_)) return false;
    if (rt::OPEN(target_, rt::access::ReadWrite | rt::access::DenyAll)) return true;
    if (created_) removeCreated();
    return false;
  }

  // The error that made the new file useless is the one the user sees.
  void removeCreated() {
    rt::ErrorKept kept;
    rt::REMOVE(target_.Name.clip());
  }

  // The rows replace what the target held, in one STREAM.
  bool write() {
    window->set(0, rt::PROP_Text, "Saving File");
    window->set(Progress_UserString, rt::PROP_Text, target_.Name.clip());
    Thermometer = 0;
    window->DISPLAY(Progress_Thermometer);
    WriteCheck check;
    const std::string name = target_.Name.clip();
    if (check.written(rt::STREAM(target_), name) && check.written(rt::EMPTY(target_), name)) {
      const std::size_t count = rows_.size();
      for (std::size_t i = 0; i < count; ++i) {
        rt::CLEAR(target_);
        target_.rec.LOOKUP = rows_[i].LOOKUP;
        target_.rec.LUHOTKEY = rows_[i].LUHOTKEY;
        target_.rec.ENTRYTYPE = rows_[i].ENTRYTYPE;
        if (!rt::DUPLICATE(target_.LOOKUPKEY) && !check.written(rt::ADD(target_), name)) {
          v63::E("Adding LangFile:" + rt::CLIP(rt::ERROR()), 0);
          break;
        }
        Thermometer = static_cast<long>((i + 1) * 100 / count);
        window->DISPLAY(Progress_Thermometer);
      }
    }
    check.finish(target_);
    rt::CLOSE(target_);
    if (check.failed() && created_) removeCreated();
    check.report();
    return !check.failed();
  }

  rt::View view_{*LANGFILE};
  std::string source_;
  std::vector<EntryRow> rows_;
  TARGETLANGFILE_FILE target_;
  bool created_ = false;
};

}  // namespace

void PRO_COPYLANGFILE() { runProcedure<CopyLangFile>(); }

}  // namespace lm
