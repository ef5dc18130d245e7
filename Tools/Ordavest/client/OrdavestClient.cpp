#include "Tools/Ordavest/client/OrdavestClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/com/LocalServer.h"
#include "Platform/fs/TrustedFile.h"
#include "Platform/process/DetachedProcess.h"
#include "Platform/fs/FileLock.h"
#include "Platform/kernel/Handle.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/ipc/SharedPage.h"
#include "Platform/kernel/Sync.h"
#include "Platform/ipc/UnixSocket.h"
#include "Tools/Ordavest/protocol/OrdavestCallList.h"
#include "Tools/Ordavest/protocol/ReadAheadBlock.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/protocol/WireCodec.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"

namespace ordavest::client {
namespace {

using protocol::InterfaceId;
using protocol::ObjectHandle;
using protocol::Position;
using protocol::Value;

constexpr HRESULT kCallFailed = HRESULT_FROM_WIN32(RPC_S_CALL_FAILED);
constexpr const char* kMonitorMutex = "OrdavestMonitorMutex";

class ProxyBase;

// One connection to the server: the socket, the proxies of the objects
// reached through it, and the monitor mutex held while it lasts.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(int fd, HANDLE monitorMutex) : fd_(fd), monitorMutex_(monitorMutex) {}
    ~Connection() {
        platform::CloseSocket(fd_);
        if (monitorMutex_ != nullptr) CloseHandle(monitorMutex_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One call and its reply.  The outs are set only on success.
    HRESULT Call(uint32_t handle, uint16_t interfaceId, uint16_t method, std::span<const Value> ins,
                 std::vector<Value>& outs) {
        std::lock_guard lock(io_);
        if (broken_) return RPC_E_DISCONNECTED;
        const protocol::Signature* signature = protocol::FindSignature(interfaceId, method);
        std::vector<uint8_t> frame;
        const uint32_t callId = ++lastCallId_;
        if (signature == nullptr || !protocol::EncodeRequest({callId, handle, interfaceId, method}, ins, frame)) {
            return E_INVALIDARG;
        }
        if (!SendFrame(frame)) return Break();
        // The body's buffer is kept from call to call: walks receive large
        // read-ahead blocks one after another.
        std::vector<uint8_t>& body = body_;
        if (!ReceiveBody(body) || protocol::ReplyCallId(body) != callId) return Break();
        std::optional<protocol::Reply> reply = protocol::DecodeReply(body, *signature);
        if (!reply) return Break();
        outs = std::move(reply->outs);
        return reply->header.hr;
    }

    // Tells the server that the client dropped the references it received
    // for a handle; no answer comes.
    void SendRelease(uint32_t handle, int32_t count) {
        std::lock_guard lock(io_);
        if (broken_) return;
        std::vector<uint8_t> frame;
        const Value ins[] = {count};
        if (!protocol::EncodeRequest({++lastCallId_, handle, protocol::kControl, protocol::kRelease}, ins, frame)) {
            return;
        }
        if (!SendFrame(frame)) Break();
    }

    // The connection keeps the mutex handle open until it goes.
    void HoldMonitorMutex(HANDLE monitorMutex) { monitorMutex_ = monitorMutex; }

    // Whether the connection can still carry calls.  Between calls the
    // server sends nothing, so a socket that has something to read then
    // (its end, or stray bytes) is dead; it counts as broken from now on.
    bool Usable() {
        std::lock_guard lock(io_);
        if (broken_) return false;
        platform::SocketWait wait{fd_, platform::kSocketReadable};
        if (reader_.Buffered() > 0 || platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(0)) != 0) {
            Break();
            return false;
        }
        return true;
    }

    // The proxy of a handle received from the server, with one more
    // reference for the caller (null for handle 0).  A handle known with
    // another interface is a fault of the server: the connection breaks.
    HRESULT ProxyFor(ObjectHandle object, InterfaceId interfaceId, ProxyBase** proxy);

    // The connection's proxies map, shared with ProxyBase::Release.
    std::mutex proxiesMutex;

    // The server's write generation from the page the hello reply brought;
    // false when no page came (read-ahead is then not used).
    bool HasGenerationPage() const { return page_.IsMapped(); }
    uint64_t ServerGeneration() const { return page_.Load(); }
    // Takes the page of the hello reply.
    void ExpectPage() { expectPage_ = true; }

private:
    bool SendFrame(const std::vector<uint8_t>& frame) {
        return platform::SendOnSocket(fd_, frame.data(), frame.size()) == static_cast<std::ptrdiff_t>(frame.size());
    }

    bool ReceiveBody(std::vector<uint8_t>& body) {
        uint8_t buffer[64 * 1024];
        for (;;) {
            switch (reader_.Next(body)) {
            case protocol::FrameReader::Status::kFrame:
                return true;
            case protocol::FrameReader::Status::kBad:
                return false;
            case protocol::FrameReader::Status::kNeedMore:
                break;
            }
            // The wait for the reply sleeps in poll, not in the receive: a
            // sleeping receive is woken each time the server reads a frame
            // of ours (freed send space wakes every waiter on the socket),
            // which costs the server a wake-up and this thread a turn per
            // call; poll is woken only by what it waits for.
            platform::SocketWait wait{fd_, platform::kSocketReadable};
            if (platform::WaitOnSockets({&wait, 1}, std::chrono::milliseconds(-1)) < 0) return false;
            int page = -1;
            const std::ptrdiff_t n =
                platform::ReceiveFromSocketWithDescriptor(fd_, buffer, sizeof buffer, expectPage_ ? &page : nullptr);
            if (page >= 0) {
                expectPage_ = false;
                page_.MapReadOnly(page);
            }
            if (n <= 0) return false;
            reader_.Append(std::span<const uint8_t>(buffer, static_cast<std::size_t>(n)));
        }
    }

    // The call under way is cut off; the connection is unusable from now on.
    HRESULT Break() {
        broken_ = true;
        platform::ShutdownSocket(fd_);
        return kCallFailed;
    }

    const int fd_;
    HANDLE monitorMutex_;
    std::mutex io_;  // one call at a time; guards what follows
    bool broken_ = false;
    uint32_t lastCallId_ = 0;
    protocol::FrameReader reader_;
    std::vector<uint8_t> body_;
    bool expectPage_ = false;
    platform::SharedPage page_;

    friend class ProxyBase;
    std::unordered_map<uint32_t, ProxyBase*> proxies_;  // guarded by proxiesMutex
};

// What every proxy shares: its connection, handle and counts.  References
// are counted here; the server learns of the last Release only.
class ProxyBase {
public:
    ProxyBase(std::shared_ptr<Connection> connection, uint32_t handle, InterfaceId interfaceId)
        : connection_(std::move(connection)), handle_(handle), interfaceId_(interfaceId) {}
    virtual ~ProxyBase() = default;

