#include "VodororDLL/runtime/pages/ChildScreens.h"

#include <algorithm>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

void LiveScreenChild::PassDirtyRects(CRectWithZOrderList& local, CRectWithZOrderList& mother, CRect2& area,
                                     CPoint32 origin, int32_t width, int32_t height, short zOrder, bool noAlpha,
                                     const CRect2& clip) {
    // Wide arithmetic: an origin near the ends of the int range must not
    // wrap the child's area around.
    const int64_t left = std::max<int64_t>(origin.x, clip.left);
    const int64_t bottom = std::max<int64_t>(origin.y, clip.bottom);
    const int64_t right = std::min<int64_t>(int64_t{origin.x} + width - 1, clip.right);
    const int64_t top = std::min<int64_t>(int64_t{origin.y} + height - 1, clip.top);
    if (left > right || bottom > top) {
        area = CRect2(0, -1, -1, 0);
        while (!local.IsEmpty()) delete local.RemoveHead();
        return;
    }
    area = CRect2(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                  static_cast<int32_t>(bottom));
    while (!local.IsEmpty()) {
        CRectWithZOrder* rect = local.RemoveHead();
        const int64_t l = std::max<int64_t>(int64_t{rect->left} + origin.x, left);
        const int64_t b = std::max<int64_t>(int64_t{rect->bottom} + origin.y, bottom);
        const int64_t r = std::min<int64_t>(int64_t{rect->right} + origin.x, right);
        const int64_t t = std::min<int64_t>(int64_t{rect->top} + origin.y, top);
        if (l > r || b > t) {
            delete rect;
            continue;
        }
        rect->left = static_cast<int32_t>(l);
        rect->bottom = static_cast<int32_t>(b);
        rect->right = static_cast<int32_t>(r);
        rect->top = static_cast<int32_t>(t);
        if (noAlpha || rect->zOrder > CRectWithZOrder::kLowestZOrder) rect->zOrder = zOrder;
        CRectWithZOrder::AddRectWithZOrder(mother, rect);
    }
}

CRect2 ChildPageOnButton::VisibleRectOf(const PDibPicture& picture) {
    const int32_t width = picture.GetXSize();
    const int32_t height = picture.GetYSize();
    unsigned char** maskRows = picture.GetMaskRowTable();
    if (maskRows == nullptr) return CRect2(0, height - 1, width - 1, 0);
    int32_t left = width;
    int32_t right = 0;
    int32_t bottom = height;
    int32_t top = height - 1;
    bool found = false;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row = maskRows[y];
        const unsigned char* first = std::find(row, row + width, 0);
        if (first == row + width) continue;
        const auto last = std::find(std::make_reverse_iterator(row + width), std::make_reverse_iterator(row), 0);
        if (!found) bottom = y;
        found = true;
        top = y;
        left = std::min<int32_t>(left, static_cast<int32_t>(first - row));
        right = std::max<int32_t>(right, static_cast<int32_t>(last.base() - row) - 1);
    }
    return CRect2(left, top, right, bottom);
}

// ---- The child screen ------------------------------------------------------

class LiveScreenChild::ChildObject final : public ActiveObject {
public:
    ChildObject(LiveScreenChild* owner, LiveScreen* mother, short z) : ActiveObject(mother, z), m_pOwner(owner) {}
    ~ChildObject() override {
        // Deleted by the mother's screen: the child screen goes with it.
        if (LiveScreenChild* owner = m_pOwner) {
            m_pOwner = nullptr;
            owner->m_pObject = nullptr;
            delete owner;
        }
    }
    void PrepareDraw(unsigned long time) override {
        m_dwCycleTime = time;
        ActiveObject::PrepareDraw(time);
    }
    void AssertPictureIsUnused_2(Picture* picture) override {
        ActiveObject::AssertPictureIsUnused_2(picture);
        if (m_pOwner != nullptr) m_pOwner->AssertPictureIsUnused(picture);
    }

