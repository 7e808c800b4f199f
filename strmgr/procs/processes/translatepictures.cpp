/*
 * Replaces each PICTURE entry of LANGFILE with its translation from an LMPICCT component, walking
 * the file as a progress process. Init first gets the file name, locale, currency, symbol and
 * flags from UT_OPENPICFILE. When that fails, the procedure is marked Dead and gives Level_Notify
 * before ProcessProcedure::Init runs. Otherwise the component is set up from those values, and
 * OpenFiles binds LTF:EntryType for the filter and settles whether existing replacements are
 * overwritten. TakeRecord rewrites each record that passes the filter, and Kill removes the
 * binding and closes LANGFILE only if it was closed when Init began.
 */
#include "strmgr/procs/processes/translatepictures.h"

#include <string>

#include "platform/abc/equates.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/message.h"
#include "platform/rt/view.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/procs/processes/procedure.h"
#include "strmgr/procs/utilities/openpicfile.h"
#include "translation/lmpicct.h"

namespace lm {

namespace {

class TranslatePictures : public ProcessProcedure {
 public:
  TranslatePictures() : ProcessProcedure("PRO:TranslatePictures") { EstimatedRecords = 100; }

  long Init() override {
    // The dialog may leave the language file open for this procedure; what
    // was not open before is closed again at the end.
    leaveOpen_ = LANGFILE->isOpen();
    if (!UT_OPENPICFILE(fileName_, locale_, currency_, symbol_, flags_, 0)) {
      Dead = true;
      return abc::Level_Notify;
    }
    pictures_.INIT(locale_, 0, 0);
    pictures_.SETCURRLCID(currency_);
    pictures_.SETSOURCECURR(symbol_.view());
    pictures_.SETENTRYFLAGS(flags_);
    pictures_.SETDISPLAYFLAGS(flags_);
    return ProcessProcedure::Init();
  }

  long Kill() override {
    // The base Kill runs first, so CloseFiles and the response are settled before the binding goes
    // and LANGFILE may be closed.
    long r = ProcessProcedure::Kill();
    rt::UNBIND("LTF:EntryType");
    if (!leaveOpen_ && LANGFILE->isOpen()) rt::CLOSE(*LANGFILE);
    return r;
  }

 protected:
  long OpenFiles() override {
    if (long r = RELATE_LANGFILE->Open()) return r;
    FilesOpened = true;
    rt::BIND("LTF:EntryType", LANGFILE->rec.ENTRYTYPE);
    rt::SEND(*LANGFILE, "QUICKSCAN=on");
    overwrite_ = askOverwrite();
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_LANGFILE->Close(); }

  void InitProcess() override {
    Process.Init(view_, *RELATE_LANGFILE, Progress_PctText, Thermometer, EstimatedRecords);
    Process.AddSortOrder(&LANGFILE->LOOKUPKEY);
    // The filter uses the name OpenFiles bound to ENTRYTYPE; UPPER makes "Picture" and "PICTURE"
    // both pass.
    Process.SetFilter("UPPER(LTF:EntryType)='PICTURE'");
    ReportManager::Init(Process);
  }

  long TakeRecord() override {
    long level = ProcessProcedure::TakeRecord();
    LTF_RECORD& rec = LANGFILE->rec;
    // Without overwrite, a record with a non-blank REPLACEMENT is left unchanged, still returning
    // the base TakeRecord's level.
    if (!overwrite_ && !rec.REPLACEMENT.clip().empty()) return level;
    rec.REPLACEMENT = pictures_.TRANSLATEPICTURE(rec.LOOKUP.clip());
    // A failed update stops the walk with Level_Fatal.
    if (ACCESS_LANGFILE->Update() != abc::Level_Benign) return abc::Level_Fatal;
    return level;
  }

  rt::View& ProcessView() override { return view_; }
  abc::RelationManager& ProcessRelation() override { return *RELATE_LANGFILE; }

 private:
  // Whether picture entries that have a replacement get a new one: asked
  // once, and only when there are such entries.
  bool askOverwrite() {
    // A full pass in LOOKUPKEY order counts the filled entries, then clears the buffer. A count of
    // 0 overwrites without asking; otherwise No is the default.
    long filled = 0;
    LTF_RECORD& rec = LANGFILE->rec;
    rt::SET(LANGFILE->LOOKUPKEY);
    while (rt::NEXT(*LANGFILE))
      if (rt::UPPER(rec.ENTRYTYPE.clip()) == "PICTURE" && !rec.REPLACEMENT.clip().empty()) ++filled;
    rt::CLEAR(*LANGFILE);
    if (filled == 0) return true;
    return LMTrn.MESSAGE(LMTrn.MERGE("%1 picture entries already have a replacement.|Replace them as well?",
                                     std::to_string(filled)),
                         LMTrn.TRANSLATESTRING("Translate Pictures"), rt::ICON_Question,
                         rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_NO) == rt::BUTTON_YES;
  }

  rt::View view_{*LANGFILE};
  LMPICCT pictures_;
  rt::String<255> fileName_;
  rt::String<6> symbol_;
  rt::ULONG locale_ = 0, currency_ = 0, flags_ = 0;
  bool overwrite_ = true;
  bool leaveOpen_ = false;
};

}  // namespace

void PRO_TRANSLATEPICTURES() { runProcedure<TranslatePictures>(); }

}  // namespace lm
