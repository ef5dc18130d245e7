/*
 * Collects the names scripts use while they are parsed and looks them up later, when definitions
 * from other files are there too. A Scope installs a check in a thread-local pointer, Current()
 * hands it out, and Refer adds records to it. Resolve walks the records in order, asks Unresolved
 * for a message on each and passes the errors to Report. The helpers in the unnamed namespace look
 * names up or list them by kind; the lists serve only the hints, which Nearest picks by edit
 * distance. DefinitionsLost has to come before the Resolve it should influence, and Resolve before
 * the Scope ends.
 */
#include "VodororDLL/compiler/ReferenceCheck.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Sources/CObString.h"
#include "Sources/FilePath.h"
#include "VodororDLL/compiler/Parse.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/PageNames.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// One pointer per thread, so compiles on different threads record into separate checks. It is null
// while no Scope lives on the thread.
thread_local ReferenceCheck* t_currentReferenceCheck = nullptr;

using Names = std::vector<std::string>;

// The cast to unsigned char is needed: where char is signed, a letter above 127 is negative, and
// tolower is undefined for negative values other than EOF.
std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Letters added, dropped, changed or swapped (two neighbours), counted
// without regard to case; stops counting above `limit`.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
    const std::string x = Lower(a);
    const std::string y = Lower(b);
    // Each letter of difference in length costs at least one edit, so 'menu' against 'mainmenu' (4
    // apart) with limit 2 answers 3 without building the table. Past this test the full distance
    // is worked out and may itself be above the limit, so callers still compare the result with
    // it.
    if ((x.size() > y.size() ? x.size() - y.size() : y.size() - x.size()) > limit) return limit + 1;
    // d[i][j] is the distance between the first i letters of x and the first j of y. Row 0 and
    // column 0 stand for an empty text, where each letter has to be added or dropped.
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one slip. For 'ab' against 'ba' the line above gives
            // 2 at i = j = 2, and this one lowers it to d[0][0] + 1 = 1. The tests on i and j keep
            // the indexes i - 2 and j - 2 in range.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[x.size()][y.size()];
}

// ---- What the project holds, by kind ------------------------------------------

std::vector<BaseObject*> BaseObjectsOf(Project* project) {
    std::vector<BaseObject*> objects;
    for (BaseObject* object : *project->GetCollectionListPtr()) {
        // Null entries are dropped here, so the functions below use each pointer without a test.
        if (object != nullptr) objects.push_back(object);
    }
    return objects;
}

Names PageNamesOf(Project* project) {
    Names names;
    // Visits the project and then its master project, no further: at the master p differs from
    // project, and the step gives null.
    for (Project* p = project; p != nullptr; p = p == project ? p->GetMasterProject() : nullptr) {
        CObList* pages = p->GetPages();
        for (POSITION at = pages->GetHeadPosition(); at != nullptr;) {
            const auto* page = static_cast<DynaPage*>(pages->GetNext(at));
            if (page != nullptr && page->GetPageName() != nullptr && *page->GetPageName() != '\0') {
                names.emplace_back(page->GetPageName());
            }
        }
    }
    return names;
}

Names StringKeysOf(Project* project) {
    Names names;
    // Follows the whole chain of master projects, unlike the page names above. A key held by
    // several of them is listed several times, which does not change the hint, as Nearest keeps
    // the first of equals.
    for (Project* p = project; p != nullptr; p = p->GetMasterProject()) {
        for (const auto& entry : *p->GetLocStringListPtr()) names.push_back(entry.first);
    }
    return names;
}

Names BaseObjectNamesOf(Project* project) {
    Names names;
    for (BaseObject* object : BaseObjectsOf(project)) {
        if (object->GetName() != nullptr) names.emplace_back(object->GetName());
    }
    return names;
}

Names SequenceNamesOf(Project* project) {
    Names names;
    for (BaseObject* object : BaseObjectsOf(project)) {
        CObList* frames = object->GetFrameCtrls();
        for (POSITION at = frames->GetHeadPosition(); at != nullptr;) {
            const CString name = static_cast<FrameCtrl*>(frames->GetNext(at))->GetName();
            // The sequences AND forms make ("@0" ...) are named by no script.
            if (!name.IsEmpty() && name[0] != '@') names.emplace_back(static_cast<const char*>(name));
        }
    }
    return names;
}

