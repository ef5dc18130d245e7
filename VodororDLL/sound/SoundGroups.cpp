// The sound groups' volumes in the machine settings, and the output's bytes
// per second.
//
// Under the caller's key, "SoundGroups" is the number of groups stored
// (default 4, at most 256) and "Sound%d" the volume of group i (default 128),
// as decimal text.  A stored volume above 120 counts as 128, one below 0 as 0.
#include <algorithm>
#include <cstdio>

#include "Sources/QVRegistry.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace {

constexpr int kGroups = 256;
constexpr int kDefaultGroupCount = 4;
constexpr int kUnity = 128;
constexpr int kHighestKept = 120;

// The number of groups stored, within 0 to 256.
int StoredGroupCount(const char* key, QVIRegistry& registry) {
    int count = kDefaultGroupCount;
    registry.GetMachineKey(key, "SoundGroups", kDefaultGroupCount, &count);
    return std::clamp(count, 0, kGroups);
}

void GroupValueName(int group, char (&name)[16]) { std::snprintf(name, sizeof name, "Sound%d", group); }

}  // namespace

void InitSoundGroups(const char* key, QVRegistry* registry) {
    if (registry == nullptr) return;
    QVIRegistry& settings = *registry;
    const int count = StoredGroupCount(key, settings);
    for (int group = 0; group < count; ++group) {
        char name[16];
        GroupValueName(group, name);
        int volume = kUnity;
        settings.GetMachineKey(key, name, kUnity, &volume);
        volume = volume > kHighestKept ? kUnity : std::max(volume, 0);
        soundlib::m_acVolGroups[group].store(static_cast<BYTE>(volume));
    }
    soundlib::LockSound lock;
    soundlib::Reset();
}

int UpdateSoundGroups(const char* key, QVRegistry* registry) {
    if (registry == nullptr) return 0;
    QVIRegistry& settings = *registry;
    const int count = StoredGroupCount(key, settings);
    for (int group = 0; group < count; ++group) {
        char name[16];
        GroupValueName(group, name);
        settings.SetMachineKey(key, name, static_cast<int>(soundlib::m_acVolGroups[group].load()));
    }
    return count;
}

DWORD BytesPerSecond() { return soundlib::m_nBytesSample.load(); }
