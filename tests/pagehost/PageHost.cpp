/*
 * Runs settings pages of the filter server inside an engine window. A Host registers the server
 * and loads a project; Open makes a filter and its dialog, compiles the dialog's scripts once for
 * each page class, then makes an engine page and links the two. The ShownPage it returns owns
 * these objects and presses, types and waits by running engine turns. What the page sends out
 * lands in Host::events through one Receiver; what the host sends in goes through m_pSender, which
 * the shown page's destructor releases. One shown page has to be gone before the next is opened.
 */
#include "tests/pagehost/PageHost.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/ConnectionPoints.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/testing/TestTime.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/pagehost/review/SettingsPageNames.h"

namespace pagehost {

namespace {

// Whether a shown page is left to itself (ShownPage::Idle): its turns then
// wait as the engine computes their waits.
bool g_bHostIdles = false;

// The page class of the host's pages: an engine page whose turns never wait
// for input while a test drives them, so a test's turns come one after
// another, and whose first started turn asks for its whole window to be
// painted, as a window shown for the page would.
class FilterDialogPage : public Page {
public:
    using Page::Page;
    // The base class runs first because it works out the wait for this turn; the 0 set afterwards
    // replaces it unless the page is left idle. The repaint is asked for once, guarded by
    // m_bPainted, since a request on each turn would keep the page drawing for ever.
    void DuringRunLoopHookBefore(DWORD time) override {
        Page::DuringRunLoopHookBefore(time);
        if (!g_bHostIdles) SetMaxWait(0);
        if (m_nInitState == 2 && !m_bPainted) {
            m_bPainted = true;
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
    }

private:
    bool m_bPainted = false;
};

Page* MakeFilterDialogPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
                           const char* param, Page** slot, Page* opener, TransformMatrix* placement,
                           TransformMatrix* drag) {
    return new FilterDialogPage(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

// The events a settings page takes in; the receivers record the others.
bool Incoming(UINT message) {
    // The receiver listens on the same dispatcher name that Broadcast and Refresh send to, so
    // without this filter the host's own messages would show up among the recorded events.
    return message == FilterDialogEvent::kCloseBroadcast || message == FilterDialogEvent::kRefresh ||
           message == FilterDialogEvent::kRefresh2 || message == FilterDialogEvent::kRefresh3 ||
           message == FilterDialogEvent::kCropDone || message == FilterDialogEvent::kPrintCropDone ||
           message == FilterDialogEvent::kRotCropDone;
}

// The events whose data is a text (a filter name or a string-table key).
bool CarriesText(UINT message) {
    return message == FilterDialogEvent::kGenerateBubbleHelp || message == FilterDialogEvent::kClosed ||
           message == FilterDialogEvent::kModifiedChange || message == FilterDialogEvent::kDeleteFilter;
}

// The gallery page's events whose data the receivers keep as words.
bool CarriesWords(UINT message) {
    return message == FilterDialogEvent::kOpenCrop || message == FilterDialogEvent::kOpenPrintCrop ||
           message == FilterDialogEvent::kOpenRotCrop || message == FilterDialogEvent::kMaximumSize;
}

// One receiver serves the pages of a host one after another. It writes into the host's event list
// by reference, so the host must outlive it or detach it first.
class Receiver final : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    explicit Receiver(std::vector<Event>& events) : m_Events(events) {}
    std::map<LONG, std::string> dispatchers;  // id -> name

    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override {
        const auto* record = reinterpret_cast<const IAnimMessageStruct*>(event);
        // The flag stays false for recorded events too, so recording leaves the result of a send
        // to the other receivers.
        if (handled != nullptr) *handled = false;
        if (record == nullptr || Incoming(record->message)) return S_OK;
        Event taken;
        taken.message = record->message;
        // An id that was not registered in the map is kept as its number, so 12 becomes "12" and
        // the event is still recorded.
        const auto name = dispatchers.find(record->addressee);
        taken.dispatcher = name != dispatchers.end() ? name->second : std::to_string(record->addressee);
        // The text is copied here, so the recorded event stays readable when the sender's buffer
        // is gone.
        if (CarriesText(record->message) && record->data != 0) taken.text = static_cast<const char*>(record->GetData());
        if (CarriesWords(record->message)) {
            // With length 0 the data word itself is the value; otherwise it points to length
            // bytes. A length of 16 gives four words, and a remainder below four bytes is dropped.
            if (record->length == 0) {
                taken.words.push_back(static_cast<int32_t>(record->data));
            } else if (record->data != 0) {
                const auto* words = static_cast<const int32_t*>(record->GetData());
                taken.words.assign(words, words + record->length / 4);
            }
        }
        m_Events.push_back(taken);
        return S_OK;
    }

private:
    std::vector<Event>& m_Events;
};

template <class I>
I* Face(IUnknown* object, REFIID iid) {
    // Asks an object for another interface. The result carries a reference the caller has to
    // release; a null object or a refused interface gives null, so callers test the result and
    // nothing else.
    I* face = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&face)))) return nullptr;
    return face;
}

