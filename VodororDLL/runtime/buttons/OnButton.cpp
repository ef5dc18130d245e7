/*
 * Turns mouse input into button states, and states into pictures and page callbacks. Hit tests
 * feed CheckIn and CheckOut, which move between the in and out states, while Press and Release
 * move between the pressed ones; each then relies on Refresh to match the active object to the
 * state. Refresh picks a picture set, walks a fallback chain for the state and replaces the
 * object's sequence when the result differs from what is shown. Events reach the page through
 * Call, which needs a callback page, so a detached button reports nothing. On destruction the kill
 * callbacks run first, then the page link and the object are undone.
 */
#include "VodororDLL/runtime/buttons/OnButton.h"

#include "Platform/time/Time.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// The pages of menu windows: a button on one calls the page that opened the
// menu.
constexpr const char* kMenuPageNames[] = {"WinDynaMenuPage",    "WinMenuPage",           "WinIconMenuPage",
                                          "WinToolbarMenuPage", "WinToolbarSubMenuPage", "WinZeroMenuPage"};

// Goes by the name of the page's script, so a page without a script does not count as a menu page.
bool IsMenuWindowPage(Page* page) {
    DynaPage* script = page->GetDynaPage();
    if (script == nullptr) return false;
    for (const char* name : kMenuPageNames) {
        if (script->IsNamed(name)) return true;
    }
    return false;
}

// Fills the entry by name: a picture of that name, else a frame control of
// that name (which may be null); an empty name leaves the entry absent.
void ResolveEntry(OnButton::StateSetPictures& set, int entry, Page* page, const char* name) {
    // Clearing the entry first means each early return below leaves it absent rather than holding
    // its former picture.
    set.m_Entries[entry].picture = nullptr;
    set.m_bIsFrames[entry] = false;
    if (name == nullptr || name[0] == '\0' || page == nullptr || page->GetProject() == nullptr) return;
    Project* project = page->GetProject();
    if (Picture* picture = project->Pic(name, page->GetScreen(), 0)) {
        set.m_Entries[entry].picture = picture;
    } else {
        // Both union members are pointers, so Present, which reads the picture member, also works
        // for a frame control. When the lookup gives null the flag is set but the entry still
        // counts as absent, and chains pass over it.
        set.m_Entries[entry].frames = project->Frames(name, page->GetScreen());
        set.m_bIsFrames[entry] = true;
    }
}

// GetParent gives the owner for an owned top-level window, so the walk goes on from a popup to the
// window that owns it. A null window comes back as null.
HWND TopAncestor(HWND window) {
    for (HWND parent = GetParent(window); parent != nullptr; parent = GetParent(window)) window = parent;
    return window;
}

HWND PageWindow(Page* page) {
    AniWindow* window = page != nullptr ? page->GetAniWindow() : nullptr;
    return window != nullptr ? window->GetHWnd() : nullptr;
}

}  // namespace

// Wires callbacks and pages first, then the object, then the pictures, and calls Refresh last
// because it needs all of them. With no object passed in, Refresh creates one at the given
// position and z-order.
OnButton::OnButton(Page* page, int x, int y, short zOrder, ActiveObject* object, const char* disabledName,
                   Picture* disabled, const char* inactiveName, Picture* inactive, const char* activeName,
                   Picture* active, const char* rActiveName, Picture* rActive, const char* rlActiveName,
                   Picture* rlActive, const char* focusName, Picture* focus, const char* maskName, Picture* mask,
                   void* callbackData, PageCallback down, PageCallback rDown, PageCallback click, PageCallback rClick,
                   PageCallback doubleClick, PageCallback doubleRClick, PageCallback cancelClick,
                   PageCallback cancelRClick, PageCallback into, PageCallback outof, PageCallback cancelDrag,
                   bool keepCursor)
    : m_pPage(page),
      m_pActObj(object),
      m_nX(x),
      m_nY(y),
      m_pCallbackData(callbackData),
      m_nZOrder(zOrder),
      m_bKeepCursor(keepCursor) {
    SetButtonCallbacks(down, rDown, click, rClick, doubleClick, doubleRClick, cancelClick, cancelRClick, into, outof,
                       cancelDrag);
    m_pTopPage = page != nullptr ? page->GetTopPage() : nullptr;
    m_pCallbackPage = page;
    // Climbs through nested menus to the page that opened them: a button in a submenu of a menu of
    // page P takes two steps and reports to P. The climb also stops at a menu page without a
    // mother page, so the callback page is null only when the page itself is.
    while (m_pCallbackPage != nullptr && m_pCallbackPage->GetMotherPage() != nullptr &&
           IsMenuWindowPage(m_pCallbackPage)) {
        m_pCallbackPage = m_pCallbackPage->GetMotherPage();
    }
    if (m_pActObj != nullptr) AttachObject();

    const char* names[StateSetPictures::kEntries] = {disabledName, inactiveName, activeName, rActiveName,
                                                     rlActiveName, focusName,    maskName};
    Picture* pictures[StateSetPictures::kEntries] = {disabled, inactive, active, rActive, rlActive, focus, mask};
    for (int entry = 0; entry < StateSetPictures::kEntries; ++entry) {
        if (names[entry] == nullptr) {
            m_Pictures.m_Entries[entry].picture = pictures[entry];
        } else {
            ResolveEntry(m_Pictures, entry, page, names[entry]);
        }
    }
    Refresh();
}

