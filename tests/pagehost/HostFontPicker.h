#pragma once
// The test host's font picker (the host's own picker lies outside the
// system): a receiver on "NorvadexCO", as the host page object that opens
// pickers, which opens on 58674 for the dispatcher id it is given.  Open, it
// asks the page for its font (57397), takes the copy it is handed and
// deletes it, and reports a chosen font (57398) to the same dispatcher.
//
// Ownership: the picker holds a component object of the shown page's
// engine page and must go before the page does; each font copy it receives
// is its own and is deleted at once, after its value was kept.  Thread
// rules: the test's thread (the engine's page thread).
#include <optional>
#include <vector>

#include "Interfaces/AnimMessage.h"
#include "Interfaces/AnimPageServices.h"
#include "VeviVevade/color/geometry/FontProperty.h"
#include "tests/pagehost/PageHost.h"

class COAnimPage;

namespace pagehost {

class HostFontPicker {
public:
    explicit HostFontPicker(ShownPage& page);
    ~HostFontPicker();
    HostFontPicker(const HostFontPicker&) = delete;
    HostFontPicker& operator=(const HostFontPicker&) = delete;

    // The dispatcher ids of every 58674 that reached the picker.
    std::vector<LONG> opened;
    // What the last 57397 handed over (a copy of the page's font), empty
    // when the page wrote nothing; the send's result through asked.
    std::optional<FontProperty> Ask(LONG* asked = nullptr);
    // 57398 with the font to the dispatcher the picker was opened for; the
    // send's result.
    LONG Report(const FontProperty& font);
    // The id of a dispatcher name (0 when there is none).
    LONG Id(const char* name);

private:
    class Receiver;
    bool Take(const IAnimMessageStruct& event);
    LONG Target() const { return opened.empty() ? 0 : opened.back(); }
    COAnimPage* m_pComponent = nullptr;
    IAnimMessageDispatcher* m_pDispatcher = nullptr;
    Receiver* m_pReceiver = nullptr;
};

}  // namespace pagehost
