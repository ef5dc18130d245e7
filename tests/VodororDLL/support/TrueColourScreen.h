#pragma once
// A true-colour screen with its back buffer, as activation makes it: of
// 64 x 64 pixels on a page or on none, or of a given size.
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace testing_screens {

class TrueColourScreen : public LiveScreen16M {
public:
    explicit TrueColourScreen(Page* page = nullptr) : TrueColourScreen(64, 64, page) {}
    TrueColourScreen(long width, long height, Page* page = nullptr) : LiveScreen16M(nullptr, width, height, page) {
        AllocateBitmap();
    }
};

}  // namespace testing_screens
