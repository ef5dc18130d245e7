#pragma once
// What the interpreter's tests share: a page whose timers, single step and
// callbacks a test reaches, a command that marks when it runs, sequences
// made from lists of commands, and the pump of the thread's window-less
// messages, where the continuations of Wait(-1) go for a page without
// window.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/interpreter/DynaContinuations.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/VodororDLL/support/CallbackPage.h"

namespace script_tests {

// The marks made so far: name and engine time.
inline std::vector<std::pair<std::string, DWORD>>& Marks() {
    static std::vector<std::pair<std::string, DWORD>> marks;
    return marks;
}

// The names marked so far, joined with blanks.
inline std::string Marked() {
    std::string joined;
    for (const auto& [name, time] : Marks()) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// A command of no waiting kind that marks its name and the time it ran.
class Mark : public DynaCom {
public:
    explicit Mark(const char* name) : name_(name) {}
    void Execute(Page*, DynaCloneHandler*) override { Marks().emplace_back(name_, animTimeGetTime()); }
    ComType GetComType() const override { return kBlit; }
    CString DumpSource() const override { return name_.c_str(); }

private:
    std::string name_;
};

inline std::unique_ptr<DynaSeq> Seq(std::initializer_list<DynaCom*> commands) {
    auto sequence = std::make_unique<DynaSeq>();
    for (DynaCom* command : commands) sequence->AddCom(command);
    return sequence;
}

class ScriptPage : public testing_pages::CallbackPage {
public:
    using CallbackPage::CallbackPage;
    ~ScriptPage() override {
        m_timers.m_Callbacks.Clear();
        DestroyWithSubClass();  // the buttons its commands made
    }

    // The time left of each waiting timer.
    std::vector<DWORD> TimersLeft() const {
        std::vector<DWORD> left;
        for (const TimerCallback* timer : m_timers.m_Timers) left.push_back(timer->m_dwRemaining);
        return left;
    }
    bool HasSingleStep() const { return m_script.m_pSingleStepper != nullptr; }
    // The sounds the page plays by name.
    int SoundCount() const { return static_cast<int>(m_sounds.m_Sounds.GetCount()); }
    // The timers registered to die with a cancelled click.
    std::size_t ClickCancelTimers() const { return m_timers.m_KillOnClickCancel.size(); }
    // One turn's timers and callbacks at the time.
    void Turn(DWORD now) {
        animSetTime(now);
        CheckTimers(now);
        DeliverCallbacks(callbacks);
    }
};

// Handles the thread's messages without window in order, as a page
// window's pump does: 0x404 goes on with its run.  Answers the messages.
inline std::vector<UINT> PumpWindowless() {
    std::vector<UINT> seen;
    MSG message;
    while (PeekMessageA(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) {
        seen.push_back(message.message);
        if (message.message == 0x404) DynaSeq::staticDelayedExecute(message.lParam);
    }
    return seen;
}

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        PumpWindowless();
        Marks().clear();
        animSetTime(1000);
    }
    void TearDown() override {
        PumpWindowless();
        animSetTime(0);
        EXPECT_EQ(DynaContinuations::Count(), 0u);
    }
};

}  // namespace script_tests
