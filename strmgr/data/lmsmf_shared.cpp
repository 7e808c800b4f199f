// The shared library's own translation unit; everything it exports comes
// from the static libraries it is made of (see CMakeLists.txt).
#include "strmgr/data/lmsmf.h"
