#pragma once
// The compiler's selection dialog (authoring build only): a modal dialog
// (template 102 of the engine's resources) that lists the screens, or the
// base objects, of a project so that the user chooses which of them are
// compiled fully.  "GO!" sorts every listed entry into the chosen list
// (selected) or the other list (not selected) and ends the dialog with
// IDOK; "Cancel" ends it with IDCANCEL and sorts nothing.  The dialog owns
// none of the lists; it only appends to the chosen and other lists.
//
// Screen mode lists each screen by its name unless its page is in true
// colour; base-object mode lists each base object that has a picture
// archive (a file name) by its name.  Entries not listed go to neither list.
#include <list>

#include "Platform/mfc/TypedList.h"
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/ListCtrl.h"
#include "Platform/ui/PictureControl.h"

class BaseObject;
class CompileScreen;

class CScreenSelect : public CDialog {
public:
    enum { IDD = 102 };
    // The controls of template 102.
    enum { IDC_SCREENLIST = 1001, IDC_SELALLSCREENS = 1004, IDC_UNSELALLSCREENS = 1005, IDC_COLORS = 1009 };
    // The bitmaps beside the "Colors" label: base objects, screens.
    enum { IDB_BASEOBJECTS = 1, IDB_SCREENS = 106 };
    enum Mode { kScreens = 0, kBaseObjects = 1 };

    using ScreenList = CList<CompileScreen*, CompileScreen*>;
    using ObjectList = CList<BaseObject*, BaseObject*>;

    // In screen mode the base-object lists are null, in base-object mode
    // the screen lists.
    CScreenSelect(ScreenList* screens, ScreenList* chosenScreens, ScreenList* otherScreens,
                  std::list<BaseObject*>* objects, ObjectList* chosenObjects, ObjectList* otherObjects, int mode,
                  CWnd* parent = nullptr);

    // Runs the dialog from the engine's resources: IDOK after "GO!",
    // IDCANCEL after "Cancel".
    INT_PTR DoModal() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelallscreens();
    void OnUnselallscreens();
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CStatic m_Colors;
    CListCtrl m_ScreenList;
    ScreenList* m_pScreens;
    ScreenList* m_pChosenScreens;
    ScreenList* m_pOtherScreens;
    std::list<BaseObject*>* m_pObjects;
    ObjectList* m_pChosenObjects;
    ObjectList* m_pOtherObjects;
    int m_nMode;
    CBitmap m_Bitmap;

private:
    // Whether the dialog lists the entry.
    static bool Listed(CompileScreen* screen);
    static bool Listed(BaseObject* object);
};

// The module the selection dialog's resources (dialog 102, bitmaps 1 and
// 106) are registered under; registers them at the first call.
HINSTANCE ScreenSelectResourceModule();
