#pragma once
// The settings pages' test host (what a host outside the system does with a
// settings page, Part of no deliverable): the host project loaded into the
// authoring engine in a headless engine window, the filter server
// registered in a registry of the test's own and reached by ProgID, the
// page class "FilterDialogPage" served by the stand-in page-class library,
// and receivers on the three dispatchers a settings page sends to.  A
// `ShownPage` is one settings page as the host shows it.  Everything runs
// on the test's thread (the engine's page thread); one Host per process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimFilterDialog.h"
#include "Interfaces/AnimMessage.h"
#include "Interfaces/AnimPage.h"
#include "Interfaces/AnimPageServices.h"
#include "Platform/com/ComObject.h"
#include "Platform/time/Time.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/testing/TestTime.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/support/Pictures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

class COAnimPage;

namespace pagehost {

// One event a receiver took: its number, the dispatcher it came through and
// its data as text ("" without data).
struct Event {
    UINT message = 0;
    std::string dispatcher;
    std::string text;
    // The data of the gallery page's crop and size events: the open
    // events' data word, 60018's width and height.
    std::vector<int32_t> words;
};

// The events that open and close a change on a page.
constexpr UINT kBegin = FilterDialogEvent::kBeginChange;
constexpr UINT kEnd = FilterDialogEvent::kEndChange;

class Host;

// A settings page shown in the host: its filter, its dialog object, the
// engine page its scripts were compiled into and the COAnimPage it is
// linked to.  The destructor closes what is still open and ends the page.
class ShownPage {
public:
    ShownPage(Host& host, IAnimFilter* filter, IAnimFilterDialog* dialog, Page* page, COAnimPage* component,
              COAnimPage* listener);
    ~ShownPage();
    ShownPage(const ShownPage&) = delete;
    ShownPage& operator=(const ShownPage&) = delete;

    IAnimFilterDialog* Dialog() { return m_pDialog; }
    Page* EnginePage() { return m_pPage; }
    IAnimPageObjects* Objects() { return m_pObjects; }

