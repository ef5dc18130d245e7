#pragma once
// A filter's settings page as its host sees it (IAnimFilterDialog), the
// numbers of the events the settings pages send and take, and the data of
// the close broadcast.
//
// The host page asks a filter for its settings page (IAnimFilter::
// CreateDialog), takes the page's scripts, class name and size to build an
// engine page, links the page object to it (IAnimLinkable::Link), connects
// the filters to edit (the page's connection point for
// IAnimFilterParameter), then Show and, once for each Show, Close.  All
// calls come on the engine's page thread.
//
// This header is the binary contract between the filter server and its
// hosts: the slot order, the interface id and the event numbers must not
// change.
#include <cstdint>

#include "Platform/com/Unknown.h"
#include "Platform/win32/WinTypes.h"

class Page;

inline constexpr IID IID_IAnimFilterDialog = platform::GuidFromText("{00843E2E-697A-4B54-9A3B-16DDCF954566}");

struct IAnimFilterDialog : IUnknown {
    // E_FAIL (nothing written) when length does not exceed the name's length.
    virtual HRESULT STDMETHODCALLTYPE GetFilterName(char* buffer, int length) = 0;  // 3
    // The engine page the object is linked to (only while linked).
    virtual HRESULT STDMETHODCALLTYPE GetPagePtr(Page** page) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE GetPageSize(int* width, int* height) = 0;  // 5
    // The texts stay the page class's.
    virtual HRESULT STDMETHODCALLTYPE GetPageScripts(const char** pageText, const char** seqText) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE GetPageClassName(const char** name) = 0;                          // 7
    virtual HRESULT STDMETHODCALLTYPE ResetPageScripts() = 0;                                           // 8
    // Both arguments are ignored.
    virtual HRESULT STDMETHODCALLTYPE Show(LONG first, LONG second) = 0;  // 9
    // May end the object's life: the caller uses it afterwards only through
    // a reference of its own.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;          // 10
    virtual HRESULT STDMETHODCALLTYPE PageToTop() = 0;      // 11
    virtual HRESULT STDMETHODCALLTYPE SetModified() = 0;    // 12
    virtual HRESULT STDMETHODCALLTYPE ClearModified() = 0;  // 13

protected:
    ~IAnimFilterDialog() = default;
};

template <>
struct platform::com::InterfaceTraits<IAnimFilterDialog> : platform::com::InterfaceIs<IID_IAnimFilterDialog> {};

// The settings pages' events.  Hosts outside the system listen for them.
namespace FilterDialogEvent {
inline constexpr UINT kGenerateBubbleHelp = 57361;  // out, "GalleryPage", data: string-table key
inline constexpr UINT kShowBubbleHelp = 57362;      // out, "GalleryPage"
inline constexpr UINT kHideBubbleHelp = 57363;      // out, "GalleryPage"
inline constexpr UINT kCloseBroadcast = 57808;      // in, data: CloseBroadcastWords
inline constexpr UINT kClosed = 59908;              // out, dialog dispatcher, data: filter name
inline constexpr UINT kModifiedChange = 59911;      // out, dialog dispatcher, data: filter name
inline constexpr UINT kRefresh = 59912;             // in
inline constexpr UINT kRefresh2 = 59921;            // in, handled like kRefresh
inline constexpr UINT kRefresh3 = 59922;            // in, handled like kRefresh
inline constexpr UINT kBeginChange = 59925;         // out, dialog dispatcher
inline constexpr UINT kEndChange = 59926;           // out, dialog dispatcher
inline constexpr UINT kDeleteFilter = 59937;        // out, dialog dispatcher, data: filter name
inline constexpr UINT kDragBegins = 59953;          // out, "ProcessFilterHistoryPage"
inline constexpr UINT kDragEnded = 59954;           // out, "ProcessFilterHistoryPage"
inline constexpr UINT kFilterDeleted = 59961;       // out, dialog dispatcher
// The crop hand-over and the scaling pages' size, between the pages and the
// host's gallery page.
inline constexpr UINT kOpenCrop = 59990;        // out, "GalleryPage", data: 0
inline constexpr UINT kCropDone = 59991;        // in
inline constexpr UINT kOpenRotCrop = 60000;     // out, "GalleryPage", data: 0
inline constexpr UINT kRotCropDone = 60001;     // in
inline constexpr UINT kOpenPrintCrop = 60003;   // out, "GalleryPage", data: 0
inline constexpr UINT kPrintCropDone = 60004;   // in
inline constexpr UINT kMaximumSize = 60018;     // out, "GalleryPage", data: MaximumSizeWords
}  // namespace FilterDialogEvent

// The block the data word of 57808 points to: a page closes itself when
// word 0 is nonzero and word 1 is 2.
struct CloseBroadcastWords {
    int32_t word0;
    int32_t word1;
};
static_assert(sizeof(CloseBroadcastWords) == 8);

// The block of 60018: the largest width and height in pixels the scaling
// page lets through, (-1, -1) when its filter was removed.
struct MaximumSizeWords {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(MaximumSizeWords) == 8);

inline constexpr const char* kFilterDialogDispatcher = "QV_FilterDialog_Dispatcher";
inline constexpr const char* kGalleryPageDispatcher = "GalleryPage";
inline constexpr const char* kFilterHistoryDispatcher = "ProcessFilterHistoryPage";
