// Loading a project archive of 100,000 named declarations (20,000 each of
// pages, cursors, bubbles, text fields and localised strings) whose names
// are drawn from 1,000 distinct names, in both archive kinds: CAR, where
// every name is a name-string object of its own, and CAS, where each
// distinct name is written once and then referred to by its index.  Each
// iteration loads as the loader does: reset the class versions, read the
// project (its creation selects a fresh memory pool, from which everything
// read is carved), select no pool.  Deleting the project is not timed.
//
// The peer: Boost.Serialization loading the same graph from a binary archive
// in memory: the same 100,000 objects of five classes, each with a
// std::string name, in lists of polymorphic pointers that the archive tracks
// (as an MFC archive tracks every object it reads), the localised strings
// entered into a multimap by name.
//
// Before timing, each archive is loaded once, and the engine's projects
// from CAR and CAS must hold the same declarations in the same order, with
// the same names, as the graph Boost loads.
//
// Each load is timed alone (`archive_bytes` gives its archive's size); a
// fourth benchmark loads the three in turn and reports their ratios.
#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Sources/DObject.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "bench/support/BoostArchive.h"
#include "bench/support/ProjectTestAccess.h"
#include "bench/support/WorkMismatch.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kKinds = 5;
constexpr int kPerKind = 20000;
constexpr int kDeclarations = kKinds * kPerKind;

// ---- The names ----------------------------------------------------------------

// 1,000 names of a presentation's script: an area and an item, such as
// "Chapter3_NextButton".
std::vector<std::string> DistinctNames() {
    static const std::array<const char*, 25> areas = {
        "Intro",    "MainMenu", "Chapter1", "Chapter2", "Chapter3", "Chapter4", "Chapter5", "Chapter6", "Chapter7",
        "Chapter8", "Quiz",     "Glossary", "Credits",  "Settings", "Gallery",  "Map",      "Help",     "Outro",
        "Index",    "Search",   "Timeline", "Profile",  "Exam",     "Notes",    "Bonus"};
    static const std::array<const char*, 40> items = {
        "Title",      "Subtitle",    "Caption",    "Body",    "Footer",  "NextButton", "BackButton", "HomeButton",
        "HelpButton", "CloseButton", "Hint",       "Answer1", "Answer2", "Answer3",    "Answer4",    "Question",
        "Score",      "Timer",       "Balloon",    "Tooltip", "Arrow",   "HandCursor", "WaitCursor", "Label",
        "Heading",    "Summary",     "Welcome",    "Legend",  "Note",    "Warning",    "Feedback",   "Correct",
        "Wrong",      "Progress",    "PageNumber", "Link",    "Menu",    "Status",     "Speaker",    "Background"};
    std::vector<std::string> names;
    for (const char* area : areas) {
        for (const char* item : items) names.push_back(std::string(area) + "_" + item);
    }
    return names;
}

// The name of every declaration, kind after kind, drawn uniformly (and the
// same in every run) from the distinct names.
std::vector<const std::string*> DrawnNames(const std::vector<std::string>& distinct) {
    std::minstd_rand draw(20261214);
    std::vector<const std::string*> drawn;
    drawn.reserve(kDeclarations);
    for (int i = 0; i < kDeclarations; ++i) drawn.push_back(&distinct[draw() % distinct.size()]);
    return drawn;
}

// ---- The engine's archives ----------------------------------------------------

void DeleteProject(Project* project) { delete project; }

// A project made as the loader makes one, with the declarations carved from
// its pool; no pool selected afterwards.
Project* BuildProject(const std::vector<const std::string*>& names) {
    Project* project = new Project;
    project->SetName("LoadBench");
    project->SetFirstPage(names[2 * kPerKind]->c_str());
    for (int i = 0; i < kPerKind; ++i) {
        project->AddBubble(new Bubble(names[i]->c_str()));
        project->AddCursor(new DynaCursor(names[kPerKind + i]->c_str()));
        project->AddPage(new DynaPage(names[2 * kPerKind + i]->c_str()));
        const std::string& loc = *names[3 * kPerKind + i];
        project->GetLocStringListPtr()->emplace(loc, new LocString(loc.c_str()));
        project->AddTextField(new TextField(names[4 * kPerKind + i]->c_str()));
    }
    DObject::UseMemoryPool(nullptr);
    return project;
}

