#include "idetools/vxcl/vxcl.h"
namespace vxcl {
int commandEdit(CommandLine&) { return Failed; }
}  // namespace vxcl
