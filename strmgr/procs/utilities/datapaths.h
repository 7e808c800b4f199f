#pragma once
// The data folder of the string manager's files and their key rebuild.
//
// UT_SETFILEPATHS makes sure the control record exists (a new one names the
// current folder) and derives the names of PROJECTS, FILELIST, CODES and
// LABELS from its folder: G:PROJECTS = <folder>\Projects.tps and the like. A
// blank folder means ".", a trailing "\" is dropped; neither change is
// written back. Run it before anything opens those four files.
//
// UT_REBUILDFILES rebuilds the keys of the translation engine's file and of
// CODES, FILELIST, LABELS and PROJECTS.
//
// Both report failures through the error manager the file managers are bound
// to, and carry on.

namespace lm {

void UT_SETFILEPATHS();
void UT_REBUILDFILES();

}  // namespace lm
