#pragma once
// The hook that removes temporary pictures: attached to a page's top
// collection, it collects the names of pictures that a page component added
// to the project (0x4002) and removes them from the project when the page
// goes away (0x4001) or on request (0x4003).
#include <deque>
#include <string>

#include "VodororDLL/widgets/hooks/COHook.h"

class Page;

class COPagePicRemoverHook : public COHook {
public:
    static constexpr unsigned kPageEnds = 0x4001;
    static constexpr unsigned kRegisterPicture = 0x4002;
    static constexpr unsigned kRemovePictures = 0x4003;

    COPagePicRemoverHook() = default;
    ~COPagePicRemoverHook() override;

    // 0x4002 (data: the picture's name) puts the name in front of the list;
    // 0x4001 and 0x4003 remove the listed pictures from the project of the
    // object's current page.  Those three are taken, others not.
    bool HandleEvent(CommonObjectBase* object, COEvent* event) override;

protected:
    // With a page that has a project and a screen: takes the names from the
    // front of the list until it is empty, and removes and destroys the
    // project's picture of each name for that screen (a name without picture
    // is dropped; a picture that is not in the project's pools belongs to a
    // screen and stays).  Otherwise the list stays as it is.
    void RemoveTempPics(Page* page);

    std::deque<std::string> m_TempPics;
};
