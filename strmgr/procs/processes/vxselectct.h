#pragma once
// The field-highlight component every procedure window of LMSMP carries.
//
//   VXSELECTCT select;               // one per procedure run
//   ...window opened and translated...
//   select.INIT("LMSM.INI");         // reads the colours of [vxSelect]
//   manager.AddItem(select);         // SetAlerts and TakeEvent come from the manager

#include <string>
#include <string_view>

#include "platform/abc/ini.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/types.h"

namespace lm {

class VXSELECTCT : public abc::WindowComponent {
 public:
  VXSELECTCT();
  ~VXSELECTCT() override;

  rt::BYTE INITIALIZED = 0;

  void INIT(std::string_view iniFile);

  // The component's thread start and thread end, run by the library that
  // carries it at the start and end of every thread.
  static void threadStart();
  static void threadEnd();

 private:
  abc::IniClass INIMGR;
};

}  // namespace lm