// Whether the stamp file was written after the library was built.
bool RegisteredSince(const std::string& stamp, const char* library) {
    // A missing stamp or an unreadable library time counts as not registered, which costs one more
    // registration at worst. Equal times count as registered.
    std::error_code error;
    const auto stamped = std::filesystem::last_write_time(stamp, error);
    if (error) return false;
    const auto built = std::filesystem::last_write_time(library, error);
    return !error && stamped >= built;
}

Host* g_pSharedHost = nullptr;

class SharedHostEnvironment final : public testing::Environment {
public:
    // Runs after the last test and while the engine and platform libraries are still up, which a
    // static object's destructor could not rely on. Deleting null is fine when no test asked for
    // the host.
    void TearDown() override {
        delete g_pSharedHost;
        g_pSharedHost = nullptr;
    }
};
// Set up during static initialisation, so the environment is known before the tests start.
// GoogleTest owns and deletes it.
testing::Environment* const g_pSharedHostEnvironment = testing::AddGlobalTestEnvironment(new SharedHostEnvironment);

}  // namespace

// The host is made on first use and then kept, also when its construction failed, so callers check
// Ready() and print Problem() before they use it.
Host& SharedHost() {
    if (g_pSharedHost == nullptr) g_pSharedHost = new Host(OZMAR_PAGEHOST_PROJECT, OZMAR_FILTER_LIBRARY);
    return *g_pSharedHost;
}

// ---- Host ---------------------------------------------------------------------------

Host::Host(const char* projectFile, const char* filterLibrary, const char* registryFolder)
    : m_RegistryFolder(registryFolder != nullptr ? std::string(registryFolder) : m_Folder.path()) {
    // A failure sets m_Problem and returns early with the remaining members still null; the
    // destructor tests for that.
    HMODULE library = LoadLibraryA(filterLibrary);
    const auto registerServer = library == nullptr ? nullptr
                                                   : reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(
                                                         GetProcAddress(library, "DllRegisterServer")));
    // A registry that outlives the host has the server registered once for
    // each build of the library (the registration writes every class's keys
    // to the store, one durable write each).
    const std::string stamp = m_RegistryFolder + "/registered";
    const bool registered = registryFolder != nullptr && RegisteredSince(stamp, filterLibrary);
    if (registerServer == nullptr || (!registered && registerServer() != S_OK)) {
        m_Problem = std::string("cannot register the filter server ") + filterLibrary;
        return;
    }
    // Written after a successful registration, so a failed one leaves no stamp and is tried again
    // next time.
    if (registryFolder != nullptr && !registered) std::ofstream{stamp};
    platform::SetHeadlessScreenSize(1024, 768);
    m_pWindow = std::make_unique<AniWindow>(nullptr, WS_POPUP, &m_Rect, nullptr, 0);
    // Has to follow the window, because OnADisplay asks the window itself for its backend.
    if (OnADisplay()) m_pTestInput = std::make_unique<platform::ScopedWindowBackend>("headless");
    m_pProject = VodororLoad(nullptr, projectFile, 2);
    if (m_pProject == nullptr) {
        m_Problem = std::string("cannot load the host project ") + projectFile;
        return;
    }
    // The names are noted before any settings page can add pictures. The destructor deletes what
    // is in the pool but not in this set, so a later snapshot would leak the pages' pictures.
    for (const auto& entry : *m_pProject->GetPicturePool()) m_ProjectPictures.insert(entry.first);
    // The class has to be in the project's libraries before the first page is made from it.
    m_pProject->GetLibraries()->AddTail(doubles::MakeStandInLibrary({{"FilterDialogPage", &MakeFilterDialogPage}}));
    auto* receiver = new Receiver(events);
    // This reference is the host's own and goes in the destructor; pages attach and detach the
    // receiver in between.
    receiver->AddRef();
    m_pReceiver = static_cast<IAnimMessageReceiver*>(receiver);
}

Host::~Host() {
    if (m_pReceiver != nullptr) m_pReceiver->Release();
    if (m_pProject != nullptr) {
        // The pictures the settings pages handed to the project's pool (all
        // that the project did not bring), which the unload leaves to
        // whoever added them.
        auto* pool = m_pProject->GetPicturePool();
        for (auto entry = pool->begin(); entry != pool->end();) {
            if (m_ProjectPictures.count(entry->first) != 0) {
                ++entry;
                continue;
            }
            Picture* picture = entry->second;
            m_pProject->RemovePicture(picture);
            delete picture;
            // Removing a picture changes the pool, so the old iterator is not used again and the
            // walk starts anew. The project's own pictures are passed over each time, and the loop
            // ends when they alone remain.
            entry = pool->begin();
        }
        VodororUnload(m_pProject);
    }
    // The filtered pictures' calculation thread ends before the process
    // does (the engine leaves it to whoever ends the process).
    ComFilterPicture::JobThread::Stop(nullptr, nullptr);
    // Torn down in the reverse order of the constructor, the window last, after the project whose
    // pages drew into it.
    m_pTestInput.reset();
    m_pWindow.reset();
}

