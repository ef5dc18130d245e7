#include "VodororDLL/runtime/pages/ChildScreens.h"

#include <algorithm>
#include <vector>

#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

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

int WinLiveScreen::Activate(CObList* objects, const char* name, SoundServer* sounds) {
    const int result = LiveScreen16M::Activate(objects, name, sounds);
    BufferChanged();
    return result;
}

void WinLiveScreen::Reactivate(SoundServer* sounds, LiveScreen* previous) {
    LiveScreen16M::Reactivate(sounds, previous);
    BufferChanged();
}

void WinLiveScreen::GetBuffersFrom(LiveScreen* other) {
    LiveScreen16M::GetBuffersFrom(other);
    BufferChanged();
}

void WinLiveScreen::ReleaseBuffers() {
    LiveScreen16M::ReleaseBuffers();
    BufferChanged();
}

void WinLiveScreen::Resize(int width, int height) {
    LiveScreen16M::Resize(width, height);
    BufferChanged();
}

void WinLiveScreen::BufferChanged() {
    // The button shows the back buffer on the mother's screen: a buffer the
    // screen deleted must not stay in its pictures.
    if (m_pObject == nullptr) return;
    if (auto* button = dynamic_cast<WinChildPageOnButton*>(m_pObject->GetOnButton())) button->UpdateLastDisplayRect();
}

// ---- The child-page buttons --------------------------------------------------

namespace {

bool IsLeftPressState(OnButton::State state) {
    return state == OnButton::Active || state == OnButton::ActiveOut || state == OnButton::RLActive ||
           state == OnButton::RLActiveOut;
}

bool IsRightPressState(OnButton::State state) { return state >= OnButton::RActive && state <= OnButton::RLActiveOut; }

// The drag data of one side, hidden from the button for the length of a
// call: the child page is dragging its own button, not the child.  Drag data
// set during the call wins over the hidden one.
class HiddenDragData {
public:
    HiddenDragData(OnButton::DragData*& slot, bool hide) : m_rSlot(slot), m_pHidden(hide ? slot : nullptr) {
        if (hide) m_rSlot = nullptr;
    }
    ~HiddenDragData() {
        if (m_pHidden == nullptr) return;
        if (m_rSlot == nullptr) {
            m_rSlot = m_pHidden;
        } else {
            delete m_pHidden;
        }
    }
    HiddenDragData(const HiddenDragData&) = delete;
    HiddenDragData& operator=(const HiddenDragData&) = delete;

private:
    OnButton::DragData*& m_rSlot;
    OnButton::DragData* m_pHidden;
};

}  // namespace

ChildPageButtonBase::ChildPageButtonBase(Page* mother, Page* child, ActiveObject* object, Picture* shown, int width,
                                         int height)
    : OnButton(mother, object != nullptr ? object->GetCurrentPosition().x : 0,
               object != nullptr ? object->GetCurrentPosition().y : 0, object != nullptr ? object->GetZOrder() : 0,
               object, nullptr, nullptr, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, false),
      m_pChildPage(child),
      // Inclusive, as every rectangle of the screens: the whole picture.
      m_VisibleRect(0, height - 1, width - 1, 0) {}

ChildPageButtonBase::~ChildPageButtonBase() {
    if (m_pChildPage != nullptr) m_pChildPage->ForgetMyOnButton(this);
    m_pChildPage = nullptr;
}

Page* ChildPageButtonBase::RootPage() const { return m_pPage != nullptr ? m_pPage->GetTopPage() : nullptr; }

LPARAM ChildPageButtonBase::ChildMouse() const {
    // The owner page's mouse less the child's position is the child's page
    // point; as a message parameter it is a row of the child's window,
    // counted from the top.
    POINT mouse{};
    if (m_pPage != nullptr) m_pPage->GetMousePos(&mouse);
    if (m_pActObj != nullptr) {
        const CPoint32 at = m_pActObj->GetCurrentPosition();
        mouse.x -= at.x;
        mouse.y -= at.y;
    }
    LiveScreen* screen = m_pChildPage != nullptr ? m_pChildPage->GetScreen() : nullptr;
    const long height = screen != nullptr ? screen->GetSizeY() : 0;
    const long row = height - 1 - mouse.y;
    return static_cast<LPARAM>(static_cast<uint32_t>(row & 0xFFFF) << 16 | static_cast<uint32_t>(mouse.x & 0xFFFF));
}

CRect2 ChildPageButtonBase::GetLastDisplayRect() {
    if (m_pActObj == nullptr) return CRect2(0, -1, -1, 0);
    CRect2 rect = m_VisibleRect;
    const CPoint32 at = m_pActObj->GetCurrentPosition();
    rect.left += at.x;
    rect.right += at.x;
    rect.top += at.y;
    rect.bottom += at.y;
    return rect;
}

