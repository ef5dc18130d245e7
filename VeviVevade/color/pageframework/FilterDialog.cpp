/*
 * Connects a settings page in a host with the filters it steers. Link fetches the host's
 * interfaces, Show registers the page and its event receiver, and Close or Detach undoes that.
 * Commands reach CallFunction by name, host events reach ReceiveEvent, and both lead to hooks such
 * as OnCommand and OnMessage. Filters hang on a connection point: parameter texts are sent to them
 * or collected from them, and comparing the collected ones decides whether the apply button is
 * set. The object counts its own references, one of them held while it is shown.
 */
#include "VeviVevade/color/pageframework/FilterDialog.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Platform/ui/Messages.h"
#include "Sources/DataXfer.h"
#include "VeviVevade/color/creator/ClipboardFormats.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"

namespace {

using page_names::Is;

// Copies text into a buffer of kTextSize bytes, cut and terminated.
void CopyDialogText(char* out, const char* text) {
    // A text of kTextSize characters or more loses its tail; memmove allows text and out to
    // overlap.
    std::size_t length = 0;
    while (length < CFilterDialog::kTextSize - 1 && text[length] != '\0') ++length;
    std::memmove(out, text, length);
    out[length] = '\0';
}

// An integer answer goes only into a result buffer that holds one.
void AnswerInt(void* result, int resultLength, int value) {
    // memcpy asks nothing of the buffer's alignment, and a buffer too short for an int is left
    // untouched.
    if (result != nullptr && resultLength >= static_cast<int>(sizeof(int))) std::memcpy(result, &value, sizeof(int));
}

}  // namespace

CFilterDialog::CFilterDialog() { FilterModuleLock(); }

CFilterDialog::~CFilterDialog() {
    // The sinks go before the module lock, so filters let go of here still find it held.
    m_point.sinks.Clear();
    FilterModuleUnlock();
}

// ---- IUnknown ----

HRESULT CFilterDialog::QueryInterface(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    // IUnknown is answered through the same base as IAnimLinkable each time, since COM compares
    // IUnknown pointers to tell whether two interfaces belong to one object.
    if (riid == IID_IAnimLinkable || riid == IID_IUnknown) {
        *out = static_cast<IAnimLinkable*>(this);
    } else if (riid == IID_IAnimRunnable) {
        *out = static_cast<IAnimRunnable*>(this);
    } else if (riid == IID_IAnimFilterDialog) {
        *out = static_cast<IAnimFilterDialog*>(this);
    } else if (riid == IID_IAnimMessageReceiver) {
        *out = static_cast<IAnimMessageReceiver*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else if (riid == IID_IDropSource) {
        *out = static_cast<IDropSource*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CFilterDialog::AddRef() { return static_cast<ULONG>(++m_nRefs); }

ULONG CFilterDialog::Release() {
    if (--m_nRefs != 0) return static_cast<ULONG>(m_nRefs);
    // Releases reached while the object goes (a host interface that lets go
    // of its receiver) must not bring the count to 0 a second time.
    m_nRefs = INT32_MIN / 2;
    // The host interfaces are released while the object is still whole, so a call back into it
    // finds its members.
    FinalRelease();
    delete this;
    return 0;
}

// ---- Connection point ----

HRESULT CFilterDialog::EnumConnectionPoints(IEnumConnectionPoints** points) {
    return platform::com::MakeConnectionPointEnumerator({&m_point}, points);
}

// The dialog is the source and the filters are the sinks, so the point is found by the interface
// the filters implement.
HRESULT CFilterDialog::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (point == nullptr) return E_POINTER;
    if (iid != IID_IAnimFilterParameter) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    m_point.AddRef();
    *point = &m_point;
    return S_OK;
}

HRESULT CFilterDialog::Point::QueryInterface(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IConnectionPoint*>(this);
    return S_OK;
}

HRESULT CFilterDialog::Point::GetConnectionInterface(IID* iid) {
    if (iid == nullptr) return E_POINTER;
    *iid = IID_IAnimFilterParameter;
    return S_OK;
}

HRESULT CFilterDialog::Point::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (container == nullptr) return E_POINTER;
    m_owner.AddRef();
    *container = &m_owner;
    return S_OK;
}

HRESULT CFilterDialog::Point::Advise(IUnknown* sink, DWORD* cookie) {
    return sinks.Advise(IID_IAnimFilterParameter, sink, cookie);
}

HRESULT CFilterDialog::Point::Unadvise(DWORD cookie) { return sinks.Unadvise(cookie); }

HRESULT CFilterDialog::Point::EnumConnections(IEnumConnections** connections) { return sinks.Enumerate(connections); }

void CFilterDialog::ForEachConnectedFilter(const std::function<bool(IAnimFilterParameter&)>& fn) {
    // By index, reading the slots anew each time: a call may connect or
    // disconnect filters.
    for (size_t i = 0; i < m_point.sinks.Slots().size(); ++i) {
        IUnknown* sink = m_point.sinks.Slots()[i];
        // A slot without a sink is skipped, as is a sink without the parameter interface; neither
        // ends the walk.
        if (sink == nullptr) continue;
        IAnimFilterParameter* filter = nullptr;
        if (FAILED(sink->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&filter))) ||
            filter == nullptr)
            continue;
        // The query's reference keeps the filter alive through fn, even if the call disconnects
        // it.
        const bool goOn = fn(*filter);
        filter->Release();
        if (!goOn) return;
    }
}