OnButton::~OnButton() {
    while (m_pKillCallbacks != nullptr) {
        KillEntry* entry = m_pKillCallbacks;
        // The entry is unlinked before its function runs, so a callback that calls
        // ClearKillCallback for itself finds nothing and the entry is deleted once.
        m_pKillCallbacks = entry->next;
        entry->fn(entry->data, this);
        delete entry;
    }
    // ClearPagePtr leaves the callback page null, so after Kill this block is skipped and the
    // declaration's kill sequence does not run a second time.
    if (m_pCallbackPage != nullptr) {
        Page* owner = m_pPage;
        Page* callbackPage = m_pCallbackPage;
        // The page pointers are cleared before the owner is told, so a call that comes back into
        // the button during the removal finds it already detached. The locals keep the pages for
        // the two steps below.
        m_pPage = nullptr;
        m_pCallbackPage = nullptr;
        m_pTopPage = nullptr;
        if (owner != nullptr) owner->RemoveOnButton(this);
        if (m_pDynaButton != nullptr) {
            if (DynaSeq* kill = m_pDynaButton->GetKillSeq()) {
                kill->Execute(callbackPage, m_pDynaButton->GetCloneHandler(), DynaSeq::kPage);
            }
        }
    }
    if (m_pActObj != nullptr) {
        // The object is unhooked before it is killed. With the kill callback still set, its death
        // would call back into a button that is half destroyed.
        ActiveObject* object = m_pActObj;
        m_pActObj = nullptr;
        object->ClearKillCallback(&OnButton::staticObjectKilled, this);
        object->SetPoschangeCallback(nullptr, nullptr);
        object->SetOnButton(nullptr);
        // A screen deletes the objects it removes; an object on no screen
        // has nobody else to delete it.
        if (object->GetScreen() != nullptr) {
            object->Kill3();
        } else {
            ActiveObject::Kill(object);
        }
    }
    // Drag data, drop data and the two optional sets belong to the button. The pictures and frame
    // controls the sets point to do not, and are left alone.
    delete m_pDragData;
    delete m_pRDragData;
    delete m_pOLEDragAndDropData;
    delete m_pPressedSet;
    delete m_pGrayedSet;
}

// ---- Wiring -----------------------------------------------------------------

void OnButton::SetButtonCallbacks(PageCallback down, PageCallback rDown, PageCallback click, PageCallback rClick,
                                  PageCallback doubleClick, PageCallback doubleRClick, PageCallback cancelClick,
                                  PageCallback cancelRClick, PageCallback into, PageCallback outof,
                                  PageCallback cancelDrag) {
    m_pfnDown = down;
    m_pfnRDown = rDown;
    m_pfnClick = click;
    m_pfnRClick = rClick;
    m_pfnDoubleClick = doubleClick;
    m_pfnDoubleRClick = doubleRClick;
    m_pfnCancelClick = cancelClick;
    m_pfnCancelRClick = cancelRClick;
    m_pfnInto = into;
    m_pfnOutof = outof;
    m_pfnCancelDrag = cancelDrag;
}

// Adds at the head of the list, which gives the newest-first order. The same pair can be
// registered twice and then runs twice.
void OnButton::SetKillCallback(KillCallbackFn fn, void* data) {
    m_pKillCallbacks = new KillEntry{fn, data, m_pKillCallbacks};
}

