// Storing and loading 10,000 button declarations (version 29, the project
// archive's full form without string pool): each with its name, position,
// drag rectangles, delays, steps and visibilities, ten picture and group
// names (script strings) and three sequences (click, in, out) of four
// commands each (two waits, two page-function calls with a parameter).
// Loading reads as a page script reads its buttons: each declaration an
// owned object, then a null object.  Deleting the declarations is not timed.
//
// The peer: Boost.Serialization storing and loading the same fields from a
// binary archive in memory: a declaration class with the numbers, eleven
// std::strings and three sequence pointers holding std::vectors of
// polymorphic command pointers (a wait with its time, a call with function
// name and parameter; every command with its source position), and the
// empty restriction list.
//
// Before timing, each benchmark stops with an error unless what the engine
// stored reads back as the same declarations as what Boost stored: each
// declaration described as one line (its numbers, names and the commands of
// its sequences), the engine's from the loaded objects, Boost's from its
// graph.
//
// BM_ButtonArchiveLoadRatio / BM_ButtonArchiveStoreRatio run both in turn
// (alternating) and report the median engine time as a percentage of
// Boost's (`Engine_pct_Boost`).
#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <boost/serialization/array.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include "bench/support/BoostArchive.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <list>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "bench/support/SummaryCompare.h"
#include "bench/support/WorkMismatch.h"