Names PictureNamesOf(Project* project) {
    Names names;
    for (BaseObject* object : BaseObjectsOf(project)) {
        CObList* pictures = object->GetPictures();
        for (POSITION at = pictures->GetHeadPosition(); at != nullptr;) {
            const char* name = static_cast<ObjectPicture*>(pictures->GetNext(at))->GetName();
            if (name != nullptr) names.emplace_back(name);
        }
    }
    return names;
}

// Asks each object's own lookup and not SequenceNamesOf, which leaves out empty and '@' names. One
// object that knows the name is enough, whichever it is.
bool HasSequence(Project* project, const std::string& name) {
    for (BaseObject* object : BaseObjectsOf(project)) {
        if (object->Frames(name.c_str()) != nullptr) return true;
    }
    return false;
}

bool HasPicture(Project* project, const std::string& name) {
    for (BaseObject* object : BaseObjectsOf(project)) {
        if (object->Pic(name.c_str()) != nullptr) return true;
    }
    return false;
}

// Works for the page's different map types as long as the key converts to std::string. The map is
// dereferenced untested, so it must not be null.
template <typename Map>
void AddKeys(Names& names, const Map* map) {
    for (const auto& entry : *map) names.push_back(entry.first);
}

// The names of the declarations of a page list.
template <typename Declaration>
void AddListNames(Names& names, CObList* list) {
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        const auto* declaration = static_cast<Declaration*>(list->GetNext(at));
        if (declaration != nullptr && declaration->GetName() != nullptr) names.emplace_back(declaration->GetName());
    }
}

// Candidates for the hint of a page-local name. A null page, or a kind that is not declared on
// pages, gives an empty list and so no hint.
Names PageLocalNames(DynaPage* page, ReferenceCheck::Kind kind) {
    Names names;
    if (page == nullptr) return names;
    switch (kind) {
        case ReferenceCheck::Kind::kObject: AddKeys(names, page->QueryDynamicObjects()); break;
        case ReferenceCheck::Kind::kButton: AddKeys(names, page->QueryDynamicButtons()); break;
        // A text name may stand for either sort of field, so both maps are offered.
        case ReferenceCheck::Kind::kText:
            AddKeys(names, page->QueryDynamicTextFields());
            AddKeys(names, page->QueryDynamicFormattedTextFields());
            break;
        case ReferenceCheck::Kind::kEdit: AddKeys(names, page->QueryDynamicEdits()); break;
        case ReferenceCheck::Kind::kMenu: AddKeys(names, page->QueryDynamicMenus()); break;
        case ReferenceCheck::Kind::kDialog: AddListNames<DynaDialog>(names, page->QueryDynamicDialogs()); break;
        case ReferenceCheck::Kind::kRadio: AddListNames<DynaRadio>(names, page->QueryDynamicRadios()); break;
        case ReferenceCheck::Kind::kBubble: AddListNames<DynaBubble>(names, page->QueryDynamicBubbles()); break;
        default: break;
    }
    return names;
}

// A declaration of the page (or a super page) that a dialog, radio-group,
// menu or bubble command names.
struct PageDeclaration {
    bool found;
    const char* what;
    const char* keyword;
};

// Joins the lookup with the words the message needs. kBubble has no case of its own and takes the
// default, so only the four kinds that Unresolved passes may come here. Without a page nothing is
// found.
PageDeclaration DeclarationOf(DynaPage* page, ReferenceCheck::Kind kind, const std::string& name) {
    const char* n = name.c_str();
    switch (kind) {
        case ReferenceCheck::Kind::kDialog:
            return {page != nullptr && page->SearchDialog(n) != nullptr, "dialog", "DIALOG"};
        case ReferenceCheck::Kind::kRadio:
            return {page != nullptr && page->SearchRadio(n) != nullptr, "radio group", "RADIO"};
        case ReferenceCheck::Kind::kMenu: return {page != nullptr && page->SearchMenu(n) != nullptr, "menu", "MENU"};
        default: return {page != nullptr && page->SearchBubble(n) != nullptr, "bubble", "BUBBLE"};
    }
}

