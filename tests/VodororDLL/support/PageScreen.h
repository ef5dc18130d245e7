#pragma once
// A screen made by a test: the screen of a page, with base objects the test
// enters and a back buffer it hands over.
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace testing_screens {

class PageScreen : public LiveScreen {
public:
    explicit PageScreen(Page* page) { m_pPage = page; }
    void Load(BaseObject* object) { m_BaseObjects.AddTail(object); }
    // Gives the screen a back buffer, which it owns.
    void UseBuffer(BitmapPicture* buffer) { m_pBitmap = buffer; }
};

}  // namespace testing_screens
