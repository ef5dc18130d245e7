// Fuzz entry for the five script grammars: the first byte chooses the
// grammar (its low seven bits, modulo 5), the rest is the script.
//   0: string table, into a project;
//   1: page script, into a page of a project;
//   2: sequence script, into a base object;
//   3: project file, 4: base-object file, each read into a project of its
//      own and compiled in console mode.
// With the first byte's high bit set, the string table, the page script and
// the sequence script are parsed as the engine parses a page's scripts at
// run time: in the project's memory pool (ParseInProjectPool), the
// sequences into a new base object of the project made in that pool; the
// two compiled files ignore the bit.
// Scripts name files, read in the scratch folder, which is current while a
// script runs and emptied afterwards.  The two compiled files also write
// what they name: those with a folder separator or a drive colon are passed
// over, so that every file written is a name in the scratch folder.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/BaseObjectFileParser.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ProjectFileParser.h"
#include "VodororDLL/compiler/ProjectPoolParse.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// Runs the parser over the text, messages on standard output; in the
// project's pool when one is given (`prepare` runs once it is selected).
void Run(Parse& parser, const std::string& text, Project* pool = nullptr, const std::function<void()>& prepare = {}) {
    parser.m_bErrorBox = 0;
    try {
        if (pool != nullptr) {
            static_cast<void>(ParseInProjectPool(parser, text.c_str(), pool, prepare));
        } else {
            parser.SetIStream(*new std::istringstream(text));
            static_cast<void>(parser.yyparse());
        }
    } catch (const CException&) {
        // Fatal scanner errors end the parse with an exception.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int grammar = (data[0] & 0x7F) % 5;
    const bool inPool = (data[0] & 0x80) != 0;
    if (grammar >= 3 && text.find_first_of("/\\:") != std::string::npos) return 0;
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    {
        fuzzsupport::FuzzProcess::InFolder inScratch(process.Folder().path());
        switch (grammar) {
            case 0: {
                Project* project = new Project;
                DObject::UseMemoryPool(nullptr);
                {
                    strings parser;
                    parser.SetProject(project);
                    Run(parser, text, inPool ? project : nullptr);
                }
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
                    Run(parser, text, inPool ? project : nullptr);
                }
                delete project;
                break;
            }
            case 2: {
                if (inPool) {
                    Project* project = new Project;
                    DObject::UseMemoryPool(nullptr);
                    {
                        // The base object is made once the pool is selected,
                        // and joins the project.
                        sequenzen parser;
                        Run(parser, text, project, [&] {
                            auto* object = new BaseObject;
                            project->AddBaseObject(object);
                            parser.SetBaseObject(object);
                        });
                    }
                    delete project;
                    break;
                }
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