void CFilterDialog::SendToFilters(const char* text) {
    ForEachConnectedFilter([text](IAnimFilterParameter& filter) {
        filter.SetParameters(text, 1);
        return true;
    });
}

void CFilterDialog::SendParameter(const char* key, int value) {
    // Announces a pending modification before the filters change. Key "Red" with value 40 is then
    // sent as "Red=40".
    NotifyIfModified();
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s=%d", key, value);
    SendToFilters(text);
}

// ---- Link, Show, Close ----

void CFilterDialog::ReleaseHostInterfaces() {
    // The pointers are nulled after the release, so Link and FinalRelease may both come here
    // without a double release.
    if (m_pPage != nullptr) m_pPage->Release();
    if (m_pCompilerPage != nullptr) m_pCompilerPage->Release();
    if (m_pPageObjects != nullptr) m_pPageObjects->Release();
    if (m_pDispatcher != nullptr) m_pDispatcher->Release();
    m_pPage = nullptr;
    m_pCompilerPage = nullptr;
    m_pPageObjects = nullptr;
    m_pDispatcher = nullptr;
}

HRESULT CFilterDialog::Link(IUnknown* host, LONG* result) {
    ReleaseHostInterfaces();
    if (host == nullptr) return S_OK;
    // A failed link still returns S_OK; the caller learns of it by -1 in result, which a good link
    // leaves untouched. Interfaces obtained before the failure stay until the next Link or the end
    // of the object.
    auto fail = [result] {
        if (result != nullptr) *result = -1;
        return S_OK;
    };
    if (FAILED(host->QueryInterface(IID_IAnimPage, reinterpret_cast<void**>(&m_pPage))) || m_pPage == nullptr) {
        m_pPage = nullptr;
        return fail();
    }
    // The compiler page is optional: without it the link succeeds and LoadPagePictures is skipped.
    if (FAILED(host->QueryInterface(IID_IAnimCompilerPage, reinterpret_cast<void**>(&m_pCompilerPage))))
        m_pCompilerPage = nullptr;
    if (FAILED(host->QueryInterface(IID_IAnimMessageDispatcher, reinterpret_cast<void**>(&m_pDispatcher))) ||
        m_pDispatcher == nullptr) {
        m_pDispatcher = nullptr;
        return fail();
    }
    if (FAILED(host->QueryInterface(IID_IAnimPageObjects, reinterpret_cast<void**>(&m_pPageObjects))) ||
        m_pPageObjects == nullptr) {
        m_pPageObjects = nullptr;
        return fail();
    }
    if (m_pCompilerPage != nullptr) LoadPagePictures();
    return S_OK;
}