bool Host::OnADisplay() const {
    return m_pWindow != nullptr && platform::WindowBackendName(m_pWindow->GetHWnd()) != "headless";
}

std::vector<UINT> Host::Messages() const {
    std::vector<UINT> messages;
    for (const Event& event : events) messages.push_back(event.message);
    return messages;
}

// Returns a filter with one reference for the caller to release, or null when the name has no
// registered class or the object cannot be made. The name goes without its prefix: "Offset" is
// looked up as "QVFilter.Offset". Null parameters leave the filter as it was created.
IAnimFilter* Host::MakeFilter(const char* name, const char* parameters) {
    CLSID clsid{};
    if (FAILED(platform::com::ClsidFromProgId((std::string("QVFilter.") + name).c_str(), clsid))) return nullptr;
    IAnimFilter* filter = nullptr;
    if (FAILED(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAnimFilter, reinterpret_cast<void**>(&filter))))
        return nullptr;
    if (parameters != nullptr) {
        if (auto* face = Face<IAnimFilterParameter>(filter, IID_IAnimFilterParameter)) {
            face->SetParameters(parameters, 1);
            face->Release();
        }
    }
    return filter;
}

std::vector<std::pair<std::string, std::string>> Host::FilterNames() {
    std::vector<std::pair<std::string, std::string>> names;
    IAnimFilterCreator* creator = nullptr;
    CLSID clsid{};
    if (FAILED(platform::com::ClsidFromProgId("QVFilter.Creator", clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAnimFilterCreator,
                                reinterpret_cast<void**>(&creator))))
        return names;
    // The names come from each filter's info object linked to a page of
    // the host, which hands it the server's string table.
    Page* page = MakePage("SettingsPageHost");
    auto* component = page != nullptr ? new COAnimPage(nullptr, page, false) : nullptr;
    if (component != nullptr) component->AddRef();
    // Starts at 0, so a creator that writes no count gives an empty list.
    int count = 0;
    creator->GetCount(&count);
    for (int index = 0; index < count; ++index) {
        char progId[256] = {};
        int type = 0;
        // An entry that cannot be read is left out, so the list can be shorter than the count and
        // its positions are not the creator's indexes.
        if (FAILED(creator->GetNameAndType(index, progId, sizeof progId, &type))) continue;
        const std::string name = review::FilterKeyOf(progId);
        std::string title;
        IAnimFilter* filter = MakeFilter(name.c_str());
        IAnimLinkable* info = nullptr;
        if (filter != nullptr && component != nullptr &&
            SUCCEEDED(filter->CreateInfoObject(IID_IAnimLinkable, reinterpret_cast<void**>(&info)))) {
            LONG result = 0;
            info->Link(component, &result);
            if (auto* values = Face<IAnimFilterParameter>(info, IID_IAnimFilterParameter)) {
                char text[256] = {};
                values->GetNamedValue("Name", text, sizeof text);
                values->Release();
                title = text;
                // Names can hold line breaks for display on a button or header; here each one
                // becomes a space so that the title stays on one line.
                for (char& c : title)
                    if (c == '\n' || c == '\r') c = ' ';
            }
            info->Release();
        }
        if (filter != nullptr) filter->Release();
        // A filter without a name of its own is known by its key.
        names.emplace_back(name, title.empty() ? name : title);
    }
    creator->Release();
    // The component refers to the page, so it is released before the page is killed; ClearFree
    // then clears up what the kill left behind.
    if (component != nullptr) component->Release();
    if (page != nullptr) page->Kill();
    ActiveObject::ClearFree();
    return names;
}