// Function and data must both match. One entry goes per call, the newest match, so a pair
// registered twice needs two calls. The walk holds the address of the link, not the entry, so the
// head needs no special case.
void OnButton::ClearKillCallback(KillCallbackFn fn, void* data) {
    for (KillEntry** link = &m_pKillCallbacks; *link != nullptr; link = &(*link)->next) {
        if ((*link)->fn == fn && (*link)->data == data) {
            KillEntry* entry = *link;
            *link = entry->next;
            delete entry;
            return;
        }
    }
}

void OnButton::ForgetDeclaration(DynaButton* declaration) {
    // Without this test, null would match a button whose callback data is null and wipe the
    // callbacks of a button that has no declaration.
    if (declaration == nullptr) return;
    if (m_pCallbackPage != nullptr) m_pCallbackPage->ForgetButtonDeclaration(declaration);
    if (m_pDynaButton == declaration) m_pDynaButton = nullptr;
    if (m_pCallbackData == declaration) {
        // The page callbacks of a declared button run its sequences.
        m_pCallbackData = nullptr;
        // Call skips null callbacks, so these events now do nothing instead of handing a null
        // declaration to functions that expect one.
        SetButtonCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
    }
}

// Drops the entries without running them, unlike the destructor.
void OnButton::ClearAllKillCallbacks() {
    while (m_pKillCallbacks != nullptr) {
        KillEntry* entry = m_pKillCallbacks;
        m_pKillCallbacks = entry->next;
        delete entry;
    }
}

// The kill sequence runs while the page pointers are still set, since it executes on the callback
// page. A second call finds no owner, runs nothing and returns null. Unlike the destructor of a
// button still attached, this does not call RemoveOnButton on the owner.
Page* OnButton::ClearPagePtr() {
    Page* owner = m_pPage;
    if (owner != nullptr) {
        owner->ForgetButtonUnderMouse(this);
        if (m_pDynaButton != nullptr && m_pCallbackPage != nullptr) {
            if (DynaSeq* kill = m_pDynaButton->GetKillSeq()) {
                kill->Execute(m_pCallbackPage, m_pDynaButton->GetCloneHandler(), DynaSeq::kPage);
            }
        }
    }
    m_pPage = nullptr;
    m_pTopPage = nullptr;
    m_pCallbackPage = nullptr;
    return owner;
}

// The button must have been made with new, and the caller must not touch it afterwards. Detaching
// first means the destructor neither calls RemoveOnButton nor repeats the kill sequence.
void OnButton::Kill() {
    ClearPagePtr();
    delete this;
}

// The key comes from the declaration and is worked out for the callback page, so a menu button
// uses the page that opened the menu. A button without a declaration has an empty key.
CString OnButton::GetKeyClick() {
    return m_pDynaButton != nullptr ? m_pDynaButton->GetClickKey(m_pCallbackPage) : CString("");
}

CString OnButton::GetKeyRClick() {
    return m_pDynaButton != nullptr ? m_pDynaButton->GetRClickKey(m_pCallbackPage) : CString("");
}

// The argument is not read: a call on an attached button marks it visible whatever the flag, and a
// detached button does nothing.
void OnButton::SetIsVisible(bool) {
    if (m_pPage != nullptr) m_pPage->SetButtonIsVisible(this);
}

// Sets up three links that the destructor undoes one by one: the object's pointer to the button,
// the notice of its death and the notice of its moves. m_pActObj must be set before the call.
void OnButton::AttachObject() {
    m_pActObj->SetOnButton(this);
    m_pActObj->SetKillCallback(&OnButton::staticObjectKilled, this);
    m_pActObj->SetPoschangeCallback(&OnButton::staticPoschange, this);
}

// The object can die before the button, for instance with its screen. Forgetting m_pShown along
// with it makes the next Refresh build both a new object and a new sequence; a stale value could
// match the wanted picture and leave the new object without one.
void OnButton::staticObjectKilled(void* data, ActiveObject* dying, bool, std::map<CString, ActiveObject*>::iterator) {
    auto* button = static_cast<OnButton*>(data);
    if (button->m_pActObj == dying) {
        button->m_pActObj = nullptr;
        button->m_pShown = nullptr;
    }
}

// Passes on to a virtual member, so a derived button can follow the object's moves; the plain
// button ignores them.
void OnButton::staticPoschange(void* data, int x, int y) { static_cast<OnButton*>(data)->PoschangeCallback(x, y); }

// ---- Pictures and display -----------------------------------------------------

