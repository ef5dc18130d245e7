// Loading a CAS project archive of 1,000 compiled page scripts with 50
// declarations each: per page 10 objects, 10 buttons and 10 edit fields
// (name maps), 10 dialogs and 10 groups (lists), each a named declaration
// whose name is pooled; every page names its class, component and super
// page (the previous page, a reference), carries its size, colours and key
// set, twelve empty sequence slots and a reference to its project.  Each
// iteration loads as the loader does: reset the class versions, read the
// project (its creation selects a fresh memory pool, from which everything
// read is carved), select no pool.  Deleting the project is not timed.
//
// The peer: Boost.Serialization loading the same graph from a binary archive
// in memory: 1,000 pages with the same scalar fields and std::string names,
// three std::maps and two std::lists of polymorphic declaration pointers
// with std::string names, twelve null sequence pointers, the super page and
// the project as tracked pointers (Boost's object tracking stands for the
// MFC archive's object map).
//
// Before timing, each benchmark stops with an error unless both archives
// read back the same pages: each page described as one line (names, size,
// key set, super page, the declarations' names, the sequences set), the
// engine's from the loaded declarations, Boost's from its graph.
//
// BM_PageArchiveRatio loads both in turn (alternating) and reports the
// median engine time as a percentage of Boost's (`Engine_pct_Boost`).
#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <list>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "bench/support/BoostArchive.h"
#include "bench/support/ProjectTestAccess.h"
#include "bench/support/SummaryCompare.h"
#include "bench/support/WorkMismatch.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kPages = 1000;
constexpr int kPerKind = 10;
// Five kinds of ten make 50 per page, so one load counts as 1000 * 50 = 50000 items in the
// benchmarks' rates.
constexpr int kDeclarationsPerPage = 5 * kPerKind;

std::string PageName(int page) { return "Page" + std::to_string(page); }
// The declarations of every page share their names (kind and number), as
// pages built from one template do; the pool writes each name once.
std::string DeclarationName(const char* kind, int i) { return std::string(kind) + std::to_string(i); }

// ---- The engine's archive --------------------------------------------------------

Project* BuildProject() {
    auto* project = new Project;
    project->SetName("PageBench");
    for (int p = 0; p < kPages; ++p) {
        auto* page = new DynaPage(PageName(p).c_str());
        page->SetProject(project);
        page->SetClassName("BenchPage");
        page->AddComponent("{5A17C0DE-0000-4000-8000-00000000BE0C}");
        page->SetSize(800, 600);
        page->SetColRGB(10, 20, 30);
        page->SetKeySet(1);
        // Page0 has no super page; Page1 names Page0 and so on, a chain through all the pages.
        // Just the name is set here, and the loop after this one resolves it once the project
        // holds every page.
        if (p > 0) page->SetSuperPageName(PageName(p - 1).c_str());
        for (int i = 0; i < kPerKind; ++i) {
            page->AddObject(new DynaObject(DeclarationName("Object", i).c_str()));
            page->AddButton(new DynaButton_Scripted(DeclarationName("Button", i).c_str()));
            page->AddEdit(new DynaEdit(DeclarationName("Edit", i).c_str()));
            page->AddDialog(new DynaDialog(DeclarationName("Dialog", i).c_str()));
            page->AddGroup(new DynaGroup(DeclarationName("Group", i).c_str()));
        }
        project->AddPage(page);
    }
    // The super pages are resolved before a compact archive is written.
    for (POSITION pos = project->GetPages()->GetHeadPosition(); pos != nullptr;) {
        // GetNext returns the current page and moves pos on, so the loop header needs no step.
        static_cast<DynaPage*>(project->GetPages()->GetNext(pos))->SaveMemory();
    }
    // Making the project selected a memory pool; it is deselected here so that later work does not
    // go on using it.
    DObject::UseMemoryPool(nullptr);
    return project;
}

Bytes SaveCompact(Project& project) {
    // Compact mode is switched on for this one write and off again below, so the project leaves
    // the function in its ordinary mode.
    ProjectTestAccess::SetCAS(project, 1);
    // Load makes the same reset before reading, so storing and loading both begin from fresh class
    // versions.
    SerialInit::ResetVersion();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar << static_cast<const CObject*>(&project);
        // Closing flushes what is still in the 4096-byte buffer into the file; the length taken
        // below would be short without it.
        ar.Close();
    }
    ProjectTestAccess::SetCAS(project, 0);
    DObject::SetMemSaved(0);
    // The length is read first, since Detach empties the memory file.
    const DWORD length = file.GetLength();
    // Detach hands the file's buffer to the caller. It comes from the C heap, so it is released
    // with std::free once copied, not with delete.
    BYTE* bytes = file.Detach();
    Bytes out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

