/*
 * Finds the CD and auxiliary devices once and shares them among all instances through a reference
 * count. The last destructor restores the volumes in m_inivol, which SetVolume can replace when
 * asked for a permanent change.
 */
#include "VodororDLL/sound/CDVolume.h"

#include "Platform/mci/MciSystem.h"

UINT CDVolume::m_auxdev[CDVolume::kMaxDevices] = {};
// Holds the capability bits of each device, not its volume.
DWORD CDVolume::m_auxcvol[CDVolume::kMaxDevices] = {};
DWORD CDVolume::m_inivol[CDVolume::kMaxDevices] = {};
int CDVolume::nRef = 0;
int CDVolume::nAuxVols = 0;

CDVolume::CDVolume() {
    if (nRef > 0) {
        ++nRef;
        return;
    }
    nAuxVols = 0;
    const UINT count = auxGetNumDevs();
    for (UINT device = 0; device < count && nAuxVols < kMaxDevices; ++device) {
        AUXCAPSA caps{};
        if (auxGetDevCapsA(device, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
        if (caps.wTechnology != AUXCAPS_CDAUDIO && caps.wTechnology != AUXCAPS_AUXIN) continue;
        m_auxdev[nAuxVols] = device;
        m_auxcvol[nAuxVols] = caps.dwSupport;
        m_inivol[nAuxVols] = 0;
        auxGetVolume(device, &m_inivol[nAuxVols]);
        ++nAuxVols;
        // Set, not counted up, so several devices still make one user. If none is found it stays
        // 0, and the next constructor searches again.
        nRef = 1;
    }
}

CDVolume::~CDVolume() {
    if (nRef <= 0) return;
    if (--nRef > 0) return;
    for (int i = 0; i < nAuxVols; ++i)
        if (m_auxcvol[i] & AUXCAPS_VOLUME) auxSetVolume(m_auxdev[i], m_inivol[i]);
}

void CDVolume::SetVolume(short percent, int permanent) {
    if (nRef <= 0) return;
    // A percentage outside 0..100 would spill into the other channel's word.
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // The low word is the left channel and the high word the right: 50 percent gives 0x7FFF, sent
    // as 0x7FFF7FFF.
    const DWORD v = static_cast<DWORD>(percent) * 65535 / 100;
    for (int i = 0; i < nAuxVols; ++i) {
        if (!(m_auxcvol[i] & AUXCAPS_VOLUME)) continue;
        auxSetVolume(m_auxdev[i], v | v << 16);
        if (permanent != 0) auxGetVolume(m_auxdev[i], &m_inivol[i]);
    }
}

int CDVolume::GetVolume() {
    if (nRef <= 0 || nAuxVols == 0 || !(m_auxcvol[0] & AUXCAPS_VOLUME)) return 0;
    DWORD volume = 0;
    auxGetVolume(m_auxdev[0], &volume);
    // Uses just the high byte of the left word, so 0x7FFF reads as 49 and full volume as 99.
    return static_cast<int>(((volume >> 8) & 255) * 100 >> 8);
}
