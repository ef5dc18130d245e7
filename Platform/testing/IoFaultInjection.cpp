/*
 * Forwards to the file layer's fault policy functions and keeps no state here.
 */
#include "Platform/testing/IoFaultInjection.h"

namespace platform {

IoFaultInjector* SetIoFaultInjector(IoFaultInjector* injector) { return InstallIoFaultPolicy(injector); }

bool IoFaultsInjected() { return IoFaultPolicyInstalled(); }

}  // namespace platform
