#pragma once
// The test host's text service and bubble help (the host's own lie outside
// the system): a receiver on "TextFilterDispatcher" that answers the text
// page's starting-text request (58676) with an escaped text, answers the
// descriptor request (58673) with a descriptor when one is set, and keeps
// the final text (58677); and a receiver on "GalleryPage" that keeps the
// bubble text of 57361, shows it on 57362 and hides it on 57363.
//
// Ownership: the service holds two component objects of the shown page's
// engine page and must go before the page does.  Thread rules: the test's
// thread (the engine's page thread).
#include <string>
#include <vector>

#include "Interfaces/AnimMessage.h"
#include "Interfaces/AnimPageServices.h"
#include "tests/pagehost/PageHost.h"

class COAnimPage;

namespace pagehost {

class HostTextService {
public:
    explicit HostTextService(ShownPage& page);
    ~HostTextService();
    HostTextService(const HostTextService&) = delete;
    HostTextService& operator=(const HostTextService&) = delete;

    // The escaped starting text written into 58676's buffer (at most 199
    // bytes go in), and how often it was asked for.
    std::string startingText;
    int startingAsks = 0;
    // 58673: with answerDescriptor the record gets chosen = 1 and the
    // descriptor (the event is taken); without, the event is left alone.
    bool answerDescriptor = false;
    std::string descriptor;
    int descriptorAsks = 0;
    // Every 58677: its length and its 200 bytes.
    struct FinalText {
        LONG length = 0;
        std::string bytes;  // the whole buffer
        std::string Text() const { return bytes.substr(0, bytes.find('\0')); }
    };
    std::vector<FinalText> finals;

    // The bubble: the last 57361's text and length, and whether 57362
    // showed it since the last 57363.
    std::string bubbleText;
    LONG bubbleLength = -1;
    bool bubbleShown = false;
    int bubbleHides = 0;

private:
    class Receiver;
    struct Listener {
        COAnimPage* component = nullptr;
        IAnimMessageDispatcher* dispatcher = nullptr;
        Receiver* receiver = nullptr;
        const char* name = nullptr;
    };
    void Listen(Listener& listener, ShownPage& page, const char* name);
    static void Leave(Listener& listener);
    bool Take(const IAnimMessageStruct& event);
    Listener m_service;
    Listener m_gallery;
};

}  // namespace pagehost
