// The screen's life as the project shows it: activation with its base
// objects and sound set, setting them aside and taking them back on page
// switches, and handing the back buffer from one screen to the next.
#include "Platform/mfc/Exceptions.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "VodororDLL/sound/SoundServer.h"

LiveScreen::LiveScreen(Project* project, long width, long height, Page* page)
    : m_pPage(page), m_nSizeX(width), m_nSizeY(height), m_pProject(project) {
    try {
        TraceLog{9}.Format(9, "LiveScreen::LiveScreen Size %d x %d ", static_cast<int>(width),
                           static_cast<int>(height));
    } catch (...) {
        TraceLog{0}.Format(0, "Exception in logging %d,%s", __LINE__, __FILE__);
    }
    if (page != nullptr && page->GetDynaPage() != nullptr) {
        const char* name = page->GetDynaPage()->GetPageName();
        if (name != nullptr) m_Name = name;
    }
}

void LiveScreen::SetSoundSet(SoundServer* sounds) {
    if (sounds != nullptr) sounds->LoadNewSet(&m_BaseObjects);
}

void LiveScreen::DeleteBitmap() {
    delete m_pBitmap;
    m_pBitmap = nullptr;
    ForgetBitmapVersion();
}

int LiveScreen::Activate(CObList* objects, const char* name, SoundServer* sounds) {
    SetLoadStrategy(0);
    m_ArchiveName = name != nullptr ? name : "";
    if (objects != nullptr && objects != &m_BaseObjects) m_BaseObjects.AddTail(objects);
    SetSoundSet(sounds);
    return 0;
}

void LiveScreen::LoadBaseObjects(BaseObject* object, CObList* objects, Project* project, SoundServer* sounds) {
    const bool trueColour = GetBitsPerPixel() == 24;
    if (object != nullptr) {
        if (trueColour) object->Load(project);
        m_BaseObjects.AddTail(object);
    }
    if (objects != nullptr) {
        if (trueColour) {
            for (POSITION pos = objects->GetHeadPosition(); pos != nullptr;)
                static_cast<BaseObject*>(objects->GetNext(pos))->Load(project);
        }
        if (objects != &m_BaseObjects) m_BaseObjects.AddTail(objects);
    }
    SetSoundSet(sounds);
}

void LiveScreen::UnloadBaseObjects(BaseObject* object, CObList* objects, SoundServer* sounds) {
    if (object != nullptr) {
        if (POSITION found = m_BaseObjects.Find(object)) {
            object->Unload();
            m_BaseObjects.RemoveAt(found);
        }
    }
    if (objects != nullptr) {
        for (POSITION pos = objects->GetHeadPosition(); pos != nullptr;) {
            auto* member = static_cast<BaseObject*>(objects->GetNext(pos));
            member->Unload();
            if (objects == &m_BaseObjects) continue;
            if (POSITION found = m_BaseObjects.Find(member)) m_BaseObjects.RemoveAt(found);
        }
    }
    SetSoundSet(sounds);
}

void LiveScreen::Deactivate(SoundServer* sounds) {
    m_InactiveBaseObjects.AddTail(&m_BaseObjects);
    UnloadBaseObjects(nullptr, &m_BaseObjects, sounds);
    m_BaseObjects.RemoveAll();
}

void LiveScreen::Reactivate(SoundServer* sounds, LiveScreen*) {
    LoadBaseObjects(nullptr, &m_InactiveBaseObjects, m_pProject, sounds);
    m_InactiveBaseObjects.RemoveAll();
}

void LiveScreen::GetBuffersFrom(LiveScreen* other) {
    // A child screen's back buffer is its own picture, which its object shows
    // on the mother's screen: it is neither taken nor released (a window page
    // is reactivated with the screen of its go-sub page, a child in the
    // mother's window, as the previous one).
    if (other == nullptr || other == this || other->IsLiveScreenChild()) return;
    // A buffer of another depth or size would be drawn with the wrong pixel
    // layout: the screens never share it.
    if (other->GetBitsPerPixel() != GetBitsPerPixel() || other->m_nSizeX != m_nSizeX || other->m_nSizeY != m_nSizeY) {
        other->ReleaseBuffers();
        return;
    }
    if (other->m_pBitmap == nullptr) return;
    DeleteBitmap();
    m_pBitmap = other->m_pBitmap;
    other->m_pBitmap = nullptr;
    other->ForgetBitmapVersion();
    m_pBitmap->Clear();
}

void LiveScreen::ReleaseBuffers() { DeleteBitmap(); }

// ---- True colour -------------------------------------------------------------

LiveScreen16M::LiveScreen16M(Project* project, long width, long height, Page* page)
    : LiveScreen(project, width, height, page) {}

LiveScreen16M::~LiveScreen16M() {
    for (POSITION pos = m_BaseObjects.GetHeadPosition(); pos != nullptr;)
        static_cast<BaseObject*>(m_BaseObjects.GetNext(pos))->Unload();
    m_BaseObjects.RemoveAll();
}

int LiveScreen16M::Activate(CObList* objects, const char* name, SoundServer* sounds) {
    m_ArchiveProblem = {};
    AllocateBitmap();
    // The sound library reads pending wave blocks at once while loading.
    SetLoadStrategy(1);
    LiveScreen::Activate(objects, name, sounds);
    POSITION pos = m_BaseObjects.GetHeadPosition();
    POSITION loadedEnd = pos;
    try {
        while (pos != nullptr) {
            static_cast<BaseObject*>(m_BaseObjects.GetNext(pos))->Load(m_pProject);
            loadedEnd = pos;
        }
    } catch (const CException& error) {
        if (const auto* companion = dynamic_cast<const CompanionArchiveException*>(&error)) {
            m_ArchiveProblem = companion->problem;
        }
        // The failed object undid its own load; the others let theirs go, and
        // the screen holds none of them.
        for (POSITION undo = m_BaseObjects.GetHeadPosition(); undo != loadedEnd;)
            static_cast<BaseObject*>(m_BaseObjects.GetNext(undo))->Unload();
        m_BaseObjects.RemoveAll();
        SetSoundSet(sounds);
        return 1;
    }
    return 0;
}

void LiveScreen16M::Reactivate(SoundServer* sounds, LiveScreen* previous) {
    if (previous != nullptr && previous->GetBitsPerPixel() != GetBitsPerPixel()) previous->Deactivate(nullptr);
    LiveScreen::Reactivate(sounds, previous);
    if (previous != nullptr) GetBuffersFrom(previous);  // releases the buffers of a screen that does not fit
    AllocateBitmap();
}