HRESULT CFilterDialog::Show(LONG, LONG) {
    if (m_pPage != nullptr && m_pPageObjects != nullptr) {
        ShowPageObjects();
        UpdateApplyButton();
        // RemoveRunnable in Close and Detach uses the same name, so m_strFilterName must be set
        // before Show and stay unchanged while the dialog is shown.
        m_pPage->AddRunnable(m_strFilterName, static_cast<IAnimLinkable*>(this));
        // One reference stands for being shown; a second Show without a Close adds none, and Close
        // drops just one.
        if (!m_bShown) {
            m_bShown = true;
            AddRef();
        }
    }
    if (m_pDispatcher != nullptr) {
        // The id stored here addresses the events of SendDialogEvent, so it has to be there before
        // the update below.
        m_pDispatcher->Request(kFilterDialogDispatcher, &m_nDialogDispatcher);
        m_pDispatcher->SetReceiver(static_cast<IAnimLinkable*>(this));
    }
    if (ApplyOnShow()) {
        BeginUpdate();
        NotifyIfModified();
        ApplyParameters();
        EndUpdate();
    }
    return S_OK;
}

void CFilterDialog::LeaveDispatcher() {
    if (m_pDispatcher != nullptr) {
        bool done = false;
        m_pDispatcher->Unrequest(kFilterDialogDispatcher, &done);
        m_pDispatcher->SetReceiver(nullptr);
    }
    // Sent after the receiver is cleared, with the id that Show stored.
    SendDialogEvent(FilterDialogEvent::kClosed, const_cast<char*>(static_cast<const char*>(m_strFilterName)), 0);
}

HRESULT CFilterDialog::Close() {
    LeaveDispatcher();
    if (m_pPage != nullptr && m_pPageObjects != nullptr) {
        m_pPage->RemoveRunnable(m_strFilterName);
        HidePageObjects();
        // Without a Show (or after Detach gave it up) there is no shown
        // reference to drop.
        if (m_bShown) {
            m_bShown = false;
            Release();  // may destroy the object: nothing of it is touched after
        }
    }
    return S_OK;
}

HRESULT CFilterDialog::Detach() {
    LeaveDispatcher();
    if (m_pPage != nullptr && m_pPageObjects != nullptr) {
        m_pPage->RemoveRunnable(m_strFilterName);
        // The caller goes on using the object, so the shown reference is
        // dropped only while another one keeps it alive; else a later Close
        // drops it.
        if (m_bShown && m_nRefs > 1) {
            // With a count of 2 the object stays at 1 and no longer counts as shown; with a count
            // of 1 both are left as they are. Counting down directly cannot reach 0 here.
            m_bShown = false;
            --m_nRefs;
        }
    }
    return S_OK;
}

void CFilterDialog::FinalRelease() { ReleaseHostInterfaces(); }

// ---- IAnimFilterDialog ----

HRESULT CFilterDialog::GetFilterName(char* buffer, int length) {
    // A name of 10 characters needs a length of at least 11, because the terminator is copied too.
    if (buffer == nullptr || length <= m_strFilterName.GetLength()) return E_FAIL;
    std::memcpy(buffer, static_cast<const char*>(m_strFilterName), m_strFilterName.GetLength() + 1);
    return S_OK;
}

HRESULT CFilterDialog::GetPagePtr(Page** page) {
    if (page == nullptr) return E_POINTER;
    if (m_pPage == nullptr) {
        *page = nullptr;
        return E_FAIL;
    }
    return m_pPage->GetPagePtr(page);
}

HRESULT CFilterDialog::GetPageSize(int* width, int* height) {
    PageSize(width, height);
    return S_OK;
}

HRESULT CFilterDialog::GetPageScripts(const char** pageText, const char** seqText) {
    PageScripts(pageText, seqText);
    return S_OK;
}

HRESULT CFilterDialog::GetPageClassName(const char** name) {
    PageClassName(name);
    return S_OK;
}

HRESULT CFilterDialog::ResetPageScripts() {
    EmptyPageScripts();
    return S_OK;
}

void CFilterDialog::PageSize(int* width, int* height) {
    // Without a page class the caller's values stay as they were, yet GetPageSize still returns
    // S_OK.
    if (m_facts.pageClass == nullptr) return;
    if (width != nullptr) *width = m_facts.width;
    if (height != nullptr) *height = m_facts.height;
}

void CFilterDialog::PageScripts(const char** pageText, const char** seqText) {
    if (m_facts.scripts != nullptr) m_facts.scripts->Get(m_facts.pageFile, pageText, seqText);
}

void CFilterDialog::EmptyPageScripts() {
    if (m_facts.scripts != nullptr) m_facts.scripts->Reset();
}

