#pragma once
// The services a page offers its component through the page's component
// object: timers, pictures, runnables and drags (IAnimPage), the script
// compiler (IAnimCompilerPage), the page's named objects (IAnimPageObjects),
// the project's fonts (IAnimEnumFonts) and the event system
// (IAnimMessageDispatcher, whose events reach the component's
// IAnimMessageReceiver).
//
// This header is the binary contract between the engine and the components:
// the slot order of every interface and the interface ids must not change.
// The overloaded sends and posts of the dispatcher have names of their own,
// so the table does not depend on how a compiler orders overloads.
#include <cstddef>
#include <cstdint>

#include "Interfaces/AnimPage.h"
#include "Platform/ole/DataObject.h"
#include "Platform/win32/WinTypes.h"

class Page;
class WyString;
struct COEvent;

inline constexpr IID IID_IAnimPage = platform::GuidFromText("{9E3E9782-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimEnumFonts = platform::GuidFromText("{9E3E9789-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimCompilerPage = platform::GuidFromText("{9E3E978B-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimPageObjects = platform::GuidFromText("{9E3E978C-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimMessageDispatcher = platform::GuidFromText("{9E3E9795-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimMessageReceiver = platform::GuidFromText("{9E3E9796-86C0-11D1-B7F9-006097818B85}");

// One font of IAnimEnumFonts::Next.
struct ANIMENUMFONTITEM {
    char name[256];         // zero-terminated
    unsigned char zero[3];  // always 0
    unsigned char unused;   // not written
    int32_t width;          // of the font's picture of 'X'
    int32_t height;
};
static_assert(sizeof(ANIMENUMFONTITEM) == 268);
static_assert(offsetof(ANIMENUMFONTITEM, width) == 260 && offsetof(ANIMENUMFONTITEM, height) == 264);

// The page itself.  Every method answers S_OK but DoDragDrop.
struct IAnimPage : IUnknown {
    // After `milliseconds` the page offers "TimerCallback" with `data` to its
    // runnables.  The name is not used.
    virtual HRESULT STDMETHODCALLTYPE SetTimer(int milliseconds, const char* name, const char* data) = 0;
    // A picture that copies the DIB and the mask DIB (the caller keeps them),
    // into the project's picture pool.
    virtual HRESULT STDMETHODCALLTYPE AddPictureFromPdib(const char* name, void* dib, void* mask, int hotX,
                                                         int hotY) = 0;
    // A picture of the picture file with a grey mask of the mask file.
    virtual HRESULT STDMETHODCALLTYPE AddPictureFromFile(const char* name, const char* pictureFile,
                                                         const char* maskFile, int hotX, int hotY) = 0;
    // "U_0001_nique", "U_0002_nique"... cut to length - 1 characters.
    virtual HRESULT STDMETHODCALLTYPE GetUniqueIdentifierPrefix(char* buffer, int length) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddRunnable(const char* name, IUnknown* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveRunnable(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE PageToTop() = 0;
    // The drag's result.
    virtual HRESULT STDMETHODCALLTYPE DoDragDrop(IDataObject* data, DWORD allowedEffects, DWORD* effect) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPagePtr(Page** page) = 0;

protected:
    ~IAnimPage() = default;
};

// The project's fonts that have a picture of 'X'.
struct IAnimEnumFonts : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, ANIMENUMFONTITEM* items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    // Makes no copy: null and E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE Clone(IAnimEnumFonts** copy) = 0;

protected:
    ~IAnimEnumFonts() = default;
};

// Script text compiled into the page's project (authoring build; the player
// build does nothing).
struct IAnimCompilerPage : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ParsePageObjects(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseSequenceObjects(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseStringTable(const char* text) = 0;

protected:
    ~IAnimCompilerPage() = default;
};

// The page's objects by the names of its page script.  Every method answers
// S_OK.
struct IAnimPageObjects : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ObjectOn(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectOff(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectMoveTo(const char* name, int x, int y) = 0;
    virtual HRESULT STDMETHODCALLTYPE MenuOn(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE MenuOff(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonOn(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonOff(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonMoveTo(const char* name, int x, int y) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonDisable(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonEnable(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonDisableAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonEnableAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonGetDragRegion(const char* name, bool* has, int* minX, int* minY, int* maxX,
                                                          int* maxY) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonGetRDragRegion(const char* name, bool* has, int* minX, int* minY,
                                                           int* maxX, int* maxY) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonSetState(const char* name, int state) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonGetState(const char* name, int* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonSetStateSet(const char* name, int set) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonGetStateSet(const char* name, int* set) = 0;
    virtual HRESULT STDMETHODCALLTYPE ButtonSetPicture(const char* name, int set, int state, const char* picture) = 0;
    virtual HRESULT STDMETHODCALLTYPE TextSet(const char* name, const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE TextGet(const char* name, char* buffer, int length) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextOn(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextOff(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextSet(const char* name, const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextSetRange(const char* name, int from, int to) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextGet(const char* name, char* buffer, int length) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextPaste(const char* name, const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextEnable(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextDisable(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE EditTextIsEnabled(const char* name, int* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE DialogOn(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE DialogOff(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GroupGetPosition(const char* name, int* x, int* y) = 0;
    virtual HRESULT STDMETHODCALLTYPE GroupSetPosition(const char* name, int x, int y) = 0;
    // A filtered picture in the project's pool; *out its
    // IAnimFilterSrcCallsThis with one reference.
    virtual HRESULT STDMETHODCALLTYPE PictureCreate(const char* name, const char* sourceName, void** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE PictureDelete(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE PictureCalculate(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE MouseGetPosition(int* x, int* y) = 0;
    virtual HRESULT STDMETHODCALLTYPE MouseGetLeftClick(int* x, int* y, int* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE MouseGetRightClick(int* x, int* y, int* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE StringLocalize(const char* name, WyString* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE RadioOn(const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE RadioOff(const char* name) = 0;

protected:
    ~IAnimPageObjects() = default;
};

// The component as an object of the event system.  Every method answers
// S_OK; the sends write the event's result to `result`.
struct IAnimMessageDispatcher : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SendEventXY(LONG target, UINT message, short x, short y, LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendEventValue(LONG target, UINT message, LONG value, LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendEventData(LONG target, UINT message, void* data, int length,
                                                    LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendRoutedEventValue(LONG target, USHORT flags, UINT message, LONG value,
                                                           LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendRoutedEventData(LONG target, USHORT flags, UINT message, void* data,
                                                          int length, LONG* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostEventXY(LONG target, UINT message, short x, short y) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostEventValue(LONG target, UINT message, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostEventData(LONG target, UINT message, void* data, int length) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostRoutedEventValue(LONG target, USHORT flags, UINT message, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostRoutedEventData(LONG target, USHORT flags, UINT message, void* data,
                                                          int length) = 0;
    // The dispatcher's id, 0 when there is none.
    virtual HRESULT STDMETHODCALLTYPE GetDispatcher(const char* name, LONG* id) = 0;
    // Subscribes to the dispatcher (made when needed) and writes its id.
    virtual HRESULT STDMETHODCALLTYPE Request(const char* name, LONG* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unrequest(const char* name, bool* done) = 0;
    // The object that receives the events (its IAnimMessageReceiver); null:
    // none.
    virtual HRESULT STDMETHODCALLTYPE SetReceiver(IUnknown* receiver) = 0;

protected:
    ~IAnimMessageDispatcher() = default;
};

// What a component implements to take its events: sets *handled when it
// took the event.
struct IAnimMessageReceiver : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) = 0;

protected:
    ~IAnimMessageReceiver() = default;
};

template <>
struct platform::com::InterfaceTraits<IAnimPage> : platform::com::InterfaceIs<IID_IAnimPage> {};
template <>
struct platform::com::InterfaceTraits<IAnimEnumFonts> : platform::com::InterfaceIs<IID_IAnimEnumFonts> {};
template <>
struct platform::com::InterfaceTraits<IAnimCompilerPage> : platform::com::InterfaceIs<IID_IAnimCompilerPage> {};
template <>
struct platform::com::InterfaceTraits<IAnimPageObjects> : platform::com::InterfaceIs<IID_IAnimPageObjects> {};
template <>
struct platform::com::InterfaceTraits<IAnimMessageDispatcher>
    : platform::com::InterfaceIs<IID_IAnimMessageDispatcher> {};
template <>
struct platform::com::InterfaceTraits<IAnimMessageReceiver> : platform::com::InterfaceIs<IID_IAnimMessageReceiver> {};
