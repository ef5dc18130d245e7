// Compiling a page script and listing the screens the compiler builds for
// it (authoring build only).
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/CompileScreen.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/compiler/ReferenceCheck.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// Compiles a page's script file into the page and lists the screens the page can show. Compile
// finds the file through the project, runs the parser on this page and answers its error record.
// AddCSToList collects the base-object names of the super chain and the page, and BuildBOTree
// walks them depth first, keeping one decision for each name passed. At the end of the names
// AddLeafScreen turns the decisions into one CompileScreen and appends it to the caller's list.
constexpr const char* kDynaPageCompileChannel = "VodororDLL_Dynapage";
// Marks a name that offers no choice; AddLeafScreen keeps such names out of the screen's name.
constexpr const char* kPlainId = "@@SimpString";
// Shared by all language strings, so the language is chosen once for a screen however many of them
// the page has.
constexpr const char* kLanguageId = "@@Language";

}  // namespace

// The answer is the zeroed record when there is no file name, and also when the file is not found
// and showErrors is off; a caller can't tell these from a clean parse by the record alone.
Parse::PARSEERROR DynaPage::Compile(bool showErrors) {
    Parse::PARSEERROR error{};
    if (m_pFilename == nullptr) return error;

    CString path;
    if (m_pProject == nullptr || m_pProject->SearchFile(*m_pFilename, path) != 0) {
        CString message;
        message.Format("Page %s nicht gefunden",
                       static_cast<const char*>(m_strName.IsEmpty() ? CString(*m_pFilename) : m_strName));
        QVDebugMonitor(kDynaPageCompileChannel, "%s", static_cast<const char*>(message));
        // Counted before the throw below, so the error is in the count whether or not showErrors
        // is set.
        compiler_reports::CountError();
        if (showErrors) {
            VuzMessageBox(message, 0, 0);
            AfxThrowUserException();
        }
        compiler_reports::Print(static_cast<const char*>(message));
        return error;
    }

    pages parser;
    parser.m_bErrorBox = showErrors ? 1 : 0;
    parser.SetInfile(path, nullptr);
    parser.SetProject(m_pProject);
    parser.SetPage(this);
    if (parser.yyparse() != 0) {
        error = parser.GetLastError();
        CString message;
        message.Format("Parse-Fehler in Page %s\n", static_cast<const char*>(m_strName));
        QVDebugMonitor(kDynaPageCompileChannel, "%s", static_cast<const char*>(message));
        ReferenceCheck* check = ReferenceCheck::Current();
        if (check == nullptr) {
            if (!showErrors) compiler_reports::Write(static_cast<const char*>(message));
        } else if (m_strName.IsEmpty()) {
            // In a compile the parser's report is the one message.  A page
            // whose name was not read yet may be the one other pages name.
            check->DefinitionsLost(ReferenceCheck::Kind::kPage);
        }
    }
    return error;
}

void DynaPage::AddCSToList(CompileScreenList& screens) {
    if (m_pWYAFileName == nullptr) return;
    std::vector<SimpString*> names;
    QueryBaseObjects(names);
    // Without base objects there is nothing to combine: the page gets a single screen that carries
    // just the file name.
    if (names.empty()) {
        auto* screen = new CompileScreen;
        screen->SetFileName(m_pWYAFileName->Char(nullptr, nullptr));
        screens.AddTail(screen);
        return;
    }
    std::vector<Decision> decisions;
    BuildBOTree(screens, decisions, names, 0);
}

