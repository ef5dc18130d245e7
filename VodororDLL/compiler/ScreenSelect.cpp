/*
 * Runs a modal dialog in which the user picks screens or base objects, then sorts the listed
 * entries into two output lists. OnInitDialog fills the list control by walking the input list and
 * skipping what Listed refuses; OnOK walks the same input again with the same test and counts rows
 * alongside. No row stores a pointer, so a row number finds its entry only while both walks skip
 * the same entries and the input stays unchanged in between. The mode chooses the walk: kScreens
 * takes the screen lists, any other value the object lists.
 */
#include "VodororDLL/compiler/ScreenSelect.h"

#include "VodororDLL/compiler/CompileScreen.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

CScreenSelect::CScreenSelect(ScreenList* screens, ScreenList* chosenScreens, ScreenList* otherScreens,
                             std::list<BaseObject*>* objects, ObjectList* chosenObjects, ObjectList* otherObjects,
                             int mode, CWnd* parent)
    : CDialog(IDD, parent),
      m_pScreens(screens),
      m_pChosenScreens(chosenScreens),
      m_pOtherScreens(otherScreens),
      m_pObjects(objects),
      m_pChosenObjects(chosenObjects),
      m_pOtherObjects(otherObjects),
      m_nMode(mode) {}

INT_PTR CScreenSelect::DoModal() {
    // Stays in scope for the whole modal run, because OnInitDialog loads its bitmap during it.
    platform::ScopedResourceModule resources(ScreenSelectResourceModule());
    return CDialog::DoModal();
}

bool CScreenSelect::Listed(CompileScreen* screen) {
    DynaPage* page = screen->GetDynaPage();
    return page == nullptr || page->GetColorMode() != DynaPage::kColorModeTrueColor;
}

bool CScreenSelect::Listed(BaseObject* object) {
    const char* file = object->GetFileName();
    return file != nullptr && *file != '\0';
}

void CScreenSelect::DoDataExchange(CDataExchange* exchange) {
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_COLORS, m_Colors);
    DDX_Control(exchange, IDC_SCREENLIST, m_ScreenList);
}

BOOL CScreenSelect::OnInitDialog() {
    // Must come first: it leads to DoDataExchange, which attaches m_ScreenList and m_Colors to
    // their controls.
    CDialog::OnInitDialog();
    int index = 0;
    if (m_nMode == kScreens) {
        if (m_pScreens != nullptr) {
            for (POSITION pos = m_pScreens->GetHeadPosition(); pos != nullptr;) {
                CompileScreen* screen = m_pScreens->GetNext(pos);
                if (Listed(screen)) m_ScreenList.InsertItem(index++, screen->GetName());
            }
        }
    } else if (m_pObjects != nullptr) {
        for (BaseObject* object : *m_pObjects) {
            if (Listed(object)) m_ScreenList.InsertItem(index++, object->GetName() != nullptr ? object->GetName() : "");
        }
    }
    // Drops the bitmap of an earlier run, so that m_Bitmap is empty before it loads again.
    m_Bitmap.DeleteObject();
    if (m_Bitmap.LoadBitmap(m_nMode == kScreens ? IDB_SCREENS : IDB_BASEOBJECTS)) m_Colors.SetBitmap(m_Bitmap);
    return TRUE;
}

void CScreenSelect::OnOK() {
    int index = 0;
    // Each call moves on one row, so it must run exactly once per listed entry, even when the
    // target list is null. With entries A, B (not listed) and C, A reads row 0 and C row 1.
    auto selected = [&] { return (m_ScreenList.GetItemState(index++, LVIS_SELECTED) & LVIS_SELECTED) != 0; };
    if (m_nMode == kScreens) {
        if (m_pScreens != nullptr) {
            for (POSITION pos = m_pScreens->GetHeadPosition(); pos != nullptr;) {
                CompileScreen* screen = m_pScreens->GetNext(pos);
                if (!Listed(screen)) continue;
                ScreenList* target = selected() ? m_pChosenScreens : m_pOtherScreens;
                if (target != nullptr) target->AddTail(screen);
            }
        }
    } else if (m_pObjects != nullptr) {
        for (BaseObject* object : *m_pObjects) {
            if (!Listed(object)) continue;
            ObjectList* target = selected() ? m_pChosenObjects : m_pOtherObjects;
            if (target != nullptr) target->AddTail(object);
        }
    }
    EndDialog(IDOK);
}

void CScreenSelect::OnSelallscreens() {
    // Index -1 addresses all rows at once.
    m_ScreenList.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    m_ScreenList.SetFocus();
}

void CScreenSelect::OnUnselallscreens() {
    m_ScreenList.SetItemState(-1, 0, LVIS_SELECTED);
    m_ScreenList.SetFocus();
}

BOOL CScreenSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDC_SELALLSCREENS: OnSelallscreens(); return TRUE;
            case IDC_UNSELALLSCREENS: OnUnselallscreens(); return TRUE;
            default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
