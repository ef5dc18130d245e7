#pragma once
// CFilterDialog: the base of every filter's settings page.  One COM object
// that is at once a page component of the engine page it is linked to
// (IAnimLinkable, IAnimRunnable, IAnimMessageReceiver), the settings page
// its host drives (IAnimFilterDialog), a connection-point container whose
// one point holds the filters the page edits (each sink a filter's
// IAnimFilterParameter) and a drop source.  It carries what all pages
// share: the protocol with host and engine, the apply button "ButtonTop"
// with its copy/delete menu, the lock button "ButtonLock", bubble help, the
// drag of the filter and the events to the host.  A concrete page supplies
// its scripts, pictures, size and class name and translates between its
// controls and the parameter text through the virtual operations.  A page
// whose size, class name and scripts are fixed per class states them once
// (SetPageFacts) and the base answers the four getters from them.
//
// Ownership: the owning filter creates the object (CreateDialog), names it
// (SetFilterName) and hands out the only reference through QueryInterface.
// Show adds a reference of the page's own (the shown reference), which the
// matching Close drops; a Close that drops the last one destroys the object
// at once.  The object holds one lock on the server module while it lives,
// references on the four host interfaces while linked and on every
// connected filter until it is destroyed.
//
// Thread rules: every call comes on the engine's page thread; the object
// takes no lock and counts its references without interlocking.
#include <functional>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimFilterDialog.h"
#include "Interfaces/AnimMessage.h"
#include "Interfaces/AnimPage.h"
#include "Interfaces/AnimPageServices.h"
#include "Platform/com/ConnectionPoints.h"
#include "Platform/ole/DragDrop.h"
#include "Sources/WyString.h"
#include "VeviVevade/color/pageframework/PageScriptCache.h"

