#include "VodororDLL/runtime/pages/PageSounds.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/sound/SoundLibrary.h"

using SoundEntry = Page::SoundCallbackData;

Page::SoundCallbackData::SoundCallbackData(void* wave, const char* name, DWORD id)
    : m_pWave(wave), m_pName(strdup(name != nullptr ? name : "")), m_dwId(id) {}

Page::SoundCallbackData::~SoundCallbackData() {
    std::free(m_pName);
    FreeMemoryWave(static_cast<LPWAVEHDREX>(m_pWave));
}

void PageSounds::EndNotification(uintptr_t owner, uintptr_t entry) {
    auto* sound = reinterpret_cast<SoundEntry*>(entry);
    if (sound == nullptr) return;
    if (owner == 0) {
        delete sound;
        return;
    }
    // The sound thread only marks the end; the page's next timer check
    // takes the entry out of its map.
    sound->m_bEnded.store(true, std::memory_order_release);
}

void PageSounds::ApplyEnds() {
    if (m_Sounds.IsEmpty()) return;
    std::vector<CString> ended;
    for (POSITION position = m_Sounds.GetStartPosition(); position != nullptr;) {
        CString name;
        void* entry = nullptr;
        m_Sounds.GetNextAssoc(position, name, entry);
        auto* sound = static_cast<SoundEntry*>(entry);
        if (sound != nullptr && sound->m_bEnded.load(std::memory_order_acquire)) ended.push_back(name);
    }
    for (const CString& name : ended) {
        void* entry = nullptr;
        if (!m_Sounds.Lookup(name, entry)) continue;
        m_Sounds.RemoveKey(name);
        delete static_cast<SoundEntry*>(entry);
    }
}

void PageSounds::Add(CString name, short group, int looped) {
    // A sound of that name already playing is stopped and freed: replacing
    // only the entry would leave it playing with nobody to stop it.
    Stop(name);
    LPWAVEHDREX wave = LoadCollectedWave(name);
    int id = 0;
    if (wave != nullptr) id = looped ? PlayMemoryWaveLoopedInGroup(wave, group) : PlayMemoryWaveInGroup(wave, group);
    auto* sound = new SoundEntry(wave, name, static_cast<DWORD>(id));
    sound->m_bLooped = looped != 0;
    m_Sounds[name] = sound;
    // A wave that has ended by now is reported at once, here.
    if (!looped && id != 0) {
        SetNotifyCallBack(static_cast<DWORD>(id), &PageSounds::EndNotification, reinterpret_cast<DWORD_PTR>(this),
                          reinterpret_cast<DWORD_PTR>(sound));
    }
}

void PageSounds::Stop(CString name) {
    void* entry = nullptr;
    if (!m_Sounds.Lookup(name, entry)) return;
    auto* sound = static_cast<SoundEntry*>(entry);
    if (sound != nullptr && sound->m_dwId != 0) {
        // Under the sound library's lock: no end report runs after this.
        SetNotifyCallBack(sound->m_dwId, nullptr, 0, 0);
        StopPlayingMemoryWave(static_cast<int>(sound->m_dwId), 1);
    }
    m_Sounds.RemoveKey(name);
    delete sound;
}

void PageSounds::Release() {
    for (POSITION position = m_Sounds.GetStartPosition(); position != nullptr;) {
        CString name;
        void* entry = nullptr;
        m_Sounds.GetNextAssoc(position, name, entry);
        auto* sound = static_cast<SoundEntry*>(entry);
        if (sound == nullptr) continue;
        if (sound->m_bEnded.load(std::memory_order_acquire) || sound->m_dwId == 0) {
            delete sound;
            continue;
        }
        if (!sound->m_bLooped) {
            // Plays on; its end (at once, here, when it has ended meanwhile)
            // only frees the entry.
            SetNotifyCallBack(sound->m_dwId, &PageSounds::EndNotification, 0, reinterpret_cast<DWORD_PTR>(sound));
            continue;
        }
        // A looped sound would never end.
        StopPlayingMemoryWave(static_cast<int>(sound->m_dwId), 1);
        delete sound;
    }
    m_Sounds.RemoveAll();
}
