// The release of the condition that waits for a path to reach its end.
#include "VodororDLL/runtime/paths/IPath.h"

void IPath::CheckDestConditionList(ActIPath*) {}