class CFilterDialog : public IConnectionPointContainer,
                      public IAnimLinkable,
                      public IAnimRunnable,
                      public IAnimFilterDialog,
                      public IAnimMessageReceiver,
                      public IDropSource {
public:
    static constexpr int kTextSize = 1024;

    CFilterDialog();
    CFilterDialog(const CFilterDialog&) = delete;
    CFilterDialog& operator=(const CFilterDialog&) = delete;

    // IUnknown: IAnimLinkable, IAnimRunnable, IAnimFilterDialog,
    // IAnimMessageReceiver, IConnectionPointContainer, IDropSource, and
    // IUnknown as IAnimLinkable.  The connection point is reached only
    // through FindConnectionPoint.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IConnectionPointContainer: the one point, for IAnimFilterParameter.
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IAnimLinkable.
    HRESULT STDMETHODCALLTYPE Link(IUnknown* host, LONG* result) override;
    HRESULT STDMETHODCALLTYPE Reserved() override { return S_OK; }

    // IAnimRunnable.
    HRESULT STDMETHODCALLTYPE DuringRunLoopBefore(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DuringRunLoopAfter(DWORD) override;
    HRESULT STDMETHODCALLTYPE Reserved1() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EventKey(UINT key) override;
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    // IAnimFilterDialog.
    HRESULT STDMETHODCALLTYPE GetFilterName(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetPagePtr(Page** page) override;
    HRESULT STDMETHODCALLTYPE GetPageSize(int* width, int* height) override;
    HRESULT STDMETHODCALLTYPE GetPageScripts(const char** pageText, const char** seqText) override;
    HRESULT STDMETHODCALLTYPE GetPageClassName(const char** name) override;
    HRESULT STDMETHODCALLTYPE ResetPageScripts() override;
    HRESULT STDMETHODCALLTYPE Show(LONG first, LONG second) override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE PageToTop() override;
    HRESULT STDMETHODCALLTYPE SetModified() override;
    HRESULT STDMETHODCALLTYPE ClearModified() override;

    // IAnimMessageReceiver: refresh events update the apply button; then
    // *handled := OnMessage.
    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override;

    // IDropSource.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    // Called by the owning filter before any interface is handed out.
    void SetFilterName(const char* progId);

    // When modified: clears the flag and sends 59911 with the filter name.
    void NotifyIfModified();
    // Reads every connected filter's parameter text; true when there is at
    // least one and all agree.  With out: the common text (or, when none was
    // read, the page's own) is copied there (kTextSize bytes).
    bool CollectFilterParameters(char* out);
    // Reads the connected filters: when they agree and the page is not
    // modified, loads their text into the controls and shows "ButtonTop" in
    // state set 0; else state set 1.
    virtual void UpdateApplyButton();
    // ApplyToFilters, then UpdateApplyButton.
    void ApplyParameters();
    // Sends the event to the dialog dispatcher; the handler's id, 0 without
    // dispatcher interface.
    LONG SendDialogEvent(UINT message, void* data, int length);
    void BeginUpdate();  // 59925
    void EndUpdate();    // 59926
    void SetButtonStateSet(const char* name, bool set);
    void IsButtonStateSet(const char* name, bool* set);
    void ToggleButtonStateSet(const char* name, bool* set);

    // Calls fn with the IAnimFilterParameter of every connected filter in
    // sink order (empty slots and sinks without the interface skipped) until
    // fn answers false.
    void ForEachConnectedFilter(const std::function<bool(IAnimFilterParameter&)>& fn);
    // Every connected filter gets SetParameters(text, 1).
    void SendToFilters(const char* text);
    // One changed value: NotifyIfModified, then every connected filter gets
    // SetParameters("<key>=<value>", 1).  A page whose filters want more in
    // every text overrides it.
    virtual void SendParameter(const char* key, int value);

    IAnimPageObjects* GetPageObjects() const { return m_pPageObjects; }
    IAnimMessageDispatcher* GetDispatcher() const { return m_pDispatcher; }
    const WyString& GetFilterNameText() const { return m_strFilterName; }
    bool IsModified() const { return m_bModified; }
    bool IsLocked() const { return m_bLocked; }

protected:
    // Destroys the name; the connection point releases every connected sink.
    virtual ~CFilterDialog();

    virtual void OnCommand(const char*) {}
    virtual HRESULT Detach();
    virtual bool OnMessage(IAnimMessageStruct*) { return false; }
    virtual void LoadPagePictures() {}
    virtual void FinalRelease();
    virtual void HidePageObjects() {}
    virtual void ShowPageObjects() {}
    virtual bool ApplyOnShow() { return false; }
    // What a page class shows the host: its page script file (the
    // sequence script is named after it), the page in it, the fixed size
    // and the class-wide cache of both scripts.
    struct PageFacts {
        const char* pageFile = nullptr;
        const char* pageClass = nullptr;
        int width = 0;
        int height = 0;
        PageScriptCache* scripts = nullptr;
    };
    // Called from the page's constructor; the facts (and the cache they
    // name) must outlive the page.
    void SetPageFacts(const PageFacts& facts) { m_facts = facts; }

    // The fixed page size, scripts and class name (behind the
    // IAnimFilterDialog getters of the same names).  By default answered
    // from the page facts; without them the outputs are left alone.
    virtual void PageSize(int* width, int* height);
    virtual void PageScripts(const char** pageText, const char** seqText);
    virtual void EmptyPageScripts();
    virtual void PageClassName(const char** name);
    virtual void OnRunLoop() {}
    virtual void OnKey(unsigned) {}
    virtual void OnCallFunction(const char*, const char*) {}
    virtual void SetParameters(const char*) {}
    virtual void OnFilterRemoved() {}
    virtual void GetParameters(char* buffer, int length);
    virtual void ApplyToFilters() {}

    IAnimPage* GetHostPage() const { return m_pPage; }

private:
    // The one connection point; its reference count is the owner's.
    class Point final : public IConnectionPoint {
    public:
        explicit Point(CFilterDialog& owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }
        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
        HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

        platform::com::ConnectionSinks sinks;

    private:
        CFilterDialog& m_owner;
    };

    void ReleaseHostInterfaces();
    // Unrequest, SetReceiver(null) and 59908: the first steps of Close and
    // Detach.
    void LeaveDispatcher();
    // Requests the dispatcher and sends the message to the id it answers.
    void SendToRequested(const char* dispatcher, UINT message, void* data);
    void Drag();

    int32_t m_nRefs = 0;
    char m_szLockSnapshot[kTextSize] = {};
    IAnimPage* m_pPage = nullptr;
    IAnimCompilerPage* m_pCompilerPage = nullptr;
    IAnimPageObjects* m_pPageObjects = nullptr;
    IAnimMessageDispatcher* m_pDispatcher = nullptr;
    LONG m_nDialogDispatcher = 0;
    WyString m_strFilterName;
    bool m_bModified = false;
    char m_szParameters[kTextSize] = {};
    bool m_bLocked = false;
    // Whether the shown reference is held: Close drops it only once per
    // Show.
    bool m_bShown = false;
    PageFacts m_facts;
    Point m_point{*this};
};

// Creates a page object of a page class, names it and queries it for
// riid (the query gives the caller the only reference).
template <class Dialog>
HRESULT CreateSettingsPage(const char* progId, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Dialog* page = new Dialog();
    page->SetFilterName(progId);
    page->AddRef();
    const HRESULT hr = page->QueryInterface(riid, out);
    page->Release();
    return hr;
}
