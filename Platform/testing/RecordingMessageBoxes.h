#pragma once
// A message-box backend for tests: writes each box as "<caption>: <text>" to
// the debugger output (not to standard error, which the headless boxes use)
// and answers the next scripted answer, or the default button when none is
// queued, and records every box.  Install it with
// platform::ScopedMessageBoxBackend.  Product code does not use it.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ui/MessageBox.h"

namespace platform {

struct ShownMessageBox {
    HWND owner;
    std::string caption;
    std::string text;
    UINT type;
};

class RecordingMessageBoxes : public MessageBoxBackend {
public:
    int Show(HWND owner, const char* text, const char* caption, UINT type) override;

    void QueueAnswer(int answer);
    std::vector<ShownMessageBox> Shown() const;
    void Clear();  // forgets the boxes shown and the queued answers

private:
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<ShownMessageBox> shown_;
};

}  // namespace platform