// Writes the project alone into an archive, CAR or CAS; afterwards the
// project is in the CAR form again and the memory-saved flag (which writing
// sets for the kind) is off, as saving leaves them.
Bytes Save(Project& project, bool cas) {
    struct Form {
        Project& project;
        Form(Project& p, bool on) : project(p) { ProjectTestAccess::SetCAS(project, on ? 1 : 0); }
        ~Form() {
            ProjectTestAccess::SetCAS(project, 0);
            DObject::SetMemSaved(0);
        }
    } form(project, cas);
    SerialInit::ResetVersion();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar << static_cast<const CObject*>(&project);
        ar.Close();
    }
    const DWORD length = file.GetLength();
    BYTE* bytes = file.Detach();
    Bytes out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// The loader's read of a project archive.
Project* Load(Bytes& archive) {
    SerialInit::ResetVersion();
    CMemFile file(archive.data(), static_cast<UINT>(archive.size()));
    CArchive ar(&file, CArchive::load, 65536);
    Project* project = nullptr;
    ar >> project;
    ar.Close();
    DObject::UseMemoryPool(nullptr);
    return project;
}

// ---- The peer -----------------------------------------------------------------

namespace peer {

class Declaration {
public:
    Declaration() = default;
    explicit Declaration(std::string name) : name_(std::move(name)) {}
    virtual ~Declaration() = default;
    const std::string& Name() const { return name_; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& name_;
    }
    std::string name_;
};

// One class per kind of declaration.
template <int Kind>
class Named : public Declaration {
public:
    Named() = default;
    explicit Named(std::string name) : Declaration(std::move(name)) {}

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& boost::serialization::base_object<Declaration>(*this);
    }
};
using Bubble = Named<0>;
using Cursor = Named<1>;
using Page = Named<2>;
using LocString = Named<3>;
using TextField = Named<4>;

