#pragma once
// The picture-filter interfaces shared by the engine and the filter server.
//
// Filters form a doubly linked line between two engine pictures: the first
// filter's source is the unfiltered picture (which answers
// IAnimFilterDestCallsThis), the last filter's destination is the picture
// that shows the result (which answers IAnimFilterSrcCallsThis).  Pixels are
// pulled downstream with Blit; geometry is pushed downstream with SetSize,
// SetOrigsize and SetHotspot.
//
// Rows are handed around as arrays of row pointers, row 0 the bottom line;
// 3 bytes per pixel (blue, green, red).  A mask is a second array with one
// byte per pixel, 0 fully shown ... 255 no pixel.  Either array may be null.
//
// This header is the binary contract between both sides: the slot order of
// every interface and the interface ids must not change.
#include <cstdint>

#include "Interfaces/AnimMessage.h"
#include "Platform/com/Unknown.h"

// The colour handed through a chain by TransformColor.
struct ColorRGBA {
    unsigned char blue;
    unsigned char green;
    unsigned char red;
    unsigned char alpha;
};
static_assert(sizeof(ColorRGBA) == 4);

struct IAnimFilterCreator;

inline constexpr IID IID_IAnimFilter = platform::GuidFromText("{9E3E9786-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimFilterSrcCallsThis = platform::GuidFromText("{9E3E9787-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimFilterDestCallsThis = platform::GuidFromText("{9E3E9790-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimFilterParameter = platform::GuidFromText("{9E3E9791-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimFilterChain = platform::GuidFromText("{9E3E9793-86C0-11D1-B7F9-006097818B85}");

// Identity, links and the parameter-change protocol of a filter.  Slots
// 3-11 are COM operations; 12-15 are plain members called only inside the
// process.
struct IAnimFilter : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetName(char* buffer, int length) = 0;                    // 3
    virtual HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) = 0;            // 4
    virtual HRESULT STDMETHODCALLTYPE GetPriority(int* priority) = 0;                           // 5
    virtual HRESULT STDMETHODCALLTYPE GetType(int* type) = 0;                                   // 6
    virtual HRESULT STDMETHODCALLTYPE QueryDest(REFIID riid, void** out) = 0;                   // 7
    virtual HRESULT STDMETHODCALLTYPE QuerySource(REFIID riid, void** out) = 0;                 // 8
    virtual HRESULT STDMETHODCALLTYPE SetDest(IUnknown* dest) = 0;                              // 9
    virtual HRESULT STDMETHODCALLTYPE SetSource(IUnknown* source) = 0;                          // 10
    virtual HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) = 0;                // 11
    virtual void SetClassId(CLSID clsid) = 0;                                                   // 12
    virtual bool IsParamChanged() = 0;                                                          // 13
    virtual void AcceptParams() = 0;                                                            // 14
    virtual void GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) = 0;  // 15

protected:
    ~IAnimFilter() = default;
};

// What the upstream element calls on its destination.
struct IAnimFilterSrcCallsThis : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSize(int width, int height) = 0;                        // 3
    virtual HRESULT STDMETHODCALLTYPE SetHotspot(int x, int y) = 0;                              // 4
    virtual HRESULT STDMETHODCALLTYPE SetOrigsize(int width, int height) = 0;                    // 5
    virtual HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) = 0;                     // 6
    virtual HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                                 double scale) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE SetScaleFactor(double factor) = 0;                         // 8
    virtual HRESULT STDMETHODCALLTYPE LockTarget() = 0;                                          // 9
    virtual HRESULT STDMETHODCALLTYPE UnlockTarget() = 0;                                        // 10
    virtual HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* source) = 0;                          // 11
    virtual HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char* text, char** result) = 0;   // 12
    virtual HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) = 0;                                   // 13
    virtual HRESULT STDMETHODCALLTYPE SendEvent(const char* dispatcher, unsigned int message, void* data) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE Request(const char* name) = 0;                             // 15
    virtual HRESULT STDMETHODCALLTYPE Unrequest(const char* name) = 0;                           // 16

protected:
    ~IAnimFilterSrcCallsThis() = default;
};

// What the downstream element calls on its source.
struct IAnimFilterDestCallsThis : IUnknown {
    // Fills columns dstX ... dstX + width - 1 of rows dstY ... dstY + height - 1
    // with the content that starts at (srcX, srcY).  S_OK when complete;
    // S_FALSE when stopped; a source's failure is passed on.
    virtual HRESULT STDMETHODCALLTYPE Blit(int dstX, int dstY, int srcX, int srcY, int width, int height,
                                           unsigned char** rows, unsigned char** maskRows) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE StopBlit(bool stop) = 0;                                   // 4
    // ORs into *changed whether anything up to here changed since `version`
    // and brings `version` up to date; `track` false tests against a scratch
    // version of -1.
    virtual HRESULT STDMETHODCALLTYPE IsChanged(bool* changed, int& version, bool track) = 0;    // 5
    virtual HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY,
                                                     int* origWidth, int* origHeight) = 0;       // 6
    virtual HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) = 0;                           // 7
    virtual HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) = 0;                      // 8
    virtual HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct* message) = 0;              // 9

