#pragma once
// The page's bindings to object moves, sound ends and matrix changes: the
// occurrence stores its arguments, raises the binding's trigger and the
// page's flag, and the page calls the bound member function in its next
// turn (CallBackSerializerList::Deliver), on the page thread.  Several
// occurrences before a turn make one call, with the last arguments.
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
#include "VodororDLL/runtime/screens/ActiveObjectCallBackSerializer.h"
#include "VodororDLL/sound/WaveRecord.h"

class TransformMatrix;

// Calls the page member with the object and its position after the object
// moved.  Registered as the object's position-change callback; gone with
// the object (ActiveObjectCallBackSerializer).
class PosCallBackSerializer : public ActiveObjectCallBackSerializer {
public:
    using Callback = void (Page::*)(ActiveObject*, int x, int y);

    PosCallBackSerializer(Callback callback, ActiveObject* object, Page* page);
    // Removes the position-change callback from a living object.
    ~PosCallBackSerializer() override;

    // The object's position-change callback; the serializer is its datum.
    static void staticPosCallback(void* self, int x, int y);

protected:
    void Trigger() override;

    Callback m_pCallback;
    int m_nX = 0;
    int m_nY = 0;
};

// Plays a wave of the open wave collection once in a sound group and calls
// the done member with the datum in the page turn after it ended; the
// cancelled member instead when the binding goes first (the wave is then
// stopped).  A wave that is not in the collection, or that does not start,
// counts as ended at once.
class SoundCallBackSerializer : public EventCallBackSerializer {
public:
    SoundCallBackSerializer(const CString& waveName, int group, Callback done, Callback cancelled, void* data,
                            Page* page);
    ~SoundCallBackSerializer() override;

    // The play's end function, on the sound thread with the sound library's
    // lock held: only raises the triggers.  `self` is the serializer.
    static void staticSoundCallback(DWORD_PTR self, DWORD_PTR);

    // The play's id, 0 when nothing plays.
    int GetPlayHandle() const { return m_nPlayHandle; }

protected:
    LPWAVEHDREX m_pWave = nullptr;
    int m_nPlayHandle = 0;
};

// Calls the page member with the matrix and the datum in the page turn
// after the matrix reported a change (SetTriggered, from
// TransformMatrix::CheckChanged).  It stays bound and fires at every
// change.  The matrix and the binding forget each other when either goes.
class TransMatChangedCallBackSerializer : public CallBackSerializer {
public:
    using Callback = void (Page::*)(TransformMatrix*, void*);

    TransMatChangedCallBackSerializer(Callback callback, TransformMatrix* matrix, void* data, Page* page);
    ~TransMatChangedCallBackSerializer() override;

    // Raises the trigger and the page's flag.
    void SetTriggered() { RaiseTrigger(m_pPage); }
    TransformMatrix* GetMatrix() const { return m_pMatrix; }
    // Called by a matrix that goes: the binding no longer calls about it.
    void ForgetMatrix(const TransformMatrix* matrix);

protected:
    void Trigger() override;

    Callback m_pCallback;
    Page* m_pPage;
    void* m_pData;
    TransformMatrix* m_pMatrix;
};