Project* Load(Bytes& archive) {
    SerialInit::ResetVersion();
    // The file is attached straight to the vector's bytes without copying them, which is why the
    // parameter is not const and why the vector must stay unchanged while loading.
    CMemFile file(archive.data(), static_cast<UINT>(archive.size()));
    CArchive ar(&file, CArchive::load, 65536);
    Project* project = nullptr;
    // Creates the Project and everything it holds. The caller owns the result and deletes it; a
    // damaged archive raises an exception, which the Archives constructor turns into an error
    // text.
    ar >> project;
    ar.Close();
    DObject::SetMemSaved(0);
    DObject::UseMemoryPool(nullptr);
    return project;
}

bool LoadedWhole(Project* project) {
    // The count is tested first because GetTail needs a list that is not empty.
    if (project == nullptr || project->GetPages()->GetCount() != kPages) return false;
    // A spot check of the page read last: it must be Page999 with super page Page998, ten objects,
    // ten groups and a dialog named Dialog9. The full comparison is left to Describe.
    auto* last = static_cast<DynaPage*>(project->GetPages()->GetTail());
    return last->IsNamed(PageName(kPages - 1).c_str()) && last->QueryDynamicObjects()->size() == kPerKind &&
           last->QueryDynamicGroups()->GetCount() == kPerKind && last->GetSuperPage() != nullptr &&
           last->GetSuperPage()->IsNamed(PageName(kPages - 2).c_str()) &&
           last->SearchDialog(DeclarationName("Dialog", kPerKind - 1).c_str()) != nullptr;
}

// A page as the pair compares it: name, class, component, size, key set,
// super page, then the declarations' names by kind and the number of
// sequences set.
std::string DescribePage(const std::string& name, const std::string& className, const std::string& component,
                         long width, long height, int keySet, const std::string& super,
                         const std::vector<std::vector<std::string>>& declarations, int sequences) {
    // Both sides build their lines here, so equal pages give equal text. The second page begins
    // "Page1 class BenchPage", then come the component, "size 800x600 keys 1 super Page0", five
    // bracketed lists and "sequences 0".
    std::string line = name + " class " + className + " component " + component + " size " + std::to_string(width) +
                       "x" + std::to_string(height) + " keys " + std::to_string(keySet) + " super " + super;
    for (const auto& names : declarations) {
        // The brackets are written for an empty kind too, so names cannot slip unnoticed from one
        // kind into the next.
        line += " [";
        for (const std::string& n : names) line += n + ",";
        line += "]";
    }
    return line + " sequences " + std::to_string(sequences);
}

// Returns the names in the map's own order without sorting them. The lines of the two sides can
// match only if both maps iterate their names in the same order.
template <class Map>
std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

// The cast is unchecked: Declaration must be the class the list really holds. Names come out in
// list order, so a changed order counts as a difference.
template <class Declaration>
std::vector<std::string> ListNames(const CObList& list) {
    std::vector<std::string> names;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        names.emplace_back(static_cast<Declaration*>(list.GetNext(pos))->GetName());
    return names;
}

std::vector<std::string> Describe(Project* project) {
    std::vector<std::string> lines;
    // A null project gives no lines at all, and the caller need not test for it.
    if (project == nullptr) return lines;
    for (POSITION pos = project->GetPages()->GetHeadPosition(); pos != nullptr;) {
        auto* page = static_cast<DynaPage*>(project->GetPages()->GetNext(pos));
        const DynaSeq* sequences[] = {
            page->GetInitSequence(),        page->GetPostInitSequence(),     page->GetReinitSequence(),
            page->GetFocusSequence(),       page->GetNoFocusSequence(),      page->GetClickSequence(),
            page->GetRClickSequence(),      page->GetCancelClickSequence(),  page->GetCancelRClickSequence(),
            page->GetDoubleClickSequence(), page->GetRDoubleClickSequence(), page->GetKeySequence()};
        // Counts the slots that are set without saying which. BuildProject sets none, so the
        // expected number is 0.
        int set = 0;
        for (const DynaSeq* sequence : sequences) set += sequence != nullptr ? 1 : 0;
        DynaPage* super = page->GetSuperPage();
        // A page whose project reference does not lead back to the loaded project gets a suffix,
        // so a wrongly restored reference shows up as a text difference.
        lines.push_back(
            DescribePage(page->GetPageName(), page->GetClassNameA(), page->GetComponentName(), page->GetXSize(),
                         page->GetYSize(), page->GetKeySet(), super == nullptr ? "-" : super->GetPageName(),
                         {Keys(*page->QueryDynamicObjects()), Keys(*page->QueryDynamicButtons()),
                          Keys(*page->QueryDynamicEdits()), ListNames<DynaDialog>(*page->QueryDynamicDialogs()),
                          ListNames<DynaGroup>(*page->QueryDynamicGroups())},
                         set) +
            (page->GetProject() == project ? "" : " (another project)"));
    }
    return lines;
}