OnButton::StateSetPictures* OnButton::ShownSet() {
    if (m_eStateSet == Pressed && m_pPressedSet != nullptr) return m_pPressedSet;
    if (m_eStateSet == Grayed && m_pGrayedSet != nullptr) return m_pGrayedSet;
    return &m_Pictures;
}

// Finds the best picture a set has for a state by trying entries in order of preference. For
// RLActive in a set with only inactive and focus pictures, the first three entries are absent and
// kFocus (5) is returned.
int OnButton::ChainEntry(const StateSetPictures& set, State state) {
    using E = StateSetPictures::Entry;
    static constexpr int kNone = -1;
    // Rows are indexed by state number, so their order must follow the State enum; a state added
    // there needs a row here and a wider range check below. Within a row the order is the
    // preference.
    static const std::initializer_list<int> chains[] = {
        {},                                                                          // 0 Hidden
        {E::kDisabled, E::kInactive, E::kMask},                                      // 1 Disabled
        {E::kDisabled, E::kInactive, E::kMask},                                      // 2 DisabledOut
        {E::kInactive, E::kMask},                                                    // 3 Suspended
        {E::kInactive, E::kMask},                                                    // 4 Inactive
        {E::kActive, E::kFocus, E::kInactive, E::kMask},                             // 5 Active
        {E::kInactive, E::kMask},                                                    // 6 ActiveOut
        {E::kRActive, E::kFocus, E::kInactive, E::kMask},                            // 7 RActive
        {E::kInactive, E::kMask},                                                    // 8 RActiveOut
        {E::kRLActive, E::kActive, E::kRActive, E::kFocus, E::kInactive, E::kMask},  // 9 RLActive
        {E::kInactive, E::kMask},                                                    // 10 RLActiveOut
        {E::kFocus, E::kInactive, E::kMask},                                         // 11 Focus
        {E::kMask},                                                                  // 12 Mask
        {E::kDisabled, E::kInactive, E::kMask},                                      // 13 DisabledIn
    };
    // SetState casts whatever number it gets, so an unknown state can arrive here. It is treated
    // as having no picture.
    if (state < Hidden || state > DisabledIn) return kNone;
    for (int entry : chains[state]) {
        if (set.Present(entry)) return entry;
    }
    return kNone;
}

void OnButton::Refresh() {
    // The object is missing on first use and after it was killed from outside. The button's own
    // position and z-order rebuild it in the same place.
    if (m_pActObj == nullptr) {
        m_pActObj = new ActiveObject(m_pPage != nullptr ? m_pPage->GetScreen() : nullptr, m_nZOrder);
        m_pActObj->SetPath(new ImmediatePath(m_nX, m_nY));
        m_pShown = nullptr;
        AttachObject();
    }
    StateSetPictures* set = ShownSet();
    const int entry = ChainEntry(*set, m_eState);
    // A state without a picture keeps its object and gives it the empty sequence, so position and
    // callbacks survive until a picture is shown again.
    if (m_eState == Hidden || entry < 0) {
        m_pActObj->SetSequence(EmptySequence::GetTheEmptySequence());
        m_pShown = nullptr;
        return;
    }
    void* wanted = set->m_Entries[entry].picture;
    // States often share a picture: with just an inactive one, Inactive and Focus both resolve to
    // it. Returning here keeps the running sequence; without the test, hovering would replace a
    // frame control's sequence with one made for the present time.
    if (wanted == m_pShown) return;
    if (set->m_bIsFrames[entry]) {
        m_pActObj->SetSequence(new NodeSequence(animTimeGetTime(), set->m_Entries[entry].frames, m_pActObj));
    } else {
        m_pActObj->SetSequence(new FixedSequence(set->m_Entries[entry].picture, m_pActObj));
    }
    m_pShown = wanted;
}

void OnButton::SetPictures(StateSet set, Picture* disabled, Picture* inactive, Picture* active, Picture* rActive,
                           Picture* rlActive, Picture* focus, Picture* mask) {
    Picture* pictures[StateSetPictures::kEntries] = {disabled, inactive, active, rActive, rlActive, focus, mask};
    StateSetPictures* target = &m_Pictures;
    if (set != Normal) {
        // A reference to the member pointer, so deleting or creating the set below changes the
        // button itself. Any set other than Normal and Pressed lands in the grayed slot.
        StateSetPictures*& slot = set == Pressed ? m_pPressedSet : m_pGrayedSet;
        // Seven null pictures remove the optional set, and ShownSet then falls back to the normal
        // one. An existing but empty set would instead show nothing. The normal set is a plain
        // member and merely has its entries cleared.
        bool allNull = true;
        for (Picture* picture : pictures) allNull = allNull && picture == nullptr;
        if (allNull) {
            delete slot;
            slot = nullptr;
            Refresh();
            return;
        }
        if (slot == nullptr) slot = new StateSetPictures;
        target = slot;
    }
    for (int entry = 0; entry < StateSetPictures::kEntries; ++entry) {
        target->m_Entries[entry].picture = pictures[entry];
        // The entry may have held a frame control before. A flag left set would make Refresh treat
        // the new picture as one.
        target->m_bIsFrames[entry] = false;
    }
    Refresh();
}