// Returns null with m_Problem set when a step fails, after releasing the dialog and then the
// filter. On success both references pass to the ShownPage. Callers look at the pointer first and
// at Problem() for the reason.
std::unique_ptr<ShownPage> Host::Open(const char* filterName, const char* parameters) {
    IAnimFilter* filter = MakeFilter(filterName, parameters);
    if (filter == nullptr) {
        m_Problem = std::string("no filter ") + filterName;
        return nullptr;
    }
    IAnimFilterDialog* dialog = nullptr;
    if (FAILED(filter->CreateDialog(IID_IAnimFilterDialog, reinterpret_cast<void**>(&dialog)))) {
        filter->Release();
        m_Problem = std::string("no settings page of ") + filterName;
        return nullptr;
    }
    // The engine page: the host page of the settings page's class, sized as
    // the settings page says, in the host's engine window, made after the
    // settings page's scripts were compiled into its page script, so that it
    // starts with everything they declare.
    int width = 0;
    int height = 0;
    const char* className = nullptr;
    const char* pageText = nullptr;
    const char* seqText = nullptr;
    dialog->GetPageSize(&width, &height);
    dialog->GetPageClassName(&className);
    dialog->GetPageScripts(&pageText, &seqText);
    // Each page class has a host page of its own ("SettingsPageHost",
    // then "SettingsPageHost1" ...), into which its scripts are compiled
    // once: pages of different classes declare objects of the same names
    // ("ButtonTop", "ObjectDialog" ...), and a compile adds to what a page
    // declares, so one page shared by classes would keep another class's
    // objects.
    const std::string compiledName = className != nullptr ? className : "";
    auto hostPage = m_HostPages.find(compiledName);
    // Whether this class is met for the first time. Later pages of the class skip the compile and
    // use the script as it stands, since a second compile would add the same objects again.
    const bool fresh = hostPage == m_HostPages.end();
    if (fresh) {
        const size_t index = m_HostPages.size();
        hostPage = m_HostPages
                       .emplace(compiledName, index == 0 ? std::string("SettingsPageHost")
                                                         : "SettingsPageHost" + std::to_string(index))
                       .first;
    }
    const std::string& pageName = hostPage->second;
    DynaPage* script = m_pProject->GetPage(pageName.c_str());
    if (script == nullptr) {
        dialog->Release();
        filter->Release();
        m_Problem = "the host project has no page " + pageName;
        return nullptr;
    }
    // The size goes to the script and not to a page, because the page made from it below takes its
    // size from there.
    script->SetSize(static_cast<short>(width), static_cast<short>(height));
    // The window fits the page, as a host's window for it does.
    m_pWindow->SetSize(width, height);
    if (fresh) {
        // This page exists for the compile alone: it gives the compiler interface a page whose
        // script is the one to fill. It is killed before the real page is made, which then starts
        // from the finished script.
        Page* compiling = MakePage(pageName.c_str());
        if (compiling == nullptr) {
            dialog->Release();
            filter->Release();
            m_Problem = "the engine made no page to compile into";
            return nullptr;
        }
        auto* compilerPage = new COAnimPage(nullptr, compiling, false);
        compilerPage->AddRef();
        if (auto* compiler = Face<IAnimCompilerPage>(compilerPage, IID_IAnimCompilerPage)) {
            // A page without scripts (the crop hand-over) gets none.
            if (pageText != nullptr) compiler->ParsePageObjects(pageText);
            if (seqText != nullptr) compiler->ParseSequenceObjects(seqText);
            compiler->Release();
        }
        compilerPage->Release();
        compiling->Kill();
        ActiveObject::ClearFree();
        // The page script's declaration names the compiled script after the
        // settings page ("TransDialogPage"); the host keeps its own name.
        script->SetName(pageName.c_str());
        // Set again after the compile, so that the page gets the dialog's size whatever the
        // scripts declared.
        script->SetSize(static_cast<short>(width), static_cast<short>(height));
    }
    Page* page = MakePage(pageName.c_str());
    if (page == nullptr) {
        dialog->Release();
        filter->Release();
        m_Problem = "the engine made no page";
        return nullptr;
    }
    // The dialog is linked to this component object, while the host listens through a second one,
    // so each side has a dispatcher and receiver of its own on the same page.
    auto* component = new COAnimPage(nullptr, page, false);
    component->AddRef();
    // The receivers: the host's own component object of the page.
    auto* listener = new COAnimPage(nullptr, page, false);
    listener->AddRef();
    if (auto* dispatcher = Face<IAnimMessageDispatcher>(listener, IID_IAnimMessageDispatcher)) {
        // The cast back to the class holds because the constructor is where m_pReceiver is set,
        // and it stores a Receiver there.
        auto* receiver = static_cast<Receiver*>(static_cast<IAnimMessageReceiver*>(m_pReceiver));
        for (const char* name : {kFilterDialogDispatcher, kGalleryPageDispatcher, kFilterHistoryDispatcher}) {
            LONG id = 0;
            dispatcher->Request(name, &id);
            // The names are requested afresh for each page, so the map is brought up to date with
            // the ids that this page hands out.
            receiver->dispatchers[id] = name;
        }
        dispatcher->SetReceiver(m_pReceiver);
        // The pointer is overwritten here, and the shown page's destructor releases whatever it
        // finds in it. That is why two shown pages must not overlap.
        m_pSender = dispatcher;  // released with the shown page
    }
    // The host's receiver is attached by now, so events the dialog sends while it is being linked
    // are recorded too.
    if (auto* linkable = Face<IAnimLinkable>(dialog, IID_IAnimLinkable)) {
        LONG result = 0;
        linkable->Link(component, &result);
        linkable->Release();
    }
    page->Run();
    return std::make_unique<ShownPage>(*this, filter, dialog, page, component, listener);
}

