#pragma once
// The nodes that play sounds of the project's sound set by name: a sound
// played once, a sound started looped, and a stop of the sequence's current
// sound; the first two also in a sound group.  Each sets the sequence's next
// step to the sound's play time from the node's time (1000 ms for a name the
// set has no time for, and before the node's sounds are collected) and hands
// back at once.  Sounds start only when the project of the object's screen
// has sound enabled.
//
// The wave is asked of the sound set each time a node starts: a later set
// (another screen's) may have freed the wave a node found before.
//
// Archive forms (after the Node part; a version word is read again before
// each further object of the class while the one read is below the current):
//   SoundNode, StartSoundNode, StopSoundNode
//                  version 3 (accepted 2..3); the name (a pooled text of the
//                  current project's string pool in a CAS archive, else a
//                  CObString object; null for none)
//   SoundVolNode, StartSoundVolNode
//                  the base's part; version 2 (accepted 1..2); the group
//                  (32 bits signed)
#include <cstdint>

#include "Sources/CObString.h"
#include "VodororDLL/runtime/sequences/Node.h"

struct _WAVEHDREX;

// Whether the project of the screen that shows the sequence's object has
// sound enabled; false without object, screen or project.
bool SequenceSoundEnabled(NodeSequence* sequence);

// Plays its sound once and lets the sequence go on after the sound's play
// time.  A started sound becomes the sequence's current sound.
class SoundNode : public Node {
    DECLARE_SERIAL(SoundNode)
public:
    SoundNode() = default;
    // Copies the name; null gives no name.
    explicit SoundNode(const CObString* name);
    ~SoundNode() override;

    // Enters the name ("" without one) into the set being collected and
    // remembers the set.
    void CollectSounds(SoundServer* server) override;
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // Starts the wave; the id of the playing wave, 0 when nothing started.
    virtual int Play(_WAVEHDREX* wave);

    // The name, "" without one.
    const char* GetName() const;
    SoundServer* GetServer() const { return m_pServer; }

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionSoundNode;

protected:
    CObString* m_pName = nullptr;
    _WAVEHDREX* m_pWave = nullptr;  // the wave found at the last start
    SoundServer* m_pServer = nullptr;
};

// A SoundNode whose sound plays in a sound group.
class SoundVolNode : public SoundNode {
    DECLARE_SERIAL(SoundVolNode)
public:
    SoundVolNode() = default;
    SoundVolNode(const CObString* name, int32_t group) : SoundNode(name), m_nGroup(group) {}

    int Play(_WAVEHDREX* wave) override;
    int32_t GetGroup() const { return m_nGroup; }

    void Serialize(CArchive& ar) override;

    static short sm_versionSoundVolNode;

private:
    int32_t m_nGroup = 0;
};

// Starts its sound looped; it plays on after the node until a stop node or
// the end of the sequence stops it.
class StartSoundNode : public Node {
    DECLARE_SERIAL(StartSoundNode)
public:
    StartSoundNode() = default;
    explicit StartSoundNode(const CObString* name);
    ~StartSoundNode() override;

    void CollectSounds(SoundServer* server) override;
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // Starts the wave looped; the id, 0 when nothing started.
    virtual int Play(_WAVEHDREX* wave);

    const char* GetName() const;

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionStartSoundNode;

protected:
    CObString* m_pName = nullptr;
    _WAVEHDREX* m_pWave = nullptr;
    SoundServer* m_pServer = nullptr;
};

class StartSoundVolNode : public StartSoundNode {
    DECLARE_SERIAL(StartSoundVolNode)
public:
    StartSoundVolNode() = default;
    StartSoundVolNode(const CObString* name, int32_t group) : StartSoundNode(name), m_nGroup(group) {}

    int Play(_WAVEHDREX* wave) override;
    int32_t GetGroup() const { return m_nGroup; }

    void Serialize(CArchive& ar) override;

    static short sm_versionStartSoundVolNode;

private:
    int32_t m_nGroup = 0;
};

// Stops the sequence's current sound, whatever its name, when the node's own
// name is in the loaded set; the sequence goes on after the play time of the
// node's name.
class StopSoundNode : public Node {
    DECLARE_SERIAL(StopSoundNode)
public:
    StopSoundNode() = default;
    explicit StopSoundNode(const CObString* name);
    ~StopSoundNode() override;

    void CollectSounds(SoundServer* server) override;
    void StartCycle(NodeSequence* sequence, unsigned long time) override;

    const char* GetName() const;

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionStopSoundNode;

protected:
    CObString* m_pName = nullptr;
    _WAVEHDREX* m_pWave = nullptr;
    SoundServer* m_pServer = nullptr;
};
