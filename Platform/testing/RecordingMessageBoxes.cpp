/*
 * Logs and records each box, then answers from a queue that tests fill beforehand, or with the
 * box's default button; one mutex guards both lists.
 */
#include "Platform/testing/RecordingMessageBoxes.h"

#include "Platform/process/Process.h"

namespace platform {

int RecordingMessageBoxes::Show(HWND owner, const char* text, const char* caption, UINT type) {
    OutputDebugStringA((std::string(caption) + ": " + text + "\n").c_str());
    const int fallback = MessageBoxDefaultButton(type);
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.push_back({owner, caption, text, type});
    if (answers_.empty()) return fallback;
    const int answer = answers_.front();
    // An answer serves one box: with a single one queued, the second box gets its default button.
    answers_.pop_front();
    return answer;
}

void RecordingMessageBoxes::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

std::vector<ShownMessageBox> RecordingMessageBoxes::Shown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

void RecordingMessageBoxes::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    shown_.clear();
}

}  // namespace platform
