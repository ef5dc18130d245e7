#pragma once
// A page's sounds (Page::m_sounds): the sounds AddSound started, by name
// (Page::SoundCallbackData*), and the serializers of sounds played with a
// callback, by name.  The page owns the sound entries until a sound ends or
// is stopped.  The map is changed on the page thread only; the sound thread
// only marks an entry ended.
#include "Platform/mfc/MapStringToPtr.h"

struct PageSoundState {
    CMapStringToPtr m_Sounds;
    CMapStringToPtr m_SoundSerializers;
};
