/*
 * Composes the three state pictures of a scroll thumb from end and middle pieces and shows them
 * through the page button. The constructor creates the pictures and hands them to the button.
 * Later width or height calls go to BuildThumbs, which fetches each state's pieces and composes
 * them into those same pictures, so the button never needs new pointers. The pictures are owned
 * here and have to outlive the button that shows them.
 */
#include "VodororDLL/widgets/scroll/CommonObjectFocusScroller.h"

#include <algorithm>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"

CommonObjectFocusScroller::CommonObjectFocusScroller(CommonObjectEventManager* manager, bool horizontal, bool vertical,
                                                     WyString buttonName, LONG notifyID, const char* inactiveFirst,
                                                     const char* inactiveMiddle, const char* inactiveLast,
                                                     const char* activeFirst, const char* activeMiddle,
                                                     const char* activeLast, const char* focusFirst,
                                                     const char* focusMiddle, const char* focusLast, LONG notifyID2)
    : CommonObjectScroller(manager, horizontal, vertical, buttonName, notifyID, nullptr, nullptr, nullptr, notifyID2) {
    const char* const names[kStates][3] = {{inactiveFirst, inactiveMiddle, inactiveLast},
                                           {activeFirst, activeMiddle, activeLast},
                                           {focusFirst, focusMiddle, focusLast}};
    for (int state = 0; state < kStates; ++state) {
        for (int piece = 0; piece < 3; ++piece)
            m_Names[state][piece] = names[state][piece] != nullptr ? names[state][piece] : "";
    }
    OnButton* button = GetOnButton();
    // Without a button or a page the pictures stay null, which BuildThumbs tests before it touches
    // them.
    if (button == nullptr || GetCurrentPage() == nullptr) return;
    for (PDibPicture*& thumb : m_pThumbs) thumb = new PDibPicture(24, 0, 0, 1, 1);
    button->SetPictures(OnButton::Normal, nullptr, m_pThumbs[0], m_pThumbs[1], nullptr, nullptr, m_pThumbs[2], nullptr);
}

CommonObjectFocusScroller::~CommonObjectFocusScroller() {
    // The button shows the pictures until it goes.
    KillObject();
    // Pictures that were never created are null, and deleting null does nothing.
    for (PDibPicture* thumb : m_pThumbs) delete thumb;
}

int CommonObjectFocusScroller::BuildThumbs(bool horizontal, int length) {
    const int current = horizontal ? GetWidth() : GetHeight();
    if (GetCurrentPage() == nullptr || m_pThumbs[0] == nullptr) return current;
    // A negative length clears the pictures and answers 0, whereas a length of 0 still composes
    // the two ends without a middle.
    if (length < 0) {
        for (PDibPicture* thumb : m_pThumbs) Empty(thumb);
        return 0;
    }
    int built = current;
    for (int state = 0; state < kStates; ++state) {
        Picture* first = Piece(m_Names[state][0]);
        Picture* middle = Piece(m_Names[state][1]);
        Picture* last = Piece(m_Names[state][2]);
        if (first == nullptr || middle == nullptr || last == nullptr) return current;
        // With ends of 10 together, a tile of 4 and a length of 31, (31 - 10) / 4 gives 5 tiles
        // and a thumb of 30. A length of 8 gives no tiles, so the ends alone make it 10.
        const int ends = horizontal ? first->GetXSize() + last->GetXSize() : first->GetYSize() + last->GetYSize();
        const int tile = horizontal ? middle->GetXSize() : middle->GetYSize();
        // Never longer than asked (unless the ends are), in whole tiles.
        const int tiles = tile == 0 ? 0 : std::max(0, (length - ends) / tile);
        built = Compose(m_pThumbs[state], horizontal, first, middle, last, tiles);
        m_pThumbs[state]->SetChanged();
    }
    return built;
}

int CommonObjectFocusScroller::SetScrollerWidth(int length) { return BuildThumbs(true, length); }

int CommonObjectFocusScroller::SetScrollerHeight(int length) { return BuildThumbs(false, length); }