    // Connects a filter (another one of the same kind) to the page.
    void Connect(IAnimFilterParameter* filter);
    void Show();
    // Fits the page and the host's window to what the shown page draws:
    // a page may give a size larger than its objects (its rows count up
    // from the bottom, so the spare rows would stand above it).
    void FitWindow();
    void Close();
    // Turns of the engine page.
    void Turns(int count = 1);
    // A page-script call through the engine page (as the script's Call and
    // the engine's timers make one); the status the runnables left.
    int Call(const char* name, const char* data = nullptr, void* result = nullptr, int length = 1024);
    // The state set of a live button, -1 when it is not there.
    int StateSet(const char* button);
    // The edit field's text.
    std::string EditText(const char* field);
    // The x of a drag group's position (INT32_MIN while the group has none).
    int GroupX(const char* group);
    // The centre of a live button in the window, false when it is not there.
    bool ButtonCentre(const char* button, int* x, int* y);
    // Mouse input as window messages, each followed by a turn: a press, a
    // move with the left button held (or not), a release, and a click (press
    // and release) on a live button's centre.
    void Press(int x, int y);
    void Move(int x, int y, bool held);
    void Release(int x, int y);
    bool ClickButton(const char* button);
    // A key typed as window messages (down, character, up); the next turn
    // takes them.
    void Type(char character);
    // Typed text as a person types it with the shift key held: the
    // characters arrive once each as WM_CHAR, and no letter's key down is
    // taken for a numeric-pad key.
    void TypeText(const std::string& text);
    // Moves the host's clock on in steps of 10 ms, a turn after each.
    void Wait(DWORD milliseconds);
    // Leaves the page to itself for that long in real time, the host's clock
    // still held: its turns run as a launcher's run loop runs them, each
    // waiting for the page's next due time or for an event (on a display,
    // in SDL's wait on the X connection) instead of coming one after
    // another.  Answers the number of turns taken.
    int Idle(std::chrono::milliseconds duration);
    // One such turn: it returns when the page is due or an event came (at
    // the latest after the engine's longest wait of a turn).
    void IdleTurn();
    // A page timer of the engine page whose callback carries the text, as
    // the host arms one through IAnimPage::SetTimer.
    void SetTimer(int milliseconds, const char* data);
    // The settings page of another filter linked to the same engine page
    // (the caller shows, closes and releases it; its filter is released
    // with this page).
    IAnimFilterDialog* LinkAnother(const char* filterName);
    // The settings page the filter creator's CreateDialogByName makes for
    // the versioned ProgID, linked to the same engine page (null when it
    // makes none; the caller releases it).
    IAnimFilterDialog* LinkThroughCreator(IAnimFilterCreator* creator, const char* progId);
    // A drag of a live button by dx pixels as a person makes one: press its
    // centre, hold half a second (the engine's held-press repeat moves a
    // held knob), move, hold, release, and move the pointer off every
    // button; false when the button is not there.
    bool DragButton(const char* button, int dx);
    // A filtered picture of the project named name over the source picture,
    // with the filter as its chain of one; false when none is made.
    bool FilterPicture(IAnimFilter* filter, const char* name, const char* source);
    // Gives up the host's reference to the settings page, so that the
    // page's own Close (after "ButtonClose") ends it; the page is then not
    // closed again.
    void DropReference();

private:
    Host& m_host;
    IAnimFilter* m_pFilter;
    IAnimFilterDialog* m_pDialog;
    Page* m_pPage;
    COAnimPage* m_pComponent;
    COAnimPage* m_pListener;
    IAnimPageObjects* m_pObjects = nullptr;
    std::vector<DWORD> m_Cookies;
    std::vector<IAnimFilter*> m_Others;
    std::vector<COAnimPage*> m_OtherComponents;
    bool m_bShown = false;
};

// Filters of the host made by short name, each given its parameter text;
// released with the set.
class FilterSet {
public:
    explicit FilterSet(Host& host) : m_host(host) {}
    ~FilterSet();
    FilterSet(const FilterSet&) = delete;
    FilterSet& operator=(const FilterSet&) = delete;
    // The new filter's parameter interface (null when none is made) and,
    // through filter, the filter itself.
    IAnimFilterParameter* Make(const char* name, const char* parameters = nullptr, IAnimFilter** filter = nullptr);

private:
    Host& m_host;
    std::vector<IAnimFilter*> m_filters;
    std::vector<IAnimFilterParameter*> m_faces;
};

// A filter's complete parameter text.
std::string ParametersOf(IAnimFilterParameter* filter);

class Host {
public:
    // Loads the project file into the engine and registers the filter
    // server library; Ready() tells whether it worked.  The registry's
    // stores lie in a folder of the host's own that goes with it, or in
    // registryFolder when one is given, where a second host finds the
    // server registered already and writes nothing.
    Host(const char* projectFile, const char* filterLibrary, const char* registryFolder = nullptr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool Ready() const { return m_Problem.empty(); }
    const std::string& Problem() const { return m_Problem; }

    // A filter of the server by its short name ("Sepia" for QVFilter.Sepia),
    // given the parameter text when there is one; null when none is made.
    IAnimFilter* MakeFilter(const char* name, const char* parameters = nullptr);
    // Every filter of the server's directory: its short name ("Histo") and
    // its name as the server gives it in the user's language ("Equalize
    // Brightness", line breaks as blanks), in the directory's order.  Asked
    // before any page is opened.
    std::vector<std::pair<std::string, std::string>> FilterNames();
    // The filter's settings page, shown in the host's engine window (not
    // yet shown: Show does that); the window takes the page's size.
    std::unique_ptr<ShownPage> Open(const char* filterName, const char* parameters = nullptr);

    // Sends the refresh event (59912) to "QV_FilterDialog_Dispatcher", as
    // the host does after it changed the connected filters.
    void Refresh();
    // Sends an event with data to "QV_FilterDialog_Dispatcher", as the host
    // broadcasts one (57808 with its two words); the reply.
    LONG Broadcast(UINT message, void* data, int length);
    // The gallery page's answer when its crop page is done: the close event
    // that matches the last open event it took (59990 -> 59991, 60003 ->
    // 60004, 60000 -> 60001), sent as the host sends it to
    // "QV_FilterDialog_Dispatcher"; the reply (0 when nobody handled it, or
    // when no open event came).
    LONG AnswerCrop();

    AniWindow* Window() { return m_pWindow.get(); }
    // Whether the host's window shows on a screen (a backend other than the
    // headless one, chosen by OZMAR_WINDOW_BACKEND).
    bool OnADisplay() const;
    // The bytes of a picture of the project (header and bits) as its last
    // calculation left them; empty when there is none.
    std::vector<uint8_t> PictureBytes(const char* name);
    // The top left width x height pixels of the host's window, where the
    // page shows (the headless backend's presented pixels).
    testsupport::Picture PagePixels(int width, int height);
    Project* GetProject() { return m_pProject; }

    // What the receivers took, in order.
    std::vector<Event> events;
    std::vector<UINT> Messages() const;

private:
    friend class ShownPage;
    Page* MakePage(const char* name);
    IAnimMessageDispatcher* m_pSender = nullptr;  // the shown page's listener, while one is shown

    testsupport::TempFolder m_Folder;
    std::string m_RegistryFolder;
    std::string m_MachineStore = m_RegistryFolder + "/machine/registry";
    std::string m_UserStore = m_RegistryFolder + "/user/registry";
    testsupport::ScopedEnv m_Machine{"OZMAR_MACHINE_REGISTRY", m_MachineStore.c_str()};
    testsupport::ScopedEnv m_User{"OZMAR_USER_REGISTRY", m_UserStore.c_str()};
    platform::RecordingMessageBoxes m_Boxes;
    platform::ScopedMessageBoxBackend m_BoxBackend{&m_Boxes};
    platform::ScopedMessageWaitLimit m_NoWaiting{0};
    // Wide and tall enough for the largest settings page.
    RECT m_Rect{0, 0, 400, 400};
    // The engine's clock, held: turns see the time only the tests move.
    platform::ScopedTestTime m_Clock{100000};
    DWORD m_Now = 100000;
    std::unique_ptr<AniWindow> m_pWindow;
    // On a display the window is the chosen backend's, while the pointer,
    // the keys held and the screen the pages see stay the headless
    // backend's, which the tests set: the tests' input means the same on
    // every backend.
    std::unique_ptr<platform::ScopedWindowBackend> m_pTestInput;
    Project* m_pProject = nullptr;
    IUnknown* m_pReceiver = nullptr;
    // The host page of each page class whose scripts are compiled.
    std::map<std::string, std::string> m_HostPages;
    std::set<std::string> m_ProjectPictures;  // the pool's pictures as the project was loaded
    std::string m_Problem;
};

// A filter of the server (by its short name) connected to a page through a
// sink that keeps every text the page sends it; the filter takes them too.
class RecordingFilter final : public platform::com::ComObject<IAnimFilterParameter> {
public:
    RecordingFilter(Host& host, const char* name, const char* parameters = nullptr) {
        m_pFilter = host.MakeFilter(name, parameters);
        if (m_pFilter != nullptr)
            m_pFilter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&m_pParameters));
    }
    ~RecordingFilter() override {
        if (m_pParameters != nullptr) m_pParameters->Release();
        if (m_pFilter != nullptr) m_pFilter->Release();
    }
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override {
        texts.emplace_back(text);
        return m_pParameters->SetParameters(text, flag);
    }
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override {
        return m_pParameters->GetParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        return m_pParameters->GetAcceptedParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE SetNamedValue(const char* name, const char* value) override {
        return m_pParameters->SetNamedValue(name, value);
    }
    HRESULT STDMETHODCALLTYPE GetNamedValue(const char* name, char* buffer, int length) override {
        return m_pParameters->GetNamedValue(name, buffer, length);
    }
    std::string Parameters() {
        char text[1024] = {};
        m_pParameters->GetParameters(text, 1023);
        return text;
    }
    bool Ready() const { return m_pParameters != nullptr; }

    std::vector<std::string> texts;

private:
    IAnimFilter* m_pFilter = nullptr;
    IAnimFilterParameter* m_pParameters = nullptr;
};

// The process's one host (the host project and the filter server's
// once-per-process hand-over allow no second): made before the first test
// by a test environment and ended after the last, shared by every test
// file of the host.
Host& SharedHost();

}  // namespace pagehost
