#pragma once
// The crop hand-over pages: the settings-page objects of the crop filter
// ("QVFilter.Crop.1"), the print-crop filter ("QVFilter.PrintCrop.1") and
// the rotate-and-crop filter ("QVFilter.RotCrop.1"), whose settings are
// edited on crop pages of the host.  Shown, the object asks the host's
// gallery page ("GalleryPage") to open its crop page; when the host reports
// that crop page done, the object closes itself.  It has no script, no
// pictures and no controls, edits and sends nothing, and leaves a
// GetParameters buffer as it was.
//
// Ownership and thread rules are the base's (FilterDialog.h); the gallery
// dispatcher id is looked up at every show.
#include "VeviVevade/color/pageframework/FilterDialog.h"

class CCropHandOverDialog : public CFilterDialog {
public:
    // Only the close event counts: the page closes itself, and the event is
    // reported handled when the class says so.  No other event has an
    // effect (the base's refreshes and 57808 included).
    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override;

    LONG GetGalleryDispatcher() const { return m_nGalleryDispatcher; }
    // Leaves the buffer as it was: the host's crop page holds the settings.
    void GetParameters(char*, int) override {}

protected:
    CCropHandOverDialog(UINT openEvent, UINT closeEvent, bool closeHandled)
        : m_nOpenEvent(openEvent), m_nCloseEvent(closeEvent), m_bCloseHandled(closeHandled) {}
    ~CCropHandOverDialog() override = default;

    void PageSize(int* width, int* height) override;
    void PageScripts(const char** pageText, const char** seqText) override;
    void PageClassName(const char** name) override;
    void ShowPageObjects() override;

private:
    const UINT m_nOpenEvent;
    const UINT m_nCloseEvent;
    const bool m_bCloseHandled;
    LONG m_nGalleryDispatcher = 0;
};

class CCropDialog final : public CCropHandOverDialog {
public:
    CCropDialog();
};

class CPrintCropDialog final : public CCropHandOverDialog {
public:
    CPrintCropDialog();
};

class CRotCropDialog final : public CCropHandOverDialog {
public:
    CRotCropDialog();
};
