#pragma once
// Tells the owner of an open file, without a system call, whether the file's
// names may have changed since it last looked: a caller that must notice its
// file being removed before each write asks this, and reads the link count
// only when the answer is yes.
//
// One inotify descriptor serves the whole process; a thread of its own,
// started with the first watch and kept for the life of the process, waits on
// it and raises the flag of each watch whose file had its link count or
// another attribute changed.  The kernel queues the event inside the call
// that removes the name; the flag is up once that thread has run, a few
// microseconds later.  A watch on a file that is already watched shares the
// kernel's watch.
//
// Where no watch can be set (no inotify, its limits reached, no /proc, a file
// the process may not read), Start answers false and the caller checks the
// file itself every time.
#include <atomic>
#include <memory>

namespace platform {

class RemovalWatch {
public:
    RemovalWatch() = default;
    ~RemovalWatch();
    RemovalWatch(const RemovalWatch&) = delete;
    RemovalWatch& operator=(const RemovalWatch&) = delete;

    // Watches the file open on `descriptor` (the very file, through
    // /proc/self/fd, not what its name reaches now), ending a watch held
    // before.  The first TakeChange answers true, so that a change between
    // the file's opening and the watch is not missed.  False when the file
    // cannot be watched.
    bool Start(int descriptor);
    void Stop();
    bool Watching() const { return flag_ != nullptr; }

    // True when the file's names or attributes may have changed since Start
    // or since the last true answer.  Once the watch itself is lost (the
    // file system went away) it answers true every time.  False when not
    // watching.
    bool TakeChange();

    // What a watch's flag holds; the watching thread raises it.
    enum : int { kQuiet = 0, kChanged = 1, kLost = 2 };

private:
    std::unique_ptr<std::atomic<int>> flag_;
    int watch_ = -1;
};

}  // namespace platform
