// Button declarations: activation on a page, drag restriction, clones and
// the editing members.  The archive and the script text are in
// DynaButtonArchive.cpp.
#include "VodororDLL/scripts/buttons/DynaButton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/ui/Messages.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

// DynaButton is abstract: an archive that names the class itself is refused.
CObject* DynaButton::CreateObject() {
    VuzMessageBox("Object of pure virtual class DynaButton in archive");
    // Throws, so the function needs no return value and loading does not go on with a null object.
    AfxThrowUserException();
}
AFX_IMPLEMENT_RUNTIMECLASS(DynaButton, DObject, 1, DynaButton::CreateObject)
[[maybe_unused]] CArchive& operator>>(CArchive& ar, DynaButton*& pOb) {
    // ReadObject is told which class to expect, and the downcast relies on that.
    pOb = static_cast<DynaButton*>(ar.ReadObject(RUNTIME_CLASS(DynaButton)));
    return ar;
}

namespace {

// 180 / pi and pi / 180. RestrictDrag measures the drag in degrees with the first and turns the
// snapped direction back into radians with the second.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kButtonRadiansPerDegree = 0.017453292519943295;

// Adds 0.5 and cuts towards zero, as every coordinate of a snapped drag.
int RoundHalfUpTruncated(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

// ---- DynaButton ----------------------------------------------------------------------

DynaButton::~DynaButton() { ForgetOnButtons(); }

// Copies the pointers and not what they point to, so the source stays the owner. The copy is taken
// once, and values set on the source later do not reach the clone. A setting added to the class
// must be added here too, or clones keep its default. m_LiveButtons is left out for the same
// reason as m_pOnButton.
void DynaButton::CopySettings(const DynaButton& source) {
    m_bDownIgnore = source.m_bDownIgnore;
    m_bRDownIgnore = source.m_bRDownIgnore;
    m_lPosX = source.m_lPosX;
    m_lPosY = source.m_lPosY;
    m_nDragMinX = source.m_nDragMinX;
    m_nDragMinY = source.m_nDragMinY;
    m_nDragMaxX = source.m_nDragMaxX;
    m_nDragMaxY = source.m_nDragMaxY;
    m_nRDragMinX = source.m_nRDragMinX;
    m_nRDragMinY = source.m_nRDragMinY;
    m_nRDragMaxX = source.m_nRDragMaxX;
    m_nRDragMaxY = source.m_nRDragMaxY;
    m_nStepX = source.m_nStepX;
    m_nStepY = source.m_nStepY;
    m_nDownInitialDelay = source.m_nDownInitialDelay;
    m_nDownDelay = source.m_nDownDelay;
    m_nRDownInitialDelay = source.m_nRDownInitialDelay;
    m_nRDownDelay = source.m_nRDownDelay;
    m_nKeepCursor = source.m_nKeepCursor;
    m_nZOrder = source.m_nZOrder;
    m_lDragVisibility = source.m_lDragVisibility;
    m_lRDragVisibility = source.m_lRDragVisibility;
    m_pDownSeq = source.m_pDownSeq;
    m_pRDownSeq = source.m_pRDownSeq;
    m_pClickSeq = source.m_pClickSeq;
    m_pRClickSeq = source.m_pRClickSeq;
    m_pCancelClickSeq = source.m_pCancelClickSeq;
    m_pCancelRClickSeq = source.m_pCancelRClickSeq;
    m_pDoubleClickSeq = source.m_pDoubleClickSeq;
    m_pRDoubleClickSeq = source.m_pRDoubleClickSeq;
    m_pInSeq = source.m_pInSeq;
    m_pOutSeq = source.m_pOutSeq;
    m_pBeginDragSeq = source.m_pBeginDragSeq;
    m_pRBeginDragSeq = source.m_pRBeginDragSeq;
    m_pCancelDragSeq = source.m_pCancelDragSeq;
    m_pInitSeq = source.m_pInitSeq;
    m_pKillSeq = source.m_pKillSeq;
    m_pRestricts = source.m_pRestricts;
    m_pDisabledName = source.m_pDisabledName;
    m_pInactiveName = source.m_pInactiveName;
    m_pActiveName = source.m_pActiveName;
    m_pRActiveName = source.m_pRActiveName;
    m_pRLActiveName = source.m_pRLActiveName;
    m_pFocusName = source.m_pFocusName;
    m_pMaskName = source.m_pMaskName;
    m_pGroupName = source.m_pGroupName;
    m_pDragGroupName = source.m_pDragGroupName;
    m_pRDragGroupName = source.m_pRDragGroupName;
    m_pPressedNameSet = source.m_pPressedNameSet;
    m_pGrayedNameSet = source.m_pGrayedNameSet;
    // A clone starts without a runtime button: the source's is linked to the
    // source, which alone hears when it goes.
    m_pOnButton = nullptr;
    m_pClickKey = source.m_pClickKey;
    m_pRClickKey = source.m_pRClickKey;
    m_pRelativeName = source.m_pRelativeName;
    m_pCursorName = source.m_pCursorName;
    m_pLayoutInfo = source.m_pLayoutInfo;
    m_pCheckDragDropFunc = source.m_pCheckDragDropFunc;
    m_pCheckDragDropParm = source.m_pCheckDragDropParm;
    m_pDoDragDropFunc = source.m_pDoDragDropFunc;
    m_pDoDragDropParm = source.m_pDoDragDropParm;
}

// The runtime button lets the declaration know as it is destroyed; the
// declaration then no longer reaches it.
void DynaButton::staticOnButtonKilled(void* data, OnButton* button) {
    // The data pointer is the declaration that Activate registered together with this callback.
    auto* declaration = static_cast<DynaButton*>(data);
    // Any button leaves the list, but m_pOnButton is cleared only for the latest one. If A and
    // then B were activated, the end of A leaves m_pOnButton at B.
    std::erase(declaration->m_LiveButtons, button);
    if (declaration->m_pOnButton == button) declaration->m_pOnButton = nullptr;
}

// Called by the destructor. The list is emptied before the loop starts, so a kill callback
// arriving during the loop finds nothing to erase and cannot disturb the iteration.
void DynaButton::ForgetOnButtons() {
    // A button that outlives its declaration (a clone deleted while its
    // button runs) must not reach it any more, nor must its page.
    for (OnButton* button : std::exchange(m_LiveButtons, {})) {
        // Must name the same function and data pair that Activate registered.
        button->ClearKillCallback(&DynaButton::staticOnButtonKilled, this);
        button->ForgetDeclaration(this);
    }
    m_pOnButton = nullptr;
}

void DynaButton::SetPressed(int pressed) {
    // Only the latest activation's button is reached; older ones that still live keep their state.
    if (m_pOnButton != nullptr) m_pOnButton->SetPressed(pressed);
}

// Changes the declaration only. Activate reads the position when it makes a button, and a button
// already on a page is not moved from here.
void DynaButton::SetPosition(LONG x, LONG y) {
    m_lPosX = x;
    m_lPosY = y;
}

// Stored for the next Activate, which passes the rectangle to AddButton; a button already made is
// not told. The same holds for the right button's rectangle.
void DynaButton::SetDragable(short minX, short minY, short maxX, short maxY) {
    m_nDragMinX = minX;
    m_nDragMinY = minY;
    m_nDragMaxX = maxX;
    m_nDragMaxY = maxY;
}

void DynaButton::SetRDragable(short minX, short minY, short maxX, short maxY) {
    m_nRDragMinX = minX;
    m_nRDragMinY = minY;
    m_nRDragMaxX = maxX;
    m_nRDragMaxY = maxY;
}

// These render the script string at each call and keep no result. Passing the declaration as the
// handler is what lets a clone put its replacement text into the names.
CString DynaButton::GetDynaCursorName(Page* page) { return SimpString::Char(m_pCursorName, page, this); }
CString DynaButton::GetDragGroupName(Page* page) { return SimpString::Char(m_pDragGroupName, page, this); }
CString DynaButton::GetRDragGroupName(Page* page) { return SimpString::Char(m_pRDragGroupName, page, this); }
CString DynaButton::GetClickKey(Page* page) { return SimpString::Char(m_pClickKey, page, this); }
CString DynaButton::GetRClickKey(Page* page) { return SimpString::Char(m_pRClickKey, page, this); }

// Renders the names, makes the button, links it, and then adds what AddButton does not take:
// margins, keys, state pictures and a relative path. The init sequence must come last, since it
// may destroy the button and nothing after it may use the pointer.
OnButton* DynaButton::Activate(Page* page) {
    const CString rDragGroup = SimpString::Char(m_pRDragGroupName, page, this);
    const CString dragGroup = SimpString::Char(m_pDragGroupName, page, this);
    const CString group = SimpString::Char(m_pGroupName, page, this);
    const CString mask = SimpString::Char(m_pMaskName, page, this);
    const CString focus = SimpString::Char(m_pFocusName, page, this);
    const CString rlActive = SimpString::Char(m_pRLActiveName, page, this);
    const CString rActive = SimpString::Char(m_pRActiveName, page, this);
    const CString active = SimpString::Char(m_pActiveName, page, this);
    const CString inactive = SimpString::Char(m_pInactiveName, page, this);
    const CString disabled = SimpString::Char(m_pDisabledName, page, this);

    OnButton* button =
        page->AddButton(this, GetName(), m_lPosX, m_lPosY, m_nZOrder, disabled, inactive, active, rActive, rlActive,
                        focus, mask, m_nKeepCursor != 0, group, dragGroup, rDragGroup, m_nDragMinX, m_nDragMinY,
                        m_nDragMaxX, m_nDragMaxY, m_nRDragMinX, m_nRDragMinY, m_nRDragMaxX, m_nRDragMaxY);
    // Nothing has been linked yet, so m_pOnButton still holds the button of an earlier activation,
    // if one lives.
    if (button == nullptr) return nullptr;

    // The last activation's button is the declaration's button; every one
    // made stays linked until it or the declaration goes.
    button->SetDynaButton(this);
    m_pOnButton = button;
    // Should AddButton answer a button that is already listed, it is not entered or registered a
    // second time.
    if (std::find(m_LiveButtons.begin(), m_LiveButtons.end(), button) == m_LiveButtons.end()) {
        m_LiveButtons.push_back(button);
        button->SetKillCallback(&DynaButton::staticOnButtonKilled, this);
    }

    // Without a declared visibility the drag data keeps the margin it already has. The drag data
    // itself may be missing, so it is tested as well.
    if (m_lDragVisibility != kNoVisibility && button->GetDragData() != nullptr) {
        button->GetDragData()->m_nScreenMargin = m_lDragVisibility;
    }
    if (m_lRDragVisibility != kNoVisibility && button->GetRDragData() != nullptr) {
        button->GetRDragData()->m_nScreenMargin = m_lRDragVisibility;
    }

    // A key that was not declared is not registered at all, whereas an undeclared name above is
    // still rendered and passed on.
    if (m_pClickKey != nullptr) page->ActivateButtonClickKey(SimpString::Char(m_pClickKey, page, this), this);
    if (m_pRClickKey != nullptr) page->ActivateButtonRClickKey(SimpString::Char(m_pRClickKey, page, this), this);

    // The state sets render their names without the clone handler: a clone
    // shows the pictures its source declares.
    const auto fill = [page, button](OnButton::StateSet set, DynaNameSet* names) {
        button->SetPictures(set, page, names->GetDisabledName(page), names->GetInactiveName(page),
                            names->GetActiveName(page), names->GetRActiveName(page), names->GetRLActiveName(page),
                            names->GetFocusName(page), names->GetMaskName(page));
    };
    // Without a set for a state, the button's pictures for that state are not touched here.
    if (m_pPressedNameSet != nullptr) fill(OnButton::Pressed, m_pPressedNameSet);
    if (m_pGrayedNameSet != nullptr) fill(OnButton::Grayed, m_pGrayedNameSet);

    if (m_pRelativeName != nullptr) {
        const CString relative = SimpString::Char(m_pRelativeName, page, this);
        // A page object of that name wins over a button of that name. For a button, the object it
        // currently shows is taken.
        ActiveObject* other = page->GetAO(relative);
        if (other == nullptr) {
            if (OnButton* otherButton = page->GetOnButton(relative)) other = otherButton->GetCurrentActObj();
        }
        // If the name leads to no object, or this button has no current object, the button keeps
        // the path it has.
        if (other != nullptr && button->GetCurrentActObj() != nullptr) {
            button->GetCurrentActObj()->SetPath(new RelativePath(m_lPosX, m_lPosY, other));
        }
    }

    // If the sequence destroys the button, staticOnButtonKilled clears m_pOnButton. The test below
    // then compares pointers without touching the dead button. It also answers null when the
    // sequence activated this declaration again and got another button.
    if (m_pInitSeq != nullptr) m_pInitSeq->Execute(page, this, DynaSeq::kPage);
    // The init sequence may have removed the button again.
    return m_pOnButton == button ? button : nullptr;
}

// Picks the restriction for the mouse button and modifier keys, snaps the drag's angle to one of
// its directions, and projects the offset onto that direction. With no matching restriction the
// offset stays as it came.
void DynaButton::RestrictDrag(bool right, int& dx, int& dy) {
    if (m_pRestricts == nullptr) return;
    LONG modifiers = 0;
    // A negative key state means the key is down. The values add up to a set, so Shift with Ctrl
    // gives 3.
    if (GetKeyState(VK_SHIFT) < 0) modifiers += 1;
    if (GetKeyState(VK_CONTROL) < 0) modifiers += 2;
    if (GetKeyState(VK_MENU) < 0) modifiers += 4;

    const Restrict* match = nullptr;
    for (const Restrict* restrict : *m_pRestricts) {
        // The whole set must be equal: Shift with Ctrl, 3, does not use a restriction for Shift
        // alone, 1. The first match in list order wins.
        if (restrict->m_bRight == right&& restrict->m_lModifiers == modifiers) {
            match = restrict;
            break;
        }
    }
    // An empty angle list leaves the drag free, and angles.front() below needs at least one entry.
    if (match == nullptr || match->m_pAngles->empty()) return;
    const std::list<LONG>& angles = *match->m_pAngles;

    // Screen y grows downwards, so positive angles turn clockwise. The result lies between -180
    // and 180 degrees, and negative ones are moved up a full turn to compare with the declared
    // angles.
    const double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    int a = static_cast<int>(theta * kDegreesPerRadian + 0.5);
    if (a < 0) a += 360;

    // The first interval that holds the angle decides, in list order; a tie
    // at the middle goes to the lower end.
    const LONG first = angles.front();
    LONG phi = a;
    if (a < first) {
        // No interval of the loop starts below the first angle, so such a drag goes straight to
        // it: with 90 and 270 declared, 10 snaps to 90.
        phi = first;
    } else {
        for (auto it = angles.begin(); it != angles.end(); ++it) {
            const LONG lo = *it;
            const auto next = std::next(it);
            // The last interval wraps round to the first angle. With 0, 90, 180 and 270 it runs
            // from 270 to 360, and a drag at 350 snaps to 360, the same direction as 0.
            const LONG hi = next != angles.end() ? *next : first + 360;
            if (lo <= a && a <= hi) {
                // The middle is cut to a whole degree: between 0 and 45 it is 22, so 22 goes to 0
                // and 23 to 45.
                const LONG mid = (lo + hi) / 2;
                phi = a > mid ? hi : lo;
                break;
            }
        }
    }

    // The length in 64 bits: offsets far off the screen do not overflow.
    const double r = std::sqrt(static_cast<double>(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy));
    // Only the part of the drag along the snapped direction is kept. It turns negative when the
    // drag points more than 90 degrees away, and the offset then runs backwards along the same
    // line.
    const double p = r * std::cos(theta - phi * kButtonRadiansPerDegree);
    // With 0 and 90 declared, an offset of (30, 10) has the angle 18 and snaps to 0. Its length
    // 31.6 times the cosine of 18.4 degrees is 30, so the result is (30, 0).
    dx = RoundHalfUpTruncated(p * std::cos(phi * kButtonRadiansPerDegree));
    dy = RoundHalfUpTruncated(p * std::sin(phi * kButtonRadiansPerDegree));
}

// ---- DynaButton_Scripted ------------------------------------------------------------

IMPLEMENT_SERIAL(DynaButton_Scripted, DynaButton, 1)
IMPLEMENT_SERIAL_VERSION(DynaButton_Scripted);

DynaButton_Scripted::DynaButton_Scripted(const char* name) : m_pName(name != nullptr ? new CObString(name) : nullptr) {}

// Frees what the declaration owns, which its clones only borrow. An owned member added to the
// class must be added here as well. The base destructor runs afterwards and unlinks the live
// buttons.
DynaButton_Scripted::~DynaButton_Scripted() {
    for (DynaSeq* sequence : {m_pDownSeq, m_pRDownSeq, m_pClickSeq, m_pRClickSeq, m_pCancelClickSeq, m_pCancelRClickSeq,
                              m_pDoubleClickSeq, m_pRDoubleClickSeq, m_pInSeq, m_pOutSeq, m_pBeginDragSeq,
                              m_pRBeginDragSeq, m_pCancelDragSeq, m_pInitSeq, m_pKillSeq}) {
        DObject::Kill(sequence);
    }
    KillRestricts();
    for (SimpString* string :
         {m_pDisabledName, m_pInactiveName, m_pActiveName, m_pRActiveName, m_pRLActiveName, m_pFocusName, m_pMaskName,
          m_pGroupName, m_pDragGroupName, m_pRDragGroupName, m_pClickKey, m_pRClickKey, m_pRelativeName, m_pCursorName,
          m_pLayoutInfo, m_pCheckDragDropParm, m_pDoDragDropParm}) {
        // Strings go through KillHeld and not DObject::Kill, because the project may own a string
        // that the declaration holds.
        SimpString::KillHeld(string);
    }
    DObject::Kill(m_pPressedNameSet);
    DObject::Kill(m_pGrayedNameSet);
    DObject::Kill(m_pCheckDragDropFunc);
    DObject::Kill(m_pDoDragDropFunc);
    DObject::Kill(m_pName);
}

void DynaButton_Scripted::KillRestricts() {
    if (m_pRestricts == nullptr) return;
    for (Restrict* restrict : *m_pRestricts) delete restrict;
    delete m_pRestricts;
    // Null is also how RestrictDrag sees that there are no restrictions.
    m_pRestricts = nullptr;
}

const char* DynaButton_Scripted::GetName() const {
    return m_pName != nullptr ? static_cast<const char*>(*m_pName) : "";
}

int DynaButton_Scripted::IsNamed(const char* name) const {
    // A null argument matches nothing, while a declaration without a name matches the empty text.
    return name != nullptr && std::strcmp(GetName(), name) == 0 ? 1 : 0;
}

// These render the same strings in the same way as Activate does when it makes the button.
CString DynaButton_Scripted::GetGroupName(Page* page) { return SimpString::Char(m_pGroupName, page, this); }
CString DynaButton_Scripted::GetRelativeName(Page* page) { return SimpString::Char(m_pRelativeName, page, this); }
CString DynaButton_Scripted::GetMaskName(Page* page) { return SimpString::Char(m_pMaskName, page, this); }
CString DynaButton_Scripted::GetInactiveName(Page* page) { return SimpString::Char(m_pInactiveName, page, this); }
CString DynaButton_Scripted::GetActiveName(Page* page) { return SimpString::Char(m_pActiveName, page, this); }
CString DynaButton_Scripted::GetRActiveName(Page* page) { return SimpString::Char(m_pRActiveName, page, this); }
CString DynaButton_Scripted::GetRLActiveName(Page* page) { return SimpString::Char(m_pRLActiveName, page, this); }
CString DynaButton_Scripted::GetFocusName(Page* page) { return SimpString::Char(m_pFocusName, page, this); }
CString DynaButton_Scripted::GetDisabledName(Page* page) { return SimpString::Char(m_pDisabledName, page, this); }

// ---- DynaButton_Cloned --------------------------------------------------------------

DynaButton_Cloned::DynaButton_Cloned(WyString name, DynaButton* source, WyString search, WyString replace)
    : m_strName(std::move(name)), m_pSource(source), m_strSearch(std::move(search)), m_strReplace(std::move(replace)) {
    // The source is read here, so it must not be null.
    CopySettings(*source);
}

// Frees only the clone's own strings, since the settings belong to the source. The base destructor
// still unlinks the buttons that the clone made.
DynaButton_Cloned::~DynaButton_Cloned() = default;

CString DynaButton_Cloned::StringReplace(CString text) {
    if (m_strSearch.IsEmpty()) return text;
    // Works on the by-value copy, so the caller's text stays as it was. Searching "A" and
    // replacing with "B" turns "Door_A" into "Door_B".
    text.Replace(m_strSearch, m_strReplace);
    return text;
}