// Tells the page to read its filter again. It does nothing when no page is open, and drops the
// reply.
void Host::Refresh() {
    if (m_pSender == nullptr) return;
    LONG id = 0;
    m_pSender->GetDispatcher(kFilterDialogDispatcher, &id);
    LONG reply = 0;
    m_pSender->SendEventData(id, FilterDialogEvent::kRefresh, nullptr, 0, &reply);
}

// Sends to the settings page's dispatcher and returns what the send reported, or 0 when no page is
// open. The id is looked up each time because it belongs to the current page.
LONG Host::Broadcast(UINT message, void* data, int length) {
    if (m_pSender == nullptr) return 0;
    LONG id = 0;
    m_pSender->GetDispatcher(kFilterDialogDispatcher, &id);
    LONG reply = 0;
    m_pSender->SendEventData(id, message, data, length, &reply);
    return reply;
}

// Copies a pool picture as its header followed by its rows. An unknown name, or a picture without
// a DIB form, gives an empty vector.
std::vector<uint8_t> Host::PictureBytes(const char* name) {
    auto* pool = m_pProject->GetPicturePool();
    const auto found = pool->find(name);
    if (found == pool->end()) return {};
    PDibPicture* dib = found->second->GetPDibPicture();
    const BITMAPINFOHEADER* header = dib != nullptr ? dib->GetPictureHeader() : nullptr;
    if (header == nullptr) return {};
    // Rows of a DIB are padded to four bytes. At 5 pixels and 24 bits that is (120 + 31) / 32 = 4
    // words, so 16 bytes for 15 bytes of pixels. The height can be negative for rows stored top
    // down, hence the abs below.
    const size_t row = ((static_cast<size_t>(header->biWidth) * header->biBitCount + 31) / 32) * 4;
    const size_t size = header->biSize + row * static_cast<size_t>(std::abs(header->biHeight));
    const auto* bytes = reinterpret_cast<const uint8_t*>(header);
    return std::vector<uint8_t>(bytes, bytes + size);
}

testsupport::Picture Host::PagePixels(int width, int height) {
    const platform::WindowPixels shown = platform::HeadlessWindowPixels(m_pWindow->GetHWnd());
    testsupport::Picture picture;
    picture.width = shown.width;
    picture.height = shown.height;
    picture.bgr = shown.bgr;
    // The window can be larger than the part a test compares, so the picture is cut to the given
    // size from its top left corner.
    return picture.Crop(0, 0, width, height);
}

// Looks for the crop request sent last and answers it with the matching done event; newer events
// of other kinds are passed over. The request stays in the list, so a second call answers it
// again. It returns 0 when there is none.
LONG Host::AnswerCrop() {
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        UINT done = 0;
        if (event->message == FilterDialogEvent::kOpenCrop) done = FilterDialogEvent::kCropDone;
        if (event->message == FilterDialogEvent::kOpenPrintCrop) done = FilterDialogEvent::kPrintCropDone;
        if (event->message == FilterDialogEvent::kOpenRotCrop) done = FilterDialogEvent::kRotCropDone;
        if (done != 0) return Broadcast(done, nullptr, 0);
    }
    return 0;
}

Page* Host::MakePage(const char* name) {
    // The project's main page, as a run makes it: its turns draw the
    // project's main screen into the window.
    return Page::CreatePage(m_pWindow.get(), m_pProject, nullptr, 0, 0, 0, nullptr, nullptr, name, nullptr,
                            ProjectTestAccess::MainPageSlot(*m_pProject), nullptr);
}

// ---- ShownPage ----------------------------------------------------------------------

ShownPage::ShownPage(Host& host, IAnimFilter* filter, IAnimFilterDialog* dialog, Page* page, COAnimPage* component,
                     COAnimPage* listener)
    : m_host(host),
      m_pFilter(filter),
      m_pDialog(dialog),
      m_pPage(page),
      m_pComponent(component),
      m_pListener(listener),
      m_pObjects(Face<IAnimPageObjects>(component, IID_IAnimPageObjects)) {}

// The order matters: the dialog is closed and its connections ended while it is still held, then
// the receiver is detached, then the objects are released, and the engine page goes last because
// the components refer to it. After DropReference the dialog is null, and the steps that need it
// are skipped.
ShownPage::~ShownPage() {
    if (m_bShown) Close();
    if (auto* container = m_pDialog == nullptr
                              ? nullptr
                              : Face<IConnectionPointContainer>(m_pDialog, IID_IConnectionPointContainer)) {
        IConnectionPoint* point = nullptr;
        if (container->FindConnectionPoint(IID_IAnimFilterParameter, &point) == S_OK) {
            // Each successful Connect left one cookie; ending them here stops the dialog from
            // holding on to the test's filters.
            for (DWORD cookie : m_Cookies) point->Unadvise(cookie);
            point->Release();
        }
        container->Release();
    }
    if (m_host.m_pSender != nullptr) {
        m_host.m_pSender->SetReceiver(nullptr);
        m_host.m_pSender->Release();
        m_host.m_pSender = nullptr;
    }
    m_pListener->Release();
    if (m_pObjects != nullptr) m_pObjects->Release();
    if (m_pDialog != nullptr) m_pDialog->Release();
    m_pFilter->Release();
    for (IAnimFilter* other : m_Others) other->Release();
    for (COAnimPage* other : m_OtherComponents) other->Release();
    m_pComponent->Release();
    m_pPage->Kill();
    ActiveObject::ClearFree();
}

