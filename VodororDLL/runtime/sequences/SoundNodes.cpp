// The nodes that play, start and stop sounds by name.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/SoundNodes.h"

#include <utility>

#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/sound/Sound.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "VodororDLL/sound/SoundServer.h"

// Plays, loops and stops sounds for a sequence. CollectSounds registers each node's name with a
// sound server and remembers that server; at its start a node fetches the wave, sets the
// sequence's next time, starts or stops a sound and goes on through AniCycleToFather. Start and
// stop nodes are linked only by the last sound id kept in the sequence. The group kinds replace
// Play and add a group number to the archive.
IMPLEMENT_SERIAL_VERSION(SoundNode);
IMPLEMENT_SERIAL_VERSION(SoundVolNode);
IMPLEMENT_SERIAL_VERSION(StartSoundNode);
IMPLEMENT_SERIAL_VERSION(StartSoundVolNode);
IMPLEMENT_SERIAL_VERSION(StopSoundNode);

IMPLEMENT_SERIAL(SoundNode, Node, 1)
IMPLEMENT_SERIAL(SoundVolNode, SoundNode, 1)
IMPLEMENT_SERIAL(StartSoundNode, Node, 1)
IMPLEMENT_SERIAL(StartSoundVolNode, StartSoundNode, 1)
IMPLEMENT_SERIAL(StopSoundNode, Node, 1)

namespace {

// The named kinds: version 3, accepted 2..3, a word per object while below 3.
constexpr short kNamedVersion = 3;
constexpr short kNamedOldest = 2;
constexpr short kNamedPerObject = 2;
// The group kinds: version 2, accepted 1..2, a word per object while below 2.
constexpr short kGroupVersion = 2;
constexpr short kGroupOldest = 1;
constexpr short kGroupPerObject = 1;

// A node without a name gives an empty text, so callers never handle a null pointer.
const char* SoundNameText(const CObString* name) { return name ? static_cast<const char*>(*name) : ""; }

// Each node owns its copy, which its destructor deletes; the caller keeps the string it passed in.
CObString* CopySoundName(const CObString* name) { return name ? new CObString(*name) : nullptr; }

// The sound set's play time of the name; the default before collection.
DWORD PlayTime(SoundServer* server, const CObString* name) {
    // The length also serves as the node's waiting time, so a value is needed even without a
    // server.
    return server ? server->GetSoundLength(SoundNameText(name)) : Sound::kDefaultPlayTime;
}

// The sound set's loaded wave of the name, or null.
_WAVEHDREX* Fetch(SoundServer* server, const CObString* name) {
    return server ? server->GetSound(SoundNameText(name)) : nullptr;
}

// Writes straight into the node's fields. The old wave is forgotten because it came from the
// earlier server; the new one is fetched only when the node starts.
void Collect(SoundServer* server, const CObString* name, _WAVEHDREX*& wave, SoundServer*& known) {
    known = server;
    wave = nullptr;
    if (server) server->AddSound(SoundNameText(name));
}

// The start of SoundNode and StartSoundNode: the next step after the play
// time, and the wave started through `play` when sound is on.  A wave that
// did not start (0) is not the sequence's sound: a stop node would stop
// nothing in place of the sound that still plays.
template <class PlayFunction>
void StartNamedSound(NodeSequence* sequence, unsigned long time, SoundServer* server, const CObString* name,
                     _WAVEHDREX*& wave, PlayFunction play) {
    wave = Fetch(server, name);
    // Counts from the turn's time, not from the end of the previous display: a sound of 500 ms
    // started at 1000 gives 1500. It is set even when sound is off, so muting does not change the
    // timing of the animation.
    sequence->SetNextTime(time + PlayTime(server, name));
    if (wave && SequenceSoundEnabled(sequence)) {
        const int id = play(wave);
        if (id != 0) {
            // Makes this the sequence's last sound, the one a later StopSoundNode stops.
            sequence->PlayingSound(id);
            SetNotifyCallBack(static_cast<DWORD>(id), nullptr, 0, 0);
        }
    }
}

// The version word comes first, then the name. The name read replaces the old one, which is then
// deleted.
void LoadNamed(CArchive& ar, short& word, CObString*& name) {
    SerialInit::LoadVersion(ar, word, kNamedPerObject, kNamedOldest, kNamedVersion);
    DObject::Kill(std::exchange(name, StringPool::LoadOwnedName(ar)));
}

// Handles both directions for the group kinds, after their base class has handled the name. The
// fixed 32-bit type keeps the field's size in the archive the same.
void SerializeGroup(CArchive& ar, short& word, int32_t& group) {
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, word, kGroupVersion);
        ar << group;
        return;
    }
    SerialInit::LoadVersion(ar, word, kGroupPerObject, kGroupOldest, kGroupVersion);
    ar >> group;
}

}  // namespace

