/*
 * Implements the shared form steps declared with FormProcedure, and the path-width check that the
 * file pickers use.
 */
#include "strmgr/procs/utilities/formprocedure.h"

#include "platform/rt/message.h"
#include "platform/rt/string.h"

namespace lm {

long FormProcedure::Init() {
  // GLOBALREQUEST is read before it is zeroed, so each form takes the request meant for it and no
  // later form reuses it.
  Request = GLOBALREQUEST;
  Errors = Library.DllErrorsRef();
  Ini = Library.DllIniRef();
  Translator = &Library.DllTranslator();
  VCRRequest = &VCRREQUEST;
  InsertMessage = G_INSERTMESSAGE.clip();
  ChangeMessage = G_CHANGEMESSAGE.clip();
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  Refused = false;
  return FormManager::Init();
}

long FormProcedure::TakeWindowOpened() {
  // A window of the same procedure name already open sets Refused and stops the form.
  if (WinQ.INIT(VXWINQ, *window, ProcedureName)) {
    Refused = true;
    return abc::Level_Notify;
  }
  return abc::Level_Benign;
}

long FormProcedure::TakeEvent() {
  if (WinQ.TAKEEVENT()) return abc::Level_Notify;
  return FormManager::TakeEvent();
}

bool pathFits(std::string_view path, std::size_t width) {
  // Trailing blanks are not counted: a 255-wide field takes any path that is at most 255
  // characters once clipped.
  std::string clipped = rt::CLIP(path);
  if (clipped.size() <= width) return true;
  rt::MESSAGE(LMTrn.MERGE("The path is longer than the %1 characters it may have:|%2", std::to_string(width),
                          clipped),
              LMTrn.TRANSLATESTRING("Path Too Long"), rt::ICON_Exclamation);
  return false;
}

}  // namespace lm
