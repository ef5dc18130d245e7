// The drawing screen's bookkeeping of its active objects.
#include <cstring>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

LiveScreen::~LiveScreen() {
    KillAllActObjs();
    delete[] m_ppClipdraw;
    delete m_pBitmap;
    ActiveObject::ClearFree();
}

void LiveScreen::AddObject(ActiveObject* object, short zOrder) {
    // upper_bound: after every object of the same key, i.e. in front of them.
    object->SetMapIteratorInLiveScreen(m_Objects.insert(m_Objects.upper_bound(zOrder), {zOrder, object}));
}

void LiveScreen::RemoveObject(ActiveObject* object) {
    // Killing an object twice within a cycle must not delete it twice.
    if (m_RemoveList.Find(object) == nullptr) m_RemoveList.AddTail(object);
}

void LiveScreen::ChangeZOrder(ActiveObject* object) {
    if (m_ZOrderChanged.Find(object) == nullptr) m_ZOrderChanged.AddTail(object);
}

void LiveScreen::AddToClipdrawList(ActiveObject* object) {
    if (m_nClipdrawCount == m_nClipdrawCapacity) {
        const int capacity = m_nClipdrawCapacity + static_cast<int>(m_Objects.size()) + 10;
        auto** grown = new ActiveObject*[capacity];
        if (m_nClipdrawCount > 0) std::memcpy(grown, m_ppClipdraw, m_nClipdrawCount * sizeof(ActiveObject*));
        delete[] m_ppClipdraw;
        m_ppClipdraw = grown;
        m_nClipdrawCapacity = capacity;
    }
    m_ppClipdraw[m_nClipdrawCount++] = object;
}

void LiveScreen::ForgetObject(ActiveObject* object) {
    for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it) {
        if (it->second == object) {
            m_Objects.erase(it);
            break;
        }
    }
    if (POSITION pos = m_RemoveList.Find(object)) m_RemoveList.RemoveAt(pos);
    if (POSITION pos = m_ZOrderChanged.Find(object)) m_ZOrderChanged.RemoveAt(pos);
    if (m_pPreparing != nullptr) {
        for (ActiveObject*& entry : *m_pPreparing) {
            if (entry == object) entry = nullptr;
        }
    }
    int kept = 0;
    for (int i = 0; i < m_nClipdrawCount; ++i) {
        if (m_ppClipdraw[i] != object) m_ppClipdraw[kept++] = m_ppClipdraw[i];
    }
    m_nClipdrawCount = kept;
}

void LiveScreen::DeleteRemovedObjects() {
    while (!m_RemoveList.IsEmpty()) delete static_cast<ActiveObject*>(m_RemoveList.GetHead());
}

void LiveScreen::ClearAllAOKillCBs() {
    for (const auto& entry : m_Objects) entry.second->ClearAllKillCallbacks();
}

void LiveScreen::RefreshAllWindowsOffsets() {
    for (const auto& entry : m_Objects) entry.second->RefreshWindowsOffsets();
}

void LiveScreen::KillAllActObjs() {
    for (const auto& entry : m_Objects) entry.second->StopSounds();
    m_RemoveList.RemoveAll();
    m_ZOrderChanged.RemoveAll();
    m_nClipdrawCount = 0;
    while (!m_Objects.empty()) delete m_Objects.begin()->second;

    // A text's Kill leaves the screen, which takes its entry out of the list
    // being walked: walk a copy, and kill only texts the screen still holds.
    std::vector<TextObject*> texts;
    texts.reserve(static_cast<std::size_t>(m_TextObjects.GetCount()));
    for (POSITION pos = m_TextObjects.GetHeadPosition(); pos != nullptr;)
        texts.push_back(static_cast<TextObject*>(m_TextObjects.GetNext(pos)));
    for (TextObject* text : texts) {
        if (m_TextObjects.Find(text) != nullptr) text->Kill();
    }
    m_TextObjects.RemoveAll();
}

void LiveScreen::AddObject(TextObject* text, short) { m_TextObjects.AddTail(text); }

void LiveScreen::RemoveObject(TextObject* text, int deleteIt) {
    POSITION pos = m_TextObjects.Find(text);
    if (pos == nullptr) return;
    // The entry goes first: the text's destructor must find nothing to
    // remove, and the list never holds a deleted text.
    m_TextObjects.RemoveAt(pos);
    text->SetLiveScreen(nullptr);
    if (deleteIt != 0) delete text;
}

TextObject* LiveScreen::GetTextAt(int x, int y) { return Search(&TextObject::IsTextAt, x, y); }

TextObject* LiveScreen::Search(TextObject* (TextObject::*test)(int, int), int x, int y) {
    for (POSITION pos = m_TextObjects.GetHeadPosition(); pos != nullptr;) {
        auto* text = static_cast<TextObject*>(m_TextObjects.GetNext(pos));
        if (TextObject* found = (text->*test)(x, y)) return found;
    }
    return nullptr;
}
