#include "Platform/fs/RemovalWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// The process's inotify descriptor, the flags waiting on each of its
// watches, and the thread that raises them.  Made on first use and never
// destroyed: the thread may still be reading while the process exits.
class Watcher {
public:
    // The process's watcher, or null when no inotify descriptor can be had
    // (asked again on the next call: a limit may have eased).
    static Watcher* Get() {
        static std::mutex made;
        static Watcher* instance = nullptr;
        std::lock_guard<std::mutex> lock(made);
        if (instance == nullptr) {
            const int descriptor = inotify_init1(IN_CLOEXEC);
            if (descriptor >= 0) instance = new Watcher(descriptor);
        }
        return instance;
    }

    // The watch's number, or -1 when the file cannot be watched.
    int Add(int descriptor, std::atomic<int>* flag) {
        char path[40];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
        // Watches are set and removed under the lock, so that a file watched
        // twice never has its shared watch removed between the kernel's
        // answer and the flag's entry.
        std::lock_guard<std::mutex> lock(mutex_);
        if (broken_) return -1;
        const int watch = inotify_add_watch(inotify_, path, IN_ATTRIB | IN_DELETE_SELF);
        if (watch < 0) return -1;
        if (!running_) {
            try {
                std::thread([this] { Run(); }).detach();
            } catch (const std::system_error&) {
                if (watches_.find(watch) == watches_.end()) inotify_rm_watch(inotify_, watch);
                return -1;
            }
            running_ = true;
        }
        watches_[watch].push_back(flag);
        return watch;
    }

    void Remove(int watch, std::atomic<int>* flag) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = watches_.find(watch);
        if (found == watches_.end()) return;  // the kernel ended it already
        std::vector<std::atomic<int>*>& flags = found->second;
        const auto at = std::find(flags.begin(), flags.end(), flag);
        if (at == flags.end()) return;
        flags.erase(at);
        if (flags.empty()) {
            inotify_rm_watch(inotify_, watch);
            watches_.erase(found);
        }
    }

private:
    explicit Watcher(int descriptor) : inotify_(descriptor) {}

    void Run() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(inotify_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            if (got <= 0) {
                // Nothing more can be told: every watch checks by itself from
                // now on, and no new one is set.
                for (auto& [watch, flags] : watches_) Raise(flags, RemovalWatch::kChanged | RemovalWatch::kLost);
                broken_ = true;
                running_ = false;
                return;
            }
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                Dispatch(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    void Dispatch(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            // Events were dropped: any file may have changed.
            for (auto& [watch, flags] : watches_) Raise(flags, RemovalWatch::kChanged);
            return;
        }
        const auto found = watches_.find(event.wd);
        if (found == watches_.end()) return;
        if (event.mask & IN_IGNORED) {
            // The kernel ended the watch (its file system went away).
            Raise(found->second, RemovalWatch::kChanged | RemovalWatch::kLost);
            watches_.erase(found);
            return;
        }
        Raise(found->second, RemovalWatch::kChanged);
    }

    static void Raise(const std::vector<std::atomic<int>*>& flags, int bits) {
        for (std::atomic<int>* flag : flags) flag->fetch_or(bits, std::memory_order_release);
    }

    const int inotify_;
    std::mutex mutex_;
    std::unordered_map<int, std::vector<std::atomic<int>*>> watches_;
    bool running_ = false;
    bool broken_ = false;
};

}  // namespace

RemovalWatch::~RemovalWatch() { Stop(); }

bool RemovalWatch::Start(int descriptor) {
    Stop();
    if (descriptor < 0) return false;
    Watcher* watcher = Watcher::Get();
    if (watcher == nullptr) return false;
    auto flag = std::make_unique<std::atomic<int>>(kChanged);
    const int watch = watcher->Add(descriptor, flag.get());
    if (watch < 0) return false;
    flag_ = std::move(flag);
    watch_ = watch;
    return true;
}

void RemovalWatch::Stop() {
    if (flag_ == nullptr) return;
    Watcher::Get()->Remove(watch_, flag_.get());
    flag_.reset();
    watch_ = -1;
}

bool RemovalWatch::TakeChange() {
    if (flag_ == nullptr || flag_->load(std::memory_order_acquire) == kQuiet) return false;
    // The lost bit stays: from then on every question is answered yes.
    return flag_->fetch_and(~kChanged, std::memory_order_acq_rel) != kQuiet;
}

}  // namespace platform