void OnButton::SetPictures(StateSet set, Page* page, const char* disabledName, const char* inactiveName,
                           const char* activeName, const char* rActiveName, const char* rlActiveName,
                           const char* focusName, const char* maskName) {
    const char* names[StateSetPictures::kEntries] = {disabledName, inactiveName, activeName, rActiveName,
                                                     rlActiveName, focusName,    maskName};
    StateSetPictures* target = &m_Pictures;
    if (set != Normal) {
        StateSetPictures*& slot = set == Pressed ? m_pPressedSet : m_pGrayedSet;
        bool allEmpty = true;
        // Null and "" count alike here, whereas the constructor tells them apart. The test looks
        // at the names alone, so one non-empty name keeps the set even if it resolves to nothing.
        for (const char* name : names) allEmpty = allEmpty && (name == nullptr || name[0] == '\0');
        if (allEmpty) {
            delete slot;
            slot = nullptr;
            Refresh();
            return;
        }
        if (slot == nullptr) slot = new StateSetPictures;
        target = slot;
    }
    for (int entry = 0; entry < StateSetPictures::kEntries; ++entry) ResolveEntry(*target, entry, page, names[entry]);
    Refresh();
}

// Gives the picture the state would show from that set, fallbacks included: Active in a set with
// just an inactive picture returns the inactive one. It returns null for a frame control, and for
// an optional set that does not exist, without turning to the normal set.
Picture* OnButton::GetPicture(StateSet set, State state) {
    const StateSetPictures* pictures = set == Normal    ? &m_Pictures
                                       : set == Pressed ? m_pPressedSet
                                       : set == Grayed  ? m_pGrayedSet
                                                        : nullptr;
    if (pictures == nullptr) return nullptr;
    // Lets through the seven states that have an entry of their own. The out states, for example,
    // return null although Refresh has a chain for them.
    switch (state) {
        case Disabled:
        case Inactive:
        case Active:
        case RActive:
        case RLActive:
        case Focus:
        case Mask: break;
        default: return nullptr;
    }
    const int entry = ChainEntry(*pictures, state);
    if (entry < 0 || pictures->m_bIsFrames[entry]) return nullptr;
    return pictures->m_Entries[entry].picture;
}

namespace {
// The entry a state's picture is set in; -1 for the states without one.
int EntryOfState(OnButton::State state) {
    using E = OnButton::StateSetPictures::Entry;
    // An exact mapping for setting pictures, with no fallback, unlike ChainEntry. SetPicture
    // ignores states that give -1, such as ActiveOut, which borrows its picture from other
    // entries.
    switch (state) {
        case OnButton::Disabled: return E::kDisabled;
        case OnButton::Inactive: return E::kInactive;
        case OnButton::Active: return E::kActive;
        case OnButton::RActive: return E::kRActive;
        case OnButton::RLActive: return E::kRLActive;
        case OnButton::Focus: return E::kFocus;
        case OnButton::Mask: return E::kMask;
        default: return -1;
    }
}
}  // namespace

void OnButton::SetPicture(StateSet set, State state, Picture* picture) {
    const int entry = EntryOfState(state);
    if (entry < 0) return;
    StateSetPictures* target = &m_Pictures;
    if (set != Normal) {
        StateSetPictures*& slot = set == Pressed ? m_pPressedSet : m_pGrayedSet;
        // The new set starts empty and takes nothing over from the normal set. If the active
        // picture is the first one set for Pressed, state Inactive finds neither an inactive nor a
        // mask picture in it and shows nothing while that set is selected.
        if (slot == nullptr) slot = new StateSetPictures;
        target = slot;
    }
    target->m_Entries[entry].picture = picture;
    target->m_bIsFrames[entry] = false;
    Refresh();
}