bool ChildPageButtonBase::ChildPressed() {
    if (!m_bIgnoreClickForPutToFront) {
        if (m_pPage != nullptr) m_pPage->ChangeZOrderOfButtonTo(this, m_nZOrder);
        if (m_pActObj != nullptr) m_pActObj->PutToFrontWithinSameZOrder();
    }
    if (m_pChildPage == nullptr) return true;
    m_pChildPage->NotifyDown();
    OnButton* held = m_pChildPage != nullptr ? m_pChildPage->GetLPressedButton() : nullptr;
    return held != nullptr && held->IsChildPage();
}

void ChildPageButtonBase::Down() {
    OnButton::Down();
    const bool innerTakesFocus = ChildPressed();
    Page* root = RootPage();
    if (!innerTakesFocus && root != nullptr && m_pChildPage != nullptr) root->SetActivePage(m_pChildPage);
}

void ChildPageButtonBase::Click() { OnButton::Click(); }

void ChildPageButtonBase::PressWith(bool right) {
    Page* child = m_pChildPage;
    Page* root = RootPage();
    if (child != nullptr && root != nullptr) {
        const bool pressed =
            right ? (m_eState == RActive || m_eState == RLActive) : (m_eState == Active || m_eState == RLActive);
        if (!pressed && PassesPresses()) {
            // A press the child page counts for itself (on the root page, as
            // a drag started from it does) is the child's alone.
            const int before = right ? root->GetNumberOfRDowns() : root->GetNumberOfLDowns();
            if (right) {
                child->OnRButtonDown(0, ChildMouse());
            } else {
                child->OnLButtonDown(0, ChildMouse());
            }
            if ((right ? root->GetNumberOfRDowns() : root->GetNumberOfLDowns()) != before) return;
            child = m_pChildPage;
        }
    }
    OnButton* held = child == nullptr ? nullptr : right ? child->GetRPressedButton() : child->GetLPressedButton();
    const bool pressState = right ? IsRightPressState(m_eState) : IsLeftPressState(m_eState);
    if (!right && child != nullptr && held == nullptr && !pressState) UpdateLastDisplayRect();
    // While the child holds a press of its own, its button is dragged, not
    // the child.
    HiddenDragData hidden(right ? m_pRDragData : m_pDragData, held != nullptr && pressState);
    if (right) {
        OnButton::SetRActive();
    } else {
        OnButton::SetActive();
    }
}

void ChildPageButtonBase::SetActive() { PressWith(false); }

void ChildPageButtonBase::SetRActive() { PressWith(true); }

void ChildPageButtonBase::SetInactive(bool inside, bool release) {
    Page* root = RootPage();
    const bool childHolds = m_pChildPage != nullptr && m_pChildPage->GetLPressedButton() != nullptr;
    const bool inDrag = root != nullptr && root->IsInDrag() != 0;
    HiddenDragData hidden(m_pDragData, (childHolds || inDrag) && IsLeftPressState(m_eState));
    if (release && m_pChildPage != nullptr) m_pChildPage->OnLButtonUp(0, ChildMouse());
    OnButton::SetInactive(inside, release);
}

void ChildPageButtonBase::SetRInactive(bool inside, bool release) {
    const bool childHolds = m_pChildPage != nullptr && m_pChildPage->GetRPressedButton() != nullptr;
    HiddenDragData hidden(m_pRDragData, childHolds && IsRightPressState(m_eState));
    if (release && m_pChildPage != nullptr) m_pChildPage->OnRButtonUp(0, ChildMouse());
    OnButton::SetRInactive(inside, release);
}

bool ChildPageButtonBase::IsDragging() {
    OnButton* held = m_pChildPage != nullptr ? m_pChildPage->GetLPressedButton() : nullptr;
    return held != nullptr ? held->IsDragging() : OnButton::IsDragging();
}

bool ChildPageButtonBase::IsRDragging() {
    OnButton* held = m_pChildPage != nullptr ? m_pChildPage->GetRPressedButton() : nullptr;
    return held != nullptr ? held->IsRDragging() : OnButton::IsRDragging();
}

bool ChildPageButtonBase::CheckIn(int x, int y) {
    if (Page* child = m_pChildPage) {
        Page* root = RootPage();
        const bool rootInDrag = root != nullptr && root->IsInDrag() != 0;
        POINT mouse{OnButton::kNoMouse, OnButton::kNoMouse};
        if (!IsHidden()) child->GetMousePos(&mouse);
        // From the last drawn: the topmost takes the mouse; in a drag the
        // walk goes on past the child's buttons that are dragging.
        const std::vector<OnButton*> visible(child->GetVisibleButtons());
        for (auto entry = visible.rbegin(); entry != visible.rend(); ++entry) {
            OnButton* button = *entry;
            if (button->GetPage() != child || !button->CheckIn(mouse.x, mouse.y)) continue;
            const bool passOn = rootInDrag && button->IsDragging();
            child->SetButtonIsIn(button, !passOn);
            if (!passOn) break;
        }
    }
    return OnButton::CheckIn(x, y);
}