    uint32_t Handle() const { return handle_; }
    InterfaceId Interface() const { return interfaceId_; }
    Connection& Owner() const { return *connection_; }
    virtual IUnknown* Unknown() = 0;

    // Another receipt of the handle from the server.  Called with the
    // connection's proxies map locked.
    void Received() {
        ++received_;
        refs_.fetch_add(1, std::memory_order_relaxed);
    }

    ULONG AddRefProxy() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG ReleaseProxy() {
        std::shared_ptr<Connection> connection = connection_;
        int32_t received;
        {
            // Under the map's lock, so that a reply that brings the handle
            // back cannot find a proxy that is going.
            std::lock_guard lock(connection->proxiesMutex);
            const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
            if (left != 0) return left;
            connection->proxies_.erase(handle_);
            received = received_;
        }
        BeforeLastRelease();
        connection->SendRelease(handle_, received);
        delete this;
        return 0;
    }

    // The call of a slot of the proxy's interface.
    HRESULT Call(uint16_t slot, std::span<const Value> ins, std::vector<Value>& outs) {
        BeforeCall(slot);
        return connection_->Call(handle_, interfaceId_, slot, ins, outs);
    }

protected:
    // Hooks of proxies that keep state of their own in the client.
    virtual void BeforeCall(uint16_t) {}
    virtual void BeforeLastRelease() {}

private:
    friend class Connection;
    std::shared_ptr<Connection> connection_;
    const uint32_t handle_;
    const InterfaceId interfaceId_;
    std::atomic<ULONG> refs_{1};
    int32_t received_ = 1;  // guarded by the connection's proxies map
};

// ---- conversions between the interfaces' values and the wire's

Value TextIn(BSTR text) { return platform::com::Cp1252FromBstr(text); }

// An object handed in: a proxy of this connection, or null.  Objects of
// another connection or of this process cannot travel.
bool ObjectIn(Connection& connection, IUnknown* object, Value& value) {
    if (object == nullptr) {
        value = ObjectHandle{0};
        return true;
    }
    auto* proxy = dynamic_cast<ProxyBase*>(object);
    if (proxy == nullptr || &proxy->Owner() != &connection) return false;
    value = ObjectHandle{proxy->Handle()};
    return true;
}

bool PositionIn(const VARIANT& v, Value& value) {
    if (!protocol::PositionTypeAllowed(v.vt)) return false;
    Position p{v.vt, 0};
    std::memcpy(&p.bits, &v.llVal, static_cast<std::size_t>(protocol::PositionValueWidth(v.vt)));
    value = p;
    return true;
}

void PositionOut(const Value& value, VARIANT* v) {
    const Position& p = std::get<Position>(value);
    VariantInit(v);
    v->vt = p.vt;
    std::memcpy(&v->llVal, &p.bits, static_cast<std::size_t>(protocol::PositionValueWidth(p.vt)));
}

HRESULT TextOut(const Value& value, BSTR* out) {
    *out = platform::com::BstrFromCp1252(std::get<std::string>(value));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// ---- the four proxies

// IUnknown and IDispatch of a proxy for interface I.
template <class I, InterfaceId kInterface>
class Proxy : public I, public ProxyBase {
public:
    Proxy(std::shared_ptr<Connection> connection, uint32_t handle) : ProxyBase(std::move(connection), handle, kInterface) {}

    IUnknown* Unknown() override { return static_cast<I*>(this); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == platform::com::InterfaceTraits<I>::iid) {
            *ppv = static_cast<I*>(this);
            AddRefProxy();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefProxy(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseProxy(); }

    // No type information travels: late binding is not offered.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo == nullptr) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    ~Proxy() override = default;

    // A call without outs.
    HRESULT Plain(uint16_t slot, std::initializer_list<Value> ins = {}) {
        std::vector<Value> outs;
        return Call(slot, std::span<const Value>(ins.begin(), ins.size()), outs);
    }

    // A call whose only out is a text.
    HRESULT WithText(uint16_t slot, std::initializer_list<Value> ins, BSTR* out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        std::vector<Value> outs;
        const HRESULT hr = Call(slot, std::span<const Value>(ins.begin(), ins.size()), outs);
        if (FAILED(hr)) return hr;
        const HRESULT converted = TextOut(outs[0], out);
        return FAILED(converted) ? converted : hr;
    }

    // A call whose only out is a number; the number stays on failure.
    template <class T>
    HRESULT WithNumber(uint16_t slot, std::initializer_list<Value> ins, T* out) {
        if (out == nullptr) return E_POINTER;
        std::vector<Value> outs;
        const HRESULT hr = Call(slot, std::span<const Value>(ins.begin(), ins.size()), outs);
        if (SUCCEEDED(hr)) {
            if constexpr (std::is_same_v<T, double>) {
                *out = std::get<double>(outs[0]);
            } else {
                *out = std::get<int32_t>(outs[0]);
            }
        }
        return hr;
    }

    // ReleaseInstance: the number only when the server gave one.
    HRESULT WithOptional(uint16_t slot, LONG* out) {
        if (out == nullptr) return E_POINTER;
        std::vector<Value> outs;
        const HRESULT hr = Call(slot, {}, outs);
        if (SUCCEEDED(hr)) {
            if (const std::optional<int32_t>& value = std::get<std::optional<int32_t>>(outs[0])) *out = *value;
        }
        return hr;
    }

    // A call whose only out is an object of interface O.
    template <class O>
    HRESULT WithObject(uint16_t slot, std::initializer_list<Value> ins, InterfaceId interfaceId, O** out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        std::vector<Value> outs;
        const HRESULT hr = Call(slot, std::span<const Value>(ins.begin(), ins.size()), outs);
        if (FAILED(hr)) return hr;
        ProxyBase* proxy = nullptr;
        const HRESULT made = Owner().ProxyFor(std::get<ObjectHandle>(outs[0]), interfaceId, &proxy);
        if (FAILED(made)) return made;
        *out = proxy ? static_cast<O*>(proxy->Unknown()) : nullptr;
        return hr;
    }
};

class EngineProxy final : public Proxy<IADOEngine, protocol::kEngine> {
public:
    using Proxy::Proxy;
    using Slot = protocol::EngineSlot;
    HRESULT STDMETHODCALLTYPE OpenDatabase(BSTR name, IADODatabase** ppI) override {
        return WithObject(Slot::OpenDatabase, {TextIn(name)}, protocol::kDatabase, ppI);
    }
    HRESULT STDMETHODCALLTYPE CreateDatabase(BSTR name, IADODatabase** ppI) override {
        return WithObject(Slot::CreateDatabase, {TextIn(name)}, protocol::kDatabase, ppI);
    }
    HRESULT STDMETHODCALLTYPE IsADO21Installed() override { return Plain(Slot::IsADO21Installed); }
    HRESULT STDMETHODCALLTYPE WaitForMutex() override { return Plain(Slot::WaitForMutex); }
    HRESULT STDMETHODCALLTYPE CompactDatabase(BSTR name) override { return Plain(Slot::CompactDatabase, {TextIn(name)}); }
    // The server ends with every repair run, so the text of a repair is
    // read from the repaired database's restart file once the server is
    // gone.
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override {
        const HRESULT hr = WithText(Slot::GetErrorText, {}, pbstr);
        if (SUCCEEDED(hr) || pbstr == nullptr || repaired_.empty()) return hr;
        const std::string text = ReadRepairResultText(repaired_.c_str());
        if (text.empty()) return hr;
        *pbstr = platform::com::BstrFromCp1252(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddInstance() override { return Plain(Slot::AddInstance); }
    HRESULT STDMETHODCALLTYPE ReleaseInstance(LONG* pProcessId) override { return WithOptional(Slot::ReleaseInstance, pProcessId); }
    HRESULT STDMETHODCALLTYPE RepairDatabase(BSTR name) override {
        repaired_ = platform::com::Cp1252FromBstr(name);
        return Plain(Slot::RepairDatabase, {TextIn(name)});
    }

private:
    std::string repaired_;  // the database of the last repair asked for
};

class DatabaseProxy final : public Proxy<IADODatabase, protocol::kDatabase> {
public:
    using Proxy::Proxy;
    using Slot = protocol::DatabaseSlot;
    HRESULT STDMETHODCALLTYPE GetTable(BSTR name, IADOTable** ppI) override {
        return WithObject(Slot::GetTable, {TextIn(name)}, protocol::kTable, ppI);
    }
    HRESULT STDMETHODCALLTYPE AddTable(BSTR name, IADOTable** ppI) override {
        return WithObject(Slot::AddTable, {TextIn(name)}, protocol::kTable, ppI);
    }
    HRESULT STDMETHODCALLTYPE FirstTimeCalled() override { return Plain(Slot::FirstTimeCalled); }
    HRESULT STDMETHODCALLTYPE UsedInstances(LONG* pInstances, LONG* pRecordsets) override {
        if (pInstances == nullptr || pRecordsets == nullptr) return E_POINTER;
        std::vector<Value> outs;
        const HRESULT hr = Call(Slot::UsedInstances, {}, outs);
        if (SUCCEEDED(hr)) {
            *pInstances = std::get<int32_t>(outs[0]);
            *pRecordsets = std::get<int32_t>(outs[1]);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE AddInstance() override { return Plain(Slot::AddInstance); }
    HRESULT STDMETHODCALLTYPE ReleaseInstance(LONG* pProcessId) override { return WithOptional(Slot::ReleaseInstance, pProcessId); }
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override { return WithText(Slot::GetErrorText, {}, pbstr); }
    HRESULT STDMETHODCALLTYPE GetDatabaseName(BSTR* pbstr) override { return WithText(Slot::GetDatabaseName, {}, pbstr); }
    HRESULT STDMETHODCALLTYPE ExecSQL(BSTR sql) override { return Plain(Slot::ExecSQL, {TextIn(sql)}); }
};

class TableProxy final : public Proxy<IADOTable, protocol::kTable> {
public:
    using Proxy::Proxy;
    using Slot = protocol::TableSlot;
    HRESULT STDMETHODCALLTYPE AddField(BSTR name, LONG type, LONG size, LONG isIndex) override {
        return Plain(Slot::AddField, {TextIn(name), type, size, isIndex});
    }
    HRESULT STDMETHODCALLTYPE CreateQuery(BSTR f1, BSTR f2, BSTR f3, BSTR f4, IADOQuery** ppI) override {
        return WithObject(Slot::CreateQuery, {TextIn(f1), TextIn(f2), TextIn(f3), TextIn(f4)}, protocol::kQuery, ppI);
    }
    HRESULT STDMETHODCALLTYPE AddIndex(BSTR i1, BSTR i2, BSTR i3, BSTR i4) override {
        return Plain(Slot::AddIndex, {TextIn(i1), TextIn(i2), TextIn(i3), TextIn(i4)});
    }
    HRESULT STDMETHODCALLTYPE CreateSQLQuery(BSTR sql, IADOQuery** ppI) override {
        return WithObject(Slot::CreateSQLQuery, {TextIn(sql)}, protocol::kQuery, ppI);
    }
    HRESULT STDMETHODCALLTYPE DelField(BSTR name) override { return Plain(Slot::DelField, {TextIn(name)}); }
    HRESULT STDMETHODCALLTYPE AddFieldLongInit(BSTR name, LONG type, LONG size, LONG isIndex, LONG init) override {
        return Plain(Slot::AddFieldLongInit, {TextIn(name), type, size, isIndex, init});
    }
    HRESULT STDMETHODCALLTYPE AddFieldStringInit(BSTR name, LONG type, LONG size, LONG isIndex, BSTR init) override {
        return Plain(Slot::AddFieldStringInit, {TextIn(name), type, size, isIndex, TextIn(init)});
    }
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override { return WithText(Slot::GetErrorText, {}, pbstr); }
    HRESULT STDMETHODCALLTYPE SetIDFieldCounter(LONG next) override { return Plain(Slot::SetIDFieldCounter, {next}); }
    HRESULT STDMETHODCALLTYPE GetIDFieldCounter(LONG* pnNextID) override { return WithNumber(Slot::GetIDFieldCounter, {}, pnNextID); }
    HRESULT STDMETHODCALLTYPE ExecuteUpdatingSQLQuery(BSTR sql) override { return Plain(Slot::ExecuteUpdatingSQLQuery, {TextIn(sql)}); }
    HRESULT STDMETHODCALLTYPE ExecuteSQLQuery(BSTR sql) override { return Plain(Slot::ExecuteSQLQuery, {TextIn(sql)}); }
    HRESULT STDMETHODCALLTYPE TryTableLock() override { return Plain(Slot::TryTableLock); }
    HRESULT STDMETHODCALLTYPE TableUnlock() override { return Plain(Slot::TableUnlock); }
};

class QueryProxy final : public Proxy<IADOQuery, protocol::kQuery> {
public:
    using Proxy::Proxy;
    using Slot = protocol::QuerySlot;
    HRESULT STDMETHODCALLTYPE SelectAll() override { return Plain(Slot::SelectAll); }
    HRESULT STDMETHODCALLTYPE SelectLong(BSTR name, LONG min, LONG max, LONG mode) override {
        return Plain(Slot::SelectLong, {TextIn(name), min, max, mode});
    }
    HRESULT STDMETHODCALLTYPE SelectString(BSTR name, BSTR min, BSTR max, LONG mode) override {
        return Plain(Slot::SelectString, {TextIn(name), TextIn(min), TextIn(max), mode});
    }
    HRESULT STDMETHODCALLTYPE ClearSelection() override { return Plain(Slot::ClearSelection); }
    HRESULT STDMETHODCALLTYPE Union(IADOQuery* pI) override {
        Value other;
        if (!ObjectIn(Owner(), pI, other)) return E_INVALIDARG;
        return Plain(Slot::Union, {other});
    }
    HRESULT STDMETHODCALLTYPE First() override { return Walk(kFirstAhead); }
    HRESULT STDMETHODCALLTYPE Next() override {
        std::lock_guard lock(ahead_);
        if (Current() && at_ + 1 < block_.EntryCount()) {
            ++at_;
            return block_.Result(at_);
        }
        return Walk(kNextAhead);
    }
    HRESULT STDMETHODCALLTYPE GetRecordPos(VARIANT* pvar) override {
        if (pvar == nullptr) return E_POINTER;
        {
            std::lock_guard lock(ahead_);
            if (Standing()) {
                VariantInit(pvar);
                pvar->vt = VT_R8;
                pvar->dblVal = block_.Bookmark(at_);
                return S_OK;
            }
        }
        return PositionCall(Slot::GetRecordPos, pvar);
    }
    HRESULT STDMETHODCALLTYPE GoToRecord(VARIANT pos) override { return PositionArgument(Slot::GoToRecord, pos); }
    HRESULT STDMETHODCALLTYPE GetInvalidRecordPos(VARIANT* pvar) override { return PositionCall(Slot::GetInvalidRecordPos, pvar); }
    HRESULT STDMETHODCALLTYPE IsValidRecordPos(VARIANT pos) override { return PositionArgument(Slot::IsValidRecordPos, pos); }
    HRESULT STDMETHODCALLTYPE SetIndex(BSTR f1, BSTR f2, BSTR f3, BSTR f4) override {
        return Plain(Slot::SetIndex, {TextIn(f1), TextIn(f2), TextIn(f3), TextIn(f4)});
    }
    HRESULT STDMETHODCALLTYPE SeekGuid(BSTR guid) override { return Plain(Slot::SeekGuid, {TextIn(guid)}); }
    HRESULT STDMETHODCALLTYPE SeekLong(LONG seek) override { return Plain(Slot::SeekLong, {seek}); }
    HRESULT STDMETHODCALLTYPE SeekString(BSTR seek) override { return Plain(Slot::SeekString, {TextIn(seek)}); }
    HRESULT STDMETHODCALLTYPE SetLongData(BSTR name, LONG value) override { return Plain(Slot::SetLongData, {TextIn(name), value}); }
    HRESULT STDMETHODCALLTYPE SetStringData(BSTR name, BSTR data) override {
        return Plain(Slot::SetStringData, {TextIn(name), TextIn(data)});
    }
    HRESULT STDMETHODCALLTYPE SetGUIDData(BSTR name, BSTR guid) override {
        return Plain(Slot::SetGUIDData, {TextIn(name), TextIn(guid)});
    }
    HRESULT STDMETHODCALLTYPE GetLongData(BSTR name, LONG* pLong) override {
        if (pLong == nullptr) return E_POINTER;
        {
            std::lock_guard lock(ahead_);
            if (protocol::BlockValue value; FieldOf(name, value)) {
                if (value.kind == protocol::BlockKind::kNull) return E_FAIL;
                if (value.kind != protocol::BlockKind::kInteger || value.integer < INT32_MIN ||
                    value.integer > INT32_MAX)
                    return E_INVALIDARG;
                *pLong = static_cast<LONG>(value.integer);
                return S_OK;
            }
        }
        return WithNumber(Slot::GetLongData, {TextIn(name)}, pLong);
    }
    HRESULT STDMETHODCALLTYPE GetStringData(BSTR name, BSTR* pbstr) override { return TextField(Slot::GetStringData, name, pbstr); }
    HRESULT STDMETHODCALLTYPE GetGUIDData(BSTR name, BSTR* pbstr) override { return TextField(Slot::GetGUIDData, name, pbstr); }
    HRESULT STDMETHODCALLTYPE GetDoubleData(BSTR name, double* pDouble) override {
        if (pDouble == nullptr) return E_POINTER;
        {
            std::lock_guard lock(ahead_);
            if (protocol::BlockValue value; FieldOf(name, value)) {
                switch (value.kind) {
                    case protocol::BlockKind::kNull: *pDouble = 0.0; return S_OK;
                    case protocol::BlockKind::kReal: *pDouble = value.real; return S_OK;
                    case protocol::BlockKind::kInteger:
                        if (value.integer >= INT32_MIN && value.integer <= INT32_MAX) return E_INVALIDARG;
                        *pDouble = static_cast<double>(value.integer);
                        return S_OK;
                    default: return E_INVALIDARG;
                }
            }
        }
        return WithNumber(Slot::GetDoubleData, {TextIn(name)}, pDouble);
    }
    HRESULT STDMETHODCALLTYPE NewRecord() override { return Plain(Slot::NewRecord); }
    HRESULT STDMETHODCALLTYPE RemoveRecord() override { return Plain(Slot::RemoveRecord); }
    HRESULT STDMETHODCALLTYPE WriteBuffer(LONG lockQueued, LONG newQueued, BSTR fields, BSTR parms,
                                          LONG* pnID) override {
        return WithNumber(Slot::WriteBuffer, {lockQueued, newQueued, TextIn(fields), TextIn(parms)}, pnID);
    }
    HRESULT STDMETHODCALLTYPE TryTableLock() override { return Plain(Slot::TryTableLock); }
    HRESULT STDMETHODCALLTYPE TableUnlock() override { return Plain(Slot::TableUnlock); }
    HRESULT STDMETHODCALLTYPE HasValidBuffer(LONG* pnStatus) override { return WithNumber(Slot::HasValidBuffer, {}, pnStatus); }
    HRESULT STDMETHODCALLTYPE GetMaxFiltered(LONG* pLong) override { return WithNumber(Slot::GetMaxFiltered, {}, pLong); }
    HRESULT STDMETHODCALLTYPE SetMaxFiltered(LONG max) override { return Plain(Slot::SetMaxFiltered, {max}); }
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override { return WithText(Slot::GetErrorText, {}, pbstr); }
    HRESULT STDMETHODCALLTYPE WriteBufferInternal() override { return Plain(Slot::WriteBufferInternal); }
    HRESULT STDMETHODCALLTYPE SetLogReadFailuresMode(LONG mode) override { return Plain(Slot::SetLogReadFailuresMode, {mode}); }

protected:
    // Every call but the walk's own goes to the server with the entry the
    // client stands on, which the server takes as its position first.
    void BeforeCall(uint16_t slot) override {
        if (slot == kFirstAhead || slot == kNextAhead || slot == kStandOn) return;
        std::lock_guard lock(ahead_);
        LeaveBlock();
    }
    void BeforeLastRelease() override {
        std::lock_guard lock(ahead_);
        LeaveBlock();
    }

private:
    static constexpr uint16_t kFirstAhead = Slot::FirstAhead;
    static constexpr uint16_t kNextAhead = Slot::NextAhead;
    static constexpr uint16_t kStandOn = Slot::StandOn;
    // The block while the server's generation is the block's.
    bool Current() {
        return active_ && Owner().HasGenerationPage() && Owner().ServerGeneration() == block_.Generation();
    }
    // Whether the client stands on a record of a valid block.
    bool Standing() { return Current() && block_.Result(at_) == S_OK; }
    // A field of the record the client stands on; false when the server
    // must answer (no valid block, no such field, a value of another type).
    bool FieldOf(BSTR name, protocol::BlockValue& value) {
        if (!Standing()) return false;
        const std::size_t count = block_.FieldCount();
        // Getters of a walk ask for the fields in turn: the search starts
        // after the field found last.
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = (lastField_ + n) % count;
            if (!SameField(block_.Field(i), name)) continue;
            lastField_ = i + 1;
            value = block_.Value(at_, i);
            return value.kind != protocol::BlockKind::kOther;
        }
        return false;
    }
    // A field's name (Windows-1252) against a wide name, ASCII letters
    // without regard to case; other characters through the conversion.
    static bool SameField(std::string_view field, BSTR name) {
        const UINT length = name != nullptr ? SysStringLen(name) : 0;
        if (length != field.size()) {
            for (UINT i = 0; i < length; ++i)
                if (name[i] >= 0x80) return SameField(field, platform::com::Cp1252FromBstr(name));
            return false;
        }
        for (UINT i = 0; i < length; ++i) {
            const wchar_t c = static_cast<wchar_t>(name[i]);
            if (c >= 0x80) return SameField(field, platform::com::Cp1252FromBstr(name));
            char x = field[i];
            char y = static_cast<char>(c);
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
            if (x != y) return false;
        }
        return true;
    }
    static bool SameField(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
            const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
            if (x != y) return false;
        }
        return true;
    }
    HRESULT TextField(uint16_t slot, BSTR name, BSTR* pbstr) {
        if (pbstr == nullptr) return E_POINTER;
        {
            std::lock_guard lock(ahead_);
            if (protocol::BlockValue value; FieldOf(name, value)) {
                *pbstr = nullptr;
                if (value.kind != protocol::BlockKind::kText) return E_INVALIDARG;
                *pbstr = platform::com::BstrFromCp1252(value.text);
                return *pbstr != nullptr ? S_OK : E_OUTOFMEMORY;
            }
        }
        return WithText(slot, {TextIn(name)}, pbstr);
    }
    // The entry the client stands on in its block, -1 for none; the block
    // is given up.
    int32_t TakeStanding() {
        const int32_t standing = active_ ? static_cast<int32_t>(at_) : -1;
        active_ = false;
        return standing;
    }
    void LeaveBlock() {
        if (!active_) return;
        const int32_t standing = TakeStanding();
        std::vector<Value> outs;
        Call(kStandOn, std::initializer_list<Value>{standing}, outs);
    }
    // First or Next through the server, taking the block that comes back.
    HRESULT Walk(uint16_t slot) {
        std::lock_guard lock(ahead_);
        if (!Owner().HasGenerationPage()) {
            std::vector<Value> outs;
            return Call(slot == kFirstAhead ? Slot::First : Slot::Next, {}, outs);
        }
        const int32_t standing = TakeStanding();
        std::vector<Value> outs;
        const HRESULT hr = Call(slot, std::initializer_list<Value>{standing}, outs);
        if (hr != S_OK) return hr;
        if (block_.Assign(std::get<std::string>(outs[0])) && block_.EntryCount() > 0) {
            active_ = true;
            at_ = 0;
        } else {
            // The server stands after the block: back to its first entry,
            // the record of this call.
            std::vector<Value> ignored;
            Call(kStandOn, std::initializer_list<Value>{int32_t{0}}, ignored);
        }
        return hr;
    }

    std::recursive_mutex ahead_;
    std::size_t lastField_ = 0;
    bool active_ = false;
    protocol::BlockView block_;
    std::size_t at_ = 0;

    HRESULT PositionCall(uint16_t slot, VARIANT* out) {
        if (out == nullptr) return E_POINTER;
        VariantInit(out);
        std::vector<Value> outs;
        const HRESULT hr = Call(slot, {}, outs);
        if (SUCCEEDED(hr)) PositionOut(outs[0], out);
        return hr;
    }
    HRESULT PositionArgument(uint16_t slot, const VARIANT& pos) {
        Value value;
        if (!PositionIn(pos, value)) return DISP_E_TYPEMISMATCH;
        return Plain(slot, {value});
    }
};

HRESULT Connection::ProxyFor(ObjectHandle object, InterfaceId interfaceId, ProxyBase** proxy) {
    *proxy = nullptr;
    if (object.handle == 0) return S_OK;
    std::lock_guard lock(proxiesMutex);
    if (auto it = proxies_.find(object.handle); it != proxies_.end()) {
        if (it->second->Interface() != interfaceId) {
            {
                std::lock_guard io(io_);
                Break();
            }
            return kCallFailed;
        }
        it->second->Received();
        *proxy = it->second;
        return S_OK;
    }
    std::shared_ptr<Connection> self = shared_from_this();
    ProxyBase* made = nullptr;
    switch (interfaceId) {
    case protocol::kEngine:
        made = new EngineProxy(self, object.handle);
        break;
    case protocol::kDatabase:
        made = new DatabaseProxy(self, object.handle);
        break;
    case protocol::kTable:
        made = new TableProxy(self, object.handle);
        break;
    case protocol::kQuery:
        made = new QueryProxy(self, object.handle);
        break;
    default:
        return E_INVALIDARG;
    }
    proxies_.emplace(object.handle, made);
    *proxy = made;
    return S_OK;
}

// ---- opening a connection

using Clock = std::chrono::steady_clock;

// A connection to the listener at `path` whose peer runs under this
// account; -1 when nobody listens, -2 when the peer is another account.
int ConnectChecked(const std::string& path) {
    const int fd = platform::ConnectUnixSocket(path);
    if (fd < 0) return -1;
    uint32_t uid = 0;
    if (!platform::SocketPeerUid(fd, uid) || uid != platform::CurrentUid()) {
        platform::CloseSocket(fd);
        return -2;
    }
    return fd;
}

// Holds the spawn lock beside the socket for as long as it lives.
class SpawnLock {
public:
    // Waits for the lock until the deadline.
    bool Take(const std::string& path, Clock::time_point deadline, std::chrono::milliseconds pause) {
        platform::FileOpenOptions options;
        options.access = platform::FileAccess::ReadWrite;
        options.creation = platform::FileCreation::OpenAlways;
        options.mode = 0600;
        options.noFollow = true;
        if (file_.Open(path, options) != 0) return false;
        while (!platform::LockFileRange(file_.Descriptor(), 0, 1)) {
            if (errno != EAGAIN && errno != EACCES) return false;
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(pause);
        }
        return true;
    }

private:
    platform::File file_;  // closing it frees the lock
};

HRESULT Hello(Connection& connection) {
    std::vector<Value> outs;
    const Value ins[] = {protocol::kProtocolVersion};
    connection.ExpectPage();
    const HRESULT hr = connection.Call(0, protocol::kControl, protocol::kHello, ins, outs);
    if (FAILED(hr)) return hr;
    return std::get<int32_t>(outs[0]) == protocol::kProtocolVersion ? S_OK : CO_E_SERVER_EXEC_FAILURE;
}

// What a connection attempt found at the socket.
enum class Reached {
    kServer,    // a server that answered the hello
    kNobody,    // nobody listens (no socket file, or a stale one)
    kGoing,     // a listener that hung up without an answer
    kRefused,   // a failure to hand to the caller
};

// Connects to the listener at the path and says hello.  A server killed a
// moment ago still takes connections until its process is torn down, then
// drops them unanswered: that is kGoing, not a failure of the start.
Reached Reach(const std::string& path, std::shared_ptr<Connection>& out, HRESULT& failure) {
    const int fd = ConnectChecked(path);
    if (fd == -1) return Reached::kNobody;
    if (fd == -2) {
        failure = E_ACCESSDENIED;
        return Reached::kRefused;
    }
    auto connection = std::make_shared<Connection>(fd, nullptr);
    const HRESULT hr = Hello(*connection);
    if (hr == kCallFailed) return Reached::kGoing;
    if (FAILED(hr)) {
        failure = CO_E_SERVER_EXEC_FAILURE;
        return Reached::kRefused;
    }
    out = std::move(connection);
    return Reached::kServer;
}

// How long a listener that hangs up unanswered may take to go away.  One that
// keeps doing so (a server refusing further connections) fails the start.
constexpr std::chrono::seconds kGoingWait{5};

// Starts the server under the spawn lock and connects to it.  The program
// is started only once nobody listens any more: a listener that is going
// away would make the new server's listen fail.  `askToWait`: the server is
// told to wait for the monitor mutex ("WaitForMutex", the last token of its
// command line), which this client could not create.
HRESULT StartServer(const ClientOptions& options, const std::string& socketPath,
                    std::shared_ptr<Connection>& connection, bool askToWait) {
    const Clock::time_point deadline = Clock::now() + options.startTimeout;
    const std::string lockPath = options.spawnLockPath.empty() ? protocol::SpawnLockPath() : options.spawnLockPath;
    SpawnLock lock;
    if (lockPath.empty() || !lock.Take(lockPath, deadline, options.retryPause)) return CO_E_SERVER_EXEC_FAILURE;
    const Clock::time_point goingDeadline = std::min(deadline, Clock::now() + kGoingWait);
    bool started = false;
    for (;;) {
        // Another client may have started the server while this one waited.
        HRESULT failure = S_OK;
        const Reached reached = Reach(socketPath, connection, failure);
        if (reached == Reached::kServer) return S_OK;
        if (reached == Reached::kRefused) return failure;
        if (reached == Reached::kNobody && !started) {
            const std::string program = options.serverProgram.empty()
                                            ? platform::com::LocalServerProgram(CLSID_ADOEngine)
                                            : options.serverProgram;
            if (program.empty()) return REGDB_E_CLASSNOTREG;
            int32_t pid = 0;
            std::vector<std::string> arguments{"-Embedding"};
            if (askToWait) arguments.push_back("-WaitForMutex");
            if (!platform::IsTrustedFile(program, platform::TrustedUse::Run) || !platform::SpawnDetached(program, arguments, pid)) {
                return CO_E_SERVER_EXEC_FAILURE;
            }
            started = true;
        } else if (reached == Reached::kGoing && !started && Clock::now() >= goingDeadline) {
            return CO_E_SERVER_EXEC_FAILURE;
        }
        if (Clock::now() >= deadline) return CO_E_SERVER_EXEC_FAILURE;
        std::this_thread::sleep_for(options.retryPause);
    }
}

// Connects to the server, starting it when nobody answers.
HRESULT OpenConnection(const ClientOptions& options, std::shared_ptr<Connection>& out) {
    const std::string socketPath = options.socketPath.empty() ? protocol::SocketPath() : options.socketPath;
    if (socketPath.empty()) return CO_E_SERVER_EXEC_FAILURE;
    // The monitor mutex first, so that a server started now finds it.  A
    // client that cannot create it asks a server it starts to wait for it; a
    // running server counts the connection itself as a holder.
    HANDLE monitor = options.holdMonitorMutex ? CreateMutexA(nullptr, FALSE, kMonitorMutex) : nullptr;
    const bool askToWait = options.holdMonitorMutex && monitor == nullptr;

    std::shared_ptr<Connection> connection;
    HRESULT hr = S_OK;
    const Reached reached = Reach(socketPath, connection, hr);
    if (reached == Reached::kNobody || reached == Reached::kGoing)
        hr = StartServer(options, socketPath, connection, askToWait);
    if (FAILED(hr)) {
        if (monitor) CloseHandle(monitor);
        return hr;
    }
    connection->HoldMonitorMutex(monitor);
    out = std::move(connection);
    return S_OK;
}

// The process's current connection.
std::mutex g_currentMutex;
std::weak_ptr<Connection> g_current;

HRESULT CurrentConnection(const ClientOptions& options, std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(g_currentMutex);
    connection = g_current.lock();
    if (connection && connection->Usable()) return S_OK;
    connection.reset();
    const HRESULT hr = OpenConnection(options, connection);
    if (SUCCEEDED(hr)) g_current = connection;
    return hr;
}

InterfaceId InterfaceOfClass(REFCLSID clsid) {
    if (clsid == CLSID_ADOEngine) return protocol::kEngine;
    if (clsid == CLSID_ADODatabase) return protocol::kDatabase;
    if (clsid == CLSID_ADOTable) return protocol::kTable;
    if (clsid == CLSID_ADOQuery) return protocol::kQuery;
    return protocol::kControl;
}

HRESULT Activate(REFCLSID clsid, REFIID riid, void** ppv) { return CreateServerObject(clsid, riid, ppv); }

}  // namespace

HRESULT CreateServerObject(REFCLSID clsid, REFIID riid, void** ppv, const ClientOptions& options) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    const InterfaceId interfaceId = InterfaceOfClass(clsid);
    if (interfaceId == protocol::kControl) return REGDB_E_CLASSNOTREG;
    std::shared_ptr<Connection> connection;
    if (const HRESULT hr = CurrentConnection(options, connection); FAILED(hr)) return hr;
    std::vector<Value> outs;
    const Value ins[] = {static_cast<int32_t>(interfaceId)};
    const HRESULT hr = connection->Call(0, protocol::kControl, protocol::kCreateInstance, ins, outs);
    if (FAILED(hr)) return hr;
    ProxyBase* proxy = nullptr;
    if (const HRESULT made = connection->ProxyFor(std::get<ObjectHandle>(outs[0]), interfaceId, &proxy); FAILED(made)) {
        return made;
    }
    if (proxy == nullptr) return E_FAIL;
    const HRESULT answered = proxy->Unknown()->QueryInterface(riid, ppv);
    proxy->Unknown()->Release();
    return answered;
}

void InstallLocalServerActivator() {
    for (const CLSID& clsid : {CLSID_ADOEngine, CLSID_ADODatabase, CLSID_ADOTable, CLSID_ADOQuery}) {
        platform::com::RegisterLocalServerActivator(clsid, &Activate);
    }
}

void ForgetCurrentConnection() {
    std::lock_guard lock(g_currentMutex);
    g_current.reset();
}

}  // namespace ordavest::client
