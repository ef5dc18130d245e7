// The repair progress window, read headless: the opened window (caption,
// status line, bar, place and size, no close), the divisor and range from a
// census, the status line and bar per record read, a census of nothing, and
// the close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ui/Dialog.h"
#include "Platform/ui/ProgressBar.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/RepairProgressWindow.h"
#include "tests/support/ScopedEnv.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"

namespace {

class RepairProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        TraceLog::sf_InitTrace(nullptr, false);
        IADOEngine* created = nullptr;
        ASSERT_EQ(CADOEngine::CreateInstance(&created), S_OK);
        engine_ = static_cast<CADOEngine*>(created);
    }
    void TearDown() override {
        if (engine_ != nullptr) engine_->Release();
        TraceLog::StopLogging(true);
    }

    std::string Status() const {
        char text[128] = {};
        GetDlgItemTextA(engine_->ProgressDialog(), IDC_REPAIR_STATUS, text, sizeof text);
        return text;
    }
    int Position() const { return static_cast<int>(SendMessageA(engine_->ProgressBarWindow(), PBM_GETPOS, 0, 0)); }
    int Upper() const { return static_cast<int>(SendMessageA(engine_->ProgressBarWindow(), PBM_GETRANGE, FALSE, 0)); }

    // The reads (counted from 1) of `reads` that stepped the bar.
    std::vector<int> StepsOver(int reads) {
        std::vector<int> steps;
        for (int read = 1; read <= reads; ++read) {
            const int position = Position();
            engine_->StepProgress();
            if (Position() != position) steps.push_back(read);
        }
        return steps;
    }

    ordavesttest::ServerTestEnvironment environment_;
    testsupport::ScopedEnv all_{"LC_ALL", nullptr};
    testsupport::ScopedEnv messages_{"LC_MESSAGES", nullptr};
    testsupport::ScopedEnv lang_{"LANG", "en_US.UTF-8"};
    CADOEngine* engine_ = nullptr;
};

TEST_F(RepairProgressTest, OpensPreparingWithTheBarAtOneOf1002) {
    engine_->OpenProgressWindow("C:\\Daten\\Rera.mdb");
    HWND dialog = engine_->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(engine_->ProgressBarWindow(), nullptr);
    EXPECT_EQ(GetParent(engine_->ProgressBarWindow()), dialog);
    char caption[128] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Repairing Database C:\\Daten\\Rera.mdb");
    EXPECT_EQ(Status(), "preparing...");
    EXPECT_EQ(engine_->ProgressDivisor(), 10);
    EXPECT_EQ(Upper(), 1002);
    EXPECT_EQ(Position(), 1);

    // 370 x 90, with the top-left corner where the template's size would be
    // centred on the screen.
    RECT rect{};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.right - rect.left, 370);
    EXPECT_EQ(rect.bottom - rect.top, 90);
    const SIZE units = platform::ui::DialogUnitsOf(dialog);
    EXPECT_NEAR(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 186 * units.cx / 4) / 2, 1);
    EXPECT_NEAR(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 58 * units.cy / 8) / 2, 1);
    // The bar lies along the client area's foot.
    RECT bar{};
    GetWindowRect(engine_->ProgressBarWindow(), &bar);
    EXPECT_EQ(bar.right - bar.left, 350);
    EXPECT_EQ(bar.bottom - bar.top, 15);
    EXPECT_EQ(bar.top - rect.top, 60);

    // The system menu's Close leaves it open.
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(dialog));

    engine_->CloseProgressWindow();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(engine_->ProgressDialog(), nullptr);
    EXPECT_EQ(engine_->ProgressBarWindow(), nullptr);
}

