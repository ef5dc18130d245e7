// What the host test asks of the stand-in library: a loaded project gets a
// main page "Main" of the scripted page class, whose first turn ends it with
// a given code, and forgets it again.  Loaded with the stand-ins, beside the
// engine library under test.
#include "VodororDLL/runtime/project/Project.h"
#include "fixtures/runtime/PageRunStandIn.h"

extern "C" {

__attribute__((visibility("default"))) void HostScriptMainPage(Project* project, int code) {
    doubles::PageRuns().pages["Main"] = [code](doubles::ScriptedPage& page, int) {
        page.End();
        return code;
    };
    doubles::PreparePages(*project);
}

__attribute__((visibility("default"))) void HostForgetPages() { doubles::PageRuns() = {}; }

}  // extern "C"