// On entry decisions holds one entry for each name before next. A choice of 2 followed by a
// language string with 3 languages gives 2 * 3 = 6 leaves, and the same choice named twice gives
// 2, not 4, since the second follows the first.
void DynaPage::BuildBOTree(CompileScreenList& screens, std::vector<Decision>& decisions,
                           const std::vector<SimpString*>& names, size_t next) {
    if (next == names.size()) {
        AddLeafScreen(screens, decisions);
        return;
    }
    SimpString* name = names[next];
    // Takes the decision for this name, goes on with the next name, and
    // takes the decision back.
    const auto decide = [&](Decision decision) {
        decisions.push_back(std::move(decision));
        BuildBOTree(screens, decisions, names, next + 1);
        decisions.pop_back();
    };
    // Finds the first decision with this id, which is the one that holds the real index; repeats
    // further on are stored with index 0.
    const auto earlier = [&](const CString& id) -> const Decision* {
        for (const Decision& decision : decisions) {
            if (decision.choiceId == id) return &decision;
        }
        return nullptr;
    };

    switch (name->GetStringKind()) {
        case SimpString::kProc:
            QVDebugMonitor(kDynaPageCompileChannel, "BuildBOTree - can't handle ProcString's!");
            VuzMessageBox("DynaPage::BuildBOTree - can't handle ProcString's!", 0, 0);
            // The throw leaves the function, so control does not run on into the next case.
            AfxThrowNotSupportedException();
        case SimpString::kProcChoice: {
            auto* choice = static_cast<ProcChoiceString*>(name);
            const CString id = choice->GetChoiceID();
            if (const Decision* decided = earlier(id)) {
                // Takes the entry at the index already chosen. Stored as choice 0 of 1, it adds
                // nothing to the index AddLeafScreen computes and leaves its factor alone. The new
                // decision is built before decide grows the vector that decided points into.
                decide({id, choice->GetChoice(decided->chosenIndex, nullptr), 0, 1});
                return;
            }
            const int count = choice->GetNumberOfChoices();
            // With a count of 0 the recursion stops here and no screen is made along this branch.
            for (int index = 0; index < count; ++index) {
                decide({id, choice->GetChoice(index, nullptr), index, count});
            }
            return;
        }
        case SimpString::kLoc: {
            auto* language = static_cast<LocString*>(name);
            if (const Decision* decided = earlier(kLanguageId)) {
                decide({kLanguageId, language->GetChoice(decided->chosenIndex), 0, 1});
                return;
            }
            const int count = language->GetNumberOfChoices();
            for (int index = 0; index < count; ++index) {
                decide({kLanguageId, language->GetChoice(index), index, count});
            }
            return;
        }
        default: decide({kPlainId, name->Char(nullptr, nullptr), 0, 1}); return;
    }
}

void DynaPage::AddLeafScreen(CompileScreenList& screens, const std::vector<Decision>& decisions) {
    // Page "Main" with the choices "a" and "b" becomes "Main[a, b]"; with plain names alone it
    // becomes "Main[]".
    CString screenName = m_strName + "[";
    bool first = true;
    for (const Decision& decision : decisions) {
        if (decision.choiceId == kPlainId) continue;
        if (!first) screenName += ", ";
        screenName += decision.chosenValue;
        first = false;
    }
    screenName += "]";

    auto* screen = new CompileScreen;
    // Until it is in the list the screen belongs to this method, so a throw on the way has to
    // delete it.
    try {
        screen->SetName(screenName);
        int index = 0;
        int factor = 1;
        for (const Decision& decision : decisions) {
            // An empty value adds no base object to the screen, but its decision still counts in
            // the index below.
            if (!decision.chosenValue.IsEmpty()) {
                BaseObject* object = m_pProject != nullptr ? m_pProject->Baseobjects(decision.chosenValue) : nullptr;
                if (object == nullptr) {
                    CString message;
                    message.Format("BaseObject %s not found!", static_cast<const char*>(decision.chosenValue));
                    QVDebugMonitor(kDynaPageCompileChannel, "%s", static_cast<const char*>(message));
                    VuzMessageBox(message, 0, 0);
                    AfxThrowUserException();
                }
                screen->AddBaseObject(object);
            }
            // Numbers the combinations with the first choice running fastest. For choices of 2 and
            // 3 with indices 1 and 2 chosen, the index is 1 + 2 * 2 = 5, the last of the six from
            // 0 to 5.
            index += decision.chosenIndex * factor;
            factor *= decision.numberOfChoices;
        }
        screen->SetDynaPage(this);
        // The screen file follows the same combination: a choice or language string is asked for
        // the entry at the computed index, and another kind gives one name for all screens.
        switch (m_pWYAFileName->GetStringKind()) {
            case SimpString::kProcChoice:
                screen->SetFileName(static_cast<ProcChoiceString*>(m_pWYAFileName)->GetChoice(index, nullptr));
                break;
            case SimpString::kLoc:
                screen->SetFileName(static_cast<LocString*>(m_pWYAFileName)->GetChoice(index));
                break;
            default: screen->SetFileName(m_pWYAFileName->Char(nullptr, nullptr)); break;
        }
    } catch (...) {
        delete screen;
        throw;
    }
    screens.AddTail(screen);
}
