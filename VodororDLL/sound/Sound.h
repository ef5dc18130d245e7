#pragma once
// One sound of a project's sound set: a name of the wave collection, its play
// time and, while the sound belongs to the set loaded for the screen, its
// wave.  The sound keeps a copy of its name (the text it was made from
// belongs to the node or condition that named it first, which may go before
// the sound does) and owns its loaded wave.
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"

struct _WAVEHDREX;

class Sound {
public:
    // The play time of the name from the collection's directory, or
    // kDefaultPlayTime when the collection gives none (the name is missing or
    // its stored time is 0).  No wave is loaded yet.
    explicit Sound(const char* name);
    // Frees the wave if it is loaded.
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Frees the wave if loaded and deletes the sound; null is ignored.
    static void Kill(Sound* sound) { delete sound; }

    // The play time of a sound the collection has no time for, in ms.
    static constexpr DWORD kDefaultPlayTime = 1000;

    // The loaded wave, or null.
    _WAVEHDREX* GetSound() const { return m_pWave; }
    // The play time in milliseconds.
    DWORD GetPlayTime() const { return m_dwPlayTime; }
    // 1 when the name equals the sound's name character for character (case
    // matters), else 0; null matches nothing.
    int IsNamed(const char* name) const;

    // Takes the sound out of the set being loaded.
    void PrepareNewSet() { m_bInSet = 0; }
    // Puts the sound into the set being loaded.
    void AddToSet() { m_bInSet = 1; }
    // Frees the wave of a sound outside the set.
    void Unload();
    // Loads the wave of a sound in the set from the collection, unless it is
    // loaded already; it stays null when the collection does not have it.
    void Load();

private:
    CString m_strName;
    int m_bInSet = 0;
    _WAVEHDREX* m_pWave = nullptr;
    DWORD m_dwPlayTime;
};