void OnButton::SetPicture(StateSet set, State state, Page* page, const char* name) {
    const int entry = EntryOfState(state);
    if (entry < 0) return;
    StateSetPictures* target = &m_Pictures;
    if (set != Normal) {
        StateSetPictures*& slot = set == Pressed ? m_pPressedSet : m_pGrayedSet;
        if (slot == nullptr) slot = new StateSetPictures;
        target = slot;
    }
    // A name that finds nothing, or an empty one, leaves this entry absent and so hands the state
    // to the rest of its chain.
    ResolveEntry(*target, entry, page, name);
    Refresh();
}

// Changes the state and the picture and runs no page callback. The number is not checked; one
// outside 0 to 13 has no chain and shows nothing.
void OnButton::SetState(int state) {
    if (m_eState == Mask) return;
    m_eState = static_cast<State>(state);
    Refresh();
}

void OnButton::SetStateSet(StateSet set) {
    if (set == m_eStateSet) return;
    m_eStateSet = set;
    Refresh();
}

// Any nonzero value selects the pressed set. Zero selects the normal set, which also takes a
// grayed button out of Grayed.
void OnButton::SetPressed(int pressed) {
    m_eStateSet = pressed != 0 ? Pressed : Normal;
    Refresh();
}

void OnButton::ChangeZOrder(short z) {
    m_pActObj->ChangeZOrder(z);
    // The copy is what Refresh uses if it has to create the object anew.
    m_nZOrder = z;
}

void OnButton::ChangeZOrderWithoutSort(short z) {
    m_pActObj->ChangeZOrderWithoutSort(z);
    m_nZOrder = z;
}

// Stores the position as well as moving the object, because GetXY answers from the stored values
// and a rebuilt object is placed by them.
void OnButton::MoveTo(int x, int y) {
    m_nX = x;
    m_nY = y;
    m_pActObj->SetPath(new ImmediatePath(x, y));
}

void OnButton::GetXY(int* x, int* y) {
    *x = m_nX;
    *y = m_nY;
}

CRect2 OnButton::GetLastDisplayRect() {
    if (m_pActObj == nullptr) return CRect2(0, -1, -1, 0);
    return m_pActObj->GetLastDisplayRect();
}

// ---- Events ---------------------------------------------------------------

void OnButton::Call(PageCallback callback) {
    // A detached button has no callback page, so its events end here quietly, as do events without
    // a callback.
    if (callback == nullptr || m_pCallbackPage == nullptr) return;
    CallPageFunction(m_pCallbackPage->PtrUmbastler2(), callback, m_pCallbackData);
}

void OnButton::Down() { Call(m_pfnDown); }
void OnButton::RDown() { Call(m_pfnRDown); }
void OnButton::Click() {
    // The radio handles the click before the page callback runs, so the callback comes after
    // whatever the radio does with it.
    if (m_pDynaRadio != nullptr) m_pDynaRadio->Click(m_pDynaButton);
    Call(m_pfnClick);
}
void OnButton::RClick() { Call(m_pfnRClick); }
void OnButton::DoubleClick() { Call(m_pfnDoubleClick); }
void OnButton::DoubleRClick() { Call(m_pfnDoubleRClick); }
void OnButton::CancelClick() { Call(m_pfnCancelClick); }
void OnButton::CancelRClick() { Call(m_pfnCancelRClick); }
void OnButton::CallIntoFunc() { Call(m_pfnInto); }
void OnButton::CallOutofFunc() { Call(m_pfnOutof); }

// The page's record must still hold the previous press when this runs; recording the current one
// first would make every press look like a second one. With the last press at 1000 and a
// double-click time of 500, a press at 1400 leaves 100 and counts, while one at 1501 gives -1 and
// does not.
bool OnButton::IsSecondPress(bool right) {
    if (m_pPage == nullptr) return false;
    if (m_pPage->GetLastPressButton(right) != this) return false;
    int lastX = 0;
    int lastY = 0;
    m_pPage->GetLastPressPosition(right, &lastX, &lastY);
    POINT mouse{};
    m_pPage->GetMousePos(&mouse);
    // The position must match exactly: a mouse that moved by one pixel makes two single presses.
    if (mouse.x != lastX || mouse.y != lastY) return false;
    // Clock words wrap: compare the difference as signed.
    return static_cast<int32_t>(m_pPage->GetLastPressTime(right) + GetDoubleClickTime() - timeGetTime()) >= 0;
}