protected:
    ~IAnimFilterDestCallsThis() = default;
};

// A filter's settings as parameter text.
struct IAnimFilterParameter : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) = 0;              // 3
    virtual HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) = 0;                // 4
    virtual HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) = 0;        // 5
    virtual HRESULT STDMETHODCALLTYPE SetNamedValue(const char* name, const char* value) = 0;     // 6
    virtual HRESULT STDMETHODCALLTYPE GetNamedValue(const char* name, char* buffer, int length) = 0;  // 7

protected:
    ~IAnimFilterParameter() = default;
};

// An ordered line of filters between a source and a destination picture.
struct IAnimFilterChain : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSource(IUnknown* source) = 0;                            // 3
    virtual HRESULT STDMETHODCALLTYPE SetDest(IUnknown* dest) = 0;                                // 4
    virtual HRESULT STDMETHODCALLTYPE GetCount(int* count) = 0;                                   // 5
    virtual HRESULT STDMETHODCALLTYPE QueryFilterByIndex(int index, REFIID riid, void** out) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE QueryFilterByName(const char* name, REFIID riid, void** out) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE InsertByPriority(IUnknown* filter) = 0;                     // 8
    virtual HRESULT STDMETHODCALLTYPE InsertAt(int index, IUnknown* filter) = 0;                  // 9
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                                // 10
    virtual HRESULT STDMETHODCALLTYPE RemoveAt(int index) = 0;                                    // 11
    virtual HRESULT STDMETHODCALLTYPE RemoveByName(const char* name) = 0;                         // 12
    virtual HRESULT STDMETHODCALLTYPE RemoveByNameUnlocked(const char* name) = 0;                 // 13
    virtual HRESULT STDMETHODCALLTYPE Sync(int, int) = 0;                                         // 14
    virtual HRESULT STDMETHODCALLTYPE GetChainAsText(char* buffer, int length, const char* separator1,
                                                     const char* separator2, bool accepted) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE SetChainFromTextLocked(const char* text, const char* separator1,
                                                             const char* separator2,
                                                             IAnimFilterCreator* creator) = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE SetChainFromText(const char* text, const char* separator1,
                                                       const char* separator2, IAnimFilterCreator* creator) = 0;  // 17
    // Does nothing; the word is pointer-sized.
    virtual HRESULT STDMETHODCALLTYPE Reserved(intptr_t) = 0;                                     // 18

protected:
    ~IAnimFilterChain() = default;
};

template <>
struct platform::com::InterfaceTraits<IAnimFilter> : platform::com::InterfaceIs<IID_IAnimFilter> {};
template <>
struct platform::com::InterfaceTraits<IAnimFilterSrcCallsThis>
    : platform::com::InterfaceIs<IID_IAnimFilterSrcCallsThis> {};
template <>
struct platform::com::InterfaceTraits<IAnimFilterDestCallsThis>
    : platform::com::InterfaceIs<IID_IAnimFilterDestCallsThis> {};
template <>
struct platform::com::InterfaceTraits<IAnimFilterParameter> : platform::com::InterfaceIs<IID_IAnimFilterParameter> {};
template <>
struct platform::com::InterfaceTraits<IAnimFilterChain> : platform::com::InterfaceIs<IID_IAnimFilterChain> {};

// ---- The filter directory ----
inline constexpr IID IID_IAnimFilterCreator = platform::GuidFromText("{DFF8BB30-0B88-11D2-8BF6-006097818B85}");

// The installed filters of the filter category, created by ProgID or by
// position, their settings pages, and chains.
struct IAnimFilterCreator : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateByName(const char* progId, REFIID riid, void** out) = 0;       // 3
    virtual HRESULT STDMETHODCALLTYPE CreateDialogByName(const char* progId, IUnknown* host, REFIID riid,
                                                         void** out) = 0;                                 // 4
    virtual HRESULT STDMETHODCALLTYPE GetCount(int* count) = 0;                                            // 5
    virtual HRESULT STDMETHODCALLTYPE CreateByIndex(int index, REFIID riid, void** out) = 0;               // 6
    virtual HRESULT STDMETHODCALLTYPE CreateChain(REFIID riid, void** out) = 0;                            // 7
    virtual HRESULT STDMETHODCALLTYPE GetNameAndType(int index, char* name, int length, int* type) = 0;    // 8

protected:
    ~IAnimFilterCreator() = default;
};

template <>
struct platform::com::InterfaceTraits<IAnimFilterCreator> : platform::com::InterfaceIs<IID_IAnimFilterCreator> {};
