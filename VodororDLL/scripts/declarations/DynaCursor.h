#pragma once
// A cursor declaration: a named set of mouse-cursor pictures (default,
// button, right button, right and left button, focus) with a hot spot,
// which a page shows as its drawn cursor.  Page scripts and the project
// hold them.
//
// Archive form (version 5, accepted 2..5; read before every cursor while
// the version read is 2 or less), newest fields first; names are pooled
// texts in a CAS project, else CObString objects:
//   5       right-button cursor, right-left-button cursor
//   4       focus cursor
//   2 and 3 the cursor's name, default cursor, button cursor, hot-spot x,
//           hot-spot y (32-bit)
#include "Platform/mfc/Archive.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;

class DynaCursor : public DObject {
    DECLARE_SERIAL(DynaCursor)
public:
    explicit DynaCursor(const char* name = nullptr);
    ~DynaCursor() override;
    DynaCursor(const DynaCursor&) = delete;
    DynaCursor& operator=(const DynaCursor&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    // Gives the page the pictures that are set: button, right-button,
    // right-left-button and focus cursors, then the default cursor with the
    // hot spot (`mode` as Page::CreateDefaultCursor takes it).  Pictures not
    // set leave the page's current ones.
    void Activate(Page* page, int mode);

    // Each stores a new name with that text (null: none).
    void SetInactName(const char* name);  // the default cursor
    void SetActName(const char* name);    // the button cursor
    void SetRActName(const char* name);
    void SetRLActName(const char* name);
    void SetFocusName(const char* name);
    // The hot spot.
    void SetOffset(short x, short y);
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaCursor;

protected:
    CObString* m_pName = nullptr;
    CObString* m_pDefault = nullptr;
    CObString* m_pButton = nullptr;
    CObString* m_pRButton = nullptr;
    CObString* m_pRLButton = nullptr;
    CObString* m_pFocus = nullptr;
    LONG m_nHotX = 0;
    LONG m_nHotY = 0;
};
