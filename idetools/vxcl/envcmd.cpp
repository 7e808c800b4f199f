// ENV / ENVIRONMENT: adds a value to a system-wide environment variable.
#include "idetools/vxcl/envvar.h"
#include "idetools/vxcl/vxcl.h"
#include "platform/rt/message.h"
#include "platform/rt/string.h"

namespace vxcl {

int commandEnv(CommandLine& cl) {
  std::string error;
  EnvResult r = appendToEnvironment(cl.token(2), cl.token(3), error);
  if (r != EnvResult::Failed) return Done;
  rt::MESSAGE(T("The environment variable was not changed:") + " " + error, T("Environment Variable"),
              rt::ICON_Exclamation, rt::BUTTON_OK);
  return rt::CLIP(cl.token(2)).empty() || rt::CLIP(cl.token(3)).empty() ? Usage : Failed;
}

}  // namespace vxcl
