#pragma once
// The owner password of the translation dictionary (DICTFILE), which the
// string manager, the editor and the environment utility all open.
//
// It comes from the setting LM_DICT_OWNER; unset or blank, it is the password
// every existing dictionary was written with. It is read here and nowhere
// else, and it is never written to a log, a trace line or a window, nor
// handed to a program the suite starts (win::spawnProgram leaves it out).

#include <string>

namespace lm {

std::string dictionaryOwner();

}  // namespace lm