class Project {
public:
    Project() = default;
    ~Project() {
        for (auto* list : {&bubbles, &cursors, &pages, &textFields}) {
            for (Declaration* declaration : *list) delete declaration;
        }
        for (auto& entry : locStrings) delete entry.second;
    }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    std::string name;
    std::string firstPage;
    std::list<Declaration*> bubbles, cursors, pages, textFields;
    std::multimap<std::string, Declaration*> locStrings;

private:
    friend class boost::serialization::access;
    template <class Archive>
    static void RegisterKinds(Archive& ar) {
        ar.template register_type<Bubble>();
        ar.template register_type<Cursor>();
        ar.template register_type<Page>();
        ar.template register_type<LocString>();
        ar.template register_type<TextField>();
    }
    template <class Archive>
    void save(Archive& ar, unsigned /*version*/) const {
        RegisterKinds(ar);
        ar << name << firstPage << bubbles << cursors << pages;
        const std::size_t count = locStrings.size();
        ar << count;
        for (const auto& entry : locStrings) ar << entry.second;
        ar << textFields;
    }
    template <class Archive>
    void load(Archive& ar, unsigned /*version*/) {
        RegisterKinds(ar);
        ar >> name >> firstPage >> bubbles >> cursors >> pages;
        std::size_t count = 0;
        ar >> count;
        for (std::size_t i = 0; i < count; ++i) {
            Declaration* string = nullptr;
            ar >> string;
            locStrings.emplace(string->Name(), string);
        }
        ar >> textFields;
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

Project* Build(const std::vector<const std::string*>& names) {
    auto* project = new Project;
    project->name = "LoadBench";
    project->firstPage = *names[2 * kPerKind];
    for (int i = 0; i < kPerKind; ++i) {
        project->bubbles.push_back(new Bubble(*names[i]));
        project->cursors.push_back(new Cursor(*names[kPerKind + i]));
        project->pages.push_back(new Page(*names[2 * kPerKind + i]));
        project->locStrings.emplace(*names[3 * kPerKind + i], new LocString(*names[3 * kPerKind + i]));
        project->textFields.push_back(new TextField(*names[4 * kPerKind + i]));
    }
    return project;
}

std::string Save(const Project* project) { return bench_boost::Save(project); }

Project* Load(const std::string& archive) { return bench_boost::Load<Project>(archive); }

bool LoadedWhole(const Project* project, const std::vector<const std::string*>& names) {
    return project != nullptr && project->bubbles.size() == kPerKind && project->cursors.size() == kPerKind &&
           project->pages.size() == kPerKind && project->locStrings.size() == kPerKind &&
           project->textFields.size() == kPerKind && project->pages.back()->Name() == *names[3 * kPerKind - 1];
}

}  // namespace peer

// ---- The same declarations on both sides ------------------------------------------

// Where a list of the engine's declarations and the peer's differ in length
// or in a name (the engine's declarations answer only whether they bear a
// name); empty when they agree.
template <class Engine>
std::string ListDifference(const char* kind, CObList* engine, const std::list<peer::Declaration*>& peer) {
    if (engine->GetCount() != static_cast<int>(peer.size()))
        return std::string(kind) + ": " + std::to_string(engine->GetCount()) + " loaded by the engine, " +
               std::to_string(peer.size()) + " by Boost";
    POSITION at = engine->GetHeadPosition();
    int index = 0;
    for (const peer::Declaration* declaration : peer) {
        if (!static_cast<Engine*>(engine->GetNext(at))->IsNamed(declaration->Name().c_str()))
            return std::string(kind) + " " + std::to_string(index) + ": Boost's is named \"" + declaration->Name() +
                   "\", the engine's is not";
        ++index;
    }
    return {};
}

// Where the engine's loaded project and Boost's differ; empty when they hold
// the same declarations.
std::string Difference(Project& engine, const peer::Project& peer) {
    if (engine.GetName() != peer.name || engine.GetFirstPage() != peer.firstPage)
        return std::string("project \"") + engine.GetName() + "\" first page \"" + engine.GetFirstPage() +
               "\" against Boost's \"" + peer.name + "\", \"" + peer.firstPage + "\"";
    std::string difference = ListDifference<Bubble>("bubble", engine.GetBubbles(), peer.bubbles);
    if (difference.empty()) difference = ListDifference<DynaCursor>("cursor", engine.GetCursors(), peer.cursors);
    if (difference.empty()) difference = ListDifference<DynaPage>("page", engine.GetPages(), peer.pages);
    if (difference.empty())
        difference = ListDifference<TextField>("text field", engine.GetTextFields(), peer.textFields);
    if (!difference.empty()) return difference;
    const auto& strings = *engine.GetLocStringListPtr();
    if (strings.size() != peer.locStrings.size())
        return "localised strings: " + std::to_string(strings.size()) + " loaded by the engine, " +
               std::to_string(peer.locStrings.size()) + " by Boost";
    auto theirs = peer.locStrings.begin();
    for (const auto& [name, string] : strings) {
        if (name != theirs->first || !string->IsNamed(theirs->second->Name().c_str()))
            return "localised string \"" + name + "\" where Boost has \"" + theirs->first + "\"";
        ++theirs;
    }
    return {};
}

// ---- The archives, written once -------------------------------------------------

struct Archives {
    Bytes car;
    Bytes cas;
    std::string boost;
    std::string difference;  // why the archives could not be made, or how their loads differ

