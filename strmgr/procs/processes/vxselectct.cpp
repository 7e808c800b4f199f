#include "strmgr/procs/processes/vxselectct.h"

namespace lm {

VXSELECTCT::VXSELECTCT() = default;
VXSELECTCT::~VXSELECTCT() = default;

void VXSELECTCT::INIT(std::string_view iniFile) { INIMGR.Init(iniFile); }

void VXSELECTCT::threadStart() {}
void VXSELECTCT::threadEnd() {}

}  // namespace lm
