#pragma once
// The client library of the database server.  It finds the server's socket,
// starts the server when nobody listens (one starter at a time, through a
// lock file beside the socket), checks that the server runs under this
// account, and hands out proxies of the four interfaces that carry every
// call over the connection.
//
// Connections: one per process at a time, shared by every object reached
// through it and kept while any proxy of it lives; while it is open the
// process holds the named mutex "OrdavestMonitorMutex", which tells the
// server that it is still in use.  A connection that broke is replaced by
// the next engine that is created; its old proxies answer
// RPC_E_DISCONNECTED.
//
// Proxies: one proxy per server object and connection; an object reached
// twice is the same proxy with one more reference.  References are counted
// in the client; the last Release tells the server in a one-way message.
// Calls on one connection go one at a time.  A call whose connection breaks
// while it runs answers HRESULT_FROM_WIN32(RPC_S_CALL_FAILED); failing
// calls leave their interface and BSTR outs null, VARIANT outs empty and
// the numeric outs as they were.
#include <chrono>
#include <string>

#include "Interfaces/Ordavest.h"

namespace ordavest::client {

struct ClientOptions {
    // Empty: protocol::SocketPath() and protocol::SpawnLockPath().
    std::string socketPath{};
    std::string spawnLockPath{};
    // The program to start; empty: the LocalServer32 of ADOEngine in
    // HKEY_CLASSES_ROOT.  It must be an absolute path of a regular file that
    // no other account can change.
    std::string serverProgram{};
    // How long a start may take before CO_E_SERVER_EXEC_FAILURE.
    std::chrono::milliseconds startTimeout{40000};
    // The pause between two connection attempts while the server starts.
    std::chrono::milliseconds retryPause{20};
    // Whether the connection holds "OrdavestMonitorMutex".
    bool holdMonitorMutex = true;
};

// Creates a new object of one of the four classes in the server (the
// current connection, or a new one with `options`) and answers `riid`
// (IUnknown, IDispatch or the class's interface).  Failures:
// REGDB_E_CLASSNOTREG (no program registered), CO_E_SERVER_EXEC_FAILURE (no
// server answered in time), E_ACCESSDENIED (the server runs under another
// account), E_NOINTERFACE, the server's own result.
HRESULT CreateServerObject(REFCLSID clsid, REFIID riid, void** ppv, const ClientOptions& options = {});

// Registers the library with the platform's class activation, so that
// CoCreateInstance of the four classes with CLSCTX_LOCAL_SERVER reaches the
// server (with default options).  Idempotent.
void InstallLocalServerActivator();

// Forgets the current connection (its proxies stay usable as long as it
// lasts); the next creation opens a new one.  For tests.
void ForgetCurrentConnection();

}  // namespace ordavest::client
