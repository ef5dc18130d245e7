#pragma once
// The peer of the benchmarks that send one frame and wait for one frame
// back: Debian's socat (tools/setup-debian --bench) serving one connection
// on a Unix socket and echoing what it reads.  EchoThroughSocat runs the
// benchmark's loop against it: each iteration sends the frame and reads the
// same number of bytes back.  Single-threaded; socat ends with the call.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/UnixSocket.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/ProcessCpu.h"
#include "bench/support/WorkMismatch.h"

extern char** environ;

namespace bench_support {

// socat listening on the path; stopped when the object goes.
class SocatEcho {
public:
    explicit SocatEcho(const std::string& path) {
        std::vector<std::string> args = {"socat", "UNIX-LISTEN:" + path, "PIPE"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "socat", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~SocatEcho() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SocatEcho(const SocatEcho&) = delete;
    SocatEcho& operator=(const SocatEcho&) = delete;
    bool ok() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

// The benchmark's loop: the frame to socat and its echo back, once per
// iteration; skips with the reason when socat is missing or stops, or when
// the echo, checked once before timing, is not the frame.  "PeerCPU_us" is
// socat's CPU time per iteration.
inline void EchoThroughSocat(benchmark::State& state, const std::string& folderPrefix,
                             const std::vector<unsigned char>& frame) {
    BenchFolder folder(folderPrefix);
    const std::string path = folder / "echo";
    SocatEcho socat(path);
    if (!socat.ok()) {
        state.SkipWithError("socat not found");
        return;
    }
    int fd = -1;
    for (int i = 0; i < 500 && fd < 0; ++i) {
        fd = platform::ConnectUnixSocket(path);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) {
        state.SkipWithError("socat does not listen");
        return;
    }
    std::vector<unsigned char> back(frame.size());
    // One round: the frame out, its echo back into `back`; the bytes that came.
    const auto echoOnce = [&] {
        platform::SendOnSocket(fd, frame.data(), frame.size());
        std::size_t got = 0;
        while (got < back.size()) {
            const std::ptrdiff_t n = platform::ReceiveFromSocket(fd, back.data() + got, back.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    };
    // Once before timing: the echo is the frame, byte for byte.
    {
        const std::size_t got = echoOnce();
        std::size_t at = 0;
        while (at < got && back[at] == frame[at]) ++at;
        if (got != back.size() || at != got) {
            const std::string difference = got != back.size()
                ? "the echo has " + std::to_string(got) + " of " + std::to_string(back.size()) + " bytes"
                : "the echo differs from the frame at byte " + std::to_string(at);
            benchsupport::StopOnMismatch(state, difference);
            platform::CloseSocket(fd);
            return;
        }
    }
    const double cpuStart = ProcessCpuSeconds(socat.pid());
    for (auto _ : state) {
        if (echoOnce() != back.size()) {
            state.SkipWithError("echo ended");
            break;
        }
    }
    const double cpuEnd = ProcessCpuSeconds(socat.pid());
    if (cpuStart >= 0 && cpuEnd >= 0 && state.iterations() > 0)
        state.counters["PeerCPU_us"] = (cpuEnd - cpuStart) * 1e6 / static_cast<double>(state.iterations());
    platform::CloseSocket(fd);
}

}  // namespace bench_support
