/*
 * Defines the file-name settings and one per-thread object for each data file. Each constructor
 * passes the file's label, driver and open flags to FileOf, then either fixes the name on disk
 * with setName or binds a settings string with bindName, whose value is read each time the file is
 * opened, so a setting can change before any OPEN.
 */
#include "strmgr/data/datafiles.h"

#include "translation/dictowner.h"

namespace lm {

rt::String<255> G_STRINGS;
rt::String<255> G_PROJECTS;
rt::String<255> G_FILELIST;
rt::String<255> G_LANGFILE;
rt::String<255> G_DCT;
rt::String<255> G_SOU;
rt::String<255> G_COD;
rt::String<255> G_LABELS;

namespace {
// Flags shared by most TopSpeed files; kReclaimed adds rt::Reclaim and is used by the dictionary
// and the three tag files.
constexpr unsigned kTopSpeed = rt::Create | rt::Thread;
constexpr unsigned kReclaimed = rt::Create | rt::Reclaim | rt::Thread;
}  // namespace

CTL_FILE::CTL_FILE() : FileOf("CTL", rt::Driver::TopSpeed, kTopSpeed) { setName("CTL"); }

STRINGS_FILE::STRINGS_FILE() : FileOf("STRINGS", rt::Driver::TopSpeed, kTopSpeed) { bindName(G_STRINGS); }

PROJECTS_FILE::PROJECTS_FILE() : FileOf("PROJECTS", rt::Driver::TopSpeed, kTopSpeed) { bindName(G_PROJECTS); }

FILELIST_FILE::FILELIST_FILE() : FileOf("FILELIST", rt::Driver::TopSpeed, kTopSpeed) { bindName(G_FILELIST); }

LANGFILE_FILE::LANGFILE_FILE() : FileOf("LANGFILE", rt::Driver::TopSpeed, kTopSpeed) { bindName(G_LANGFILE); }

DICTFILE_FILE::DICTFILE_FILE()
    : FileOf("DICTFILE", rt::Driver::TopSpeed, rt::Owner | rt::Encrypt | kReclaimed) {
  bindName(G_DCT);
  bindOwner(dictionaryOwner);
}

// The text file uses the ASCII driver, with its flags written out rather than taken from
// kTopSpeed.
SOURCEFILE_FILE::SOURCEFILE_FILE() : FileOf("SOURCEFILE", rt::Driver::ASCII, rt::Create | rt::Thread) {
  bindName(G_SOU);
}

CODES_FILE::CODES_FILE() : FileOf("CODES", rt::Driver::TopSpeed, kTopSpeed) { bindName(G_COD); }

LABELS_FILE::LABELS_FILE() : FileOf("LABELS", rt::Driver::TopSpeed, kTopSpeed) { bindName(G_LABELS); }

TAGSET__FILE::TAGSET__FILE() : FileOf("TAGSET_", rt::Driver::TopSpeed, kReclaimed) { setName("TAGSET_"); }

TAGFILE__FILE::TAGFILE__FILE() : FileOf("TAGFILE_", rt::Driver::TopSpeed, kReclaimed) { setName("TAGFILE_"); }

// Stored under an eight-character name, not under its label.
TAGFILEPOS__FILE::TAGFILEPOS__FILE() : FileOf("TAGFILEPOS_", rt::Driver::TopSpeed, kReclaimed) {
  setName("TAGFILEP");
}

// Each object gives every thread its own instance of the file class.
rt::Threaded<CTL_FILE> CTL;
rt::Threaded<STRINGS_FILE> STRINGS;
rt::Threaded<PROJECTS_FILE> PROJECTS;
rt::Threaded<FILELIST_FILE> FILELIST;
rt::Threaded<LANGFILE_FILE> LANGFILE;
rt::Threaded<DICTFILE_FILE> DICTFILE;
rt::Threaded<SOURCEFILE_FILE> SOURCEFILE;
rt::Threaded<CODES_FILE> CODES;
rt::Threaded<LABELS_FILE> LABELS;
rt::Threaded<TAGSET__FILE> TAGSET_;
rt::Threaded<TAGFILE__FILE> TAGFILE_;
rt::Threaded<TAGFILEPOS__FILE> TAGFILEPOS_;

}  // namespace lm