// Hooks a further filter to the dialog, so that the page's parameter changes reach it as well. The
// cookie is kept for the destructor; a refused connection is passed over in silence, so tests
// notice it by missing texts.
void ShownPage::Connect(IAnimFilterParameter* filter) {
    auto* container = Face<IConnectionPointContainer>(m_pDialog, IID_IConnectionPointContainer);
    if (container == nullptr) return;
    IConnectionPoint* point = nullptr;
    if (container->FindConnectionPoint(IID_IAnimFilterParameter, &point) == S_OK) {
        DWORD cookie = 0;
        if (point->Advise(filter, &cookie) == S_OK) m_Cookies.push_back(cookie);
        point->Release();
    }
    container->Release();
}

void ShownPage::Show() {
    m_pDialog->Show(0, 0);
    m_bShown = true;
    // The turns let the engine carry out what Show has set up, so that a test finds the page shown
    // when this returns.
    Turns(2);
}

// Shrinks page and window to what the objects cover. Just the right and top edges move, as page
// coordinates count from the bottom left. On a 248 by 211 page whose farthest object ends at right
// 199 and top 149, the size becomes 200 by 150.
void ShownPage::FitWindow() {
    LiveScreen* screen = m_pPage->GetScreen();
    if (screen == nullptr) return;
    const long width = screen->GetSizeX();
    const long height = screen->GetSizeY();
    long right = 0;
    long top = 0;
    for (const auto& [z, object] : screen->GetObjects()) {
        const CRect2& rect = object->GetLastDisplayRect();
        // Objects off the page (a hidden caret) and empty ones draw nothing.
        if (rect.right <= rect.left || rect.top <= rect.bottom || rect.right <= 0 || rect.top <= 0 ||
            rect.left >= width || rect.bottom >= height)
            continue;
        // The rectangle holds its right and top pixels.
        right = std::max(right, std::min<long>(rect.right + 1, width));
        top = std::max(top, std::min<long>(rect.top + 1, height));
    }
    // Nothing visible would give an empty window, and a page already filled needs no change; both
    // leave the size alone.
    if (right == 0 || top == 0 || (right == width && top == height)) return;
    m_pPage->SetSize(static_cast<int>(right), static_cast<int>(top));
    m_host.Window()->SetSize(static_cast<int>(right), static_cast<int>(top));
    Turns(1);
}

void ShownPage::Close() {
    // Cleared before the dialog is called, so the destructor does not close the page a second
    // time.
    m_bShown = false;
    m_pDialog->Close();
    Turns(1);
}

void ShownPage::Turns(int count) {
    for (int i = 0; i < count; ++i) m_pPage->Run();
}

// Calls a script function by name and returns its status. Without a result buffer the answer goes
// to a local one and is dropped, and the length argument is ignored.
int ShownPage::Call(const char* name, const char* data, void* result, int length) {
    char answer[1024] = {};
    int status = 0;
    m_pPage->COMCallFunction(name, data, result != nullptr ? result : answer, result != nullptr ? length : 1024,
                             &status);
    return status;
}

int ShownPage::StateSet(const char* button) {
    // The value -1 stays when the page has no such button or no object interface, so it can be
    // told from a real state.
    int set = -1;
    if (m_pObjects != nullptr) m_pObjects->ButtonGetStateSet(button, &set);
    return set;
}

std::string ShownPage::EditText(const char* field) {
    // Holds up to 63 characters and starts zeroed, so an unknown field reads as an empty text.
    char text[64] = {};
    if (m_pObjects != nullptr) m_pObjects->EditTextGet(field, text, sizeof text);
    return text;
}

void ShownPage::SetTimer(int milliseconds, const char* data) {
    if (auto* page = Face<IAnimPage>(m_pComponent, IID_IAnimPage)) {
        page->SetTimer(milliseconds, nullptr, data);
        page->Release();
    }
}

// Links a second dialog to the same engine page. The returned dialog is the caller's to release,
// while its filter and component stay with this object until its destructor. The filter is stored
// before the dialog is made, so it is released even when that fails.
IAnimFilterDialog* ShownPage::LinkAnother(const char* filterName) {
    IAnimFilter* filter = m_host.MakeFilter(filterName);
    if (filter == nullptr) return nullptr;
    m_Others.push_back(filter);
    IAnimFilterDialog* dialog = nullptr;
    if (FAILED(filter->CreateDialog(IID_IAnimFilterDialog, reinterpret_cast<void**>(&dialog)))) return nullptr;
    auto* component = new COAnimPage(nullptr, m_pPage, false);
    component->AddRef();
    m_OtherComponents.push_back(component);
    if (auto* linkable = Face<IAnimLinkable>(dialog, IID_IAnimLinkable)) {
        LONG result = 0;
        linkable->Link(component, &result);
        linkable->Release();
    }
    return dialog;
}

