#pragma once
// The steps every form of the string manager's procedure libraries shares, on
// the class library's form skeleton. A form derives from FormProcedure, sets
// its window, file and controls, and overrides only what is its own:
//
//   struct UpdateThing : FormProcedure {
//     rt::Window w{...};
//     UpdateThing() : FormProcedure("UpdateThing", lmsmu()) {
//       FormWindow = &w;  UpdateFile = &*ACCESS_THINGS;  Primary = &*RELATE_THINGS;
//       OkControl = OK;  CancelControl = CANCEL;  ActionControl = ACTIONMESSAGE;
//     }
//   };
//   void UT_UPDATETHING() { runForm<UpdateThing>(); }   // GLOBALRESPONSE := the response
//
// Init: the request comes from GLOBALREQUEST; the library's error manager,
// INI manager and translator, VCRREQUEST and the host's insert and change
// messages are bound; GLOBALREQUEST and GLOBALRESPONSE become 0; then the
// form skeleton's Init runs. Once the window is open and placed, it is
// registered in the open-window registry under the procedure's name: when a
// window of that name is already open, the form refuses (Init gives
// Level_Notify and only Kill runs). TakeEvent offers each event to the
// registry first.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/abc/form.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/winq.h"
#include "strmgr/procs/utilities/dlllibrary.h"

namespace lm {

class FormProcedure : public abc::FormManager {
 public:
  FormProcedure(std::string name, DllLibrary& library) : Library(library) { ProcedureName = std::move(name); }

  DllLibrary& Library;
  VXWINQCT WinQ;
  bool Refused = false;  // a window of the same procedure was open

  long Init() override;
  long TakeWindowOpened() override;
  long TakeEvent() override;
};

// An exported form's body: runs the form, leaves its response in GLOBALRESPONSE and gives it.
template <class P>
long runForm() {
  P form;
  GLOBALRESPONSE = static_cast<rt::BYTE>(form.Run());
  return GLOBALRESPONSE;
}

// True when the path fits a field of `width` characters. Otherwise the user is
// told, and the caller keeps the field as it was: a path cut to the field's
// width would name another file or folder than the one chosen.
bool pathFits(std::string_view path, std::size_t width);

}  // namespace lm
