/*
 * Checks what MessageBoxA answers and where its text goes under two backends. A
 * ScopedMessageBoxBackend routes the calls to a backend object for as long as the scope lasts, so
 * that object is declared first and outlives it. The headless backend answers the default button
 * and writes to standard error, while the recording one takes queued answers and keeps what was
 * shown. Standard error is captured around the calls, both to check the lines and to keep them out
 * of the test output.
 */
#include "Platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/process/Process.h"
#include "Platform/testing/RecordingMessageBoxes.h"

namespace {

TEST(MessageBox, HeadlessAnswersTheDefaultButton) {
    // MB_DEFBUTTONn counts the buttons in the order the box shows them, and MB_HELP adds one at
    // the end. With MB_OK | MB_HELP the second button is therefore Help.
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_SYSTEMMODAL, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_OK | MB_HELP | MB_DEFBUTTON2, IDHELP},
    };
    platform::HeadlessMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.expected) << std::hex << c.type;
    }
    testing::internal::GetCapturedStderr();
}

TEST(MessageBox, ScriptedAnswersAndRecordOfBoxesShown) {
    std::vector<std::string> output;
    // The sink writes into the local vector, so the previous one is put back before the test
    // returns.
    platform::DebugOutputSink previous =
        platform::SetDebugOutputSink([&](const char* text) { output.emplace_back(text); });
    platform::RecordingMessageBoxes boxes;
    {
        platform::ScopedMessageBoxBackend installed(&boxes);
        // A single answer is queued. The first box takes IDNO although its default is Yes; the
        // second finds the queue empty and gets its default, IDOK.
        boxes.QueueAnswer(IDNO);
        HWND owner = reinterpret_cast<HWND>(0x40);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(owner, "Delete?", "Alert", MB_YESNO), IDNO);
        EXPECT_EQ(MessageBoxA(nullptr, nullptr, "Log Error", MB_OK | MB_ICONERROR), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // recorded boxes stay off the terminal
        const std::vector<platform::ShownMessageBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].owner, owner);
        EXPECT_EQ(shown[0].caption, "Alert");
        EXPECT_EQ(shown[0].text, "Delete?");
        EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_YESNO));
        // A null text is recorded as an empty string.
        EXPECT_EQ(shown[1].text, "");
    }
    // The scoped backend is gone: the headless window backend's boxes answer.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "c: t\n");
    EXPECT_EQ(boxes.Shown().size(), 2u);
    platform::SetDebugOutputSink(previous);
    // Just the two recorded boxes reached the debug output: the third was shown while this sink
    // was still set, and left no line in it.
    EXPECT_EQ(output, (std::vector<std::string>{"Alert: Delete?\n", "Log Error: \n"}));
}

// Without a display a box is one line on standard error, in UTF-8 (texts are
// Windows-1252), whatever thread asks; the default button answers.
TEST(MessageBox, HeadlessBoxesAreLinesOnStandardError) {
    platform::HeadlessMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    testing::internal::CaptureStderr();
    // The literal is split after \xE4 because the "d" that follows is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(MessageBoxA(nullptr, "Datei besch\xE4" "digt:\n/tmp/x.cas", "Launcora", MB_OK | MB_ICONERROR), IDOK);
    int answer = 0;
    std::thread other([&] { answer = MessageBoxA(nullptr, "Retry?", "Alert", MB_RETRYCANCEL | MB_DEFBUTTON2); });
    // Joining first makes answer and the captured text complete before they are read.
    other.join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Launcora: Datei besch\xC3\xA4" "digt:\n/tmp/x.cas\nAlert: Retry?\n");
}

// The default backend writes and answers but keeps nothing: it has no state
// besides its virtual table, however many boxes it shows.
TEST(MessageBox, TheDefaultBackendKeepsNoBoxes) {
    static_assert(sizeof(platform::HeadlessMessageBoxes) == sizeof(void*));
    platform::HeadlessMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    const std::string text(1000, 'x');
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(MessageBoxA(nullptr, text.c_str(), "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // Each box writes "c: ", the text and a line end, 3 + 1000 + 1 = 1004 bytes.
    EXPECT_EQ(testing::internal::GetCapturedStderr().size(), 1000u * (text.size() + 4));
}

}  // namespace