Names ProjectBubbleNames(Project* project) {
    Names names;
    CObList* bubbles = project->GetBubbles();
    // With no bubble list the position starts as null, so the loop body, which uses the list, does
    // not run.
    for (POSITION at = bubbles != nullptr ? bubbles->GetHeadPosition() : nullptr; at != nullptr;) {
        const auto* bubble = static_cast<Bubble*>(bubbles->GetNext(at));
        if (bubble != nullptr && bubble->GetName() != nullptr) names.emplace_back(bubble->GetName());
    }
    return names;
}

// The folders a file is looked for in, in order, as a person reads them.
std::string SearchedFolders(Project* project) {
    // The path list is appended in its own order, giving for example "the current folder, art,
    // art/masks". Without a FilePath only the first part remains.
    std::string folders = "the current folder";
    FilePath* path = project->GetFilePath();
    if (path != nullptr) {
        CObList* list = path->GetPathList();
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            const auto* folder = static_cast<CObString*>(list->GetNext(at));
            if (folder != nullptr) folders += ", " + Parse::DisplayName(static_cast<const char*>(*folder));
        }
    }
    return folders;
}

}  // namespace

ReferenceCheck* ReferenceCheck::Current() { return t_currentReferenceCheck; }

// The check is created before the thread's pointer is exchanged, following the order of the
// members, so if new throws the outer check stays installed. Keeping the outer pointer lets scopes
// nest: names recorded inside go to the inner check only.
ReferenceCheck::Scope::Scope(bool baseObjectFile)
    : m_pCheck(new ReferenceCheck), m_pOuter(std::exchange(t_currentReferenceCheck, nullptr)) {
    m_pCheck->m_bBaseObjectFile = baseObjectFile;
    t_currentReferenceCheck = m_pCheck;
}

// Scopes must end on the thread that made them and in reverse order, since each puts back the
// pointer it found. The pointer is reset before the delete, so Current() does not give out a
// deleted check. Records not yet resolved go with it, unreported.
ReferenceCheck::Scope::~Scope() {
    t_currentReferenceCheck = m_pOuter;
    delete m_pCheck;
}

void ReferenceCheck::Refer(Reference reference) {
    // Callers may pass an optional name untested. Names are not checked for repeats: one used on
    // two lines is kept twice and reported at both.
    if (reference.name.empty()) return;
    m_References.push_back(std::move(reference));
}

void ReferenceCheck::ReferPictureFiles(const char* script, int line, const std::string& picture, const char* file,
                                       const char* mask) {
    ReferenceCheck* check = Current();
    // Without an installed check, as for scripts compiled at run time, the call does nothing.
    if (check == nullptr || script == nullptr) return;
    const auto refer = [&](const char* name, const char* what) {
        if (name == nullptr || *name == '\0') return;
        Reference reference;
        reference.kind = Kind::kPictureFile;
        reference.name = name;
        // The keyword holds the role of the file here, and Unresolved starts its message with it:
        // "mask 'ball_m.bmp' for 'ball' not found ...".
        reference.keyword = what;
        reference.file = script;
        reference.line = line;
        reference.owner = picture;
        check->Refer(std::move(reference));
    };
    refer(file, "picture");
    // The same file twice: the picture file's own mask.
    if (file == nullptr || mask == nullptr || std::string(file) != mask) refer(mask, "mask");
}

std::string ReferenceCheck::At(const std::string& file, int line) {
    return Parse::DisplayName(file.c_str()) + ":" + std::to_string(line) + ": ";
}