    LiveScreenChild* m_pOwner;
    unsigned long m_dwCycleTime = 0;
};

class LiveScreenChild::ChildPicture final : public PDibPicture {
public:
    ChildPicture(LiveScreenChild* owner, int width, int height, bool withMask)
        : PDibPicture(24, width, height, 1, withMask ? 1 : 0), m_pOwner(owner) {}

    // Never unchanged: the mother prepares the child in every cycle, which
    // is when the child runs its own cycle.
    eChanged Changed(int32_t& version, DWORD& nextChange) override {
        const eChanged changed = Picture::Changed(version, nextChange);
        return changed == eUnchanged ? eChangedParts : changed;
    }
    void SetRects(CRectWithZOrderList& dirty, CRectWithZOrderList*, CRect2& area, CPoint32 position, short zOrder,
                  const CRect2& clip, eChanged) override {
        m_pOwner->CycleInto(dirty, area, position, zOrder, clip);
    }
    void PlainSetRects(CRectWithZOrderList& dirty, CRect2& area, CPoint32 position, short zOrder, const CRect2& clip) {
        Picture::SetRects(dirty, nullptr, area, position, zOrder, clip, eChangedAll);
    }

    using PDibPicture::ReallocateBuffer;
    using PDibPicture::ReleaseBuffer;

    LiveScreenChild* m_pOwner;
};

LiveScreenChild::LiveScreenChild(Project* project, long width, long height, Page* page, bool withMask,
                                 LiveScreen* mother, int x, int y, short z)
    : LiveScreen16M(project, width, height, page), m_pMother(mother) {
    m_pPicture = new ChildPicture(this, static_cast<int>(width), static_cast<int>(height), withMask);
    m_pBitmap = m_pPicture;
    m_pObject = new ChildObject(this, mother, z);
    m_pObject->SetSequence(new FixedSequence(m_pPicture, m_pObject));
    m_pObject->SetPath(new ImmediatePath(x, y));
    m_pPicture->SetChanged();
    ClearPicture();
    m_nPictureChangeCount = 0;
}

LiveScreenChild::~LiveScreenChild() {
    // The picture is the child's own, not a back buffer of the screen's.
    m_pBitmap = nullptr;
    if (m_pMother != nullptr) m_pMother->UnloadBaseObjects(nullptr, &m_BaseObjects, m_pSoundServer);
    if (ChildObject* object = m_pObject) {
        m_pObject = nullptr;
        object->m_pOwner = nullptr;
        delete object;
    }
    delete m_pPicture;
}

ActiveObject* LiveScreenChild::GetObject() const { return m_pObject; }
PDibPicture* LiveScreenChild::GetPicture() const { return m_pPicture; }

int LiveScreenChild::IsZombie() { return m_pObject == nullptr ? 1 : m_pObject->GetKillflag(); }

void LiveScreenChild::ClearPicture() {
    if (m_pPicture->GetDataRowTable() != nullptr) m_pPicture->Clear(0, 0, 0, 255);
}

void LiveScreenChild::ActivateChild(CObList* objects, const char* screenFile) {
    if (objects != nullptr) m_BaseObjects.AddTail(objects);
    m_ArchiveName = screenFile != nullptr ? screenFile : "";
    m_pSoundServer = nullptr;
    for (POSITION pos = m_BaseObjects.GetHeadPosition(); pos != nullptr;)
        static_cast<BaseObject*>(m_BaseObjects.GetNext(pos))->Load(m_pProject);
    if (m_pMother != nullptr) m_pMother->LoadBaseObjects(nullptr, objects, m_pProject, m_pSoundServer);
}

void LiveScreenChild::LoadBaseObjects(BaseObject* object, CObList* objects, Project* project, SoundServer* sounds) {
    LiveScreen::LoadBaseObjects(object, objects, project, nullptr);
    if (m_pMother != nullptr) m_pMother->LoadBaseObjects(object, objects, project, sounds);
}

