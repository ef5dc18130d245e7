/*
 * Lets waves that two successive sets share stay loaded: PrepareNewSet and AddToSet only mark the
 * sounds, then Unload frees the waves left outside the new set and Load fetches those still
 * missing.
 */
#include "VodororDLL/sound/Sound.h"

#include <cstring>

#include "VodororDLL/sound/SoundLibrary.h"

Sound::Sound(const char* name) : m_strName(name) {
    const DWORD playTime = QueryCollectedWaveSize(m_strName);
    m_dwPlayTime = playTime != 0 ? playTime : kDefaultPlayTime;
}

Sound::~Sound() {
    if (m_pWave != nullptr) FreeMemoryWave(m_pWave);
}

int Sound::IsNamed(const char* name) const {
    return name != nullptr && std::strcmp(name, static_cast<const char*>(m_strName)) == 0 ? 1 : 0;
}

void Sound::Unload() {
    if (m_bInSet == 0 && m_pWave != nullptr) {
        FreeMemoryWave(m_pWave);
        m_pWave = nullptr;
    }
}

void Sound::Load() {
    if (m_bInSet != 0 && m_pWave == nullptr) m_pWave = LoadCollectedWave(m_strName);
}
