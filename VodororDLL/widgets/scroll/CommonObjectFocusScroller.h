#pragma once
// A scroll thumb with three state pictures (inactive, active, focus), each
// built from its own first end, middle and last end pieces; the page button
// shows them by its state.
#include "VodororDLL/widgets/scroll/CommonObjectScroller.h"

class CommonObjectFocusScroller : public CommonObjectScroller {
public:
    // The nine names come as the inactive, the active and the focus triple,
    // each (first end, middle, last end).  The pictures stay empty until the
    // first SetScrollerWidth or SetScrollerHeight.
    CommonObjectFocusScroller(CommonObjectEventManager* manager, bool horizontal, bool vertical, WyString buttonName,
                              LONG notifyID, const char* inactiveFirst, const char* inactiveMiddle,
                              const char* inactiveLast, const char* activeFirst, const char* activeMiddle,
                              const char* activeLast, const char* focusFirst, const char* focusMiddle,
                              const char* focusLast, LONG notifyID2);
    // Removes the button, then frees the pictures.
    ~CommonObjectFocusScroller() override;

    // Rebuild the three pictures at most `length` long, in whole tiles;
    // answer the focus picture's length (see CommonObjectScroller).
    int SetScrollerWidth(int length) override;
    int SetScrollerHeight(int length) override;

private:
    static constexpr int kStates = 3;  // inactive, active, focus

    int BuildThumbs(bool horizontal, int length);

    WyString m_Names[kStates][3];
    PDibPicture* m_pThumbs[kStates] = {};
};