namespace {

using Bytes = std::vector<BYTE>;

// Both builders make this many, both LoadedWhole checks expect it, and the items per second are
// counted from it.
constexpr int kButtons = 10000;
// The length of the setter table, of the peer's name array and of the names in a description line,
// so a change here means changing the setter table and the list in Describe as well.
constexpr int kNames = 10;

// NameOf(3, 7) gives "Button3_pic7". Both builders and both completeness checks take their names
// from here, so the two sides store the same strings.
std::string NameOf(int button, int name) { return "Button" + std::to_string(button) + "_pic" + std::to_string(name); }

// ---- The engine's archive --------------------------------------------------------

DynaSeq* MakeSequence(int button) {
    // Must stay the same, command for command, as peer::MakeSequence: a different time, name or
    // order shows up as a mismatch and stops the benchmarks. For button 7 the first call's
    // parameter is "hint7".
    auto* sequence = new DynaSeq;
    sequence->AddCom(new DynaWait(100));
    auto* call = new DynaCall("ShowHint");
    call->SetCallParm(new SimpString(("hint" + std::to_string(button)).c_str()));
    sequence->AddCom(call);
    sequence->AddCom(new DynaWait(200));
    auto* other = new DynaCall("PlayClick");
    other->SetCallParm(new SimpString("soft"));
    sequence->AddCom(other);
    return sequence;
}

using Declarations = std::vector<std::unique_ptr<DynaButton_Scripted>>;

Declarations BuildDeclarations() {
    using Setter = void (DynaButton_Scripted::*)(SimpString*);
    // The order of the table is the order in which Describe reads the names back: entry n receives
    // NameOf(i, n). Swapping two entries would make the lines differ from the peer's.
    static const std::array<Setter, kNames> setters = {
        &DynaButton_Scripted::SetDisabName,     &DynaButton_Scripted::SetInactName,
        &DynaButton_Scripted::SetActName,       &DynaButton_Scripted::SetRActName,
        &DynaButton_Scripted::SetRLActName,     &DynaButton_Scripted::SetFocusName,
        &DynaButton_Scripted::SetMaskName,      &DynaButton_Scripted::SetGroupName,
        &DynaButton_Scripted::SetDragGroupName, &DynaButton_Scripted::SetRDragGroupName};
    Declarations declarations;
    declarations.reserve(kButtons);
    for (int i = 0; i < kButtons; ++i) {
        auto d = std::make_unique<DynaButton_Scripted>(("Button" + std::to_string(i)).c_str());
        // The numbers repeat with different periods, so neighbouring declarations differ. Button
        // 1000 lands at x = 360 and y = 40, with z order 6.
        d->SetPosition(i % 640, i % 480);
        d->SetZOrder(static_cast<short>(i % 7));
        d->SetDragable(0, 0, 100, 50);
        d->SetRDragable(-10, -10, 10, 10);
        d->SetStep(2, 2);
        // Only the left button's delays are set. The peer writes 0 for the right button's two,
        // which is what the engine must read back for the lines to agree.
        d->SetDownRepeat(300, 100);
        d->SetDragVisibility(false, 5);
        // Calls the setter through its member pointer, with a newly made string for each name.
        for (int n = 0; n < kNames; ++n) (d.get()->*setters[n])(new SimpString(NameOf(i, n).c_str()));
        // Each of the three gets a sequence of its own, so 10,000 declarations carry 30,000
        // sequences and 120,000 commands.
        d->SetClickSeq(MakeSequence(i));
        d->SetInSeq(MakeSequence(i));
        d->SetOutSeq(MakeSequence(i));
        declarations.push_back(std::move(d));
    }
    return declarations;
}

// Everything in here counts as store time: the writing, the copy into the vector and the freeing
// of the file's block.
Bytes Store(const Declarations& declarations) {
    SerialInit::ResetVersion();
    CMemFile file;
    {
        // The archive stands in an inner block because it refers to the file and must be finished
        // before the file is read. Close writes out what is still in the 65536-byte buffer;
        // without that, the length below could be too short.
        CArchive ar(&file, CArchive::store, 65536);
        for (const auto& d : declarations) ar.WriteObject(d.get());
        // The null object is the end mark on which the loop in Load stops; no count is stored.
        ar.WriteObject(nullptr);
        ar.Close();
    }
    // The length is read before Detach, which takes the memory block away from the file and leaves
    // it to the caller to free.
    const DWORD length = file.GetLength();
    BYTE* bytes = file.Detach();
    Bytes out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// The vector is not const because CMemFile wants a writable pointer. The file only borrows the
// bytes, so the same archive can be loaded again and again.
Declarations Load(Bytes& archive) {
    SerialInit::ResetVersion();
    CMemFile file(archive.data(), static_cast<UINT>(archive.size()));
    CArchive ar(&file, CArchive::load, 65536);
    Declarations declarations;
    declarations.reserve(kButtons);
    // Each object read is owned by the caller and goes straight into a unique_ptr. The class asked
    // for is DynaButton, yet the cast goes to DynaButton_Scripted; this holds because Store is
    // given nothing but DynaButton_Scripted objects.
    while (CObject* object = ar.ReadOwnedObject(RUNTIME_CLASS(DynaButton))) {
        declarations.emplace_back(static_cast<DynaButton_Scripted*>(object));
    }
    ar.Close();
    return declarations;
}

// A quick look at the count and the last declaration only; the full comparison is made from the
// lines of Describe. The count is tested first, so back() is not called on an empty vector.
bool LoadedWhole(const Declarations& declarations) {
    if (declarations.size() != kButtons) return false;
    DynaButton_Scripted& last = *declarations.back();
    return last.IsNamed(("Button" + std::to_string(kButtons - 1)).c_str()) &&
           last.GetRDragGroupName(nullptr) == NameOf(kButtons - 1, kNames - 1).c_str() && last.GetOutSeq() != nullptr &&
           last.GetOutSeq()->GetComCount() == 4;
}

// A declaration as the pair compares it, in one line; `sequences` are the
// click, in and out commands, each "(command,command,...)".
std::string DescribeButton(const std::string& name, long x, long y, int z, const std::array<int, 8>& drag, int stepX,
                           int stepY, const std::array<int, 4>& delays, long visibility, long rVisibility,
                           bool downIgnore, bool rDownIgnore, const std::array<std::string, kNames>& names,
                           size_t restricts, const std::array<std::string, 3>& sequences) {
    // Button 1 starts as "Button1 at 1,1 z 1 drag 0 0 100 50 -10 -10 10 10 step 2,2 delays 300 100
    // 0 0". Both sides build their lines here, so a difference between two lines comes from the
    // values and not from the formatting.
    std::string line =
        name + " at " + std::to_string(x) + "," + std::to_string(y) + " z " + std::to_string(z) + " drag";
    for (int v : drag) line += " " + std::to_string(v);
    line += " step " + std::to_string(stepX) + "," + std::to_string(stepY) + " delays";
    for (int v : delays) line += " " + std::to_string(v);
    // The two flags print as digits without a space between them, so "ignore 00" means both are
    // false.
    line += " visibility " + std::to_string(visibility) + "," + std::to_string(rVisibility) + " ignore " +
            std::to_string(downIgnore) + std::to_string(rDownIgnore) + " names";
    for (const std::string& n : names) line += " " + n;
    line += " restricts " + std::to_string(restricts);
    for (const std::string& sequence : sequences) line += " " + sequence;
    return line;
}

// The sequence's commands as its script source without line breaks and
// indents: "(Wait(100),Call(ShowHint, \"hint0\"),...)"; "-" for none.
std::string DescribeSequence(const DynaSeq* sequence) {
    if (sequence == nullptr) return "-";
    std::string text;
    // The std::string is the loop's own range and lives until the loop ends, so the characters
    // don't depend on how long the result of DumpSource lasts.
    for (const char c : std::string(static_cast<const char*>(sequence->DumpSource())))
        if (c != '\r' && c != '\n' && c != '\t') text += c;
    return text;
}

// The lines keep the order of the declarations, as the comparison goes by position. The arrays
// must list their values in the same order as the peer's fields: left before right, minimum before
// maximum.
std::vector<std::string> Describe(const Declarations& declarations) {
    std::vector<std::string> lines;
    for (const auto& d : declarations) {
        lines.push_back(DescribeButton(
            d->GetName(), d->GetPositionX(), d->GetPositionY(), d->GetZOrder(),
            {d->GetDragMinX(), d->GetDragMinY(), d->GetDragMaxX(), d->GetDragMaxY(), d->GetRDragMinX(),
             d->GetRDragMinY(), d->GetRDragMaxX(), d->GetRDragMaxY()},
            d->GetStepX(), d->GetStepY(),
            {d->GetDownInitialDelay(), d->GetDownDelay(), d->GetRDownInitialDelay(), d->GetRDownDelay()},
            d->GetDragVisibility(false), d->GetDragVisibility(true), d->GetDownIgnore(), d->GetRDownIgnore(),
            {std::string(d->GetDisabledName(nullptr)), std::string(d->GetInactiveName(nullptr)),
             std::string(d->GetActiveName(nullptr)), std::string(d->GetRActiveName(nullptr)),
             std::string(d->GetRLActiveName(nullptr)), std::string(d->GetFocusName(nullptr)),
             std::string(d->GetMaskName(nullptr)), std::string(d->GetGroupName(nullptr)),
             std::string(d->GetDragGroupName(nullptr)), std::string(d->GetRDragGroupName(nullptr))},
            d->GetRestricts() != nullptr ? d->GetRestricts()->size() : 0,
            {DescribeSequence(d->GetClickSeq()), DescribeSequence(d->GetInSeq()), DescribeSequence(d->GetOutSeq())}));
    }
    return lines;
}

// ---- The peer --------------------------------------------------------------------

namespace peer {

// The base class through which a sequence holds its commands. Describe has to give the same text
// as the engine's script source, since the two are compared as strings.
class Command {
public:
    // Virtual because Sequence deletes its commands through Command pointers.
    virtual ~Command() = default;
    // The command in the engine's script form, e.g. "Wait(100)".
    virtual std::string Describe() const = 0;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar& position;
    }
    // Four zeros that no code here sets otherwise. They give each command the weight of a source
    // position in the archive and are left out of Describe, so the comparison does not cover them.
    std::array<short, 4> position{};
};

class Wait : public Command {
public:
    // Boost makes an object with the default constructor first and then loads its fields into it,
    // hence the zero default of the time.
    Wait() = default;
    explicit Wait(int32_t ms) : time(ms) {}
    std::string Describe() const override { return "Wait(" + std::to_string(time) + ")"; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // Besides storing the base part, base_object tells Boost that Wait derives from Command,
        // which it needs to load a Wait through a Command pointer.
        ar& boost::serialization::base_object<Command>(*this);
        ar& time;
    }
    int32_t time = 0;
};

class Call : public Command {
public:
    Call() = default;
    Call(std::string f, std::string p) : function(std::move(f)), parameter(std::move(p)) {}
    std::string Describe() const override { return "Call(" + function + ", \"" + parameter + "\")"; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar& boost::serialization::base_object<Command>(*this);
        // One serialize function serves both storing and loading, so parameter and function come
        // back in the order in which they were written.
        ar& parameter& function;
    }
    std::string function, parameter;
};

// Owns its commands and deletes them, so copying is forbidden: two copies would delete the same
// commands.
class Sequence {
public:
    Sequence() = default;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        for (Command* command : commands) delete command;
    }
    std::vector<Command*> commands;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // The vector holds Command pointers, so Boost must know the real classes to write and
        // recreate them. A new command class has to be registered here too, before the commands
        // are archived; otherwise storing it through the base pointer fails.
        ar.template register_type<Wait>();
        ar.template register_type<Call>();
        ar& commands;
    }
};

