#pragma once
// Every call of the four interfaces that the wire carries, written once:
// its slot, its name and the kinds of the values that travel in and out.
// The wire's signature table (WireSignatures.cpp), the server's dispatcher
// (CallDispatcher.cpp) and the client's proxies (OrdavestClient.cpp) are
// made from these lists.
//
// X(class, slot, method, (ins), (outs)) per call, in slot order.  `class`
// is the C++ class whose member the server calls: the interface of
// Interfaces/Ordavest.h, whose declaration order defines the slots, or the
// query object for the read-ahead calls that only this wire has.  The kinds
// name the ValueSpec constants of WireSignatures.cpp.  The dispatcher checks
// at compile time that each method exists with parameters of these kinds;
// the server tests check that the slots are those of the interfaces'
// vtables.
//
// A new call goes after the last slot of its interface; slots never move.
#include <cstdint>

// IADOEngine
#define ORDAVEST_ENGINE_CALLS(X)                                  \
    X(IADOEngine, 7, OpenDatabase, (Text), (Database))            \
    X(IADOEngine, 8, CreateDatabase, (Text), (Database))          \
    X(IADOEngine, 9, IsADO21Installed, (), ())                    \
    X(IADOEngine, 10, WaitForMutex, (), ())                       \
    X(IADOEngine, 11, CompactDatabase, (Text), ())                \
    X(IADOEngine, 12, GetErrorText, (), (Text))                   \
    X(IADOEngine, 13, AddInstance, (), ())                        \
    X(IADOEngine, 14, ReleaseInstance, (), (OptI32))              \
    X(IADOEngine, 15, RepairDatabase, (Text), ())

// IADODatabase
#define ORDAVEST_DATABASE_CALLS(X)                                \
    X(IADODatabase, 7, GetTable, (Text), (Table))                 \
    X(IADODatabase, 8, AddTable, (Text), (Table))                 \
    X(IADODatabase, 9, FirstTimeCalled, (), ())                   \
    X(IADODatabase, 10, UsedInstances, (), (I32, I32))            \
    X(IADODatabase, 11, AddInstance, (), ())                      \
    X(IADODatabase, 12, ReleaseInstance, (), (OptI32))            \
    X(IADODatabase, 13, GetErrorText, (), (Text))                 \
    X(IADODatabase, 14, GetDatabaseName, (), (Text))              \
    X(IADODatabase, 15, ExecSQL, (Text), ())

// IADOTable
#define ORDAVEST_TABLE_CALLS(X)                                          \
    X(IADOTable, 7, AddField, (Text, I32, I32, I32), ())                 \
    X(IADOTable, 8, CreateQuery, (Text, Text, Text, Text), (Query))      \
    X(IADOTable, 9, AddIndex, (Text, Text, Text, Text), ())              \
    X(IADOTable, 10, CreateSQLQuery, (Text), (Query))                    \
    X(IADOTable, 11, DelField, (Text), ())                               \
    X(IADOTable, 12, AddFieldLongInit, (Text, I32, I32, I32, I32), ())   \
    X(IADOTable, 13, AddFieldStringInit, (Text, I32, I32, I32, Text), ()) \
    X(IADOTable, 14, GetErrorText, (), (Text))                           \
    X(IADOTable, 15, SetIDFieldCounter, (I32), ())                       \
    X(IADOTable, 16, GetIDFieldCounter, (), (I32))                       \
    X(IADOTable, 17, ExecuteUpdatingSQLQuery, (Text), ())                \
    X(IADOTable, 18, ExecuteSQLQuery, (Text), ())                        \
    X(IADOTable, 19, TryTableLock, (), ())                               \
    X(IADOTable, 20, TableUnlock, (), ())