// Like LinkAnother, but the creator makes the dialog and receives the component in the same call,
// so there is no filter to keep and no separate Link. The caller releases the dialog.
IAnimFilterDialog* ShownPage::LinkThroughCreator(IAnimFilterCreator* creator, const char* progId) {
    auto* component = new COAnimPage(nullptr, m_pPage, false);
    component->AddRef();
    m_OtherComponents.push_back(component);
    IAnimFilterDialog* dialog = nullptr;
    if (FAILED(creator->CreateDialogByName(progId, component, IID_IAnimFilterDialog,
                                           reinterpret_cast<void**>(&dialog))))
        return nullptr;
    return dialog;
}

// For a page that has closed itself. With the flag cleared and the pointer null, the destructor
// neither closes the dialog nor releases it again.
void ShownPage::DropReference() {
    m_bShown = false;
    m_pDialog->Release();
    m_pDialog = nullptr;
}

// Drags by dx window pixels, to the right when positive, and returns false when the button is not
// on display. The waits advance the test clock, 51 turns before the move and 11 after it, so timed
// behaviour of a held button runs. At the end the pointer goes to a corner so that it does not
// rest on the button.
bool ShownPage::DragButton(const char* button, int dx) {
    int x = 0;
    int y = 0;
    if (!ButtonCentre(button, &x, &y)) return false;
    Press(x, y);
    Wait(510);
    Move(x + dx, y, true);
    Wait(110);
    Release(x + dx, y);
    Move(2, 2, false);
    Wait(100);
    return true;
}

bool ShownPage::FilterPicture(IAnimFilter* filter, const char* name, const char* source) {
    void* picture = nullptr;
    if (m_pObjects == nullptr) return false;
    m_pObjects->PictureCreate(name, source, &picture);
    if (picture == nullptr) return false;
    auto* element = static_cast<IUnknown*>(picture);
    // Source and destination are the same picture, so the filter works in place. The release
    // afterwards gives back the reference that PictureCreate handed over.
    filter->SetSource(element);
    filter->SetDest(element);
    element->Release();
    return true;
}

// ---- FilterSet ----------------------------------------------------------------------

FilterSet::~FilterSet() {
    // A filter without the parameter interface has left a null in this list, hence the check.
    for (IAnimFilterParameter* face : m_faces)
        if (face != nullptr) face->Release();
    for (IAnimFilter* filter : m_filters) filter->Release();
}

// The set owns both the filter and the returned interface, so callers do not release either. A
// null return can mean no filter or no parameter interface; the made pointer tells the two apart.
IAnimFilterParameter* FilterSet::Make(const char* name, const char* parameters, IAnimFilter** made) {
    IAnimFilter* filter = m_host.MakeFilter(name, parameters);
    if (made != nullptr) *made = filter;
    if (filter == nullptr) return nullptr;
    IAnimFilterParameter* face = Face<IAnimFilterParameter>(filter, IID_IAnimFilterParameter);
    m_filters.push_back(filter);
    m_faces.push_back(face);
    return face;
}

std::string ParametersOf(IAnimFilterParameter* filter) {
    char text[1024] = {};
    // One byte less than the buffer is offered, so the last zero always ends the text.
    if (filter != nullptr) filter->GetParameters(text, 1023);
    return text;
}

int ShownPage::GroupX(const char* group) {
    // INT32_MIN stays when the group is unknown, since 0 is a valid position.
    int x = INT32_MIN;
    int y = INT32_MIN;
    if (m_pObjects != nullptr) m_pObjects->GroupGetPosition(group, &x, &y);
    return x;
}

// Gives the middle of the button in window coordinates, from where it was last drawn, so a button
// that was not drawn yet gives false. On a page 211 high, a button from row 20 to row 30 has its
// middle at row 25, and y becomes 211 - 25 - 1 = 185. The final 1 maps page row 0 to the lowest
// window row, 210.
bool ShownPage::ButtonCentre(const char* button, int* x, int* y) {
    OnButton* live = m_pPage->GetOnButton(button);
    if (live == nullptr || m_pPage->GetScreen() == nullptr) return false;
    // Page rows count up from the bottom; the window's down from the top.
    const CRect2 rect = live->GetLastDisplayRect();
    if (rect.right <= rect.left || rect.top <= rect.bottom) return false;
    *x = (rect.left + rect.right) / 2;
    *y = static_cast<int>(m_pPage->GetScreen()->GetSizeY()) - (rect.top + rect.bottom) / 2 - 1;
    return true;
}

