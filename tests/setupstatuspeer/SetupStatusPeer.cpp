// A setup-status process for the client's tests: it serves the channel
// "ProcessSetupStatusDispatcher", records every event it receives and
// answers questions, messages and text requests from its script.
//
//   ozmar_test_setup_status_peer RECORD ANSWER...
//
// RECORD receives one line per event: the message number, the data length
// and the data (the block in hexadecimal, or the data word).  RECORD.ready
// is made once the peer listens.  Each ANSWER serves one question, message
// or text request, in order, and is a comma-separated list of events sent
// 350 ms apart: a number answers 57513 with it, "t:TEXT" 57517 with the
// text; "silent" sends nothing.  With the script used up, nothing is sent.
// The peer ends when the client's connection ends, or after 60 s.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/EventChannel.h"

namespace {

std::mutex lock;
std::condition_variable changed;
bool ended = false;
std::deque<std::pair<uint32_t, std::vector<unsigned char>>> pending;  // events to handle
std::deque<int32_t> words;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ozmar_test_setup_status_peer RECORD ANSWER...\n");
        return 2;
    }
    const std::string record = argv[1];
    std::deque<std::string> script(argv + 2, argv + argc);
    std::ofstream out(record, std::ios::app);
    auto channel = platform::EventChannel::Listen(
        "ProcessSetupStatusDispatcher",
        [&](platform::ChannelEvent&& event) {
            std::lock_guard<std::mutex> guard(lock);
            out << event.message << ' ' << event.data.size() << ' ';
            if (event.data.empty()) {
                out << event.dataWord;
            } else {
                for (unsigned char byte : event.data) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", byte);
                    out << hex;
                }
            }
            out << std::endl;
            pending.emplace_back(event.message, std::move(event.data));
            changed.notify_all();
        },
        [] {
            std::lock_guard<std::mutex> guard(lock);
            ended = true;
            changed.notify_all();
        });
    if (channel == nullptr) {
        std::perror("ozmar_test_setup_status_peer: listen");
        return 1;
    }
    std::ofstream(record + ".ready") << "ready";
    // A peer its test failed to end goes by itself, long after any test that
    // uses it has ended however slowly the machine runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (!changed.wait_until(guard, deadline, [] { return ended || !pending.empty(); })) break;
        if (pending.empty()) break;  // ended
        const uint32_t message = pending.front().first;
        pending.pop_front();
        if (message != 57512 && message != 57515 && message != 57516) continue;
        if (script.empty()) continue;
        std::stringstream answer(script.front());
        script.pop_front();
        guard.unlock();
        std::string item;
        bool first = true;
        while (std::getline(answer, item, ',')) {
            if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(350));
            first = false;
            if (item == "silent") continue;
            if (item.rfind("t:", 0) == 0) {
                const std::string text = item.substr(2);
                channel->Send(57517, text.c_str(), static_cast<uint32_t>(text.size() + 1), 0);
            } else {
                channel->Send(57513, nullptr, 0, std::stoi(item));
            }
        }
        guard.lock();
    }
    return 0;
}