// Only gives the restriction list an element type. Build adds no entries, so each button stores an
// empty list and its description says "restricts 0".
struct Restrict {
    bool right = false;
    int32_t modifiers = 0;
    std::list<int32_t> angles;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar& right& modifiers& angles;
    }
};

// Owns its three sequences and therefore can't be copied. Each pointer must have a sequence of its
// own or be null: one sequence set twice would be deleted twice.
class Button {
public:
    Button() = default;
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;
    ~Button() {
        delete click;
        delete in;
        delete out;
    }

    std::string name;
    int32_t x = 0, y = 0;
    std::array<int16_t, 8> drag{};
    // keepCursor is archived but does not appear in the description, so a difference in it would
    // go unnoticed by the comparison.
    int16_t stepX = 0, stepY = 0, zOrder = 0, keepCursor = 0;
    std::array<int16_t, 4> delays{};
    int32_t visibility = 0, rVisibility = 0;
    bool downIgnore = false, rDownIgnore = false;
    std::array<std::string, kNames> names;
    std::list<Restrict> restricts;
    Sequence* click = nullptr;
    Sequence* in = nullptr;
    Sequence* out = nullptr;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // The order of the fields is the archive's format, the same for storing and loading. The
        // sequences are stored by way of their pointers, and loading creates new Sequence objects,
        // which the button's destructor deletes.
        ar& stepX& stepY& visibility& rVisibility& restricts& downIgnore& rDownIgnore& delays& drag& names& zOrder&
            keepCursor& name& x& y& click& in& out;
    }
};

