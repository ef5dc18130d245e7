/*
 * Puts a filter's ProgID or parameter text on a data object as global memory. The public functions
 * choose the format name, and OfferText does the copying and the handover, with a separate block
 * for each format. A failure ends that offer silently, since nothing here returns a status.
 */
#include "VeviVevade/color/creator/ClipboardFormats.h"

#include <cstring>

#include "Sources/DataXfer.h"

namespace {

constexpr const char* kPlainFormatFilters[] = {"QVFilter.Scale.1", "QVFilter.Scale100.1", "QVFilter.Offset.1",
                                               "QVFilter.Shadow.1"};

// Offers the text with its zero under the named format in a block of its
// own, which the data object takes; the block is freed when it refuses it.
void OfferText(IDataObject* data, const char* format, const char* text) {
    if (data == nullptr || text == nullptr) return;
    FORMATETC formatEtc{};
    if (WyClipboard::RegisterFormatHGlobal(&formatEtc, format) != 0) return;
    const std::size_t bytes = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, bytes);
    if (block == nullptr) return;
    void* memory = GlobalLock(block);
    if (memory == nullptr) {
        GlobalFree(block);
        return;
    }
    std::memcpy(memory, text, bytes);
    GlobalUnlock(block);
    STGMEDIUM medium{TYMED_HGLOBAL, block, nullptr};
    // TRUE together with the null release pointer in medium makes the data object the owner of the
    // block once SetData succeeds, so it must not be freed here then. After a failed call
    // ownership stays here.
    if (FAILED(data->SetData(&formatEtc, &medium, TRUE))) GlobalFree(block);
}

}  // namespace

bool IsPlainFormatFilter(const char* progId) {
    if (progId == nullptr) return false;
    for (const char* plain : kPlainFormatFilters)
        if (std::strcmp(progId, plain) == 0) return true;
    return false;
}

void SaveFilterAsText(IDataObject* data, const char* progId) {
    if (data == nullptr || progId == nullptr) return;
    OfferText(data, IsPlainFormatFilter(progId) ? kFilterFormat : kFilterFormatFitForIA, progId);
    // QVFilter.Scale.1 thus goes out twice, under kFilterFormat and kScaleFilterFormat, while
    // QVFilter.Scale100.1 goes out under kFilterFormat alone.
    if (std::strcmp(progId, "QVFilter.Scale.1") == 0) OfferText(data, kScaleFilterFormat, progId);
}

void SaveDialogAsText(IDataObject* data, const char* progId) {
    if (data == nullptr || progId == nullptr) return;
    OfferText(data, IsPlainFormatFilter(progId) ? kFilterDialogFormat : kFilterDialogFormatFitForIA, progId);
}

void SaveParameterAsText(IDataObject* data, const char* text) { OfferText(data, kFilterParameterFormat, text); }
