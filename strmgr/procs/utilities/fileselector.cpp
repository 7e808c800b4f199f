/*
 * Lets the user pick a file of one of four kinds through the platform file dialog, then only names
 * it, creates it or opens it, and also pulls accelerator letters out of texts. UT_SELECTFILE
 * closes the kind's file and makes the named file's folder current for the dialog. It then loops:
 * each accepted name is made absolute by chosenFileName, checked against the field's width, then
 * checked, created or opened, with a Retry box after a failure. The folder that was current before
 * the dialog is put back once the loop ends.
 */
#include "strmgr/procs/utilities/fileselector.h"

#include <cerrno>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/utilities/formprocedure.h"

namespace lm {

namespace {

// The folder part of a path, without its last separator; empty when it has none.
std::string folderOf(const std::string& path) {
  // Either separator counts, so "C:\data/x.ltf" gives "C:\data"; a bare "x.ltf" gives an empty
  // folder, and the caller then leaves the current folder alone.
  std::size_t k = path.find_last_of("\\/");
  return k == std::string::npos ? std::string() : path.substr(0, k);
}

struct Kind {
  rt::File* file;
  std::string initial, mask;
};

// Kinds 2, 3 and 4 have their own file and filters; every other value, 1 included, falls to the
// language file, whose first filter uses G_LTFEXT, so with ext "typ" the dialog first proposes
// "*.typ".
Kind kindOf(rt::BYTE kind) {
  switch (kind) {
    case 2:
      return {&*STRINGS, "*.str",
              LMTrn.TRANSLATESTRING("STR File") + "|*.str|TopSpeed|*.tps|Clarion|*.dat|" +
                  LMTrn.TRANSLATESTRING("All") + "|*.*"};
    case 3:
      return {&*SOURCEFILE, "*.trn",
              LMTrn.TRANSLATESTRING("TRN File") + "|*.trn|" + LMTrn.TRANSLATESTRING("All") + "|*.*"};
    case 4:
      return {&*DICTFILE, "*.ldf",
              LMTrn.TRANSLATESTRING("DCT File") + "|*.ldf|TopSpeed File|*.tps|" + LMTrn.TRANSLATESTRING("All") +
                  "|*.*"};
    default: {
      std::string ext = G_LTFEXT.clip();
      return {&*LANGFILE, "*." + ext,
              LMTrn.TRANSLATESTRING("TYP File") + "|*." + ext + "|" + LMTrn.TRANSLATESTRING("LTF File") +
                  "|*.ltf|TopSpeed|*.tps|Clarion|*.dat|" + LMTrn.TRANSLATESTRING("All") + "|*.*"};
    }
  }
}

// The file-error box; true when the user chose Retry.
bool retryAfterError(const rt::String<255>& fileName) {
  return LMTrn.MESSAGE(LMTrn.MERGE("Error: %1", rt::CLIP(rt::ERROR()) + "|" + fileName.clip()),
                       LMTrn.TRANSLATESTRING("File Error"), rt::ICON_Exclamation, rt::BUTTON_RETRY | rt::BUTTON_CANCEL,
                       rt::BUTTON_RETRY) == rt::BUTTON_RETRY;
}

// Creating over a file that exists empties it: only when the user agrees,
// and never a read-only one, whoever runs the program.
bool mayEmpty(const rt::String<255>& fileName) {
  if (!rt::EXISTS(fileName.clip())) return true;
  if (rt::readOnlyFile(rt::diskPath(fileName.clip()))) {
    LMTrn.MESSAGE(LMTrn.MERGE("%1|is read-only: it cannot be emptied to start a new file.", fileName.clip()),
                  LMTrn.TRANSLATESTRING("Create File"), rt::ICON_Exclamation);
    return false;
  }
  return LMTrn.MESSAGE(LMTrn.MERGE("%1|exists already. Empty it and start a new file?", fileName.clip()),
                       LMTrn.TRANSLATESTRING("Create File"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO,
                       rt::BUTTON_NO) == rt::BUTTON_YES;
}

// False with error 2 (File Not Found) when no file has that name.
bool existing(const std::string& name) {
  if (rt::EXISTS(name)) return true;
  // Sets the runtime's file error as a failed open would, so the error box that follows reports
  // the missing name.
  rt::setFileError(ENOENT, name, rt::diskPath(name));
  return false;
}

}  // namespace

// A name that starts with a separator or has a colon second, such as "\x.str" or "D:x.str", is
// kept as it is; "x.str" becomes the current folder plus "/x.str", so the caller must call this
// while the dialog's folder is still current; an empty name stays empty.
std::string chosenFileName(const std::string& chosen) {
  const bool absolute = !chosen.empty() && (chosen[0] == '\\' || chosen[0] == '/' ||
                                            (chosen.size() > 1 && chosen[1] == ':'));
  return absolute || chosen.empty() ? chosen : rt::PATH() + "/" + chosen;
}

bool openExisting(rt::File& file, int mode) { return existing(file.currentName()) && rt::OPEN(file, mode); }

rt::BYTE UT_SELECTFILE(rt::BYTE kind, rt::String<255>& fileName, rt::BYTE create, rt::BYTE* opened) {
  const bool creating = (create & 1) != 0, nameOnly = (create & 4) != 0;
  const std::string here = rt::SHORTPATH();
  const std::string title = LMTrn.TRANSLATESTRING(creating ? "Create File" : "Open File");
  Kind k = kindOf(kind);
  // Closed before the dialog so the file is not held under its old name while the user may pick
  // that same file.
  rt::CLOSE(*k.file);
  if (std::string folder = folderOf(fileName.clip()); !folder.empty()) rt::SETPATH(folder);
  std::string chosen = k.initial;
  rt::BYTE result = 0;
  for (;;) {
    if (!rt::FILEDIALOG(title, rt::AnyRef(chosen), k.mask, rt::FILE_LongName | (creating ? rt::FILE_Save : 0))) break;
    rt::CLOSE(*k.file);
    const std::string name = chosenFileName(chosen);
    // A name too long for fileName goes back to the dialog and leaves fileName unchanged.
    if (!pathFits(name, fileName.size)) continue;
    fileName = name;
    if (creating && !mayEmpty(fileName)) continue;
    if (nameOnly && !creating && !existing(name)) {
      if (!retryAfterError(fileName)) break;
      continue;
    }
    if (nameOnly) {
      result = 1;
      break;
    }
    // A failed CREATE shows the error box; Cancel there ends the loop with result 0.
    if (creating && !rt::CREATE(*k.file) && !retryAfterError(fileName)) break;
    // A created file is opened directly; a chosen one goes through openExisting, so a missing name
    // fails instead of being made.
    if (creating ? rt::OPEN(*k.file, rt::access::ReadWrite | rt::access::DenyNone)
                 : openExisting(*k.file, rt::access::ReadWrite | rt::access::DenyNone)) {
      result = 1;
      break;
    }
    if (!retryAfterError(fileName)) break;
  }
  // In name-only mode the caller's opened flag keeps its value.
  if (opened && !nameOnly) *opened = result;
  rt::SETPATH(here);
  return result;
}

// Gives 0 and leaves hotKey alone when G_EXTRACTHOTKEYS is 0; otherwise gives 1 only if GETHOTKEY
// left a non-blank hotKey.
rt::BYTE UT_EXTRACTHOTKEY(StringRef text, StringRef hotKey) {
  if (G_EXTRACTHOTKEYS == 0) return 0;
  LMTrn.GETHOTKEY(text, hotKey);
  return rt::CLIP(hotKey.view()).empty() ? 0 : 1;
}

}  // namespace lm
