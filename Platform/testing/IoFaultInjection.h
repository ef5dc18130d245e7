#pragma once
// Faults that tests inject into the file layer: reads, writes, seeks, syncs
// and removals that fail as a full or broken disk would, links refused as a
// file system without hard links refuses them.  An injector is the file
// layer's fault policy (Platform/fs/IoFaults.h), installed here.
#include "Platform/fs/IoFaults.h"

namespace platform {

using IoFaultInjector = IoFaultPolicy;

// Installs an injector (null removes it) and answers the previous one.  The
// injector is not owned and must stay alive while installed.
IoFaultInjector* SetIoFaultInjector(IoFaultInjector* injector);

// Whether an injector is installed.
bool IoFaultsInjected();

}  // namespace platform
