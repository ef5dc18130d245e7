/*
 * Stands in for a settings page whose editing happens elsewhere in the host. Being shown sends one
 * open event to the gallery page, and the matching close event later closes this object. The three
 * classes at the end differ only in their two event numbers and in whether the close event is
 * reported as handled.
 */
#include "VeviVevade/color/pages/CropDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

void CCropHandOverDialog::PageSize(int* width, int* height) {
    if (width != nullptr) *width = 1;
    if (height != nullptr) *height = 1;
}

void CCropHandOverDialog::PageScripts(const char** pageText, const char** seqText) {
    // Null texts tell the caller that this page has no scripts.
    if (pageText != nullptr) *pageText = nullptr;
    if (seqText != nullptr) *seqText = nullptr;
}

void CCropHandOverDialog::PageClassName(const char** name) {
    if (name != nullptr) *name = "FilterDialogPage";
}

void CCropHandOverDialog::ShowPageObjects() {
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (dispatcher == nullptr) return;
    // Cleared first so that an id from an earlier show cannot survive a failed lookup.
    m_nGalleryDispatcher = 0;
    dispatcher->GetDispatcher(kGalleryPageDispatcher, &m_nGalleryDispatcher);
    // Without a gallery page the id is 0; the event goes there all the same.
    LONG reply = 0;
    dispatcher->SendEventValue(m_nGalleryDispatcher, m_nOpenEvent, 0, &reply);
}

HRESULT CCropHandOverDialog::ReceiveEvent(COEvent* event, bool* handled) {
    if (handled != nullptr) *handled = false;
    const auto* record = reinterpret_cast<const IAnimMessageStruct*>(event);
    if (record == nullptr || record->message != m_nCloseEvent) return S_OK;
    // Written before Close because m_bCloseHandled is a member and may be gone afterwards.
    if (handled != nullptr) *handled = m_bCloseHandled;
    Close();  // may destroy the page: nothing of it is touched after
    return S_OK;
}

CCropDialog::CCropDialog()
    : CCropHandOverDialog(FilterDialogEvent::kOpenCrop, FilterDialogEvent::kCropDone, true) {}

CPrintCropDialog::CPrintCropDialog()
    : CCropHandOverDialog(FilterDialogEvent::kOpenPrintCrop, FilterDialogEvent::kPrintCropDone, false) {}

CRotCropDialog::CRotCropDialog()
    : CCropHandOverDialog(FilterDialogEvent::kOpenRotCrop, FilterDialogEvent::kRotCropDone, false) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Crop, CCropDialog);
OZMAR_REGISTER_SETTINGS_PAGE(PrintCrop, CPrintCropDialog);
OZMAR_REGISTER_SETTINGS_PAGE(RotCrop, CRotCropDialog);
