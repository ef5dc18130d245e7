#pragma once
// The CD drive through the Linux CD-ROM interface: ioctls on the drive's
// device node, OZMAR_CDROM_DEVICE, else "/dev/cdrom", opened read-only and
// non-blocking (an empty drive still opens).  Plays are polled on a thread
// every 250 ms for their end.
#include <memory>

#include "Platform/mci/CdBackend.h"

namespace platform::mci {

class LinuxCdBackend : public CdBackend {
public:
    const char* Name() const override { return "linux"; }
    std::unique_ptr<CdDrive> Open() override;
    unsigned PollInterval() const override { return 250; }
};

}  // namespace platform::mci
