/*
 * Writes each record of LABELS that the process walks as one line into labels.txt: the label and
 * the type, each clipped and joined by a space, ending in "\r\n". The skeleton gets its view and
 * relation through ProcessView and ProcessRelation.
 */
#include <fstream>

#include "examples/procs/procs.h"
#include "platform/rt/string.h"
#include "strmgr/procs/processes/procedure.h"

namespace examples {

namespace {

class ListLabels : public lm::ProcessProcedure {
 public:
  ListLabels() : ProcessProcedure("PRO:ListLabels") {}

 protected:
  rt::View view{*lm::LABELS};
  std::ofstream out;

  long OpenFiles() override {
    // Emptied before the walk, as a process that rebuilds an output does.
    out.open("labels.txt", std::ios::binary | std::ios::trunc);
    // A relation that fails to open gives back its level, and FilesOpened stays unset.
    if (long r = lm::RELATE_LABELS->Open()) return r;
    FilesOpened = true;
    return abc::Level_Benign;
  }
  void CloseFiles() override { lm::RELATE_LABELS->Close(); }
  rt::View& ProcessView() override { return view; }
  abc::RelationManager& ProcessRelation() override { return *lm::RELATE_LABELS; }

  long TakeRecord() override {
    long level = ProcessProcedure::TakeRecord();
    out << lm::LABELS->rec.LABEL.clip() << ' ' << lm::LABELS->rec.TYPE.clip() << "\r\n";
    return level;
  }
};

}  // namespace

long PRO_LISTLABELS() { return lm::runProcedure<ListLabels>(); }

}  // namespace examples
