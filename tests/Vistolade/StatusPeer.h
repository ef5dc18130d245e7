#pragma once
// The setup-status process of one test (tests/setupstatuspeer), answering
// from its script, and the hexadecimal form of a block field as it records
// it.  Used on the test's thread.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// The status process of one test, answering from its script.
class Peer {
public:
    Peer(const std::string& folder, const std::vector<std::string>& script) : record_(folder + "/peer.txt") {
        std::vector<std::string> words{OZMAR_SETUP_STATUS_PEER, record_};
        words.insert(words.end(), script.begin(), script.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && !std::filesystem::exists(record_ + ".ready") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Peer() { Kill(); }

    bool Ready() const { return pid_ > 0 && std::filesystem::exists(record_ + ".ready"); }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits (up to a minute) until the peer has recorded `count` whole
    // events: one it was sent without an answer to wait for.
    bool WaitForEvents(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::ifstream in(record_);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The events the peer received: message, length, data in hexadecimal.
    std::vector<std::vector<std::string>> Received() const {
        std::vector<std::vector<std::string>> events;
        std::ifstream in(record_);
        std::string message, length, data;
        while (in >> message >> length >> data) events.push_back({message, length, data});
        return events;
    }

private:
    std::string record_;
    pid_t pid_ = -1;
};

// The hexadecimal form of a block field: the text, then zeros to the
// field's size.
inline std::string Field(const std::string& text, std::size_t size) {
    std::string hex;
    char byte[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
        hex += byte;
    }
    return hex;
}

}  // namespace testsupport