    Archives() {
        const std::vector<std::string> distinct = DistinctNames();
        const std::vector<const std::string*> names = DrawnNames(distinct);
        std::unique_ptr<peer::Project> peerLoaded;
        try {
            const std::unique_ptr<peer::Project> graph(peer::Build(names));
            boost = peer::Save(graph.get());
            peerLoaded.reset(peer::Load(boost));
            if (!peer::LoadedWhole(peerLoaded.get(), names)) difference = "Boost archive read back incomplete";
        } catch (std::exception& e) {
            difference = std::string("Boost archive failed: ") + e.what();
        }
        if (!difference.empty()) return;
        try {
            Project* project = BuildProject(names);
            try {
                car = Save(*project, false);
                cas = Save(*project, true);
            } catch (...) {
                DeleteProject(project);
                throw;
            }
            DeleteProject(project);
            for (Bytes* archive : {&car, &cas}) {
                Project* loaded = Load(*archive);
                difference = loaded != nullptr ? Difference(*loaded, *peerLoaded) : "nothing loaded";
                DeleteProject(loaded);
                if (!difference.empty()) {
                    difference = (archive == &car ? "CAR: " : "CAS: ") + difference;
                    return;
                }
            }
        } catch (CArchiveException& e) {
            difference = "engine archive failed: CArchiveException " + std::to_string(e.m_cause);
        } catch (CException& e) {
            difference = std::string("engine archive failed: ") + e.GetRuntimeClass()->m_lpszClassName;
        }
    }
};

const Archives& TheArchives() {
    static const Archives archives;
    return archives;
}

using Clock = std::chrono::steady_clock;

// One load, timed; the project is then deleted (not timed).
double TimedLoad(Bytes& archive) {
    const auto start = Clock::now();
    Project* project = Load(archive);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(project);
    DeleteProject(project);
    return elapsed.count();
}

double TimedPeerLoad(const std::string& archive) {
    const auto start = Clock::now();
    peer::Project* project = peer::Load(archive);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(project);
    delete project;
    return elapsed.count();
}

// Stops the benchmark when the archives could not be made or the loads
// differ.
bool Ready(benchmark::State& state) {
    if (TheArchives().difference.empty()) return true;
    benchsupport::StopOnMismatch(state, TheArchives().difference);
    return false;
}

void BM_LoadProject(benchmark::State& state, bool cas) {
    if (!Ready(state)) return;
    Bytes archive = cas ? TheArchives().cas : TheArchives().car;
    for (auto _ : state) state.SetIterationTime(TimedLoad(archive));
    state.SetItemsProcessed(state.iterations() * kDeclarations);
    state.counters["archive_bytes"] = static_cast<double>(archive.size());
}
BENCHMARK_CAPTURE(BM_LoadProject, CAR, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadProject, CAS, true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Peer_BoostLoad(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) state.SetIterationTime(TimedPeerLoad(TheArchives().boost));
    state.SetItemsProcessed(state.iterations() * kDeclarations);
    state.counters["archive_bytes"] = static_cast<double>(TheArchives().boost.size());
}
BENCHMARK(BM_Peer_BoostLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Percent(double part, double whole) { return whole > 0.0 ? 100.0 * part / whole : 0.0; }

// The three loads side by side: each iteration loads CAR, CAS and the peer
// (in a rotating order), so that whatever else the machine does falls on all
// three alike.  The counters are the median load times as percentages of one
// another (`CAS_pct_CAR`: CAS's time as a percentage of CAR's), and the
// archive sizes likewise (`..._bytes`).  The time shown is that of the three
// loads together.
void BM_LoadRatios(benchmark::State& state) {
    if (!Ready(state)) return;
    Bytes car = TheArchives().car;
    Bytes cas = TheArchives().cas;
    const std::string& boost = TheArchives().boost;
    std::vector<double> carTimes, casTimes, boostTimes;
    int turn = 0;
    for (auto _ : state) {
        double seconds = 0.0;
        for (int step = 0; step < 3; ++step) {
            switch ((turn + step) % 3) {
                case 0: seconds += carTimes.emplace_back(TimedLoad(car)); break;
                case 1: seconds += casTimes.emplace_back(TimedLoad(cas)); break;
                default: seconds += boostTimes.emplace_back(TimedPeerLoad(boost)); break;
            }
        }
        turn = (turn + 1) % 3;
        state.SetIterationTime(seconds);
    }
    const double carTime = Median(carTimes), casTime = Median(casTimes), boostTime = Median(boostTimes);
    state.counters["CAS_pct_CAR"] = Percent(casTime, carTime);
    state.counters["Boost_pct_CAR"] = Percent(boostTime, carTime);
    state.counters["Boost_pct_CAS"] = Percent(boostTime, casTime);
    const auto size = [](std::size_t bytes) { return static_cast<double>(bytes); };
    state.counters["CAS_pct_CAR_bytes"] = Percent(size(cas.size()), size(car.size()));
    state.counters["Boost_pct_CAR_bytes"] = Percent(size(boost.size()), size(car.size()));
}
BENCHMARK(BM_LoadRatios)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
