#pragma once
// The volume of the CD-audio and auxiliary-input devices, shared by every
// user through class statics: the first user records the devices and their
// volumes, the last one to go gives them their initial volumes back.
#include "Platform/win32/WinTypes.h"

class CDVolume {
public:
    CDVolume();
    ~CDVolume();
    CDVolume(const CDVolume&) = delete;
    CDVolume& operator=(const CDVolume&) = delete;

    // Sets every recorded device that has a volume to percent of the full
    // volume on both channels; permanent: the new volume is also the one the
    // last user leaves behind.
    void SetVolume(short percent, int permanent);
    // The first device's left volume in percent (0 without users or volume).
    int GetVolume();

    static constexpr int kMaxDevices = 10;
    static UINT m_auxdev[kMaxDevices];
    static DWORD m_auxcvol[kMaxDevices];
    static DWORD m_inivol[kMaxDevices];
    static int nRef;
    static int nAuxVols;
};
