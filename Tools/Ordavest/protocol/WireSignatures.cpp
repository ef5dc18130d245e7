#include "Tools/Ordavest/protocol/WireSignatures.h"

namespace ordavest::protocol {
namespace {

constexpr ValueSpec I32{ValueKind::kI32};
constexpr ValueSpec F64{ValueKind::kF64};
constexpr ValueSpec Text{ValueKind::kText};
constexpr ValueSpec Pos{ValueKind::kPosition};
constexpr ValueSpec OptI32{ValueKind::kOptionalI32};
constexpr ValueSpec Database{ValueKind::kObject, kDatabase};
constexpr ValueSpec Table{ValueKind::kObject, kTable};
constexpr ValueSpec Query{ValueKind::kObject, kQuery};
constexpr ValueSpec AnyObject{ValueKind::kObject, kControl};

// A signature from its lists of ins and outs.
template <std::size_t kIns, std::size_t kOuts>
constexpr Signature Call(InterfaceId interfaceId, uint16_t method, const char* name, const ValueSpec (&ins)[kIns],
                         const ValueSpec (&outs)[kOuts], bool oneWay = false) {
    static_assert(kIns <= kMaxIns && kOuts <= kMaxOuts);
    Signature s{interfaceId, method, name, static_cast<uint8_t>(kIns), {}, static_cast<uint8_t>(kOuts), {}, oneWay};
    for (std::size_t i = 0; i < kIns; ++i) s.ins[i] = ins[i];
    for (std::size_t i = 0; i < kOuts; ++i) s.outs[i] = outs[i];
    return s;
}

// The empty list (a zero-length array is not allowed).
struct None {};
template <std::size_t kOuts>
constexpr Signature Call(InterfaceId i, uint16_t m, const char* n, None, const ValueSpec (&outs)[kOuts]) {
    Signature s = Call(i, m, n, {I32}, outs);
    s.inCount = 0;
    return s;
}
template <std::size_t kIns>
constexpr Signature Call(InterfaceId i, uint16_t m, const char* n, const ValueSpec (&ins)[kIns], None,
                         bool oneWay = false) {
    Signature s = Call(i, m, n, ins, {I32}, oneWay);
    s.outCount = 0;
    return s;
}
constexpr Signature Call(InterfaceId i, uint16_t m, const char* n, None, None) {
    Signature s = Call(i, m, n, {I32}, {I32});
    s.inCount = 0;
    s.outCount = 0;
    return s;
}

constexpr None kNone{};

constexpr Signature kSignatures[] = {
    // IADOEngine
    Call(kEngine, 7, "OpenDatabase", {Text}, {Database}),
    Call(kEngine, 8, "CreateDatabase", {Text}, {Database}),
    Call(kEngine, 9, "IsADO21Installed", kNone, kNone),
    Call(kEngine, 10, "WaitForMutex", kNone, kNone),
    Call(kEngine, 11, "CompactDatabase", {Text}, kNone),
    Call(kEngine, 12, "GetErrorText", kNone, {Text}),
    Call(kEngine, 13, "AddInstance", kNone, kNone),
    Call(kEngine, 14, "ReleaseInstance", kNone, {OptI32}),
    Call(kEngine, 15, "RepairDatabase", {Text}, kNone),
    // IADODatabase
    Call(kDatabase, 7, "GetTable", {Text}, {Table}),
    Call(kDatabase, 8, "AddTable", {Text}, {Table}),
    Call(kDatabase, 9, "FirstTimeCalled", kNone, kNone),
    Call(kDatabase, 10, "UsedInstances", kNone, {I32, I32}),
    Call(kDatabase, 11, "AddInstance", kNone, kNone),
    Call(kDatabase, 12, "ReleaseInstance", kNone, {OptI32}),
    Call(kDatabase, 13, "GetErrorText", kNone, {Text}),
    Call(kDatabase, 14, "GetDatabaseName", kNone, {Text}),
    Call(kDatabase, 15, "ExecSQL", {Text}, kNone),
    // IADOTable
    Call(kTable, 7, "AddField", {Text, I32, I32, I32}, kNone),
    Call(kTable, 8, "CreateQuery", {Text, Text, Text, Text}, {Query}),
    Call(kTable, 9, "AddIndex", {Text, Text, Text, Text}, kNone),
    Call(kTable, 10, "CreateSQLQuery", {Text}, {Query}),
    Call(kTable, 11, "DelField", {Text}, kNone),
    Call(kTable, 12, "AddFieldLongInit", {Text, I32, I32, I32, I32}, kNone),
    Call(kTable, 13, "AddFieldStringInit", {Text, I32, I32, I32, Text}, kNone),
    Call(kTable, 14, "GetErrorText", kNone, {Text}),
    Call(kTable, 15, "SetIDFieldCounter", {I32}, kNone),
    Call(kTable, 16, "GetIDFieldCounter", kNone, {I32}),
    Call(kTable, 17, "ExecuteUpdatingSQLQuery", {Text}, kNone),
    Call(kTable, 18, "ExecuteSQLQuery", {Text}, kNone),
    Call(kTable, 19, "TryTableLock", kNone, kNone),
    Call(kTable, 20, "TableUnlock", kNone, kNone),
    // IADOQuery
    Call(kQuery, 7, "SelectAll", kNone, kNone),
    Call(kQuery, 8, "SelectLong", {Text, I32, I32, I32}, kNone),
    Call(kQuery, 9, "SelectString", {Text, Text, Text, I32}, kNone),
    Call(kQuery, 10, "ClearSelection", kNone, kNone),
    Call(kQuery, 11, "Union", {Query}, kNone),
    Call(kQuery, 12, "First", kNone, kNone),
    Call(kQuery, 13, "Next", kNone, kNone),
    Call(kQuery, 14, "GetRecordPos", kNone, {Pos}),
    Call(kQuery, 15, "GoToRecord", {Pos}, kNone),
    Call(kQuery, 16, "GetInvalidRecordPos", kNone, {Pos}),
    Call(kQuery, 17, "IsValidRecordPos", {Pos}, kNone),
    Call(kQuery, 18, "SetIndex", {Text, Text, Text, Text}, kNone),
    Call(kQuery, 19, "SeekGuid", {Text}, kNone),
    Call(kQuery, 20, "SeekLong", {I32}, kNone),
    Call(kQuery, 21, "SeekString", {Text}, kNone),
    Call(kQuery, 22, "SetLongData", {Text, I32}, kNone),
    Call(kQuery, 23, "SetStringData", {Text, Text}, kNone),
    Call(kQuery, 24, "SetGUIDData", {Text, Text}, kNone),
    Call(kQuery, 25, "GetLongData", {Text}, {I32}),
    Call(kQuery, 26, "GetStringData", {Text}, {Text}),
    Call(kQuery, 27, "GetGUIDData", {Text}, {Text}),
    Call(kQuery, 28, "GetDoubleData", {Text}, {F64}),
    Call(kQuery, 29, "NewRecord", kNone, kNone),
    Call(kQuery, 30, "RemoveRecord", kNone, kNone),
    Call(kQuery, 31, "WriteBuffer", {I32, I32, Text, Text}, {I32}),
    Call(kQuery, 32, "TryTableLock", kNone, kNone),
    Call(kQuery, 33, "TableUnlock", kNone, kNone),
    Call(kQuery, 34, "HasValidBuffer", kNone, {I32}),
    Call(kQuery, 35, "GetMaxFiltered", kNone, {I32}),
    Call(kQuery, 36, "SetMaxFiltered", {I32}, kNone),
    Call(kQuery, 37, "GetErrorText", kNone, {Text}),
    Call(kQuery, 38, "WriteBufferInternal", kNone, kNone),
    Call(kQuery, 39, "SetLogReadFailuresMode", {I32}, kNone),
    // The query's read-ahead (ReadAheadBlock.h): the entry the client stands
    // on in its last block (-1 none) in; the block out.
    Call(kQuery, 40, "FirstAhead", {I32}, {Text}),
    Call(kQuery, 41, "NextAhead", {I32}, {Text}),
    Call(kQuery, 42, "StandOn", {I32}, kNone),
};
static_assert(std::size(kSignatures) == 68);

constexpr Signature kControlSignatures[] = {
    Call(kControl, kHello, "Hello", {I32}, {I32}),
    Call(kControl, kCreateInstance, "CreateInstance", {I32}, {AnyObject}),
    Call(kControl, kRelease, "Release", {I32}, kNone, true),
};

// The number of own methods of each interface, by interface number.
constexpr uint16_t kMethodCounts[kInterfaceCount] = {3, 9, 9, 14, 36};

// Where each interface's calls start in kSignatures.
constexpr std::size_t kFirstIndex[kInterfaceCount] = {0, 0, 9, 18, 32};

// The table is in interface and slot order without gaps, so a call is
// found by its position.
constexpr bool TableInOrder() {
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
    if (interfaceId >= kInterfaceCount) return nullptr;
    if (interfaceId == kControl) return method < kMethodCounts[kControl] ? &kControlSignatures[method] : nullptr;
    if (method < kFirstMethodSlot || method - kFirstMethodSlot >= kMethodCounts[interfaceId]) return nullptr;
    return &kSignatures[kFirstIndex[interfaceId] + (method - kFirstMethodSlot)];
}

}  // namespace ordavest::protocol
