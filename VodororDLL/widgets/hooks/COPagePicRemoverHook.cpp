#include "VodororDLL/widgets/hooks/COPagePicRemoverHook.h"

#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/widgets/base/CommonObject.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// True when the picture is in the project's pool (or its master's): only
// those are the project's own; a picture of a screen found by the same name
// belongs to its screen.  The pools change on the page thread, which runs
// this.
bool InPool(Project* project, Picture* picture) {
    for (Project* owner = project; owner != nullptr; owner = owner == project ? project->GetMasterProject() : nullptr) {
        for (const auto& entry : *owner->GetPicturePool()) {
            if (entry.second == picture) return true;
        }
    }
    return false;
}

}  // namespace

COPagePicRemoverHook::~COPagePicRemoverHook() = default;

bool COPagePicRemoverHook::HandleEvent(CommonObjectBase* object, COEvent* event) {
    switch (event->message) {
        case kRegisterPicture: {
            const auto* name = static_cast<const char*>(event->GetData());
            if (name != nullptr) m_TempPics.emplace_front(name);
            return true;
        }
        case kPageEnds:
        case kRemovePictures: {
            CommonObject* widget = object != nullptr ? object->CastIfCommonObject() : nullptr;
            RemoveTempPics(widget != nullptr ? widget->GetCurrentPage() : nullptr);
            return true;
        }
        default: return false;
    }
}

void COPagePicRemoverHook::RemoveTempPics(Page* page) {
    if (page == nullptr) return;
    Project* project = page->GetProject();
    LiveScreen* screen = page->GetScreen();
    if (project == nullptr || screen == nullptr) return;
    while (!m_TempPics.empty()) {
        const std::string name = std::move(m_TempPics.front());
        m_TempPics.pop_front();
        Picture* picture = project->Pic(name.c_str(), screen);
        if (picture != nullptr && InPool(project, picture)) {
            project->RemovePicture(picture);
            delete picture;
        }
    }
}