std::string ReferenceCheck::Nearest(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        // A hint that repeats the name as written would tell the reader nothing.
        if (candidate == name) continue;
        // Ends the search at once, even when an earlier candidate was already close, and applies
        // to names of any length.
        if (Lower(candidate) == Lower(name)) return candidate;  // letter case only
        // Two slips in a name of six letters or more, one in a shorter one.
        const size_t limit = name.size() >= 6 ? 2 : (name.size() >= 3 ? 1 : 0);
        // Goes on to the next candidate and does not give up, because a later one may still differ
        // by letter case only.
        if (limit == 0) continue;
        const size_t distance = EditDistance(name, candidate, limit);
        // The strict comparison keeps the first of equally near candidates: for 'bal' (limit 1),
        // 'ball' and 'bat' are both 1 away and the one listed first wins. An empty best can safely
        // mean "none yet", since an empty candidate is at least 3 away from any name that gets
        // here, always over the limit.
        if (distance <= limit && (best.empty() || distance < bestDistance)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

std::string ReferenceCheck::Hint(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string nearest = Nearest(name, candidates);
    return nearest.empty() ? std::string() : " (did you mean '" + nearest + "'?)";
}

void ReferenceCheck::Report(const std::vector<std::string>& errors, bool dialogMode) {
    if (errors.empty()) return;
    std::string text;
    for (const std::string& error : errors) {
        // Counted one at a time, as the joined text below is shown only once however many errors
        // it holds.
        compiler_reports::CountError(error);
        if (!text.empty()) text += "\n";
        text += error;
    }
    compiler_reports::Show(text, dialogMode);
}

// An empty answer means the name resolves. Each case tries the lookup first and gathers candidates
// only after it fails. For 'strat' used by GOTO in a project with a page 'start' the answer is
// "unknown page 'strat' in GOTO (did you mean 'start'?)": one swap, within the limit of 1 for five
// letters.
std::string ReferenceCheck::Unresolved(const Reference& reference, Project* project, bool& warningOnly) const {
    warningOnly = false;
    const std::string& name = reference.name;
    const std::string quoted = "'" + name + "'";
    const std::string in = " in " + reference.keyword;
    switch (reference.kind) {
        case Kind::kPage:
            // The lookup takes the name as ScriptNameOf gives it, while the message and the hint
            // use it as the script wrote it.
            if (project->GetPage(page_scripts::ScriptNameOf(name.c_str())) != nullptr) return {};
            return "unknown page " + quoted + in + Hint(name, PageNamesOf(project));
        case Kind::kStringKey:
            if (project->GetLocString(name.c_str()) != nullptr) return {};
            return "unknown string key " + quoted + in + ": no string table has it" + Hint(name, StringKeysOf(project));
        case Kind::kBaseObject:
            if (project->GetBaseObject(name.c_str()) != nullptr) return {};
            return "unknown base object " + quoted + in + Hint(name, BaseObjectNamesOf(project));
        case Kind::kSequence:
            if (HasSequence(project, name)) return {};
            return "unknown sequence " + quoted + in + ": no base object of the project has it" +
                   Hint(name, SequenceNamesOf(project));
        case Kind::kPicture:
            if (HasPicture(project, name)) return {};
            // The one case that sets warningOnly; Resolve then prints the text and leaves it out
            // of its count.
            if (m_bBaseObjectFile) {
                // Another base object of the page that shows it may hold it.
                warningOnly = true;
                return "warning: picture " + quoted + in + " is not a picture of this base object" +
                       Hint(name, PictureNamesOf(project));
            }
            return "unknown picture " + quoted + in + ": no base object of the project has it" +
                   Hint(name, PictureNamesOf(project));
        case Kind::kPictureOrSequence: {
            if (HasPicture(project, name) || HasSequence(project, name)) return {};
            Names names = PictureNamesOf(project);
            const Names sequences = SequenceNamesOf(project);
            names.insert(names.end(), sequences.begin(), sequences.end());
            return "unknown picture or sequence " + quoted + in + ": no base object of the project has it" +
                   Hint(name, names);
        }
        case Kind::kCursor:
            if (project->GetCursor(name.c_str()) != nullptr) return {};
            return "unknown cursor " + quoted + in + ": the project file defines no such CURSOR";
        case Kind::kObject: {
            DynaPage* page = reference.page;
            if (page != nullptr && page->SearchObject(name.c_str()) != nullptr) return {};
            // The page's own objects come first, then sequences and pictures of the base objects,
            // so a reference without a page can still resolve here.
            if (HasSequence(project, name) || HasPicture(project, name)) return {};
            Names names = PageLocalNames(page, reference.kind);
            const Names sequences = SequenceNamesOf(project);
            // Sequences go after the page's objects, so at equal distance the hint names an object
            // of the page.
            names.insert(names.end(), sequences.begin(), sequences.end());
            return "unknown object " + quoted + in +
                   ": the page declares no such OBJECT and no base object has "
                   "such a sequence or picture" +
                   Hint(name, names);
        }
        case Kind::kButton:
            // A button has no fallback in the project: without a page the name counts as unknown.
            // The same holds for the text, edit, dialog, radio, menu and bubble cases below.
            if (reference.page != nullptr && reference.page->SearchButton(name.c_str()) != nullptr) return {};
            return "unknown button " + quoted + in + ": the page declares no such BUTTON" +
                   Hint(name, PageLocalNames(reference.page, reference.kind));
        case Kind::kText:
            if (reference.page != nullptr && (reference.page->SearchText(name.c_str()) != nullptr ||
                                              reference.page->SearchFormattedText(name.c_str()) != nullptr)) {
                return {};
            }
            return "unknown text " + quoted + in + ": the page declares no such TEXT or FORMATTEDTEXT" +
                   Hint(name, PageLocalNames(reference.page, reference.kind));
        case Kind::kEdit:
            if (reference.page != nullptr && (reference.page->SearchEdit(name.c_str()) != nullptr ||
                                              reference.page->SearchScrollList(name.c_str()) != nullptr)) {
                return {};
            }
            return "unknown edit field " + quoted + in + ": the page declares no such EDITTEXT or SCROLLLIST" +
                   Hint(name, PageLocalNames(reference.page, reference.kind));
        case Kind::kDialog:
        case Kind::kRadio:
        case Kind::kMenu:
        case Kind::kBubble: {
            const PageDeclaration declared = DeclarationOf(reference.page, reference.kind, name);
            if (declared.found) return {};
            return std::string("unknown ") + declared.what + " " + quoted + in + ": the page declares no such " +
                   declared.keyword + Hint(name, PageLocalNames(reference.page, reference.kind));
        }
        case Kind::kProjectBubble:
            if (project->SearchBubble(name.c_str()) != nullptr) return {};
            return "unknown bubble " + quoted + in + ": the project file builds no such BUBBLE" +
                   Hint(name, ProjectBubbleNames(project));
        case Kind::kPictureFile: {
            CString found;
            // Zero means the file was found; the path in `found` is not used. The message lists
            // the folders in place of a near name.
            if (project->SearchFile(name.c_str(), found) == 0) return {};
            return reference.keyword + " " + quoted + " for '" + reference.owner +
                   "' not found (looked in: " + SearchedFolders(project) + ")";
        }
    }
    // Every kind returns inside the switch, so this is reached only by a value outside the enum. A
    // new kind without a case would end here and pass as resolved.
    return {};
}

void ReferenceCheck::DefinitionsLost(Kind kind) {
    m_Lost.push_back(kind);
    // An object or a picture-or-sequence name may be met by a sequence, so it cannot be judged
    // once sequences are lost. Plain picture names are still checked. The list is not cleared, so
    // the kinds stay silent for each later Resolve of this check.
    if (kind == Kind::kSequence) {
        m_Lost.push_back(Kind::kPictureOrSequence);
        m_Lost.push_back(Kind::kObject);
    }
}

int ReferenceCheck::Resolve(Project* project, bool pagesRead, bool dialogMode) {
    // Without a project nothing is looked up, and the records stay for a later call.
    if (project == nullptr) return 0;
    std::vector<Reference> waiting;
    std::vector<std::string> errors;
    std::string warnings;
    for (Reference& reference : m_References) {
        // Tested before the lost kinds, so a page name is kept whatever else went wrong. With
        // pagesRead false, a page name, an unknown string key and a picture that earns only a
        // warning give a result of 1, and the page name alone stays recorded.
        if (reference.kind == Kind::kPage && !pagesRead) {
            waiting.push_back(std::move(reference));
            continue;
        }
        // Dropped without a message and not kept for a later call.
        if (std::find(m_Lost.begin(), m_Lost.end(), reference.kind) != m_Lost.end()) continue;
        bool warningOnly = false;
        const std::string text = Unresolved(reference, project, warningOnly);
        if (text.empty()) continue;
        if (warningOnly) {
            if (!warnings.empty()) warnings += "\n";
            warnings += At(reference.file, reference.line) + text;
        } else {
            errors.push_back(At(reference.file, reference.line) + text);
        }
    }
    // Done after the loop, which still runs over the old list. Everything but the waiting page
    // names is forgotten, so a second call does not report the same error again.
    m_References = std::move(waiting);
    // Warnings are printed in dialog mode too, apart from the errors, and do not add to the
    // result.
    if (!warnings.empty()) compiler_reports::Print(warnings);
    Report(errors, dialogMode);
    return static_cast<int>(errors.size());
}
