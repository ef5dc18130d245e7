#pragma once
// Shared pieces of the filtered-picture tests: patterned source pictures,
// pixel comparison, and a receiver that records events sent to a
// dispatcher from any thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace filtertest {

// An opaque 24-bit picture whose pixel (x, y) is (b, g, r) = (x + seed,
// y + 2 * seed, x + y) and whose mask is 0.
inline PDibPicture* MakeSource(int width, int height, int seed = 0) {
    auto* picture = new PDibPicture(24, width, height, 1, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = picture->GetDataRow(y, x);
            p[0] = static_cast<unsigned char>(x + seed);
            p[1] = static_cast<unsigned char>(y + 2 * seed);
            p[2] = static_cast<unsigned char>(x + y);
            *picture->GetMaskRow(y, x) = 0;
        }
    }
    return picture;
}

// The colour bytes of both pictures' block of the given size, `shown` at
// (dx, dy) in `shown`, as the text of the first difference ("" when equal).
inline std::string DiffPixels(PDibPicture* expected, PDibPicture* shown, int dx = 0, int dy = 0,
                              bool inverted = false) {
    for (int y = 0; y < expected->GetYSize(); ++y) {
        for (int x = 0; x < expected->GetXSize(); ++x) {
            const unsigned char* e = expected->GetDataRow(y, x);
            const unsigned char* s = shown->GetDataRow(y + dy, x + dx);
            if (!s) return "pixel missing at " + std::to_string(x) + "," + std::to_string(y);
            for (int c = 0; c < 3; ++c) {
                const int want = inverted ? 255 - e[c] : e[c];
                if (s[c] != want) {
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " + std::to_string(c) +
                           ": " + std::to_string(s[c]) + " instead of " + std::to_string(want);
                }
            }
        }
    }
    return "";
}

// Receives the events of one dispatcher and records their messages; for
// the calculated-event message it records the picture named.  An optional
// handler runs first, on the sending thread.
class EventRecorder : public CommonObjectBase {
public:
    struct Event {
        UINT message;
        ComFilterPicture* picture;  // calculated events only
    };
    using Handler = std::function<void(COEvent*)>;

    explicit EventRecorder(std::string dispatcher, UINT calculatedMessage = 0)
        : m_strDispatcher(std::move(dispatcher)), m_calculatedMessage(calculatedMessage) {
        Request(m_strDispatcher.c_str());
    }
    ~EventRecorder() override { Unrequest(m_strDispatcher.c_str()); }

    const char* dispatcher() const { return m_strDispatcher.c_str(); }
    void SetHandler(Handler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }
    // Waits until `count` events of the message have arrived.
    bool WaitFor(UINT message, size_t count, int timeoutMs = 20000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return CountLocked(message) >= count; });
    }
    size_t Count(UINT message) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CountLocked(message);
    }
    // The pictures of the calculated events, in arrival order.
    std::vector<ComFilterPicture*> Calculated() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<ComFilterPicture*> pictures;
        for (const Event& e : m_events) {
            if (e.message == m_calculatedMessage) pictures.push_back(e.picture);
        }
        return pictures;
    }

protected:
    bool HandleEvent(COEvent* event) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        Handler handler = m_handler;
        lock.unlock();
        if (handler) handler(event);
        lock.lock();
        ComFilterPicture* picture = nullptr;
        if (event->message == m_calculatedMessage && event->GetData()) {
            picture = *static_cast<ComFilterPicture::CalculatedEventData*>(event->GetData())->ppPicture;
        }
        m_events.push_back({event->message, picture});
        m_arrived.notify_all();
        return true;
    }

private:
    size_t CountLocked(UINT message) const {
        size_t n = 0;
        for (const Event& e : m_events) n += e.message == message ? 1 : 0;
        return n;
    }

    std::string m_strDispatcher;
    UINT m_calculatedMessage;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    Handler m_handler;
    std::vector<Event> m_events;
};

inline std::string TestDispatcher() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace filtertest
