#pragma once
// A page's sound service (Page::m_sounds): the sounds AddSound starts,
// played from the project's wave collection and kept by name (each a
// Page::SoundCallbackData) until they end, are stopped, or the page ends.
// The sound library's thread only marks an entry ended (EndNotification);
// the page thread takes ended entries out (ApplyEnds, in the turn's timer
// check) and is the only one to change the map.
#include <cstdint>

#include "Platform/mfc/String.h"
#include "VodororDLL/runtime/pages/PageSoundState.h"

class PageSounds : public PageSoundState {
public:
    PageSounds() = default;
    PageSounds(const PageSounds&) = delete;
    PageSounds& operator=(const PageSounds&) = delete;

    // Plays the named sound in the volume group, looped or once, and keeps
    // it under its name; a sound of that name already playing is stopped
    // first.  A name missing from the collection keeps an entry that plays
    // nothing.
    void Add(CString name, short group, int looped);
    // Stops the named sound and forgets it; nothing for a name not playing.
    void Stop(CString name);
    // Takes the once-played sounds that have ended out and frees them.
    void ApplyEnds();
    // As the page ends: ended and looped sounds are freed (looped ones
    // stopped); once-played sounds play on and free themselves when they
    // end.
    void Release();

    // End of a once-played sound, on the sound thread: with an owner, marks
    // the entry ended; with none (the page has ended), deletes it.
    static void EndNotification(uintptr_t owner, uintptr_t entry);
};