using Buttons = std::vector<std::unique_ptr<Button>>;

Sequence* MakeSequence(int button) {
    auto* sequence = new Sequence;
    sequence->commands = {new Wait(100), new Call("ShowHint", "hint" + std::to_string(button)), new Wait(200),
                          new Call("PlayClick", "soft")};
    return sequence;
}

// Repeats the values of BuildDeclarations with the same formulas. Whoever changes a value in one
// builder must change it in the other.
Buttons Build() {
    Buttons buttons;
    buttons.reserve(kButtons);
    for (int i = 0; i < kButtons; ++i) {
        auto b = std::make_unique<Button>();
        b->name = "Button" + std::to_string(i);
        b->x = i % 640;
        b->y = i % 480;
        b->zOrder = static_cast<int16_t>(i % 7);
        // First the left rectangle, then the right one, each as minimum x, minimum y, maximum x,
        // maximum y, matching the getters in the engine's Describe.
        b->drag = {0, 0, 100, 50, -10, -10, 10, 10};
        b->stepX = b->stepY = 2;
        b->delays = {300, 100, 0, 0};
        b->visibility = 5;
        // The engine's builder sets only the left visibility, so the peer writes the engine's
        // constant for "none" on the right side; the loaded declarations must show the same
        // number.
        b->rVisibility = DynaButton::kNoVisibility;
        for (int n = 0; n < kNames; ++n) b->names[n] = NameOf(i, n);
        b->click = MakeSequence(i);
        b->in = MakeSequence(i);
        b->out = MakeSequence(i);
        buttons.push_back(std::move(b));
    }
    return buttons;
}

// The buttons as pointers, as the archive takes them.
struct Archived {
    // Plain pointers without ownership. When saving they are borrowed from the unique_ptrs; after
    // loading they point to new buttons that nobody owns until Load takes them over.
    std::vector<Button*> buttons;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar& buttons;
    }
};

std::string Save(const Buttons& buttons) {
    Archived archived;
    archived.buttons.reserve(buttons.size());
    for (const auto& b : buttons) archived.buttons.push_back(b.get());
    std::ostringstream out;
    {
        // The archive's destructor finishes its output, so the block must end before the text is
        // taken from the stream.
        boost::archive::binary_oarchive ar(out);
        ar << archived;
    }
    // Taking the text from a moved stream lets the C++20 form of str() hand over its buffer
    // instead of copying it, which keeps a copy out of the peer's time.
    return std::move(out).str();
}

