// The procedures the host runs: one line each in the table at the end, with
// the two small functions it names above it. A batch function does what a
// calling procedure does first (names the files the procedure works on from
// its arguments), runs the procedure and turns GLOBALRESPONSE into the exit
// status; an interactive one runs the procedure as the menu does.
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/abc/equates.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/ctlf.h"
#include "strmgr/procs/utilities/datapaths.h"

namespace lm {

namespace {

int rebuildKeysBatch(const std::vector<std::string>& args, std::string& error) {
  if (!args.empty()) {
    error = "takes no arguments";
    return 2;
  }
  UT_REBUILDFILES();
  return 0;
}

// A form needs its window: from the menu only.
int formOnly(const std::vector<std::string>&, std::string& error) {
  error = "is a form: choose it from the Procedures menu";
  return 2;
}

// The control record's form, on the stored record (a new one when there is
// none); a folder confirmed there names the data files from then on.
void dataFolder() {
  RELATE_CTL->Open();
  rt::SET(*CTL);
  GLOBALREQUEST = ACCESS_CTL->Next() == abc::Level_Benign ? abc::ChangeRecord : abc::InsertRecord;
  CTLF();
  RELATE_CTL->Close();
  if (GLOBALRESPONSE == abc::RequestCompleted) UT_SETFILEPATHS();
}

}  // namespace

const std::vector<HostProcedure>& hostProcedures() {
  static const std::vector<HostProcedure> table = {
      {"data-folder", "", "the form on the data folder of projects, file lists, codes and labels (menu only)",
       "&Data Folder...", formOnly, dataFolder},
      {"rebuild-keys", "", "rebuilds the keys of the data files and of the interface language file",
       "&Rebuild Keys", rebuildKeysBatch, UT_REBUILDFILES},
  };
  return table;
}

}  // namespace lm
