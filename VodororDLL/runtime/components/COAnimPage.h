#pragma once
// The component object of a page: what a page component (an in-process COM
// server that the page script names) receives to reach its page.  It is one
// COM identity with six faces: IUnknown (the object itself) and five nested
// implementations, IAnimPage, IAnimCompilerPage, IAnimPageObjects,
// IAnimEnumFonts and IAnimMessageDispatcher, which forward their IUnknown
// calls to the object (or to the outer object that aggregates it), so every
// face shares one count and one lifetime.
//
// The object starts without references; the component takes the first.  The
// last Release deletes it: a bound object (made with bind true) first ends
// its page with Return(0); the page's own unbound object never does.  Every
// method runs on the page thread and returns at once.  An object that
// outlives its page answers E_UNEXPECTED from every method but those of
// IUnknown.
#include <atomic>

#include "Interfaces/AnimPageServices.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class Page;
class TextEdit;

class COAnimPage : public IUnknown {
public:
    // The IUnknown of every nested face: counts its own calls, then forwards
    // to the delegation target.
    template <class Interface>
    class Nested : public Interface {
    public:
        Nested(COAnimPage* owner, IUnknown* target, Page* page) : m_pOwner(owner), m_pTarget(target), m_pPage(page) {}
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
            return m_pTarget->QueryInterface(iid, object);
        }
        ULONG STDMETHODCALLTYPE AddRef() override {
            ++m_nCount;
            return m_pTarget->AddRef();
        }
        ULONG STDMETHODCALLTYPE Release() override {
            --m_nCount;
            return m_pTarget->Release();
        }

        // The page has ended: every method answers E_UNEXPECTED from now on.
        void ForgetPage() { m_pPage = nullptr; }

    protected:
        ~Nested() = default;