Buttons Load(const std::string& archive) {
    bench_boost::MemoryBuffer buffer(archive);
    boost::archive::binary_iarchive ar(buffer);
    Archived archived;
    ar >> archived;
    Buttons buttons;
    buttons.reserve(archived.buttons.size());
    // From here each loaded button belongs to a unique_ptr, and its destructor frees the sequences
    // and commands as well. The room is reserved before the loop, so adding the pointers does not
    // move the vector.
    for (Button* b : archived.buttons) buttons.emplace_back(b);
    return buttons;
}

// The same test as for the engine: the count, the last button's last name and the four commands of
// its out sequence.
bool LoadedWhole(const Buttons& buttons) {
    return buttons.size() == kButtons && buttons.back()->names[kNames - 1] == NameOf(kButtons - 1, kNames - 1) &&
           buttons.back()->out != nullptr && buttons.back()->out->commands.size() == 4;
}

std::string DescribeSequence(const Sequence* sequence) {
    if (sequence == nullptr) return "-";
    std::string text = "(";
    // The comma comes before each command but the first, giving "(Wait(100),Call(ShowHint,
    // "hint0"),...)", the form the engine's source has once its line breaks and tabs are taken
    // out.
    for (size_t i = 0; i < sequence->commands.size(); ++i) text += (i ? "," : "") + sequence->commands[i]->Describe();
    return text + ")";
}

std::vector<std::string> Describe(const Buttons& buttons) {
    std::vector<std::string> lines;
    for (const auto& b : buttons) {
        std::array<int, 8> drag{};
        // The 16-bit fields are widened to int here, because DescribeButton takes int arrays for
        // both sides.
        std::copy(b->drag.begin(), b->drag.end(), drag.begin());
        std::array<int, 4> delays{};
        std::copy(b->delays.begin(), b->delays.end(), delays.begin());
        lines.push_back(
            DescribeButton(b->name, b->x, b->y, b->zOrder, drag, b->stepX, b->stepY, delays, b->visibility,
                           b->rVisibility, b->downIgnore, b->rDownIgnore, b->names, b->restricts.size(),
                           {DescribeSequence(b->click), DescribeSequence(b->in), DescribeSequence(b->out)}));
    }
    return lines;
}

}  // namespace peer

// ---- The workloads, made once ------------------------------------------------------

struct Workloads {
    // The store benchmarks write the two object lists again and again, the load benchmarks read
    // the two archives. All of them share this one set and leave it unchanged.
    Declarations declarations;
    Bytes engineArchive;
    peer::Buttons buttons;
    std::string boostArchive;
    std::string error;
    // The first declaration the two archives read back differently; empty
    // when none does.
    std::string mismatch;

    // Both sides are built, stored, loaded and described once, outside any timing. Exceptions end
    // up as text in `error` instead of stopping the program, so each benchmark can report the
    // failure itself.
    Workloads() {
        std::vector<std::string> ours, peerLines;
        try {
            declarations = BuildDeclarations();
            engineArchive = Store(declarations);
            const Declarations loaded = Load(engineArchive);
            if (!LoadedWhole(loaded)) error = "engine archive read back incomplete";
            ours = Describe(loaded);
        } catch (CArchiveException& e) {
            error = "engine archive failed: CArchiveException " + std::to_string(e.m_cause);
        } catch (CException& e) {
            error = std::string("engine archive failed: ") + e.GetRuntimeClass()->m_lpszClassName;
        }
        try {
            buttons = peer::Build();
            boostArchive = peer::Save(buttons);
            const peer::Buttons loaded = peer::Load(boostArchive);
            if (!peer::LoadedWhole(loaded)) error = "Boost archive read back incomplete";
            peerLines = peer::Describe(loaded);
        } catch (std::exception& e) {
            error = std::string("Boost archive failed: ") + e.what();
        }
        // After a failure one list may be short or empty and count as a difference as well. That
        // does no harm, as Ready looks at `error` first.
        mismatch = benchsupport::FirstDifference(ours, peerLines, "declaration");
    }
};

// A local static: the first call builds the workloads and later calls return the same ones,
// however often the library enters a benchmark function again.
Workloads& TheWorkloads() {
    static Workloads workloads;
    return workloads;
}

