#include "VodororDLL/sound/SoundServer.h"

#include "Platform/mfc/Collections.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/sound/Sound.h"

SoundServer::SoundServer(Project* project) : m_pProject(project) {}

SoundServer::~SoundServer() {
    for (POSITION pos = m_Sounds.GetHeadPosition(); pos != nullptr;)
        Sound::Kill(static_cast<Sound*>(m_Sounds.GetNext(pos)));
}

void SoundServer::AddSound(const char* name) {
    if (name != nullptr) m_PendingNames.AddTail(const_cast<char*>(name));
}

void SoundServer::LoadNewSet(CObList* baseObjects) {
    // The collected names point into the base objects' nodes: none may stay
    // behind for a later set, also when collecting fails.
    struct PendingNamesGuard {
        CPtrList& names;
        ~PendingNamesGuard() { names.RemoveAll(); }
    } guard{m_PendingNames};

    if (baseObjects != nullptr) {
        for (POSITION pos = baseObjects->GetHeadPosition(); pos != nullptr;) {
            auto* object = static_cast<BaseObject*>(baseObjects->GetNext(pos));
            if (object != nullptr) object->CollectSounds(this);
        }
    }

    for (POSITION pos = m_Sounds.GetHeadPosition(); pos != nullptr;)
        static_cast<Sound*>(m_Sounds.GetNext(pos))->PrepareNewSet();

    for (POSITION pos = m_PendingNames.GetHeadPosition(); pos != nullptr;) {
        const char* name = static_cast<const char*>(m_PendingNames.GetNext(pos));
        void* entry = nullptr;
        if (!m_Index.Lookup(name, entry)) {
            entry = new Sound(name);
            m_Sounds.AddTail(entry);
            m_Index.SetAt(name, entry);
        }
        static_cast<Sound*>(entry)->AddToSet();
    }
    m_PendingNames.RemoveAll();

    // Unloading first: waves that stay in the set are neither freed nor
    // loaded again, and memory of the old set goes before the new is read.
    for (POSITION pos = m_Sounds.GetHeadPosition(); pos != nullptr;)
        static_cast<Sound*>(m_Sounds.GetNext(pos))->Unload();
    for (POSITION pos = m_Sounds.GetHeadPosition(); pos != nullptr;) static_cast<Sound*>(m_Sounds.GetNext(pos))->Load();
}

_WAVEHDREX* SoundServer::GetSound(const char* name) {
    Sound* sound = Lookup(name);
    return sound != nullptr ? sound->GetSound() : nullptr;
}

DWORD SoundServer::GetSoundLength(const char* name) {
    Sound* sound = Lookup(name);
    return sound != nullptr ? sound->GetPlayTime() : Sound::kDefaultPlayTime;
}

Sound* SoundServer::Lookup(const char* name) {
    if (name == nullptr) return nullptr;
    // The address alone does not identify the text: a node's name may be
    // freed and its address reused for another name, and a name looked up
    // before its sound existed must find the sound once LoadNewSet made it.
    // So the remembered sound serves only when it exists and has that text.
    if (name == m_pLastName && m_pLastSound != nullptr && m_pLastSound->IsNamed(name)) return m_pLastSound;
    void* entry = nullptr;
    m_pLastName = name;
    m_pLastSound = m_Index.Lookup(name, entry) ? static_cast<Sound*>(entry) : nullptr;
    return m_pLastSound;
}