// A missing object, screen or project counts as sound off. Only starting a sound asks this;
// stopping one does not, so a sound still playing can be stopped after sound is switched off.
bool SequenceSoundEnabled(NodeSequence* sequence) {
    ActiveObject* object = sequence ? sequence->GetActiveObject() : nullptr;
    LiveScreen* screen = object ? object->GetScreen() : nullptr;
    Project* project = screen ? screen->GetProject() : nullptr;
    return project && project->IsSoundEnabled();
}

// ---- SoundNode ---------------------------------------------------------------

SoundNode::SoundNode(const CObString* name) : m_pName(CopySoundName(name)) {}

SoundNode::~SoundNode() { DObject::Kill(m_pName); }

const char* SoundNode::GetName() const { return SoundNameText(m_pName); }

void SoundNode::CollectSounds(SoundServer* server) {
    Node::CollectSounds(server);
    Collect(server, m_pName, m_pWave, m_pServer);
}

void SoundNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    // The lambda calls the virtual Play, so SoundVolNode plays in its group through this same
    // code.
    StartNamedSound(sequence, time, m_pServer, m_pName, m_pWave, [this](_WAVEHDREX* wave) { return Play(wave); });
    AniCycleToFather(sequence, time);
}

int SoundNode::Play(_WAVEHDREX* wave) { return PlayMemoryWave(wave); }

void SoundNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionSoundNode, kNamedVersion, *this);
        return;
    }
    LoadNamed(ar, sm_versionSoundNode, m_pName);
}

// ---- SoundVolNode ------------------------------------------------------------

int SoundVolNode::Play(_WAVEHDREX* wave) { return PlayMemoryWaveInGroup(wave, m_nGroup); }

void SoundVolNode::Serialize(CArchive& ar) {
    SoundNode::Serialize(ar);
    SerializeGroup(ar, sm_versionSoundVolNode, m_nGroup);
}

// ---- StartSoundNode ----------------------------------------------------------

StartSoundNode::StartSoundNode(const CObString* name) : m_pName(CopySoundName(name)) {}

StartSoundNode::~StartSoundNode() { DObject::Kill(m_pName); }

const char* StartSoundNode::GetName() const { return SoundNameText(m_pName); }

void StartSoundNode::CollectSounds(SoundServer* server) {
    Node::CollectSounds(server);
    Collect(server, m_pName, m_pWave, m_pServer);
}

// The next time moves on by one play length, although the looped wave itself goes on until
// something stops it.
void StartSoundNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    StartNamedSound(sequence, time, m_pServer, m_pName, m_pWave, [this](_WAVEHDREX* wave) { return Play(wave); });
    AniCycleToFather(sequence, time);
}

int StartSoundNode::Play(_WAVEHDREX* wave) { return PlayMemoryWaveLooped(wave); }

void StartSoundNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionStartSoundNode, kNamedVersion, *this);
        return;
    }
    LoadNamed(ar, sm_versionStartSoundNode, m_pName);
}

// ---- StartSoundVolNode -------------------------------------------------------

int StartSoundVolNode::Play(_WAVEHDREX* wave) { return PlayMemoryWaveLoopedInGroup(wave, m_nGroup); }

void StartSoundVolNode::Serialize(CArchive& ar) {
    StartSoundNode::Serialize(ar);
    SerializeGroup(ar, sm_versionStartSoundVolNode, m_nGroup);
}

// ---- StopSoundNode -----------------------------------------------------------

StopSoundNode::StopSoundNode(const CObString* name) : m_pName(CopySoundName(name)) {}

StopSoundNode::~StopSoundNode() { DObject::Kill(m_pName); }

const char* StopSoundNode::GetName() const { return SoundNameText(m_pName); }

void StopSoundNode::CollectSounds(SoundServer* server) {
    Node::CollectSounds(server);
    Collect(server, m_pName, m_pWave, m_pServer);
}

// What is stopped is the last sound the sequence started, whatever its name. The node's own name
// decides the waiting time, and its wave must be loaded for the stop to happen.
void StopSoundNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    m_pWave = Fetch(m_pServer, m_pName);
    sequence->SetNextTime(time + PlayTime(m_pServer, m_pName));
    const int id = sequence->GetLastSound();
    if (m_pWave && id != -1) {
        SetNotifyCallBack(static_cast<DWORD>(id), nullptr, 0, 0);
        StopPlayingMemoryWave(id, 1);
        // Takes the id off the sequence's list, so StopSounds does not stop it a second time.
        sequence->StoppingSound(id);
    }
    AniCycleToFather(sequence, time);
}

void StopSoundNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionStopSoundNode, kNamedVersion, *this);
        return;
    }
    LoadNamed(ar, sm_versionStopSoundNode, m_pName);
}
