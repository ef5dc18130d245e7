#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"

#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/sound/SoundLibrary.h"

// ---- PosCallBackSerializer ---------------------------------------------------

PosCallBackSerializer::PosCallBackSerializer(Callback callback, ActiveObject* object, Page* page)
    : ActiveObjectCallBackSerializer(object, page), m_pCallback(callback) {
    if (m_pActiveObject != nullptr) m_pActiveObject->SetPoschangeCallback(&staticPosCallback, this);
}

PosCallBackSerializer::~PosCallBackSerializer() {
    // After the object died the base has forgotten it.
    if (m_pActiveObject != nullptr) m_pActiveObject->SetPoschangeCallback(nullptr, nullptr);
}

void PosCallBackSerializer::staticPosCallback(void* self, int x, int y) {
    auto* serializer = static_cast<PosCallBackSerializer*>(self);
    if (serializer == nullptr) return;
    serializer->m_nX = x;
    serializer->m_nY = y;
    serializer->RaiseTrigger(serializer->m_pPage);
}

void PosCallBackSerializer::Trigger() {
    if (m_pCallback != nullptr && m_pPage != nullptr)
        (m_pPage->PtrUmbastler2()->*m_pCallback)(m_pActiveObject, m_nX, m_nY);
}

// ---- SoundCallBackSerializer -------------------------------------------------

SoundCallBackSerializer::SoundCallBackSerializer(const CString& waveName, int group, Callback done, Callback cancelled,
                                                 void* data, Page* page)
    : EventCallBackSerializer(done, cancelled, data, page) {
    m_pWave = LoadCollectedWave(waveName);
    if (m_pWave != nullptr) m_nPlayHandle = PlayMemoryWaveInGroup(m_pWave, group);
    if (m_nPlayHandle == 0) {
        // Nothing plays (no such wave, no output, a silent group, no free
        // slot): no end will come, so the wait ends in the next turn.
        RaiseTrigger(m_pPage);
        return;
    }
    // A wave that ended already calls at once, here.
    SetNotifyCallBack(static_cast<DWORD>(m_nPlayHandle), &staticSoundCallback, reinterpret_cast<DWORD_PTR>(this), 0);
}

SoundCallBackSerializer::~SoundCallBackSerializer() {
    if (m_pWave == nullptr) return;
    if (m_nPlayHandle != 0) {
        // Under the library's lock: once this returns no end function of this
        // play runs or will run.
        SetNotifyCallBack(static_cast<DWORD>(m_nPlayHandle), nullptr, 0, 0);
        StopPlayingMemoryWave(m_nPlayHandle, 1);
    }
    FreeMemoryWave(m_pWave);
    m_pWave = nullptr;
}

void SoundCallBackSerializer::staticSoundCallback(DWORD_PTR self, DWORD_PTR) {
    auto* serializer = reinterpret_cast<SoundCallBackSerializer*>(self);
    if (serializer == nullptr) return;
    serializer->RaiseTrigger(serializer->m_pPage);
}

// ---- TransMatChangedCallBackSerializer ---------------------------------------

TransMatChangedCallBackSerializer::TransMatChangedCallBackSerializer(Callback callback, TransformMatrix* matrix,
                                                                     void* data, Page* page)
    : m_pCallback(callback), m_pPage(page), m_pData(data), m_pMatrix(matrix) {}

TransMatChangedCallBackSerializer::~TransMatChangedCallBackSerializer() {
    if (m_pMatrix != nullptr) m_pMatrix->ForgetCallbackSerializer(this);
}

void TransMatChangedCallBackSerializer::ForgetMatrix(const TransformMatrix* matrix) {
    if (matrix == m_pMatrix) m_pMatrix = nullptr;
}

void TransMatChangedCallBackSerializer::Trigger() {
    // A change reported by a matrix that has gone since is not delivered.
    if (m_pCallback != nullptr && m_pPage != nullptr && m_pMatrix != nullptr)
        (m_pPage->PtrUmbastler2()->*m_pCallback)(m_pMatrix, m_pData);
}