// IADOQuery, then the query's read-ahead (ReadAheadBlock.h): the entry the
// client stands on in its last block (-1 none) in, the block out.
#define ORDAVEST_QUERY_CALLS(X)                                      \
    X(IADOQuery, 7, SelectAll, (), ())                               \
    X(IADOQuery, 8, SelectLong, (Text, I32, I32, I32), ())           \
    X(IADOQuery, 9, SelectString, (Text, Text, Text, I32), ())       \
    X(IADOQuery, 10, ClearSelection, (), ())                         \
    X(IADOQuery, 11, Union, (Query), ())                             \
    X(IADOQuery, 12, First, (), ())                                  \
    X(IADOQuery, 13, Next, (), ())                                   \
    X(IADOQuery, 14, GetRecordPos, (), (Pos))                        \
    X(IADOQuery, 15, GoToRecord, (Pos), ())                          \
    X(IADOQuery, 16, GetInvalidRecordPos, (), (Pos))                 \
    X(IADOQuery, 17, IsValidRecordPos, (Pos), ())                    \
    X(IADOQuery, 18, SetIndex, (Text, Text, Text, Text), ())         \
    X(IADOQuery, 19, SeekGuid, (Text), ())                           \
    X(IADOQuery, 20, SeekLong, (I32), ())                            \
    X(IADOQuery, 21, SeekString, (Text), ())                         \
    X(IADOQuery, 22, SetLongData, (Text, I32), ())                   \
    X(IADOQuery, 23, SetStringData, (Text, Text), ())                \
    X(IADOQuery, 24, SetGUIDData, (Text, Text), ())                  \
    X(IADOQuery, 25, GetLongData, (Text), (I32))                     \
    X(IADOQuery, 26, GetStringData, (Text), (Text))                  \
    X(IADOQuery, 27, GetGUIDData, (Text), (Text))                    \
    X(IADOQuery, 28, GetDoubleData, (Text), (F64))                   \
    X(IADOQuery, 29, NewRecord, (), ())                              \
    X(IADOQuery, 30, RemoveRecord, (), ())                           \
    X(IADOQuery, 31, WriteBuffer, (I32, I32, Text, Text), (I32))     \
    X(IADOQuery, 32, TryTableLock, (), ())                           \
    X(IADOQuery, 33, TableUnlock, (), ())                            \
    X(IADOQuery, 34, HasValidBuffer, (), (I32))                      \
    X(IADOQuery, 35, GetMaxFiltered, (), (I32))                      \
    X(IADOQuery, 36, SetMaxFiltered, (I32), ())                      \
    X(IADOQuery, 37, GetErrorText, (), (Text))                       \
    X(IADOQuery, 38, WriteBufferInternal, (), ())                    \
    X(IADOQuery, 39, SetLogReadFailuresMode, (I32), ())              \
    X(CADOQuery, 40, FirstAhead, (I32), (Text))                      \
    X(CADOQuery, 41, NextAhead, (I32), (Text))                       \
    X(CADOQuery, 42, StandOn, (I32), ())

// The parenthesised lists of a row without their parentheses.
#define ORDAVEST_CALL_UNPAREN(...) __VA_ARGS__

namespace ordavest::protocol {

// The slot of every call by name, one scope per interface:
// EngineSlot::OpenDatabase is 7.
#define ORDAVEST_CALL_SLOT(cls, slot, method, ins, outs) method = slot,
struct EngineSlot {
    enum : uint16_t { ORDAVEST_ENGINE_CALLS(ORDAVEST_CALL_SLOT) };
};
struct DatabaseSlot {
    enum : uint16_t { ORDAVEST_DATABASE_CALLS(ORDAVEST_CALL_SLOT) };
};
struct TableSlot {
    enum : uint16_t { ORDAVEST_TABLE_CALLS(ORDAVEST_CALL_SLOT) };
};
struct QuerySlot {
    enum : uint16_t { ORDAVEST_QUERY_CALLS(ORDAVEST_CALL_SLOT) };
};
#undef ORDAVEST_CALL_SLOT

// Each list runs from slot 7 without a gap, so a call's slot is its place
// in the list.
namespace call_list_check {
#define ORDAVEST_CALL_SLOT_VALUE(cls, slot, method, ins, outs) slot,
constexpr uint16_t kEngineSlots[] = {ORDAVEST_ENGINE_CALLS(ORDAVEST_CALL_SLOT_VALUE)};
constexpr uint16_t kDatabaseSlots[] = {ORDAVEST_DATABASE_CALLS(ORDAVEST_CALL_SLOT_VALUE)};
constexpr uint16_t kTableSlots[] = {ORDAVEST_TABLE_CALLS(ORDAVEST_CALL_SLOT_VALUE)};
constexpr uint16_t kQuerySlots[] = {ORDAVEST_QUERY_CALLS(ORDAVEST_CALL_SLOT_VALUE)};
#undef ORDAVEST_CALL_SLOT_VALUE
template <std::size_t kCount>
constexpr bool Consecutive(const uint16_t (&slots)[kCount]) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (slots[i] != 7 + i) return false;
    return true;
}
static_assert(Consecutive(kEngineSlots) && Consecutive(kDatabaseSlots) && Consecutive(kTableSlots) &&
              Consecutive(kQuerySlots));
}  // namespace call_list_check

}  // namespace ordavest::protocol
