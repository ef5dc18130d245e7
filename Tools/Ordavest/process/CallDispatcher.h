#pragma once
// Runs decoded requests of one connection against its handle table: the
// calls of the four interfaces on the objects their handles name, and the
// connection's own calls (hello, create instance, release).
#include <cstdint>
#include <span>
#include <vector>

#include "Tools/Ordavest/protocol/WireCodec.h"
#include "Tools/Ordavest/process/HandleTable.h"

namespace ordavest {

struct CallOutcome {
    HRESULT hr = S_OK;
    std::vector<protocol::Value> outs;  // only for a success
    bool reply = true;                  // false for one-way calls
    bool closeConnection = false;       // the client broke the protocol or a limit
};

// Calls one method of an interface on `target` (a face of that interface)
// with the ins, handing objects out through `table`.  An object in that the
// table does not have, or has as another interface, answers E_INVALIDARG
// without a call.
void InvokeInterfaceMethod(HandleTable& table, IUnknown* target, const protocol::Signature& signature,
                           std::span<const protocol::Value> ins, CallOutcome& outcome);

// One request of a connection.  `helloDone` is the connection's state: any
// request before the hello closes the connection.
void DispatchRequest(HandleTable& table, bool& helloDone, const protocol::Request& request, CallOutcome& outcome);

// Walk pipelining: whether a query waits to prepare its walk's next block,
// and the preparing of one such block (the oldest).  The server runs them
// while no request waits.
bool WalkAheadWaiting();
void PrepareWalkAhead();

// Creates a new object of one of the four classes as its interface
// (protocol::InterfaceId); the database, table and query made this way are
// bound to no database.  E_INVALIDARG for another number.
HRESULT CreateServerInstance(uint16_t interfaceId, IUnknown** face);

// The kinds of the parameters of every method the dispatcher binds, as its
// C++ signature gives them, for checking against the wire's table.
struct BoundMethod {
    uint16_t interfaceId;
    uint16_t method;
    std::vector<protocol::ValueSpec> ins;
    std::vector<protocol::ValueSpec> outs;
};
std::vector<BoundMethod> BoundMethods();

}  // namespace ordavest
