#pragma once
// The test host's colour picker (the host's own picker lies outside the
// system): a receiver on "NorvadexCO", as the host page object that opens
// and closes pickers, which opens on 59985 for the dispatcher id it is
// given and closes on 59986.  While open it answers 57394 on
// "FarbWahlDialog" with its colour, and it plays a pick to the page's
// dispatcher (57392, 57394, 57395, 57393) as a picker does.  It also counts
// the refreshes (59912) that reach "QV_FilterDialog_Dispatcher".
//
// Ownership: the picker holds a component object of the shown page's
// engine page and must go before the page does.  Thread rules: the test's
// thread (the engine's page thread).
#include <cstdint>
#include <vector>

#include "Interfaces/AnimMessage.h"
#include "Interfaces/AnimPageServices.h"
#include "tests/pagehost/PageHost.h"

class COAnimPage;

namespace pagehost {

class HostColorPicker {
public:
    explicit HostColorPicker(ShownPage& page);
    ~HostColorPicker();
    HostColorPicker(const HostColorPicker&) = delete;
    HostColorPicker& operator=(const HostColorPicker&) = delete;

    // One request to "NorvadexCO": 59985 or 59986 and its data word.
    struct Request {
        UINT message;
        LONG dispatcher;
    };
    // What the page answered to a played pick.
    struct Pick {
        LONG begun = 0;    // the send results of 57392 .. 57393
        LONG asked = 0;
        LONG changed = 0;
        LONG ended = 0;
        uint32_t answered = 0xFFFFFFFF;  // what the page wrote for 57394
    };

    // Opens as on 59985 (for no page when id is 0).
    void Open(LONG dispatcher);
    void Close();
    bool IsOpen() const { return m_bOpen; }
    // The dispatcher id of the last 59985.
    LONG OpenedFor() const { return m_nOpenedFor; }
    // The id of a dispatcher name (0 when there is none).
    LONG Id(const char* name);
    // Plays a pick of the packed colour to the dispatcher (the one the
    // picker was opened for when 0).
    Pick Play(uint32_t packed, LONG dispatcher = 0);
    // The data word of a 57395 as a picker sends it, to the dispatcher;
    // the send's result.
    LONG SendChanged(intptr_t data, LONG dispatcher);
    // 57394 with the given data pointer; the send's result.
    LONG SendAsk(void* data, LONG dispatcher);

    uint32_t color = 0;              // answered to 57394 while open
    std::vector<Request> requests;   // what reached "NorvadexCO"
    int refreshes = 0;               // 59912 on "QV_FilterDialog_Dispatcher"
    int asks = 0;                    // 57394 answered on "FarbWahlDialog"

private:
    class Receiver;
    // An event that reached the picker; whether it took it.
    bool Take(const IAnimMessageStruct& event);
    COAnimPage* m_pComponent = nullptr;
    IAnimMessageDispatcher* m_pDispatcher = nullptr;
    Receiver* m_pReceiver = nullptr;
    bool m_bOpen = false;
    LONG m_nOpenedFor = 0;
};

}  // namespace pagehost