// A double click replaces the second Down, it does not follow it. Without a double-click callback
// the second press is an ordinary Down, so quick presses are not lost.
void OnButton::DownOrDoubleClick() {
    if (m_pfnDoubleClick != nullptr && IsSecondPress(false)) {
        DoubleClick();
    } else {
        Down();
    }
}

void OnButton::RDownOrDoubleRClick() {
    if (m_pfnDoubleRClick != nullptr && IsSecondPress(true)) {
        DoubleRClick();
    } else {
        RDown();
    }
}

// ---- Hit tests and input ----------------------------------------------------

int OnButton::IsAt(int x, int y) {
    // A dragged button counts as hit everywhere, so a mouse that outruns it does not leave it.
    if (IsDragging() || IsRDragging()) return 1;
    // DisabledIn and DisabledOut are still tested, which lets CheckIn and CheckOut switch between
    // them. Disabled and Suspended take no part in hovering.
    if (m_pActObj == nullptr || m_eState == Disabled || m_eState == Suspended) return 0;
    const StateSetPictures* set = ShownSet();
    // A mask serves as the hit area only if it is a picture; with a frame control in that entry
    // the object's own test decides.
    if (set->Present(StateSetPictures::kMask) && !set->m_bIsFrames[StateSetPictures::kMask]) {
        return m_pActObj->IsObjectAt_UsingPicture(x, y, 1, set->m_Entries[StateSetPictures::kMask].picture) != nullptr;
    }
    return m_pActObj->IsObjectAt_always(x, y, 1) != nullptr;
}

// The stricter test for input: all three disabled states and Suspended answer 0, and there is no
// shortcut for a drag in progress as in IsAt.
int OnButton::IsAtAndEnabled(int x, int y) {
    if (m_pActObj == nullptr) return 0;
    switch (m_eState) {
        case Disabled:
        case DisabledOut:
        case Suspended:
        case DisabledIn: return 0;
        default: break;
    }
    const StateSetPictures* set = ShownSet();
    if (set->Present(StateSetPictures::kMask) && !set->m_bIsFrames[StateSetPictures::kMask]) {
        return m_pActObj->IsObjectAt_UsingPicture(x, y, 1, set->m_Entries[StateSetPictures::kMask].picture) != nullptr;
    }
    return m_pActObj->IsObjectAt_always(x, y, 1) != nullptr;
}

void OnButton::SetActive() { Press(false); }

void OnButton::SetRActive() { Press(true); }

// Handles the first press and the repeated calls while the mouse button stays down. With drag
// data, a left press in Focus starts the drag, sets Active and runs Down; the next call finds
// Active, takes a drag step and changes no state.
void OnButton::Press(bool right) {
    if (m_eState == Hidden) return;
    // The pressed side's states, and the other side's, which a second
    // button turns into the press of both.
    const State held = right ? RActive : Active;
    const State heldOut = right ? RActiveOut : ActiveOut;
    const State other = right ? Active : RActive;
    const State otherOut = right ? ActiveOut : RActiveOut;
    DragData* drag = right ? m_pRDragData : m_pDragData;
    // Must come before the state changes, because the old state tells whether this side was
    // already held (a step) or is newly pressed (a start).
    if (drag != nullptr) {
        if (m_eState == held || m_eState == heldOut || m_eState == RLActive || m_eState == RLActiveOut) {
            DragStep(drag, right);
        } else {
            StartDrag(drag);
        }
    }
    // Disabled states are pressed here like idle ones, so a caller has to filter them beforehand;
    // IsAtAndEnabled answers 0 for them.
    switch (m_eState) {
        case Disabled:
        case DisabledOut:
        case Suspended:
        case Inactive:
        case Focus:
        case DisabledIn:
            // The state is set before the callback, so the page sees the button as pressed. If the
            // callback changes the state, the Refresh at the end shows that one.
            m_eState = held;
            right ? RDownOrDoubleRClick() : DownOrDoubleClick();
            break;
        // Coming back over the button while it is held is not a new press, so no callback runs;
        // the same goes for the held-out state below.
        case RLActiveOut: m_eState = RLActive; break;
        default:
            if (m_eState == heldOut) {
                m_eState = held;
            } else if (m_eState == other || m_eState == otherOut) {
                // The other side is already down: a right press in Active (5) gives RLActive (9)
                // and runs the right side's callback.
                m_eState = RLActive;
                right ? RDownOrDoubleRClick() : DownOrDoubleClick();
            }
            break;
    }
    Refresh();
}

void OnButton::SetInactive(bool inside, bool) { Release(false, inside); }

