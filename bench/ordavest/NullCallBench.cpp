// The database server's null call: IADOEngine::AddInstance through the
// client library's proxy, over the real socket and codec, to the server
// program itself (started by activation, as a client starts it); the peer
// is the same request frame echoed back by socat (Debian's socat, from
// tools/setup-debian --bench) over a Unix socket.  Both measure one frame
// out and one frame back per iteration, with the wall time; the CPU column
// is this process's, and "PeerCPU_us" the other process's CPU time per call
// (the server's, socat's).  Once before timing each side shows that it does
// the work: the server answers the call with S_OK, socat echoes the frame
// byte for byte.
#include <benchmark/benchmark.h>

#include <vector>

#include "Interfaces/Ordavest.h"
#include "bench/support/OrdavestBenchServer.h"
#include "bench/support/ProcessCpu.h"
#include "bench/support/SocatEcho.h"
#include "bench/support/WorkMismatch.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/protocol/OrdavestCallList.h"
#include "Tools/Ordavest/protocol/WireCodec.h"

namespace {

using namespace ordavest;

void BM_NullCall_Ordavest(benchmark::State& state) {
    static bench_support::OrdavestBenchFolder folder("ordavest-null-");
    static const bool registered = folder.ok() && bench_support::RegisterOrdavestServer();
    folder.Enter();
    if (!registered) {
        state.SkipWithError("the server cannot be registered");
        return;
    }
    IADOEngine* engine = bench_support::CreateServerEngine();
    if (engine == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    const LONG server = bench_support::ServerPid(engine);
    // Once before timing: the server answers the call.
    if (const HRESULT hr = engine->AddInstance(); hr != S_OK) {
        benchsupport::StopOnMismatch(state, "the server answered AddInstance with " + std::to_string(hr) + ", not S_OK");
    } else {
        const double cpuStart = bench_support::ProcessCpuSeconds(server);
        for (auto _ : state) {
            if (engine->AddInstance() != S_OK) {
                state.SkipWithError("call failed");
                break;
            }
        }
        const double cpuEnd = bench_support::ProcessCpuSeconds(server);
        if (cpuStart >= 0 && cpuEnd >= 0 && state.iterations() > 0)
            state.counters["PeerCPU_us"] = (cpuEnd - cpuStart) * 1e6 / static_cast<double>(state.iterations());
    }
    engine->Release();
    client::ForgetCurrentConnection();
    bench_support::WaitForServerEnd(server);
}
BENCHMARK(BM_NullCall_Ordavest)->UseRealTime();

void BM_NullCall_SocatEcho(benchmark::State& state) {
    std::vector<uint8_t> frame;
    protocol::EncodeRequest({1, 1, protocol::kEngine, protocol::EngineSlot::AddInstance}, {}, frame);
    bench_support::EchoThroughSocat(state, "ordavest-bench-", frame);
}
BENCHMARK(BM_NullCall_SocatEcho)->UseRealTime();

}  // namespace
