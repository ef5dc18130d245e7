// Fuzz entry for the settings pages' page loader as the engine runs it: a
// settings page's scripts handed to the compiler face (IAnimCompilerPage)
// of an engine page of an authoring-engine project, in the loader's order:
// the string table (ParseStringTable), the page script (ParsePageObjects),
// the sequence script (ParseSequenceObjects), each parsed into the
// project's memory pool.  The input holds the three texts in that order,
// each ended by a zero byte, as the loader's texts end at their first zero
// byte; a text the input does not reach is not handed over, as the loader
// hands over no script it cannot read.  The page is closed and the project
// deleted afterwards, as after a settings page that was shown.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Interfaces/AnimPageServices.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// The texts of the input, at most three.
std::vector<std::string> PageLoaderTexts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts;
    const auto* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    while (start < size && texts.size() < 3) {
        std::size_t end = start;
        while (end < size && text[end] != '\0') ++end;
        texts.emplace_back(text + start, end - start);
        start = end + 1;
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> texts = PageLoaderTexts(data, size);
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    {
        fuzzsupport::FuzzProcess::InFolder inScratch(process.Folder().path());
        Project* project = new Project;
        DObject::UseMemoryPool(nullptr);
        auto* script = new DynaPage(nullptr);  // the project's
        project->AddPage(script);
        script->SetProject(project);
        Page* page = Page::CreatePage(nullptr, project, nullptr, 0, 0, 0, script, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
        auto* object = new COAnimPage(nullptr, page, false);
        object->AddRef();
        IAnimCompilerPage* compiler = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IAnimCompilerPage, reinterpret_cast<void**>(&compiler)))) {
            HRESULT (STDMETHODCALLTYPE IAnimCompilerPage::*const steps[])(const char*) = {
                &IAnimCompilerPage::ParseStringTable, &IAnimCompilerPage::ParsePageObjects,
                &IAnimCompilerPage::ParseSequenceObjects};
            for (std::size_t i = 0; i < texts.size(); ++i) static_cast<void>((compiler->*steps[i])(texts[i].c_str()));
            compiler->Release();
        }
        object->Release();
        page->Kill();
        ActiveObject::ClearFree();
        delete project;
    }
    process.Clear();
    return 0;
}