void OnButton::SetRInactive(bool inside, bool) { Release(true, inside); }

// Settles state and picture and runs no click or cancel callback; those have methods of their own
// for the caller to use.
void OnButton::Release(bool right, bool inside) {
    // The released side's states, and the other side's, which a press of
    // both buttons falls back to.
    const State held = right ? RActive : Active;
    const State heldOut = right ? RActiveOut : ActiveOut;
    DragData* drag = right ? m_pRDragData : m_pDragData;
    // The last drag step comes first, while the state still shows this side as held.
    if (drag != nullptr &&
        (m_eState == held || m_eState == heldOut || m_eState == RLActive || m_eState == RLActiveOut)) {
        DragStep(drag, right);
    }
    if (m_eState == Inactive || m_eState == held || m_eState == heldOut || m_eState == Focus) {
        m_eState = inside ? Focus : Inactive;
    } else if (m_eState == RLActive) {
        // The side still down stays pressed: releasing the right button in RLActive (9) leaves
        // Active (5).
        m_eState = right ? Active : RActive;
    } else if (m_eState == RLActiveOut) {
        m_eState = right ? ActiveOut : RActiveOut;
    } else if (m_eState != Mask) {
        // Hidden, disabled and suspended buttons ignore a release, as does a button held by the
        // other side alone: a left release in RActive changes nothing.
        return;
    }
    Refresh();
}

// Returns whether the mouse is over the button, even if the state stays the same. Cursor and
// button under the mouse are therefore set on each hit, not just on entry.
bool OnButton::CheckIn(int x, int y) {
    if ((x == kNoMouse && y == kNoMouse) || !IsAt(x, y)) return false;
    if (m_pCallbackPage != nullptr && m_pCallbackPage->GetDynaCursor() == nullptr) ShowButtonCursor();
    if (m_pPage != nullptr) m_pPage->SetButtonUnderMouse(this);
    State next = m_eState;
    // A held button that was left becomes pressed again, so ActiveOut returns to Active without
    // another Down. States not listed stay as they are.
    switch (m_eState) {
        case DisabledOut: next = DisabledIn; break;
        case Inactive: next = Focus; break;
        case ActiveOut: next = Active; break;
        case RActiveOut: next = RActive; break;
        case RLActiveOut: next = RLActive; break;
        default: break;
    }
    if (next != m_eState) {
        // Stored even when the window test below fails. In that case neither the callback nor the
        // redraw happens, and the picture follows at a later Refresh.
        m_eState = next;
        // Mouse-in reports only while the page's window belongs to the
        // active window's top-level window.
        if (TopAncestor(GetActiveWindow()) == TopAncestor(GetParent(PageWindow(m_pPage)))) {
            CallIntoFunc();
            Refresh();
        }
    }
    return true;
}

bool OnButton::CheckOut(int x, int y) {
    // The nowhere position skips the hit test, so it takes the mouse off even a dragged button,
    // for which IsAt would answer 1.
    if (!(x == kNoMouse && y == kNoMouse) && IsAt(x, y)) return false;
    if (m_pTopPage != nullptr && m_pTopPage->GetDynaCursor() == nullptr) ShowDefaultCursor();
    State next = m_eState;
    switch (m_eState) {
        case Active: next = ActiveOut; break;
        case RActive: next = RActiveOut; break;
        case RLActive: next = RLActiveOut; break;
        case Focus: next = Inactive; break;
        case DisabledIn: next = DisabledOut; break;
        default: break;
    }
    // Returns true for a mouse outside whether or not the state changes, but tells the page and
    // runs the callback just on a change. Unlike CheckIn, this does not depend on the active
    // window.
    if (next != m_eState) {
        m_eState = next;
        if (m_pPage != nullptr) m_pPage->ForgetButtonUnderMouse(this);
        CallOutofFunc();
        Refresh();
    }
    return true;
}

void OnButton::ShowButtonCursor() {
    if (m_bKeepCursor || m_pDynaButton == nullptr || m_pTopPage == nullptr) return;
    const CString name = m_pDynaButton->GetDynaCursorName(m_pCallbackPage);
    // Stays null for an empty name or a button without a project, and the top page is then given
    // null in place of a cursor.
    DynaCursor* cursor = nullptr;
    if (!name.IsEmpty() && m_pPage != nullptr && m_pPage->GetProject() != nullptr) {
        cursor = m_pPage->GetProject()->GetCursor(name);
    }
    m_pTopPage->SetDynaCursor(cursor);
}
