#pragma once
// What the tests of object, group and cursor declarations share: a page of
// a project with a 640 x 480 screen and a script of its own, whose timers,
// callbacks and cursor settings a test reaches, and a project that knows a
// few small pictures by name.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace script_objects {

class ObjectsPage : public testing_pages::ScriptScreenPage {
public:
    explicit ObjectsPage(Project* project) : ScriptScreenPage(project, "Objects") {}
    ~ObjectsPage() override { m_timers.m_Callbacks.Clear(); }

    // One turn's timer check and callback delivery at the time.
    void Turn(DWORD now) {
        animSetTime(now);
        CheckTimers(now);
        if (m_timers.m_bCallbackTriggered.exchange(false)) m_timers.m_Callbacks.SetTriggered();
        m_timers.m_Callbacks.Deliver();
    }
    std::size_t TimerCount() const { return m_timers.m_Timers.size(); }
    // The sequence the page runs when the object dies (null for none).
    DynaSeq* KillSeqOf(ActiveObject* object) const {
        const auto found = m_content.m_ObjectKillSeqs.find(object);
        return found != m_content.m_ObjectKillSeqs.end() ? static_cast<DynaSeq*>(found->second) : nullptr;
    }

    // The cursor pictures of each role, and the hot spot.
    struct Cursors {
        std::string defaultName, button, rButton, rlButton, focus, current;
        short hotX, hotY;
        bool operator==(const Cursors&) const = default;
    };
    Cursors GetCursors() const {
        return {std::string(m_cursor.m_strDefaultCursor),
                std::string(m_cursor.m_strButtonCursor),
                std::string(m_cursor.m_strRButtonCursor),
                std::string(m_cursor.m_strRLButtonCursor),
                std::string(m_cursor.m_strFocusCursor),
                std::string(m_cursor.m_strCurrentCursor),
                m_cursor.m_nHotX,
                m_cursor.m_nHotY};
    }
};

inline std::ostream& operator<<(std::ostream& out, const ObjectsPage::Cursors& c) {
    return out << "default " << c.defaultName << ", button " << c.button << ", right " << c.rButton << ", right-left "
               << c.rlButton << ", focus " << c.focus << ", shown " << c.current << ", hot spot (" << c.hotX << ", "
               << c.hotY << ")";
}

// A project that knows 10 x 10 pictures of the given names.
class PicturesProject {
public:
    explicit PicturesProject(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto picture = std::make_unique<UniPicture>(10, 10, 1, 2, 3, 0);
            picture->SetName(name);
            project_->AddPicture(picture.get());
            pictures_.push_back(std::move(picture));
        }
    }
    ~PicturesProject() {
        for (auto& picture : pictures_) project_->RemovePicture(picture.get());
    }
    Project* get() const { return project_.get(); }

private:
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    std::vector<std::unique_ptr<UniPicture>> pictures_;
};

}  // namespace script_objects