namespace {
void Inject(AniWindow* window, UINT message, WPARAM wParam, int x, int y, LPARAM lParam = 0) {
    // The pointer as the backend would answer it, the window's client area
    // starting at the screen's corner.
    POINT corner{0, 0};
    ClientToScreen(window->GetHWnd(), &corner);
    // The cursor is set before the message goes in, so code that asks for the position and code
    // that reads the message see the same point.
    platform::SetHeadlessCursorPos(corner.x + x, corner.y + y);
    platform::ui::WindowInput input;
    input.message = message;
    input.wParam = wParam;
    input.lParam = lParam;
    input.x = x;
    input.y = y;
    platform::InjectWindowInput(window->GetHWnd(), input);
}
}  // namespace

// The move gets a turn of its own first, so the page knows the pointer is over the button when the
// press comes. The key state is set before the message, because the page may ask for either. A
// Release has to follow, or the button stays down for later input.
void ShownPage::Press(int x, int y) {
    Inject(m_host.Window(), WM_MOUSEMOVE, 0, x, y);
    Turns(1);
    platform::SetHeadlessKeyDown(VK_LBUTTON, true);
    Inject(m_host.Window(), WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Turns(1);
}

// The held argument sets just the flag in the message; the key state itself is changed by Press
// and Release, so the two have to agree.
void ShownPage::Move(int x, int y, bool held) {
    Inject(m_host.Window(), WM_MOUSEMOVE, held ? MK_LBUTTON : 0, x, y);
    Turns(1);
}

void ShownPage::Release(int x, int y) {
    platform::SetHeadlessKeyDown(VK_LBUTTON, false);
    Inject(m_host.Window(), WM_LBUTTONUP, 0, x, y);
    Turns(1);
}

// A click takes no test time: the turns run, but the clock moves in Wait alone. Returns false
// without any input when the button has no place on the page.
bool ShownPage::ClickButton(const char* button) {
    int x = 0;
    int y = 0;
    if (!ButtonCentre(button, &x, &y)) return false;
    Press(x, y);
    Release(x, y);
    return true;
}

// Uses the character's code for the key messages as well, which fits characters whose code is also
// their key code, such as digits, capitals and backspace; TypeText serves other text. It runs no
// turn, so the caller runs one to have the input handled.
void ShownPage::Type(char character) {
    // Going through unsigned char keeps codes above 127 positive: 0xE4 stays 228 and does not
    // become a huge key value.
    const auto key = static_cast<WPARAM>(static_cast<unsigned char>(character));
    platform::ui::WindowInput input;
    input.lParam = 1;
    for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
        input.message = message;
        input.wParam = key;
        // Bits 30 and 31 say that the key was down and is now going up, and the low bits hold a
        // repeat count of 1.
        if (message == WM_KEYUP) input.lParam = static_cast<LPARAM>(0xC0000001u);
        platform::InjectWindowInput(m_host.Window()->GetHWnd(), input);
    }
}

void ShownPage::TypeText(const std::string& text) {
    for (char character : text) {
        // Made anew for each character, so the key-up flags of one do not carry over to the next
        // key going down.
        platform::ui::WindowInput input;
        input.lParam = 1;
        for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
            input.message = message;
            // The character goes in once, as WM_CHAR; the key going down
            // and up is the shift key, which makes no character itself.
            input.wParam = message == WM_CHAR ? static_cast<WPARAM>(static_cast<unsigned char>(character)) : VK_SHIFT;
            if (message == WM_KEYUP) input.lParam = static_cast<LPARAM>(0xC0000001u);
            platform::InjectWindowInput(m_host.Window()->GetHWnd(), input);
        }
    }
}

void ShownPage::IdleTurn() {
    // The host's turns look for messages without waiting (the message wait
    // limit of 0); an idle turn waits as long as the page asks, as a
    // launcher's does.
    platform::ScopedMessageWaitLimit waits(INFINITE);
    // Raised for this one turn, so that the page class leaves the engine's wait in place; the
    // test's other turns go on without waiting.
    g_bHostIdles = true;
    Turns(1);
    g_bHostIdles = false;
}

// Runs on the real clock, unlike Wait. The time is checked before each turn, so the last one can
// run past the end by its own wait; a duration of 0 runs no turn. The count of turns is the
// result.
int ShownPage::Idle(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    int turns = 0;
    for (; std::chrono::steady_clock::now() < end; ++turns) IdleTurn();
    return turns;
}

// Moves the test clock in steps of 10 ms with one turn each, so timers fire in order and not all
// at once at the end. The time is rounded up: 510 takes 51 turns, and 15 takes two turns and 20
// ms. The clock belongs to the host and runs on from page to page.
void ShownPage::Wait(DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 10) {
        m_host.m_Now += 10;
        platform::SetTestTime(m_host.m_Now);
        Turns(1);
    }
}

}  // namespace pagehost
