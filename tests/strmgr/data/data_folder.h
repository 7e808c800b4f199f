#pragma once
// Points the data files named by a setting at files in a test's folder.

#include <string>

#include "strmgr/data/datafiles.h"

inline void nameDataFilesIn(const std::string& dir) {
  lm::G_STRINGS = dir + "/Strings.str";
  lm::G_PROJECTS = dir + "/Projects.tps";
  lm::G_FILELIST = dir + "/Filelist.tps";
  lm::G_LANGFILE = dir + "/app.ltf";
  lm::G_DCT = dir + "/DictFile.ldf";
  lm::G_SOU = dir + "/source.clw";
  lm::G_COD = dir + "/Codes.tps";
  lm::G_LABELS = dir + "/Labels.tps";
}