// ---- The peer --------------------------------------------------------------------

namespace peer {

class Declaration {
public:
    // Boost default-constructs an object before it reads the members into it, so the serialized
    // classes need this constructor.
    Declaration() = default;
    explicit Declaration(std::string name) : name_(std::move(name)) {}
    // Makes the class polymorphic: Boost needs that to find the real type behind a Declaration
    // pointer, and Page deletes its declarations through such pointers.
    virtual ~Declaration() = default;
    const std::string& Name() const { return name_; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // The & operator writes to a saving archive and reads from a loading one, so one function
        // defines both directions and they cannot drift apart.
        ar& name_;
    }
    std::string name_;
};

// The number serves just to make five distinct types with the same content, so that Boost has to
// tell the declarations apart by class.
template <int Kind>
class Named : public Declaration {
public:
    Named() = default;
    explicit Named(std::string name) : Declaration(std::move(name)) {}

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // Going through base_object, and not a plain cast, tells Boost that the two classes are
        // related, which it needs to load a derived object through a base pointer.
        ar& boost::serialization::base_object<Declaration>(*this);
    }
};
using Object = Named<0>;
using Button = Named<1>;
using Edit = Named<2>;
using Dialog = Named<3>;
using Group = Named<4>;

// Has no content because the slots stay null in this graph; Boost still needs a serializable type
// to handle the pointers.
class Sequence {
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive&, unsigned) {}
};

class Project;

class Page {
public:
    Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    // A page owns its declarations alone. The super page and the project are references and must
    // not be deleted here; the sequence pointers are null.
    ~Page() {
        for (auto* map : {&objects, &buttons, &edits}) {
            for (auto& entry : *map) delete entry.second;
        }
        for (auto* list : {&dialogs, &groups}) {
            for (Declaration* declaration : *list) delete declaration;
        }
    }

    std::string name, className, component;
    // The defaults differ from what Build sets (800 x 600, key set 1), so a size or key set that
    // was not loaded would show in the page's line.
    short width = 640, height = 480;
    unsigned char red = 0, green = 0, blue = 0, keySet = 255;
    // The name is stored both as the map key and inside the declaration, and the archive carries
    // both strings.
    std::map<std::string, Declaration*> objects, buttons, edits;
    std::list<Declaration*> dialogs, groups;
    std::array<Sequence*, 12> sequences{};
    Page* super = nullptr;
    Project* project = nullptr;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // The declarations are reached through base pointers, so Boost must be told of the derived
        // classes or it throws on meeting one. The order of registration gives them their numbers,
        // so it must be the same for saving and loading.
        ar.template register_type<Object>();
        ar.template register_type<Button>();
        ar.template register_type<Edit>();
        ar.template register_type<Dialog>();
        ar.template register_type<Group>();
        ar& objects& buttons& edits& dialogs& groups;
        for (Sequence*& sequence : sequences) ar& sequence;
        // The order of the fields is the archive's format. Pages are written from the front of the
        // list, so a page's super page has already been written when it is met here and becomes a
        // reference, which avoids recursing down a chain of 1000 pages.
        ar& component& width& height& red& green& blue& super& keySet& className& project& name;
    }
};

class Project {
public:
    Project() = default;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    ~Project() {
        // The project owns its pages. They may go front to back although later pages point at
        // earlier ones, because Page's destructor does not follow super.
        for (Page* page : pages) delete page;
    }

    std::string name;
    std::list<Page*> pages;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar& name& pages;
    }
};

