#pragma once
// UT:FilterWindow, the filter-text window of the environment utility and the
// editor: one entry, OK and Cancel. It starts blank; OK puts the text into the
// caller's filter and answers RequestCompleted, Cancel leaves the filter alone.
// Its position is kept in the program's INI file under [UT:FilterWindow].
//
//   std::string filter;
//   if (lm::UT_FilterWindow(filter, INIMgr, &Translator) == abc::RequestCompleted) ...

#include <string>

#include "platform/abc/ini.h"
#include "platform/abc/translator.h"

namespace lm {

long UT_FilterWindow(std::string& filter, abc::IniClass& ini, abc::TranslatorClass* translator);

}  // namespace lm