void CFilterDialog::PageClassName(const char** name) {
    if (m_facts.pageClass != nullptr && name != nullptr) *name = m_facts.pageClass;
}

HRESULT CFilterDialog::PageToTop() {
    if (m_pPage != nullptr) m_pPage->PageToTop();
    return S_OK;
}

HRESULT CFilterDialog::SetModified() {
    // While the flag is set UpdateApplyButton keeps the button set, even when the filters agree;
    // NotifyIfModified clears it.
    m_bModified = true;
    return S_OK;
}

HRESULT CFilterDialog::ClearModified() {
    m_bModified = false;
    return S_OK;
}

void CFilterDialog::SetFilterName(const char* progId) { m_strFilterName = progId != nullptr ? progId : ""; }

// ---- IAnimRunnable ----

HRESULT CFilterDialog::DuringRunLoopAfter(DWORD) {
    OnRunLoop();
    return S_OK;
}

HRESULT CFilterDialog::EventKey(UINT key) {
    OnKey(key);
    return S_OK;
}

void CFilterDialog::SendToRequested(const char* dispatcher, UINT message, void* data) {
    if (m_pDispatcher == nullptr) return;
    // Looks the id up by name on each call, so m_nDialogDispatcher is not touched.
    LONG id = 0;
    m_pDispatcher->Request(dispatcher, &id);
    LONG reply = 0;
    m_pDispatcher->SendEventData(id, message, data, 0, &reply);
}

// Branches that return answer the name fully. The others go on to OnCommand and OnCallFunction, so
// these hooks hear of bu_lock or ButtonTopDelete after the work here is done. Status is -1 for
// TimerCallback, -2 for CheckDragDrop and 0 otherwise.
HRESULT CFilterDialog::CallFunction(const char* name, const char* data, void* result, int resultLength, int* status) {
    if (name == nullptr) name = "";
    auto setStatus = [status](int value) {
        if (status != nullptr) *status = value;
    };
    if (Is(name, "TimerCallback")) {
        setStatus(-1);
        if (data != nullptr) OnCommand(data);
        return S_OK;
    }
    if (Is(name, "bu_lock")) {
        m_bLocked = !m_bLocked;
        SetButtonStateSet("ButtonLock", m_bLocked);
        if (m_bLocked) {
            // Keeps the text at the moment of locking; ReceiveEvent compares later texts with it.
            CollectFilterParameters(m_szLockSnapshot);
        } else {
            UpdateApplyButton();
        }
    } else if (Is(name, "CheckDragDrop")) {
        OnCommand("CheckDragDrop");
        setStatus(-2);
        return S_OK;
    } else if (Is(name, "ButtonTop")) {
        BeginUpdate();
        // Clears the modified flag first, as ApplyParameters ends in UpdateApplyButton, which
        // would otherwise leave the button set.
        NotifyIfModified();
        ApplyParameters();
        EndUpdate();
        setStatus(0);
        return S_OK;
    } else if (Is(name, "ButtonTopCopyEnabled")) {
        bool set = false;
        IsButtonStateSet("ButtonTop", &set);
        AnswerInt(result, resultLength, set ? 1 : 0);
    } else if (Is(name, "ButtonTopDelete")) {
        if (m_pDispatcher != nullptr) {
            LONG id = 0;
            m_pDispatcher->Request(kFilterDialogDispatcher, &id);
            LONG reply = 0;
            char* filterName = const_cast<char*>(static_cast<const char*>(m_strFilterName));
            // The deletion travels between a begin and an end event, all four to the same id.
            m_pDispatcher->SendEventData(id, FilterDialogEvent::kBeginChange, nullptr, 0, &reply);
            m_pDispatcher->SendEventData(id, FilterDialogEvent::kDeleteFilter, filterName, 0, &reply);
            m_pDispatcher->SendEventData(id, FilterDialogEvent::kFilterDeleted, nullptr, 0, &reply);
            m_pDispatcher->SendEventData(id, FilterDialogEvent::kEndChange, nullptr, 0, &reply);
        }
        UpdateApplyButton();
        OnFilterRemoved();
    } else if (Is(name, "LockUnlocked")) {
        AnswerInt(result, resultLength, m_bLocked ? 0 : 1);
    } else if (Is(name, "ButtonTopDrag")) {
        Drag();
        setStatus(0);
        return S_OK;
    } else if (Is(name, "GenerateBubbleHelpText") || Is(name, "ShowBubbleHelpText") || Is(name, "HideBubbleHelpText")) {
        const UINT message = Is(name, "GenerateBubbleHelpText") ? FilterDialogEvent::kGenerateBubbleHelp
                             : Is(name, "ShowBubbleHelpText")   ? FilterDialogEvent::kShowBubbleHelp
                                                                : FilterDialogEvent::kHideBubbleHelp;
        if (m_pDispatcher != nullptr) {
            LONG id = 0;
            m_pDispatcher->Request(kGalleryPageDispatcher, &id);
            LONG looked = 0;
            m_pDispatcher->GetDispatcher(kGalleryPageDispatcher, &looked);
            // Only the generate message carries the text; the other two go with null.
            void* payload = message == FilterDialogEvent::kGenerateBubbleHelp ? const_cast<char*>(data) : nullptr;
            LONG reply = 0;
            m_pDispatcher->SendEventData(id, message, payload, 0, &reply);
        }
        setStatus(0);
        return S_OK;
    }
    // Every other name and the cases above that go on.  A page's
    // "ButtonClose" may destroy the object, so nothing of it is used after.
    const bool closing = Is(name, "ButtonClose");
    OnCommand(name);
    if (!closing) OnCallFunction(name, data);
    // setStatus holds only the caller's pointer, so it works even when ButtonClose has destroyed
    // the object.
    setStatus(0);
    return S_OK;
}