        int m_nCount = 0;
        COAnimPage* m_pOwner;
        IUnknown* m_pTarget;
        Page* m_pPage;
    };

    class CImpIAnimPage final : public Nested<IAnimPage> {
    public:
        using Nested::Nested;
        HRESULT STDMETHODCALLTYPE SetTimer(int milliseconds, const char* name, const char* data) override;
        HRESULT STDMETHODCALLTYPE AddPictureFromPdib(const char* name, void* dib, void* mask, int hotX,
                                                     int hotY) override;
        HRESULT STDMETHODCALLTYPE AddPictureFromFile(const char* name, const char* pictureFile, const char* maskFile,
                                                     int hotX, int hotY) override;
        HRESULT STDMETHODCALLTYPE GetUniqueIdentifierPrefix(char* buffer, int length) override;
        HRESULT STDMETHODCALLTYPE AddRunnable(const char* name, IUnknown* object) override;
        HRESULT STDMETHODCALLTYPE RemoveRunnable(const char* name) override;
        HRESULT STDMETHODCALLTYPE PageToTop() override;
        HRESULT STDMETHODCALLTYPE DoDragDrop(IDataObject* data, DWORD allowedEffects, DWORD* effect) override;
        HRESULT STDMETHODCALLTYPE GetPagePtr(Page** page) override;
    };

    class CImpIAnimCompilerPage final : public Nested<IAnimCompilerPage> {
    public:
        using Nested::Nested;
        HRESULT STDMETHODCALLTYPE ParsePageObjects(const char* text) override;
        HRESULT STDMETHODCALLTYPE ParseSequenceObjects(const char* text) override;
        HRESULT STDMETHODCALLTYPE ParseStringTable(const char* text) override;
    };

    class CImpIAnimPageObjects final : public Nested<IAnimPageObjects> {
    public:
        using Nested::Nested;
        HRESULT STDMETHODCALLTYPE ObjectOn(const char* name) override;
        HRESULT STDMETHODCALLTYPE ObjectOff(const char* name) override;
        HRESULT STDMETHODCALLTYPE ObjectMoveTo(const char* name, int x, int y) override;
        HRESULT STDMETHODCALLTYPE MenuOn(const char* name) override;
        HRESULT STDMETHODCALLTYPE MenuOff(const char* name) override;
        HRESULT STDMETHODCALLTYPE ButtonOn(const char* name) override;
        HRESULT STDMETHODCALLTYPE ButtonOff(const char* name) override;
        HRESULT STDMETHODCALLTYPE ButtonMoveTo(const char* name, int x, int y) override;
        HRESULT STDMETHODCALLTYPE ButtonDisable(const char* name) override;
        HRESULT STDMETHODCALLTYPE ButtonEnable(const char* name) override;
        HRESULT STDMETHODCALLTYPE ButtonDisableAll() override;
        HRESULT STDMETHODCALLTYPE ButtonEnableAll() override;
        HRESULT STDMETHODCALLTYPE ButtonGetDragRegion(const char* name, bool* has, int* minX, int* minY, int* maxX,
                                                      int* maxY) override;
        HRESULT STDMETHODCALLTYPE ButtonGetRDragRegion(const char* name, bool* has, int* minX, int* minY, int* maxX,
                                                       int* maxY) override;
        HRESULT STDMETHODCALLTYPE ButtonSetState(const char* name, int state) override;
        HRESULT STDMETHODCALLTYPE ButtonGetState(const char* name, int* state) override;
        HRESULT STDMETHODCALLTYPE ButtonSetStateSet(const char* name, int set) override;
        HRESULT STDMETHODCALLTYPE ButtonGetStateSet(const char* name, int* set) override;
        HRESULT STDMETHODCALLTYPE ButtonSetPicture(const char* name, int set, int state, const char* picture) override;
        HRESULT STDMETHODCALLTYPE TextSet(const char* name, const char* text) override;
        HRESULT STDMETHODCALLTYPE TextGet(const char* name, char* buffer, int length) override;
        HRESULT STDMETHODCALLTYPE EditTextOn(const char* name) override;
        HRESULT STDMETHODCALLTYPE EditTextOff(const char* name) override;
        HRESULT STDMETHODCALLTYPE EditTextSet(const char* name, const char* text) override;
        HRESULT STDMETHODCALLTYPE EditTextSetRange(const char* name, int from, int to) override;
        HRESULT STDMETHODCALLTYPE EditTextGet(const char* name, char* buffer, int length) override;
        HRESULT STDMETHODCALLTYPE EditTextPaste(const char* name, const char* text) override;
        HRESULT STDMETHODCALLTYPE EditTextEnable(const char* name) override;
        HRESULT STDMETHODCALLTYPE EditTextDisable(const char* name) override;
        HRESULT STDMETHODCALLTYPE EditTextIsEnabled(const char* name, int* enabled) override;
        HRESULT STDMETHODCALLTYPE DialogOn(const char* name) override;
        HRESULT STDMETHODCALLTYPE DialogOff(const char* name) override;
        HRESULT STDMETHODCALLTYPE GroupGetPosition(const char* name, int* x, int* y) override;
        HRESULT STDMETHODCALLTYPE GroupSetPosition(const char* name, int x, int y) override;
        HRESULT STDMETHODCALLTYPE PictureCreate(const char* name, const char* sourceName, void** out) override;
        HRESULT STDMETHODCALLTYPE PictureDelete(const char* name) override;
        HRESULT STDMETHODCALLTYPE PictureCalculate(const char* name) override;
        HRESULT STDMETHODCALLTYPE MouseGetPosition(int* x, int* y) override;
        HRESULT STDMETHODCALLTYPE MouseGetLeftClick(int* x, int* y, int* time) override;
        HRESULT STDMETHODCALLTYPE MouseGetRightClick(int* x, int* y, int* time) override;
        HRESULT STDMETHODCALLTYPE StringLocalize(const char* name, WyString* out) override;
        HRESULT STDMETHODCALLTYPE RadioOn(const char* name) override;
        HRESULT STDMETHODCALLTYPE RadioOff(const char* name) override;

    private:
        // The live edit field of that name; null when the page has none.
        TextEdit* LiveEdit(const char* name);
    };

    class CImpIAnimEnumFonts final : public Nested<IAnimEnumFonts> {
    public:
        using Nested::Nested;
        HRESULT STDMETHODCALLTYPE Reset() override;
        HRESULT STDMETHODCALLTYPE Next(ULONG count, ANIMENUMFONTITEM* items, ULONG* fetched) override;
        HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
        HRESULT STDMETHODCALLTYPE Clone(IAnimEnumFonts** copy) override;

    private:
        // The project's font list and the next node; null until Reset.
        CObList* m_pFonts = nullptr;
        POSITION m_Position = nullptr;
    };

    class CImpIAnimMessageDispatcher final : public Nested<IAnimMessageDispatcher> {
    public:
        // The component as a widget of its page's event manager: the events
        // it receives go to the component's receiver.
        class PageCOMCommonObject final : public CommonObjectCollection {
        public:
            explicit PageCOMCommonObject(CommonObjectEventManager* manager) : CommonObjectCollection(manager) {}
            // Releases the receiver.
            ~PageCOMCommonObject() override;
            // Releases the receiver held; keeps the new one's
            // IAnimMessageReceiver (none when it answers none).
            void SetReceiver(IUnknown* receiver);
            IAnimMessageReceiver* GetReceiver() const { return m_pReceiver; }
            // The receiver's answer; false without a receiver.
            bool HandleEvent(COEvent* event) override;

        private:
            IAnimMessageReceiver* m_pReceiver = nullptr;
        };

        CImpIAnimMessageDispatcher(COAnimPage* owner, IUnknown* target, Page* page);
        ~CImpIAnimMessageDispatcher();

        HRESULT STDMETHODCALLTYPE SendEventXY(LONG target, UINT message, short x, short y, LONG* result) override;
        HRESULT STDMETHODCALLTYPE SendEventValue(LONG target, UINT message, LONG value, LONG* result) override;
        HRESULT STDMETHODCALLTYPE SendEventData(LONG target, UINT message, void* data, int length,
                                                LONG* result) override;
        HRESULT STDMETHODCALLTYPE SendRoutedEventValue(LONG target, USHORT flags, UINT message, LONG value,
                                                       LONG* result) override;
        HRESULT STDMETHODCALLTYPE SendRoutedEventData(LONG target, USHORT flags, UINT message, void* data, int length,
                                                      LONG* result) override;
        HRESULT STDMETHODCALLTYPE PostEventXY(LONG target, UINT message, short x, short y) override;
        HRESULT STDMETHODCALLTYPE PostEventValue(LONG target, UINT message, LONG value) override;
        HRESULT STDMETHODCALLTYPE PostEventData(LONG target, UINT message, void* data, int length) override;
        HRESULT STDMETHODCALLTYPE PostRoutedEventValue(LONG target, USHORT flags, UINT message, LONG value) override;
        HRESULT STDMETHODCALLTYPE PostRoutedEventData(LONG target, USHORT flags, UINT message, void* data,
                                                      int length) override;
        HRESULT STDMETHODCALLTYPE GetDispatcher(const char* name, LONG* id) override;
        HRESULT STDMETHODCALLTYPE Request(const char* name, LONG* id) override;
        HRESULT STDMETHODCALLTYPE Unrequest(const char* name, bool* done) override;
        HRESULT STDMETHODCALLTYPE SetReceiver(IUnknown* receiver) override;

        PageCOMCommonObject* GetCommonObject() const { return m_pCommonObject; }
        // Deletes the object (and so releases the receiver); the last
        // Release of the component object calls it.
        void DeleteCommonObject();

    private:
        PageCOMCommonObject* m_pCommonObject;
    };

    // An object for the page; `outer` aggregates it when not null.  With
    // `bind` it is bound to the page: PageToTop reads the page's parameter
    // and the last Release ends the page.
    COAnimPage(IUnknown* outer, Page* page, bool bind);
    virtual ~COAnimPage();
    COAnimPage(const COAnimPage&) = delete;
    COAnimPage& operator=(const COAnimPage&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // The picture of that name becomes the page's temporary picture: the
    // project deletes it when the page ends.
    static void AddTempPic(Page* page, const char* pictureName);

    Page* GetBoundPage() const { return m_pBoundPage; }
    // The page tells the objects made for it as it ends: they let go of it
    // and of the widget they had on its event manager, and every face
    // answers E_UNEXPECTED while the component still holds it.
    void PageGone();
    CImpIAnimMessageDispatcher& GetDispatcherFace() { return m_ImpIAnimMessageDispatcher; }

private:
    // A copy of the bound page's parameter; empty when unbound.
    CString GetPageParm();

    CImpIAnimPage m_ImpIAnimPage;
    CImpIAnimCompilerPage m_ImpIAnimCompilerPage;
    CImpIAnimPageObjects m_ImpIAnimPageObjects;
    CImpIAnimEnumFonts m_ImpIAnimEnumFonts;
    CImpIAnimMessageDispatcher m_ImpIAnimMessageDispatcher;
    int m_nRefCount = 0;
    IUnknown* m_pOuter;
    Page* m_pPage;
    Page* m_pBoundPage;
};
