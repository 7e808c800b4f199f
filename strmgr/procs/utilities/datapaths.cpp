#include "strmgr/procs/utilities/datapaths.h"

#include <string>

#include "platform/rt/path.h"
#include "strmgr/data/lmsmf.h"

namespace lm {

namespace {

// The folder without its trailing backslash.
std::string withoutTrailingBackslash(std::string folder) {
  folder = rt::CLIP(folder);
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

void UT_SETFILEPATHS() {
  RELATE_CTL->Open();
  ACCESS_CTL->UseFile(abc::UseType_Uses);
  CTL_RECORD& ctl = CTL->rec;
  rt::SET(*CTL);
  if (ACCESS_CTL->Next() != abc::Level_Benign) {
    ACCESS_CTL->PrimeRecord();
    std::string here = withoutTrailingBackslash(rt::SHORTPATH());
    // A folder cut to the field's width would be another folder. One too
    // long for the field is recorded as ".": the folder the control file
    // lies in, which is the current one whenever the record is read (the host
    // works in its data folder), so a user whose data folder has a long path
    // is not stopped.
    ctl.PATHTOFILES = here.size() <= ctl.PATHTOFILES.size ? here : std::string(".");
    ACCESS_CTL->Insert();
  }
  if (ctl.PATHTOFILES.clip().empty()) ctl.PATHTOFILES = ".";
  ctl.PATHTOFILES = withoutTrailingBackslash(ctl.PATHTOFILES.clip());
  std::string folder = ctl.PATHTOFILES.clip();
  G_PROJECTS = rt::joinPath(folder, "Projects.tps");
  G_FILELIST = rt::joinPath(folder, "Filelist.tps");
  G_COD = rt::joinPath(folder, "Codes.tps");
  G_LABELS = rt::joinPath(folder, "Labels.tps");
  RELATE_CTL->Close();
}

void UT_REBUILDFILES() {
  RELATE_CODES->Open();
  ACCESS_CODES->UseFile(abc::UseType_Uses);
  RELATE_LABELS->Open();
  ACCESS_LABELS->UseFile(abc::UseType_Uses);
  RELATE_PROJECTS->Open();
  ACCESS_PROJECTS->UseFile(abc::UseType_Uses);
  RELATE_FILELIST->Open();
  ACCESS_FILELIST->UseFile(abc::UseType_Uses);
  LMTrn.BUILD();
  for (DATAFILEMANAGER* m : {ACCESS_CODES.get(), ACCESS_FILELIST.get(), ACCESS_LABELS.get(), ACCESS_PROJECTS.get()}) {
    rt::SEND(*m->File, "FULLBUILD=on");
    if (!rt::BUILD(*m->File)) m->Throw(abc::Msg::BuildFailed);
  }
  RELATE_CODES->Close();
  RELATE_LABELS->Close();
  RELATE_PROJECTS->Close();
  RELATE_FILELIST->Close();
}

}  // namespace lm