void LiveScreenChild::UnloadBaseObjects(BaseObject* object, CObList* objects, SoundServer* sounds) {
    LiveScreen::UnloadBaseObjects(object, objects, nullptr);
    if (m_pMother != nullptr) m_pMother->UnloadBaseObjects(object, objects, sounds);
}

void LiveScreenChild::Deactivate(SoundServer* sounds) {
    LiveScreen::Deactivate(sounds);
    m_pPicture->ReleaseBuffer();
}

void LiveScreenChild::Reactivate(SoundServer* sounds, LiveScreen* previous) {
    m_pPicture->ReallocateBuffer();
    ClearPicture();
    LiveScreen::Reactivate(sounds, previous);
}

void LiveScreenChild::Resize(int width, int height) {
    if (width == m_nSizeX && height == m_nSizeY) return;
    m_pPicture->Reinit(24, width, height, 1, m_pPicture->IsNoAlpha() ? 0 : 1, 0);
    m_nSizeX = width;
    m_nSizeY = height;
}

void LiveScreenChild::CycleInto(CRectWithZOrderList& dirty, CRect2& area, CPoint32 position, short zOrder,
                                const CRect2& clip) {
    CRectWithZOrderList local(1000);
    const unsigned long time = m_pObject != nullptr ? m_pObject->m_dwCycleTime : 0;
    const int32_t width = m_pPicture->GetXSize();
    const int32_t height = m_pPicture->GetYSize();
    const bool noAlpha = m_pPicture->IsNoAlpha() != 0;
    DWORD nextChange = 0xFFFFFFFF;
    const bool pictureChanged = m_pPicture->Picture::Changed(m_nPictureChangeCount, nextChange) != Picture::eUnchanged;
    const bool redraw = m_pObject != nullptr && m_pObject->IsRedrawn();
    if (pictureChanged || redraw) {
        // The whole child is drawn again, and shown again whole.
        if (pictureChanged) {
            local.AddTail(
                new CRectWithZOrder(0, 0, width + 1, height + 1, noAlpha ? zOrder : CRectWithZOrder::kLowestZOrder));
        }
        AnimationCyclePart1(local, time);
        while (!local.IsEmpty()) delete local.RemoveHead();
        // The child's own cycle may have marked its picture changed; that
        // change is shown by this redraw.
        m_nPictureChangeCount = m_pPicture->GetCurrentVersion();
        m_pPicture->PlainSetRects(dirty, area, position, zOrder, clip);
        return;
    }
    AnimationCyclePart1(local, time);
    const CPoint32 origin(position.x - m_pPicture->GetHotX(), position.y - m_pPicture->GetHotY());
    PassDirtyRects(local, dirty, area, origin, width, height, zOrder, noAlpha, clip);
}

// ---- The window child's screen ---------------------------------------------

class WinLiveScreen::WindowObject final : public ActiveObject {
public:
    WindowObject(WinLiveScreen* owner, LiveScreen* mother, short z) : ActiveObject(mother, z), m_pOwner(owner) {}
    ~WindowObject() override {
        // Deleted by the mother's screen: the window's screen lives on with
        // its page, without an object.
        if (m_pOwner != nullptr) m_pOwner->m_pObject = nullptr;
    }

    WinLiveScreen* m_pOwner;
};

WinLiveScreen::WinLiveScreen(Project* project, long width, long height, Page* page, bool, LiveScreen* mother, int, int,
                             short z)
    : LiveScreen16M(project, width, height, page), m_pObject(new WindowObject(this, mother, z)) {
    // The screen part has read the name from the page's script.
    m_PageName = m_Name;
}

WinLiveScreen::~WinLiveScreen() {
    // The object leaves the mother's screen before the screen's own parts go.
    if (WindowObject* object = m_pObject) {
        m_pObject = nullptr;
        object->m_pOwner = nullptr;
        delete object;
    }
}

ActiveObject* WinLiveScreen::GetObject() const { return m_pObject; }
