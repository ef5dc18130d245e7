#pragma once
// The design-set installer's side of the setup-status process: it sends the
// installer's questions, messages, text requests and attention signals as
// events to the dispatcher "ProcessSetupStatusDispatcher" and stores the
// answers that come back.
//
// Ownership and threads: one client at a time, on the installer's one
// thread.  The event manager it makes and the process dispatcher it may make
// outlive it and stay until the process ends (a second client finds them).
//
// A question or message waits for its answer without a time-out while the
// status process is connected; when there is no status process at the send,
// or its connection ends during the wait, a question or message answers 1
// (declined) and a text request an empty text, so nothing is repaired or
// restored unasked.
#include <cstdint>

#include "Sources/WyString.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"

class CommonObjectEventManager;

// Events of the setup-status protocol.
constexpr UINT EVT_SETUP_ASK = 57512;
constexpr UINT EVT_SETUP_ANSWER = 57513;
constexpr UINT EVT_SETUP_ATTENTION = 57514;
constexpr UINT EVT_SETUP_MESSAGE = 57515;
constexpr UINT EVT_SETUP_GET_TEXT = 57516;
constexpr UINT EVT_SETUP_TEXT = 57517;
constexpr UINT EVT_TORVEX_COMPLETED = 57518;

// The dispatcher the setup-status process serves.
inline constexpr const char* kSetupStatusDispatcher = "ProcessSetupStatusDispatcher";

// The 672-byte block of a question, message or text request: the full text
// id at 0, the buttons (or, in a message, the short text id at 576).
constexpr int kSetupBlockSize = 672;
constexpr int kSetupTextField = 576;
constexpr int kSetupButtonField = 32;
constexpr int kSetupShortTextOffset = 576;
constexpr int kSetupShortTextField = 96;

// Sends an event without data to the setup-status dispatcher: sender 0,
// flags 0, synchronously; the result is not used.
void SendSetupStatusEvent(UINT message, void* data, int length);

class SetupStatusClient : public CommonObjectBase {
public:
    SetupStatusClient();
    ~SetupStatusClient() override;

    // A question with up to three buttons (null: no such button); the
    // number of the chosen button.
    int Ask(const char* text, const char* button1, const char* button2, const char* button3);
    // Signals attention, then pauses 500 ms without delivering events.
    void Attention();
    // A message: its text id and that of its short form; the answer.
    int ShowMessage(const char* text, const char* shortText);
    // The text the status process gives for the text id.
    WyString RequestText(const char* textId);

    int GetAnswer() const { return m_nAnswer; }
    // Whether the last question, message or text request was answered in
    // place of a setup-status process that was not there (or went away).
    bool PeerWasAbsent() const { return m_bPeerAbsent; }

protected:
    // Stores answers (57513) and texts (57517); leaves everything else,
    // its own outgoing events among them, to the base.
    bool HandleEvent(COEvent* event) override;

private:
    // Waits until the answer slot is filled (or the peer is gone).
    void WaitForAnswer(bool text);

    CommonObjectEventManager* m_pEventManager = nullptr;
    int32_t m_nAnswer = -1;
    WyString m_strTextAnswer;
    bool m_bPeerAbsent = false;
};