Project* Build() {
    auto* project = new Project;
    project->name = "PageBench";
    Page* previous = nullptr;
    for (int p = 0; p < kPages; ++p) {
        auto* page = new Page;
        page->name = PageName(p);
        page->className = "BenchPage";
        page->component = "{5A17C0DE-0000-4000-8000-00000000BE0C}";
        page->width = 800;
        page->height = 600;
        page->red = 10;
        page->green = 20;
        page->blue = 30;
        page->keySet = 1;
        // The super page is linked directly by pointer, where the engine's side goes by name; page
        // 0 gets null.
        page->super = previous;
        page->project = project;
        for (int i = 0; i < kPerKind; ++i) {
            page->objects.emplace(DeclarationName("Object", i), new Object(DeclarationName("Object", i)));
            page->buttons.emplace(DeclarationName("Button", i), new Button(DeclarationName("Button", i)));
            page->edits.emplace(DeclarationName("Edit", i), new Edit(DeclarationName("Edit", i)));
            page->dialogs.push_back(new Dialog(DeclarationName("Dialog", i)));
            page->groups.push_back(new Group(DeclarationName("Group", i)));
        }
        project->pages.push_back(page);
        previous = page;
    }
    return project;
}

std::string Save(const Project* project) { return bench_boost::Save(project); }

// The caller deletes the returned graph. Boost reports a bad archive by an exception derived from
// std::exception, which the Archives constructor catches.
Project* Load(const std::string& archive) { return bench_boost::Load<Project>(archive); }

bool LoadedWhole(const Project* project) {
    if (project == nullptr || project->pages.size() != kPages) return false;
    const Page* last = project->pages.back();
    // Tests the last page as the engine's check does, and also that its project pointer leads back
    // to the graph just loaded.
    return last->name == PageName(kPages - 1) && last->objects.size() == kPerKind && last->groups.size() == kPerKind &&
           last->super != nullptr && last->super->name == PageName(kPages - 2) && last->project == project;
}

std::vector<std::string> Describe(const Project* project) {
    std::vector<std::string> lines;
    if (project == nullptr) return lines;
    const auto names = [](const std::list<Declaration*>& list) {
        std::vector<std::string> out;
        for (const Declaration* declaration : list) out.push_back(declaration->Name());
        return out;
    };
    for (const Page* page : project->pages) {
        int set = 0;
        for (const Sequence* sequence : page->sequences) set += sequence != nullptr ? 1 : 0;
        // keySet is an unsigned char here but passes through an int parameter, so it is printed as
        // the number 1 and not as a character.
        lines.push_back(DescribePage(page->name, page->className, page->component, page->width, page->height,
                                     page->keySet, page->super == nullptr ? "-" : page->super->name,
                                     {Keys(page->objects), Keys(page->buttons), Keys(page->edits), names(page->dialogs),
                                      names(page->groups)},
                                     set) +
                        (page->project == project ? "" : " (another project)"));
    }
    return lines;
}

}  // namespace peer

// ---- The archives, written once ----------------------------------------------------

struct Archives {
    Bytes cas;
    std::string boost;
    // Empty when both archives were read back whole. The Boost part runs even after the engine
    // part has failed, and a later failure replaces the earlier text.
    std::string error;
    // The first page the two archives read back differently; empty when
    // none does.
    std::string mismatch;

    Archives() {
        std::vector<std::string> ours, peerPages;
        try {
            Project* project = BuildProject();
            // The inner try exists to delete the project when saving throws; the rethrown
            // exception then reaches the handlers below, which make the message.
            try {
                cas = SaveCompact(*project);
            } catch (...) {
                delete project;
                throw;
            }
            // The built project is gone before the archive is loaded, so the description below can
            // come from nothing but the loaded one.
            delete project;
            Project* loaded = Load(cas);
            if (!LoadedWhole(loaded)) error = "CAS archive read back incomplete";
            ours = Describe(loaded);
            delete loaded;
        } catch (CArchiveException& e) {
            error = "engine archive failed: CArchiveException " + std::to_string(e.m_cause);
        } catch (CException& e) {
            error = std::string("engine archive failed: ") + e.GetRuntimeClass()->m_lpszClassName;
        }
        try {
            const peer::Project* graph = peer::Build();
            boost = peer::Save(graph);
            delete graph;
            const peer::Project* loaded = peer::Load(boost);
            if (!peer::LoadedWhole(loaded)) error = "Boost archive read back incomplete";
            peerPages = peer::Describe(loaded);
            delete loaded;
        } catch (std::exception& e) {
            error = std::string("Boost archive failed: ") + e.what();
        }
        // Runs after a failure as well, when one list may be empty and the text means little;
        // Ready therefore looks at error first.
        mismatch = benchsupport::FirstDifference(ours, peerPages, "page");
    }
};

