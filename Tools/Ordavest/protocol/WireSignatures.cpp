/*
 * Builds the table of wire calls at compile time and looks calls up in it by position. The call
 * lists expand into kSignatures, the three connection calls stand in kControlSignatures, and
 * kFirstIndex tells where each interface's block begins. FindSignature needs the rows in interface
 * and slot order without gaps, which TableInOrder proves at compile time.
 */
#include "Tools/Ordavest/protocol/WireSignatures.h"

#include <initializer_list>

#include "Tools/Ordavest/protocol/OrdavestCallList.h"

namespace ordavest::protocol {
namespace {

using namespace kinds;
constexpr ValueSpec AnyObject{ValueKind::kObject, kControl};

// A signature from its lists of ins and outs.
constexpr Signature Call(InterfaceId interfaceId, uint16_t method, const char* name,
                         std::initializer_list<ValueSpec> ins, std::initializer_list<ValueSpec> outs,
                         bool oneWay = false) {
    // In a constant expression a throw is a compile error, so a call with too many values stops
    // the build instead of overrunning the arrays.
    if (ins.size() > kMaxIns || outs.size() > kMaxOuts) throw "too many values for a signature";
    // Places past the given counts keep the default ValueSpec; In() and Out() cut them off by
    // count.
    Signature s{interfaceId, method, name, static_cast<uint8_t>(ins.size()), {}, static_cast<uint8_t>(outs.size()),
                {}, oneWay};
    std::size_t i = 0;
    for (const ValueSpec& in : ins) s.ins[i++] = in;
    i = 0;
    for (const ValueSpec& out : outs) s.outs[i++] = out;
    return s;
}

// The rows of the call lists (OrdavestCallList.h).
#define ORDAVEST_WIRE_ROW(interfaceId, slot, method, ins, outs) \
    Call(interfaceId, slot, #method, {ORDAVEST_CALL_UNPAREN ins}, {ORDAVEST_CALL_UNPAREN outs}),
// Each row macro swaps the list's cls for the interface number; the comma ending ORDAVEST_WIRE_ROW
// turns the lists into consecutive initialisers.
#define ORDAVEST_ENGINE_ROW(cls, slot, method, ins, outs) ORDAVEST_WIRE_ROW(kEngine, slot, method, ins, outs)
#define ORDAVEST_DATABASE_ROW(cls, slot, method, ins, outs) ORDAVEST_WIRE_ROW(kDatabase, slot, method, ins, outs)
#define ORDAVEST_TABLE_ROW(cls, slot, method, ins, outs) ORDAVEST_WIRE_ROW(kTable, slot, method, ins, outs)
#define ORDAVEST_QUERY_ROW(cls, slot, method, ins, outs) ORDAVEST_WIRE_ROW(kQuery, slot, method, ins, outs)

constexpr Signature kSignatures[] = {
    ORDAVEST_ENGINE_CALLS(ORDAVEST_ENGINE_ROW)
    ORDAVEST_DATABASE_CALLS(ORDAVEST_DATABASE_ROW)
    ORDAVEST_TABLE_CALLS(ORDAVEST_TABLE_ROW)
    ORDAVEST_QUERY_CALLS(ORDAVEST_QUERY_ROW)
};

constexpr Signature kControlSignatures[] = {
    Call(kControl, kHello, "Hello", {I32}, {I32}),
    Call(kControl, kCreateInstance, "CreateInstance", {I32}, {AnyObject}),
    Call(kControl, kRelease, "Release", {I32}, {}, true),
};

// The number of own methods of each interface, by interface number.
constexpr uint16_t kMethodCounts[kInterfaceCount] = {
    3,
    std::size(call_list_check::kEngineSlots),
    std::size(call_list_check::kDatabaseSlots),
    std::size(call_list_check::kTableSlots),
    std::size(call_list_check::kQuerySlots),
};

// Where each interface's calls start in kSignatures.
constexpr std::size_t kFirstIndex[kInterfaceCount] = {
    0,
    0,
    kMethodCounts[kEngine],
    kMethodCounts[kEngine] + kMethodCounts[kDatabase],
    kMethodCounts[kEngine] + kMethodCounts[kDatabase] + kMethodCounts[kTable],
};

// The table is in interface and slot order without gaps, so a call is
// found by its position.
constexpr bool TableInOrder() {
    // Starts at 1 because kControl has its own table, whose methods count from 0 and are checked
    // below.
    for (uint16_t i = 1; i < kInterfaceCount; ++i) {
        for (uint16_t m = 0; m < kMethodCounts[i]; ++m) {
            const Signature& s = kSignatures[kFirstIndex[i] + m];
            if (s.interfaceId != i || s.method != kFirstMethodSlot + m) return false;
        }
    }
    for (uint16_t m = 0; m < kMethodCounts[kControl]; ++m)
        if (kControlSignatures[m].method != m) return false;
    return true;
}
static_assert(TableInOrder());

}  // namespace

std::span<const Signature> InterfaceSignatures() { return kSignatures; }

std::span<const Signature> ControlSignatures() { return kControlSignatures; }

const Signature* FindSignature(uint16_t interfaceId, uint16_t method) {
    // Tested first, as interfaceId indexes kMethodCounts below and may come straight from a
    // request.
    if (interfaceId >= kInterfaceCount) return nullptr;
    if (interfaceId == kControl) return method < kMethodCounts[kControl] ? &kControlSignatures[method] : nullptr;
    // Slots count from 7, so slot 9 of kDatabase is found at kFirstIndex[kDatabase] + 2. The lower
    // bound is tested before the subtraction, and slots 0 to 6 give null.
    if (method < kFirstMethodSlot || method - kFirstMethodSlot >= kMethodCounts[interfaceId]) return nullptr;
    return &kSignatures[kFirstIndex[interfaceId] + (method - kFirstMethodSlot)];
}

}  // namespace ordavest::protocol
