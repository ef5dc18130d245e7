/*
 * Stands in for the engine's page in tests by turning each page call it tracks into an entry in a
 * public container that the test reads back. A settings page reaches the object through
 * QueryInterface, registers its runnables and receiver, and then switches buttons, texts and
 * fields by name. The test drives the other direction with Call, Turn, Key and Deliver, which run
 * the page's callbacks and so lead to more recorded state. The named state is shared by all faces
 * of the one object, so whatever several pages do on the same host lands in the same containers.
 * References taken on runnables and the receiver are held until they are replaced, removed or the
 * host is destroyed.
 */
#pragma once
// A host engine page as a settings page sees it through its component
// object: it keeps the state of the named objects the page switches (buttons
// with state sets and enabling, objects, texts, edit fields with ranges,
// drag groups; "ButtonSlider" drags from -69 to 69), records the events sent
// to each requested dispatcher, holds the registered runnables and the
// receiver, and offers page-script calls to the runnables as the engine does
// (while the status is nonzero).  Each face can be left out.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "Interfaces/AnimMessage.h"
#include "Interfaces/AnimPageServices.h"
#include "Platform/com/ComObject.h"
#include "Platform/ole/DragDrop.h"
#include "Sources/WyString.h"

namespace pagetest {

// The events that open and close a change on a page.
constexpr UINT kBegin = FilterDialogEvent::kBeginChange;
constexpr UINT kEnd = FilterDialogEvent::kEndChange;

// One entry per SendEventData call; the other send and post methods leave no trace.
struct SentEvent {
    // The name resolved from the numeric target, or "?" when no requested dispatcher has that id.
    std::string dispatcher;
    UINT message;
    // The data: a text when sent without length ("" without data), else
    // the block's bytes (a size, a colour).
    std::string text;
};

class PageHostDouble final
    : public platform::com::UncountedComObject<IAnimPage, IAnimPageObjects, IAnimCompilerPage, IAnimMessageDispatcher> {
    using Base =
        platform::com::UncountedComObject<IAnimPage, IAnimPageObjects, IAnimCompilerPage, IAnimMessageDispatcher>;

public:
    // These three flags are read at each QueryInterface, so clearing one affects later queries
    // only; a pointer the page already obtained keeps working.
    bool answersObjects = true;
    bool answersDispatcher = true;
    bool answersCompiler = true;

    // Names of the buttons that are on. ButtonOff removes a name here but leaves its entries in
    // stateSets and disabled, so a test should look here first.
    std::set<std::string> buttons;
    std::map<std::string, int> stateSets;
    std::set<std::string> disabled;
    std::set<std::string> objects;
    std::map<std::string, std::string> texts;
    // Field contents as last set. Turning a field off keeps its text, and turning it on again does
    // not clear it.
    std::map<std::string, std::string> edits;
    // Recorded for inspection only: nothing here clamps a text in edits to its range.
    std::map<std::string, std::pair<int, int>> ranges;
    std::map<std::string, std::pair<int, int>> groups;
    // Filled by the test; a name without an entry localizes to itself.
    std::map<std::string, std::string> strings;  // StringLocalize
    std::vector<SentEvent> events;
    // Names requested and not yet given back. Dispatcher ids are kept apart in m_dispatchers, so
    // giving a name back does not free its id.
    std::set<std::string> subscribed;
    std::vector<std::string> pictures;
    // Each pointer owns one reference. The map order makes callbacks run in the order of the
    // names, not of registration.
    std::map<std::string, IAnimRunnable*> runnables;
    IAnimMessageReceiver* receiver = nullptr;
    bool dragRegionDeclared = true;
    // Handed back unchanged by DoDragDrop together with dragEffect, so a test chooses the outcome
    // of a drag before starting it.
    HRESULT dragResult = DRAGDROP_S_CANCEL;
    DWORD dragEffect = DROPEFFECT_NONE;
    // Holds the text read from each offered medium, in enumeration order, not the clipboard format
    // numbers.
    std::vector<std::string> draggedFormats;
    std::vector<std::string> menusOpened;  // MenuOn, in order

    // Gives back the references that AddRunnable and SetReceiver took and still hold.
    ~PageHostDouble() {
        for (auto& [name, runnable] : runnables) runnable->Release();
        if (receiver != nullptr) receiver->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        // A face that is left out is refused before the base class sees the query, with the out
        // pointer cleared as COM requires on failure.
        if ((riid == IID_IAnimPageObjects && !answersObjects) ||
            (riid == IID_IAnimMessageDispatcher && !answersDispatcher) ||
            (riid == IID_IAnimCompilerPage && !answersCompiler)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return Base::QueryInterface(riid, out);
    }

    // The messages sent, in order.
    std::vector<UINT> Messages() const {
        std::vector<UINT> messages;
        for (const SentEvent& event : events) messages.push_back(event.message);
        return messages;
    }

    // Offers the call to the registered runnables as the page does; the
    // status left.
    int Call(const char* name, const char* data = nullptr, void* result = nullptr, int length = 0) {
        // Starts nonzero so that the first runnable is offered the call. With runnables "A" and
        // "B", A setting the status to 0 ends the loop before B; if neither touches it, or none is
        // registered, the result is -1.
        int status = -1;
        // Iterates over a copy because a call may add or remove runnables, which could invalidate
        // an iterator into the live map.
        const std::map<std::string, IAnimRunnable*> now = runnables;
        for (auto& [key, runnable] : now) {
            if (status == 0) break;
            // The copy holds no references, so a name removed by an earlier call must be skipped:
            // its object may be gone.
            if (runnables.count(key) == 0) continue;
            // Keeps the object alive through its own call, even if it unregisters itself there and
            // the map's reference is released.
            runnable->AddRef();
            runnable->CallFunction(name, data, result, length, &status);
            runnable->Release();
        }
        return status;
    }
    // Gives the runnables registered at the start one run-loop turn with a delay argument of 0;
    // one added during the turn waits for the next.
    void Turn() {
        const std::map<std::string, IAnimRunnable*> now = runnables;
        for (auto& [key, runnable] : now) runnable->DuringRunLoopAfter(0);
    }
    void Key(UINT key) {
        const std::map<std::string, IAnimRunnable*> now = runnables;
        // The map key is bound as key2 because the name key would hide the parameter that is
        // passed on.
        for (auto& [key2, runnable] : now) runnable->EventKey(key);
    }
    // Delivers an event to the receiver; the handled flag.
    bool Deliver(UINT message, void* data = nullptr) {
        if (receiver == nullptr) return false;
        IAnimMessageStruct event;
        event.message = message;
        event.data = reinterpret_cast<intptr_t>(data);
        // Starts true, so a receiver that leaves the flag alone counts as having handled the
        // event; it has to write false to decline.
        bool handled = true;
        IAnimMessageReceiver* target = receiver;
        // The event is a local, so the receiver may use the pointer only until this call returns.
        target->ReceiveEvent(reinterpret_cast<COEvent*>(&event), &handled);
        return handled;
    }

    // IAnimPage.
    HRESULT STDMETHODCALLTYPE SetTimer(int, const char*, const char*) override { return S_OK; }
    // Only the name is kept; the bitmap pointers are never read.
    HRESULT STDMETHODCALLTYPE AddPictureFromPdib(const char* name, void*, void*, int, int) override {
        pictures.emplace_back(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddPictureFromFile(const char*, const char*, const char*, int, int) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUniqueIdentifierPrefix(char*, int) override { return S_OK; }
    // Returns S_OK even when the name is empty, the object is null or it has no runnable face;
    // such a registration is just ignored.
    HRESULT STDMETHODCALLTYPE AddRunnable(const char* name, IUnknown* object) override {
        IAnimRunnable* runnable = nullptr;
        if (name == nullptr || *name == '\0' || object == nullptr ||
            FAILED(object->QueryInterface(IID_IAnimRunnable, reinterpret_cast<void**>(&runnable))))
            return S_OK;
        // The query above has already taken the new reference, so registering the same object
        // again under its name cannot drop its count to zero here.
        if (auto old = runnables.find(name); old != runnables.end()) old->second->Release();
        runnables[name] = runnable;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveRunnable(const char* name) override {
        if (auto found = runnables.find(name); found != runnables.end()) {
            IAnimRunnable* runnable = found->second;
            // The entry goes before the release, since the release may destroy the object and its
            // destructor may call back into this map.
            runnables.erase(found);
            runnable->Release();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PageToTop() override { return S_OK; }
    // Performs no real drag: it reads out all the data on offer at once and reports the preset
    // outcome.
    HRESULT STDMETHODCALLTYPE DoDragDrop(IDataObject* data, DWORD, DWORD* effect) override {
        IEnumFORMATETC* formats = nullptr;
        if (SUCCEEDED(data->EnumFormatEtc(DATADIR_GET, &formats)) && formats != nullptr) {
            FORMATETC format;
            ULONG fetched = 0;
            while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) {
                STGMEDIUM medium{};
                if (SUCCEEDED(data->GetData(&format, &medium))) {
                    // Expects the data object to deliver global memory holding zero-terminated
                    // text.
                    const char* text = static_cast<const char*>(GlobalLock(medium.hGlobal));
                    draggedFormats.emplace_back(text != nullptr ? text : "");
                    GlobalUnlock(medium.hGlobal);
                    // Frees the memory behind text, so the copy into draggedFormats and the unlock
                    // have to come first.
                    ReleaseStgMedium(&medium);
                }
            }
            formats->Release();
        }
        *effect = dragEffect;
        return dragResult;
    }
    HRESULT STDMETHODCALLTYPE GetPagePtr(Page** page) override {
        *page = nullptr;
        return S_OK;
    }

    // IAnimCompilerPage.
    HRESULT STDMETHODCALLTYPE ParsePageObjects(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ParseSequenceObjects(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ParseStringTable(const char*) override { return S_OK; }

    // IAnimPageObjects.
    HRESULT STDMETHODCALLTYPE ObjectOn(const char* name) override {
        objects.insert(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ObjectOff(const char* name) override {
        objects.erase(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ObjectMoveTo(const char*, int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MenuOn(const char* name) override {
        menusOpened.emplace_back(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MenuOff(const char*) override { return S_OK; }
    // Turning a button on also enables it and resets its state set to 0, so a page must disable it
    // or select another set afterwards.
    HRESULT STDMETHODCALLTYPE ButtonOn(const char* name) override {
        buttons.insert(name);
        disabled.erase(name);
        stateSets[name] = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonOff(const char* name) override {
        buttons.erase(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonMoveTo(const char*, int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonDisable(const char* name) override {
        disabled.insert(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonEnable(const char* name) override {
        disabled.erase(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonDisableAll() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonEnableAll() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonGetDragRegion(const char* name, bool* has, int* left, int* top, int* right,
                                                  int* bottom) override {
        *has = dragRegionDeclared && std::strcmp(name, "ButtonSlider") == 0;
        // For other names, or with the region undeclared, the four coordinates stay as the caller
        // left them.
        if (*has) {
            *left = -69;
            *top = 0;
            *right = 69;
            *bottom = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonGetRDragRegion(const char*, bool* has, int*, int*, int*, int*) override {
        *has = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonSetState(const char*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonGetState(const char*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ButtonSetStateSet(const char* name, int set) override {
        // Ignored for a button that is off; the later ButtonOn would reset the set to 0 anyway.
        if (buttons.count(name) != 0) stateSets[name] = set;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonGetStateSet(const char* name, int* set) override {
        // For a button that is off the caller's value is left untouched, so the caller should
        // initialize it.
        if (buttons.count(name) != 0) *set = stateSets[name];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ButtonSetPicture(const char*, int, int, const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TextSet(const char* name, const char* text) override {
        texts[name] = text;
        return S_OK;
    }
    // Writes nothing to the buffer; a test reads what TextSet stored from texts.
    HRESULT STDMETHODCALLTYPE TextGet(const char*, char*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextOn(const char* name) override {
        // emplace leaves an existing entry alone, so a text set before the field is turned on
        // survives.
        edits.emplace(name, "");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EditTextOff(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextSet(const char* name, const char* text) override {
        edits[name] = text;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EditTextSetRange(const char* name, int from, int to) override {
        ranges[name] = {from, to};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EditTextGet(const char* name, char* buffer, int length) override {
        const std::string text = edits.count(name) != 0 ? edits[name] : "";
        // strncpy adds no terminator when the text fills the space, hence the explicit one below.
        // With length 4, "12345" comes back as "123". The length must be at least 1.
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = '\0';
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EditTextPaste(const char*, const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextEnable(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextDisable(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EditTextIsEnabled(const char*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DialogOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DialogOff(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GroupGetPosition(const char* name, int* x, int* y) override {
        const std::pair<int, int> at = groups.count(name) != 0 ? groups[name] : std::pair<int, int>{0, 0};
        *x = at.first;
        *y = at.second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GroupSetPosition(const char* name, int x, int y) override {
        groups[name] = {x, y};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PictureCreate(const char*, const char*, void** out) override {
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PictureDelete(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PictureCalculate(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MouseGetPosition(int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MouseGetLeftClick(int*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MouseGetRightClick(int*, int*, int*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE StringLocalize(const char* name, WyString* out) override {
        *out = strings.count(name) != 0 ? strings[name].c_str() : name;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RadioOn(const char*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RadioOff(const char*) override { return S_OK; }

    // IAnimMessageDispatcher: dispatcher ids are 100 + the order of first
    // request.
    HRESULT STDMETHODCALLTYPE SendEventXY(LONG, UINT, short, short, LONG*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SendEventValue(LONG, UINT, LONG, LONG*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SendEventData(LONG target, UINT message, void* data, int length, LONG* result) override {
        std::string name = "?";
        for (size_t i = 0; i < m_dispatchers.size(); ++i)
            if (static_cast<LONG>(100 + i) == target) name = m_dispatchers[i];
        std::string text;
        // A positive length copies exactly that many bytes, zeros included, so a 4-byte block
        // gives a text of size 4. Without a length the data must be zero-terminated.
        if (data != nullptr && length > 0)
            text.assign(static_cast<const char*>(data), static_cast<size_t>(length));
        else if (data != nullptr)
            text = static_cast<const char*>(data);
        events.push_back({name, message, text});
        *result = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendRoutedEventValue(LONG, USHORT, UINT, LONG, LONG*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SendRoutedEventData(LONG, USHORT, UINT, void*, int, LONG*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostEventXY(LONG, UINT, short, short) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostEventValue(LONG, UINT, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostEventData(LONG, UINT, void*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRoutedEventValue(LONG, USHORT, UINT, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRoutedEventData(LONG, USHORT, UINT, void*, int) override { return S_OK; }
    // Looks up without registering. An unknown name gives 0, which cannot clash with a real id
    // because those start at 100.
    HRESULT STDMETHODCALLTYPE GetDispatcher(const char* name, LONG* id) override {
        *id = 0;
        for (size_t i = 0; i < m_dispatchers.size(); ++i)
            if (m_dispatchers[i] == name) *id = static_cast<LONG>(100 + i);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Request(const char* name, LONG* id) override {
        GetDispatcher(name, id);
        // Only a new name is appended: the first gets 100 + 1 - 1 = 100, the second 101, and
        // asking for the first again returns 100.
        if (*id == 0) {
            m_dispatchers.emplace_back(name);
            *id = static_cast<LONG>(100 + m_dispatchers.size() - 1);
        }
        subscribed.insert(name);
        return S_OK;
    }
    // Reports whether the name was still subscribed, so a second call for the same name yields
    // false.
    HRESULT STDMETHODCALLTYPE Unrequest(const char* name, bool* done) override {
        *done = subscribed.erase(name) != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetReceiver(IUnknown* object) override {
        IAnimMessageReceiver* old = receiver;
        // Cleared first, so a null object or a failed query leaves the page without a receiver
        // instead of with the previous one.
        receiver = nullptr;
        if (object != nullptr &&
            FAILED(object->QueryInterface(IID_IAnimMessageReceiver, reinterpret_cast<void**>(&receiver))))
            receiver = nullptr;
        // Released last, after the new reference is taken, so setting the same receiver again
        // keeps it alive.
        if (old != nullptr) old->Release();
        return S_OK;
    }

private:
    // The index plus 100 is the id. Entries are never removed, which keeps ids already handed out
    // valid.
    std::vector<std::string> m_dispatchers;
};

}  // namespace pagetest