TEST_F(RepairProgressTest, TheCensusSetsDivisorRangeAndPosition) {
    engine_->OpenProgressWindow("Rera.mdb");
    const struct {
        int total, done, divisor, upper, position;
    } cases[] = {
        {1000, 0, 1, 1002, 2},         {1001, 0, 10, 102, 2},  {12345678, 0, 100000, 125, 2},
        {0, 0, 1, 2, 2},               {10000, 37, 10, 1002, 5}, {5000, 4999, 10, 502, 501},
    };
    for (const auto& c : cases) {
        engine_->SetProgressCensus(c.total, c.done);
        EXPECT_EQ(engine_->ProgressDivisor(), c.divisor) << c.total;
        EXPECT_EQ(Upper(), c.upper) << c.total;
        EXPECT_EQ(Position(), c.position) << c.total;
    }
    // The bar made for the same totals has the same divisors and ranges.
    for (const auto& c : cases) {
        engine_->CloseProgressWindow();
        engine_->OpenProgressWindow("Rera.mdb");
        engine_->CreateProgressBar(engine_->ProgressDialog(), c.total);
        EXPECT_EQ(engine_->ProgressDivisor(), c.divisor) << c.total;
        EXPECT_EQ(Upper(), c.upper) << c.total;
        EXPECT_EQ(Position(), 0) << c.total;
    }
}

TEST_F(RepairProgressTest, EachRecordOfThreeShowsItsShare) {
    engine_->OpenProgressWindow("Rera.mdb");
    engine_->SetProgressCensus(3, 0);
    EXPECT_EQ(Position(), 2);
    EXPECT_EQ(Status(), "preparing...");
    const struct {
        const char* status;
        int position;
    } reads[] = {{"33% completed.", 3}, {"66% completed.", 4}, {"100% completed.", 5},
                 // Past the count: the figure passes 100 (the bar starts over).
                 {"133% completed.", -1}, {"166% completed.", -1}};
    for (const auto& read : reads) {
        engine_->StepProgress();
        EXPECT_EQ(Status(), read.status);
        if (read.position >= 0) {
            EXPECT_EQ(Position(), read.position);
        }
    }
}

TEST_F(RepairProgressTest, ADivisorOfTenChangesTheDisplayOnceABlock) {
    engine_->OpenProgressWindow("Rera.mdb");
    engine_->SetProgressCensus(5000, 0);
    EXPECT_EQ(StepsOver(25), (std::vector<int>{1, 11, 21}));
    EXPECT_EQ(Status(), "0% completed.");  // shown at 21 of 5,000

    // Resumed after 37 records: the 4th read is the first with 40 before it.
    engine_->SetProgressCensus(5000, 37);
    EXPECT_EQ(StepsOver(15), (std::vector<int>{4, 14}));
    EXPECT_EQ(engine_->PercentDone(), 1);  // 52 of 5,000

    // The status line shows the share of the step's record only: with 200
    // records (divisor 1) each read shows its own.
    engine_->SetProgressCensus(200, 0);
    StepsOver(3);
    EXPECT_EQ(Status(), "1% completed.");
}

TEST_F(RepairProgressTest, ACensusOfNothingShowsZeroPercent) {
    engine_->OpenProgressWindow("Rera.mdb");
    engine_->SetProgressCensus(0, 0);
    engine_->StepProgress();
    engine_->StepProgress();
    EXPECT_EQ(Status(), "0% completed.");
    EXPECT_EQ(engine_->PercentDone(), 0);
}

TEST_F(RepairProgressTest, WithoutAWindowTheCountsGoOn) {
    engine_->CreateProgressBar(nullptr, 200);
    EXPECT_EQ(engine_->ProgressBarWindow(), nullptr);
    engine_->SetProgressCensus(200, 0);
    engine_->StepProgress();
    engine_->StepProgress();
    EXPECT_EQ(engine_->PercentDone(), 1);
    engine_->CloseProgressWindow();
}

TEST_F(RepairProgressTest, TheEngineTakesAnOpenWindowWithIt) {
    engine_->OpenProgressWindow("Rera.mdb");
    HWND dialog = engine_->ProgressDialog();
    ASSERT_TRUE(IsWindow(dialog));
    engine_->Release();
    engine_ = nullptr;
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