void CFilterDialog::Drag() {
    IDataObject* data = CDataXferObj::Create();
    // Balanced by the Release at the end, so the data object outlives the drag whatever the drop
    // target does with its own references.
    if (data != nullptr) data->AddRef();
    if (data != nullptr) {
        SaveDialogAsText(data, m_strFilterName);
        SaveFilterAsText(data, m_strFilterName);
    }
    // The drag carries the text from GetParameters rather than the one last collected from the
    // filters.
    GetParameters(m_szParameters, kTextSize);
    m_szParameters[kTextSize - 1] = '\0';
    if (data != nullptr) SaveParameterAsText(data, m_szParameters);

    LONG history = 0;
    if (m_pDispatcher != nullptr) m_pDispatcher->Request(kFilterHistoryDispatcher, &history);
    LONG reply = 0;
    if (m_pDispatcher != nullptr)
        m_pDispatcher->SendEventData(history, FilterDialogEvent::kDragBegins, nullptr, 0, &reply);
    if (data != nullptr && m_pPage != nullptr) {
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT hr = m_pPage->DoDragDrop(data, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
        // Only a completed move counts as taking the filter away; a copy or a cancelled drag skips
        // this.
        if (hr == DRAGDROP_S_DROP && (effect & DROPEFFECT_MOVE) != 0) {
            UpdateApplyButton();
            OnFilterRemoved();
        }
    }
    // Sent after failed and cancelled drags too, to close the begin event.
    if (m_pDispatcher != nullptr)
        m_pDispatcher->SendEventData(history, FilterDialogEvent::kDragEnded, nullptr, 0, &reply);
    if (data != nullptr) data->Release();
}

// ---- Parameters and the apply button ----

bool CFilterDialog::CollectFilterParameters(char* out) {
    // Stays false when no filter is connected. Two filters with "Red=10" give true; a third with
    // "Red=20" gives false and ends the walk.
    bool agree = false;
    char first[kTextSize] = {};
    char current[kTextSize] = {};
    ForEachConnectedFilter([&](IAnimFilterParameter& filter) {
        // A filter that writes nothing reads as the empty text.
        current[0] = '\0';
        filter.GetParameters(current, kTextSize - 1);
        current[kTextSize - 1] = '\0';
        agree = true;
        // An empty first text serves as no reference: after "" a filter with "Red=10" is not
        // compared but becomes the reference.
        if (first[0] != '\0' && std::strcmp(current, first) != 0) {
            agree = false;
            return false;
        }
        CopyDialogText(first, current);
        return true;
    });
    // current is the last text read, so after a mismatch m_szParameters holds the text of the
    // filter that differed, unless that is empty; with nothing read it keeps its old value.
    if (current[0] != '\0') CopyDialogText(m_szParameters, current);
    if (out != nullptr) {
        // With neither a filter text nor an earlier one, the dialog's own parameters are used.
        if (m_szParameters[0] == '\0') {
            GetParameters(m_szParameters, kTextSize - 1);
            m_szParameters[kTextSize - 1] = '\0';
        }
        CopyDialogText(out, m_szParameters);
    }
    return agree;
}

void CFilterDialog::UpdateApplyButton() {
    char common[kTextSize];
    const bool agree = CollectFilterParameters(common);
    if (agree && !m_bModified) {
        // The filters agree, so the dialog takes over their text; when they differ or an edit is
        // pending its own values stay.
        if (common[0] != '\0') SetParameters(common);
        SetButtonStateSet("ButtonTop", false);
    } else {
        SetButtonStateSet("ButtonTop", true);
    }
}

void CFilterDialog::ApplyParameters() {
    ApplyToFilters();
    UpdateApplyButton();
}

void CFilterDialog::NotifyIfModified() {
    if (!m_bModified) return;
    // Cleared before sending, so an event that leads back here is not sent twice.
    m_bModified = false;
    SendDialogEvent(FilterDialogEvent::kModifiedChange, const_cast<char*>(static_cast<const char*>(m_strFilterName)),
                    0);
}

LONG CFilterDialog::SendDialogEvent(UINT message, void* data, int length) {
    if (m_pDispatcher == nullptr) return 0;
    LONG reply = 0;
    m_pDispatcher->SendEventData(m_nDialogDispatcher, message, data, length, &reply);
    return reply;
}

void CFilterDialog::BeginUpdate() { SendDialogEvent(FilterDialogEvent::kBeginChange, nullptr, 0); }

void CFilterDialog::EndUpdate() { SendDialogEvent(FilterDialogEvent::kEndChange, nullptr, 0); }

void CFilterDialog::GetParameters(char* buffer, int length) {
    if (buffer != nullptr && length > 0) buffer[0] = '\0';
}

void CFilterDialog::SetButtonStateSet(const char* name, bool set) {
    if (m_pPageObjects != nullptr) m_pPageObjects->ButtonSetStateSet(name, set ? 1 : 0);
}

void CFilterDialog::IsButtonStateSet(const char* name, bool* set) {
    int value = 0;
    if (m_pPageObjects != nullptr) m_pPageObjects->ButtonGetStateSet(name, &value);
    // Without page objects the value stays 0 and the button reads as not set.
    if (set != nullptr) *set = value != 0;
}

void CFilterDialog::ToggleButtonStateSet(const char* name, bool* set) {
    bool current = false;
    IsButtonStateSet(name, &current);
    SetButtonStateSet(name, !current);
    // Reports the new state, not the one found: a set button gives false.
    if (set != nullptr) *set = !current;
}

// ---- Events and drag feedback ----

HRESULT CFilterDialog::ReceiveEvent(COEvent* event, bool* handled) {
    // COEvent is the engine's name for the event record, which it extends
    // by nothing.
    auto* record = reinterpret_cast<IAnimMessageStruct*>(event);
    if (record == nullptr) {
        if (handled != nullptr) *handled = false;
        return S_OK;
    }
    const UINT message = record->message;
    if (message == FilterDialogEvent::kRefresh || message == FilterDialogEvent::kRefresh2 ||
        message == FilterDialogEvent::kRefresh3) {
        if (!m_bLocked) {
            UpdateApplyButton();
        } else {
            // While locked, the filters' text is not passed to SetParameters; the button is set
            // when the filters differ, an edit is pending or the text has left the snapshot taken
            // at the lock.
            char common[kTextSize];
            const bool agree = CollectFilterParameters(common);
            SetButtonStateSet("ButtonTop", !agree || m_bModified || std::strcmp(common, m_szLockSnapshot) != 0);
        }
    }
    const bool took = OnMessage(record);  // may destroy the object
    if (handled != nullptr) *handled = took;
    return S_OK;
}

HRESULT CFilterDialog::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    // Escape wins over a released button, so a drag ended by both at once is cancelled.
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if ((keyState & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT CFilterDialog::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }
