#pragma once
// The sound set of a project: one Sound for every name it has been asked
// for, and the waves of exactly those names that the base objects of the
// screen shown last name.  The sound nodes and conditions ask it for a
// loaded wave and its play time by name.
//
// The project makes its sound set on first request and deletes it with
// itself; the drawing screens and the page call LoadNewSet with the base
// objects they show.  Used on the page thread only.
#include "Platform/mfc/MapStringToPtr.h"
#include "Platform/mfc/TypedList.h"
#include "Platform/win32/WinTypes.h"

class CObList;
class Project;
class Sound;
struct _WAVEHDREX;

class SoundServer {
public:
    explicit SoundServer(Project* project);
    // Kills every sound (freeing its wave).
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Collects a name for the set being loaded: the base objects' nodes and
    // conditions call it from BaseObject::CollectSounds.  The text must last
    // until the LoadNewSet that collects it has ended; null is ignored.
    void AddSound(const char* name);
    // Makes the set the sounds that the base objects of the list (CObList
    // of BaseObject; null is no object) name: collects their names, frees
    // the waves of sounds outside the set, then loads the waves of the set
    // that are not loaded yet.  Sounds are never forgotten: one outside the
    // set keeps its play time and has no wave.
    void LoadNewSet(CObList* baseObjects);
    // The loaded wave of that name, or null when the name is unknown or its
    // wave is not loaded.
    _WAVEHDREX* GetSound(const char* name);
    // The play time of that name in milliseconds; Sound::kDefaultPlayTime
    // when the name is unknown.
    DWORD GetSoundLength(const char* name);

private:
    // The sound of that name, or null.  The last lookup is remembered by the
    // name's address: a node asks for its own name again and again.
    Sound* Lookup(const char* name);

    CPtrList m_Sounds{10};        // every Sound made, in order of creation
    CPtrList m_PendingNames{10};  // the names collected for the next set
    CMapStringToPtr m_Index{10};  // name text -> Sound
    Project* m_pProject;
    Sound* m_pLastSound = nullptr;
    const char* m_pLastName = nullptr;
};