// Callers must return at once on false, since the state then carries an error and the timing loop
// is not to run. The error goes before the mismatch, so the cause is shown and not its
// consequence.
bool Ready(benchmark::State& state) {
    if (!TheWorkloads().error.empty()) {
        state.SkipWithError(TheWorkloads().error.c_str());
        return false;
    }
    if (!TheWorkloads().mismatch.empty()) {
        benchsupport::StopOnMismatch(state, TheWorkloads().mismatch);
        return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

double TimedLoad() {
    Bytes& archive = TheWorkloads().engineArchive;
    const auto start = Clock::now();
    Declarations loaded = Load(archive);
    // The clock is read while the loaded declarations still exist; they are deleted when the
    // function returns, outside the measured time. The three functions below follow the same
    // pattern.
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    // Makes the result count as used, so the compiler can't drop the work that produced it.
    benchmark::DoNotOptimize(loaded.data());
    return elapsed.count();
}

double TimedPeerLoad() {
    const auto start = Clock::now();
    // Fetching the archive falls within the timed span, but by then Ready has already built the
    // workloads, so it costs no more than a call.
    peer::Buttons loaded = peer::Load(TheWorkloads().boostArchive);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(loaded.data());
    return elapsed.count();
}

double TimedStore() {
    const auto start = Clock::now();
    Bytes bytes = Store(TheWorkloads().declarations);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(bytes.data());
    return elapsed.count();
}

double TimedPeerStore() {
    const auto start = Clock::now();
    std::string bytes = peer::Save(TheWorkloads().buttons);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(bytes.data());
    return elapsed.count();
}

// Takes the time from the function's own clock, which is why each benchmark using it is registered
// with UseManualTime. The caller's argument for the size already builds the workloads, before the
// loop starts.
void Run(benchmark::State& state, double (*timed)(), std::size_t bytes) {
    if (!Ready(state)) return;
    for (auto _ : state) state.SetIterationTime(timed());
    // Counts buttons, not archives, so the rate reads as declarations per second.
    state.SetItemsProcessed(state.iterations() * kButtons);
    state.counters["archive_bytes"] = static_cast<double>(bytes);
}

void BM_LoadButtonDeclarations(benchmark::State& state) { Run(state, TimedLoad, TheWorkloads().engineArchive.size()); }
BENCHMARK(BM_LoadButtonDeclarations)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Peer_BoostLoadButtons(benchmark::State& state) {
    Run(state, TimedPeerLoad, TheWorkloads().boostArchive.size());
}
BENCHMARK(BM_Peer_BoostLoadButtons)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StoreButtonDeclarations(benchmark::State& state) {
    Run(state, TimedStore, TheWorkloads().engineArchive.size());
}
BENCHMARK(BM_StoreButtonDeclarations)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Peer_BoostStoreButtons(benchmark::State& state) {
    Run(state, TimedPeerStore, TheWorkloads().boostArchive.size());
}
BENCHMARK(BM_Peer_BoostStoreButtons)->UseManualTime()->Unit(benchmark::kMillisecond);

// Takes a copy because nth_element reorders the values. With an even count it gives the upper of
// the two middle ones: for 1, 2, 3, 4 the index is 2 and the result 3. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void Ratio(benchmark::State& state, double (*engineTimed)(), double (*peerTimed)()) {
    if (!Ready(state)) return;
    std::vector<double> engine, boost;
    bool engineFirst = true;
    for (auto _ : state) {
        double seconds = 0.0;
        for (int step = 0; step < 2; ++step) {
            // With engineFirst true, step 0 runs the engine and step 1 the peer; with false it is
            // the other way round. Each pass therefore times both once, and changing the order
            // evens out what the first run does to the second.
            if ((step == 0) == engineFirst) {
                seconds += engine.emplace_back(engineTimed());
            } else {
                seconds += boost.emplace_back(peerTimed());
            }
        }
        engineFirst = !engineFirst;
        // The time shown for an iteration is the sum of both runs, so it belongs to neither side;
        // the result to read is the counter.
        state.SetIterationTime(seconds);
    }
    const double boostTime = Median(boost);
    // With medians of 12 ms for the engine and 16 ms for Boost this gives 75, and values below 100
    // mean the engine was faster. The test keeps a zero median from being used as a divisor.
    state.counters["Engine_pct_Boost"] = boostTime > 0.0 ? 100.0 * Median(engine) / boostTime : 0.0;
}

void BM_ButtonArchiveLoadRatio(benchmark::State& state) { Ratio(state, TimedLoad, TimedPeerLoad); }
BENCHMARK(BM_ButtonArchiveLoadRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ButtonArchiveStoreRatio(benchmark::State& state) { Ratio(state, TimedStore, TimedPeerStore); }
BENCHMARK(BM_ButtonArchiveStoreRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