const Archives& TheArchives() {
    // Built on the first call and then shared, so all the benchmarks load the same bytes and the
    // cost of writing them falls outside the timing.
    static const Archives archives;
    return archives;
}

using Clock = std::chrono::steady_clock;

double TimedLoad(Bytes& archive) {
    const auto start = Clock::now();
    Project* project = Load(archive);
    // The clock is read right after the load, so deleting the project below is left out of the
    // result.
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(project);
    delete project;
    return elapsed.count();
}

double TimedPeerLoad(const std::string& archive) {
    // Measures the same span as TimedLoad, from the archive in memory to the finished graph, with
    // the deletion outside.
    const auto start = Clock::now();
    peer::Project* project = peer::Load(archive);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(project);
    delete project;
    return elapsed.count();
}

bool Ready(benchmark::State& state) {
    // A failure to write or read back is reported before a difference between the pages, because
    // the comparison means something only when both sides loaded.
    if (!TheArchives().error.empty()) {
        state.SkipWithError(TheArchives().error.c_str());
        return false;
    }
    if (!TheArchives().mismatch.empty()) {
        benchsupport::StopOnMismatch(state, TheArchives().mismatch);
        return false;
    }
    return true;
}

void BM_LoadPageScripts(benchmark::State& state) {
    if (!Ready(state)) return;
    // A copy, since Load needs bytes it may write to and the shared archive is const.
    Bytes archive = TheArchives().cas;
    // The time passed in replaces the library's own measurement; this works together with
    // UseManualTime in the registration.
    for (auto _ : state) state.SetIterationTime(TimedLoad(archive));
    state.SetItemsProcessed(state.iterations() * kPages * kDeclarationsPerPage);
    state.counters["archive_bytes"] = static_cast<double>(archive.size());
}
BENCHMARK(BM_LoadPageScripts)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Peer_BoostLoadPageScripts(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) state.SetIterationTime(TimedPeerLoad(TheArchives().boost));
    state.SetItemsProcessed(state.iterations() * kPages * kDeclarationsPerPage);
    state.counters["archive_bytes"] = static_cast<double>(TheArchives().boost.size());
}
BENCHMARK(BM_Peer_BoostLoadPageScripts)->UseManualTime()->Unit(benchmark::kMillisecond);

// Takes a copy because nth_element reorders the values. With an even count it returns the upper of
// the two middle values: 1, 2, 3, 4 gives index 2, so 3. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void BM_PageArchiveRatio(benchmark::State& state) {
    if (!Ready(state)) return;
    Bytes archive = TheArchives().cas;
    std::vector<double> engine, boost;
    // Flips after each iteration, so neither side always runs first and gains or loses from what
    // the other left in caches and heap.
    bool engineFirst = true;
    for (auto _ : state) {
        double seconds = 0.0;
        for (int step = 0; step < 2; ++step) {
            // With engineFirst true, step 0 takes the engine and step 1 Boost; with it false, step
            // 0 takes Boost and step 1 the engine. Both run exactly once per iteration.
            if ((step == 0) == engineFirst) {
                // emplace_back returns the element it has just added, so the time is stored for
                // the median and added to the sum in one go.
                seconds += engine.emplace_back(TimedLoad(archive));
            } else {
                seconds += boost.emplace_back(TimedPeerLoad(TheArchives().boost));
            }
        }
        engineFirst = !engineFirst;
        // The time shown for this benchmark is therefore both loads together; the comparison is in
        // the counter.
        state.SetIterationTime(seconds);
    }
    const double boostTime = Median(boost);
    // Medians of 6 ms for the engine and 8 ms for Boost give 75, and values under 100 mean that
    // the engine is faster. The test avoids dividing by zero when nothing was measured.
    state.counters["Engine_pct_Boost"] = boostTime > 0.0 ? 100.0 * Median(engine) / boostTime : 0.0;
}
BENCHMARK(BM_PageArchiveRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
