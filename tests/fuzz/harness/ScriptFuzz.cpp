// Fuzz entry for the five script grammars: the first byte chooses the
// grammar, the rest is the script.
//   0: string table, into a project;
//   1: page script, into a page of a project;
//   2: sequence script, into a base object;
//   3: project file, 4: base-object file, each read into a project of its
//      own and compiled in console mode.
// Scripts name files, read in the scratch folder, which is current while a
// script runs and emptied afterwards.  The two compiled files also write
// what they name: those with a folder separator or a drive colon are passed
// over, so that every file written is a name in the scratch folder.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/BaseObjectFileParser.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ProjectFileParser.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// Runs the parser over the text, messages on standard output.
void Run(Parse& parser, const std::string& text) {
    parser.m_bErrorBox = 0;
    parser.SetIStream(*new std::istringstream(text));
    try {
        static_cast<void>(parser.yyparse());
    } catch (const CException&) {
        // Fatal scanner errors end the parse with an exception.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int grammar = data[0] % 5;
    if (grammar >= 3 && text.find_first_of("/\\:") != std::string::npos) return 0;
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    {
        fuzzsupport::FuzzProcess::InFolder inScratch(process.Folder().path());
        switch (grammar) {
            case 0: {
                Project* project = new Project;
                DObject::UseMemoryPool(nullptr);
                strings parser;
                parser.SetProject(project);
                Run(parser, text);
                delete project;
                break;
            }
            case 1: {
                Project* project = new Project;
                DObject::UseMemoryPool(nullptr);
                auto* page = new DynaPage(nullptr);  // the project's
                project->AddPage(page);
                page->SetProject(project);
                {
                    pages parser;
                    parser.SetProject(project);
                    parser.SetPage(page);
                    Run(parser, text);
                }
                delete project;
                break;
            }
            case 2: {
                BaseObject object{"Hero"};
                sequenzen parser;
                parser.SetBaseObject(&object);
                Run(parser, text);
                break;
            }
            case 3: {
                projekte parser;
                Run(parser, text);
                break;
            }
            default: {
                basisobjekte parser;
                Run(parser, text);
                break;
            }
        }
    }
    process.Clear();
    return 0;
}
