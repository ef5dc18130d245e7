#pragma once
// The table of pages shown in a window of their own (menus, palettes,
// dialogs, progress bars, previews) instead of in the engine window, keyed by
// the page's name.  A page asks it when it is created; a listed page gets a
// window of its own framed as its row says.
//
// The table is filled and read on the page thread only, so it takes no lock.
#include <list>

#include "Sources/WyString.h"

class WinWinPages {
public:
    // One row of the table.
    struct PageInfo {
        PageInfo(const char* name, int left, int bottom, int right, int top, bool child, int border, bool dropTarget);
        PageInfo(const PageInfo& other) = default;
        ~PageInfo() = default;

        WyString m_name;  // the page name without its trailing "Page"
        // The strips of the page's screen that lie outside its window, in
        // pixels: the window shows the screen from (left, top) on and is
        // smaller than the screen by left + right and top + bottom.
        int m_left;
        int m_bottom;
        int m_right;
        int m_top;
        bool m_bChild;       // a child window of the parent page's window, not a pop-up
        int m_border;        // 0 no frame, 1 one grey rectangle, 2 two nested 3-D rectangles
        bool m_bDropTarget;  // takes drag-and-drop itself instead of passing it to its parent page
    };

    WinWinPages() = delete;

    // Fills the table once; nothing when it is filled.  The first call also
    // switches window pages on for the rest of the process.
    static void Initialize();

    // Looks a page up by its full name ("WinMenuPage"): the last four
    // characters are dropped and the rest is compared with the rows' names
    // without regard to case, in table order.  At the first match the row's
    // values go to the outputs that are not null and the answer is whether
    // window pages are on.  "StartUpScreenPage", "AutoUnion" and
    // "toolbarPage" (exactly so written) and a null name are never window
    // pages.  Fills the table when it is not filled.
    static bool GetPageInfo(const char* pageName, int* left, int* bottom, int* right, int* top, bool* child,
                            int* border, bool* dropTarget);

    // Empties the table; the next lookup fills it again.
    static void Cleanup();

    // The rows, in table order (empty while the table is not filled).
    static const std::list<PageInfo>& GetPageInfoList() noexcept { return s_PageInfoList; }

    // Whether window pages are on: set by the first Initialize, never reset.
    // The context menus read it too.
    static bool IsActive() noexcept { return s_bWinWinPagesActive; }

private:
    static void AddPage(const char* name, int left, int bottom, int right, int top, bool child, int border,
                        bool dropTarget);

    static std::list<PageInfo> s_PageInfoList;
    static bool s_bPageInfoListInitialized;
    static bool s_bAlreadyAsked;
    static bool s_bWinWinPagesActive;
};