bool ChildPageButtonBase::CheckOut(int x, int y) {
    if (Page* child = m_pChildPage) {
        std::vector<OnButton*>& under = child->GetButtonsUnderMouse();
        if (IsHidden()) {
            // The list empties first; what the check-outs add stays.
            std::vector<OnButton*> leaving;
            leaving.swap(under);
            for (OnButton* button : leaving) button->CheckOut(OnButton::kNoMouse, OnButton::kNoMouse);
        } else {
            POINT mouse{};
            child->GetMousePos(&mouse);
            const int atX =
                x == OnButton::kNoMouse && y == OnButton::kNoMouse ? OnButton::kNoMouse : static_cast<int>(mouse.x);
            // A mouse-out callback may change the list: each entry is looked
            // up again.
            for (size_t index = under.size(); index-- > 0;) {
                if (index >= under.size()) continue;
                OnButton* button = under[index];
                if (button->CheckOut(atX, mouse.y)) DropButtonEntry(under, button);
            }
        }
    }
    return OnButton::CheckOut(x, y);
}

int ChildPageButtonBase::ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    OnButton* under = m_pChildPage != nullptr ? m_pChildPage->GetButtonUnderMouse() : nullptr;
    return under != nullptr ? under->ExecDoDragDropFunc(data, keyState, point, effect) : 0;
}

int ChildPageButtonBase::ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    OnButton* under = m_pChildPage != nullptr ? m_pChildPage->GetButtonUnderMouse() : nullptr;
    return under != nullptr ? under->ExecCheckDragDropFunc(data, keyState, point, effect) : 0;
}

void ChildPageButtonBase::PoschangeCallback(int x, int y) {
    if (m_pChildPage != nullptr) m_pChildPage->PositionChanged(x, y);
}

// ---- In the mother's window ----------------------------------------------------

ChildPageOnButton::ChildPageOnButton(LiveScreenChild* screen, Page* mother, Page* child)
    : ChildPageButtonBase(mother, child, screen->GetObject(), screen->GetPicture(), screen->GetPicture()->GetXSize(),
                          screen->GetPicture()->GetYSize()),
      m_pChildScreen(screen) {}

void ChildPageOnButton::ForgetChildPage() {
    // The object's death deletes the screen: while the button has the
    // object, the screen is there.
    if (m_pActObj != nullptr) m_pChildScreen->ForgetPage();
    ChildPageButtonBase::ForgetChildPage();
}

void ChildPageOnButton::UpdateLastDisplayRect() {
    if (m_pActObj != nullptr) m_VisibleRect = VisibleRectOf(*m_pChildScreen->GetPicture());
}

// ---- In a window of its own ------------------------------------------------------

namespace {

// The back buffer's size; the screen's without one.
struct BufferSize {
    explicit BufferSize(WinLiveScreen* screen)
        : cx(screen->GetCurrentBitmap() != nullptr ? screen->GetCurrentBitmap()->GetXSize()
                                                   : static_cast<int>(screen->GetSizeX())),
          cy(screen->GetCurrentBitmap() != nullptr ? screen->GetCurrentBitmap()->GetYSize()
                                                   : static_cast<int>(screen->GetSizeY())) {}
    int cx;
    int cy;
};

}  // namespace

WinChildPageOnButton::WinChildPageOnButton(WinLiveScreen* screen, Page* mother, Page* child)
    : ChildPageButtonBase(mother, child, screen->GetObject(), screen->GetCurrentBitmap(), BufferSize(screen).cx,
                          BufferSize(screen).cy),
      m_pChildScreen(screen) {}

void WinChildPageOnButton::UpdateLastDisplayRect() {
    // The screen deletes its object as it goes.
    if (m_pActObj == nullptr) return;
    const BufferSize size(m_pChildScreen);
    m_VisibleRect = CRect2(0, size.cy - 1, size.cx - 1, 0);
    SetPicture(Normal, Inactive, m_pChildScreen->GetCurrentBitmap());
}

bool WinChildPageOnButton::PassesPresses() {
    Page* root = RootPage();
    return root != nullptr && root != m_pPage && root->m_hWnd == m_pPage->m_hWnd;
}

int WinChildPageOnButton::IsAt(int x, int y) {
    if (m_pPage != nullptr && m_pChildPage != nullptr && m_pChildPage->m_hWnd != nullptr) {
        RECT client{};
        GetClientRect(m_pPage->m_hWnd, &client);
        POINT point{x, client.bottom - y - 1};
        ClientToScreen(m_pPage->m_hWnd, &point);
        RECT window{};
        GetWindowRect(m_pChildPage->m_hWnd, &window);
        if (point.x >= window.left && point.x <= window.right && point.y >= window.top && point.y <= window.bottom) {
            return 1;
        }
    }
    return OnButton::IsAt(x, y);
}

void WinChildPageOnButton::Down() {
    OnButton::Down();
    const bool innerTakesFocus = ChildPressed();
    Page* child = m_pChildPage;
    if (innerTakesFocus || child == nullptr) return;
    DynaPage* script = child->GetDynaPage();
    Page* root = RootPage();
    if (root != nullptr && (script == nullptr || !script->IsNamed("WinDynaMenuPage"))) root->SetActivePage(child);
    if (m_pChildPage != nullptr) SetFocus(m_pChildPage->m_hWnd);
}
