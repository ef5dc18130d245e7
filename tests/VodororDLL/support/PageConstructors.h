#pragma once
// The constructor a page-class library hands out for a page class: a new
// page of class T with the arguments Page::CreatePage passes.
#include "VodororDLL/runtime/pages/Page.h"

namespace testing_pages {

template <class T>
Page* ConstructPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
                    const char* param, Page** slot, Page* opener, TransformMatrix* placement, TransformMatrix* drag) {
    return new T(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

}  // namespace testing_pages
