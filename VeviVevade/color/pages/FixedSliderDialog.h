#pragma once
// CFixedSliderDialog: the family of settings pages that are a fixed row of
// sliders (-100..100, all shown) and nothing else of their own: colour
// tuning ("farbequalizer.Page", six saturation sliders) and exposure
// optimisation ("OptimizeDialog.Page", four sliders).  A class of the
// family differs only by its FixedSliderPage record.
//
// Ownership: the page owns its sliders, which exist from ShowPageObjects to
// HidePageObjects.  The record and the class's cached script texts are
// class-wide and outlive every page.  Thread rules: the engine's page
// thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

// One slider and the page objects it drives.
struct FixedSliderRow {
    const char* key;
    const char* sliderButton;
    const char* dragCall;
    const char* editField;
    const char* editText;
    const char* dragGroup;
    const char* plusClick;
    const char* minusClick;
    const char* plusRepeat;
    const char* minusRepeat;
    const char* plusButton;
    const char* minusButton;
    const char* label;     // its label's text object; null when the page sets none
    const char* labelKey;  // and the label's string-table key
};

// What sets a page of the family apart.
struct FixedSliderPage {
    int count;
    const FixedSliderRow* rows;
    int creationOrder[6];  // rows in the order ShowPageObjects makes them
    int clearOrder[6];     // rows in the order HidePageObjects empties their fields
    int mode;              // the sliders' mapping (ParameterSlider::kLinear ...)
    const char* pageFile;
    const char* pageClass;
    const char* picturePrefix;
    int width;
    int height;
    const char* headerKey;
    const char* headerText;    // the header's text object
    const char* background;    // the background object
    const char* closeButton;   // the close button
    const char* helpKey;       // answered to "GetContexthelp"; null: the base answers
    PageScriptCache* scripts;  // the class's cached page and sequence scripts
};

class CFixedSliderDialog : public CFilterDialog {
public:
    static constexpr int kMaxSliders = 6;

    explicit CFixedSliderDialog(const FixedSliderPage& page);

    // "GetContexthelp" is answered here when the page has a help key;
    // every other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    // The slider at an index of the page's array while shown, else null.
    ParameterSlider* GetSlider(int index) const {
        return index >= 0 && index < m_page.count ? m_pSliders[index] : nullptr;
    }

protected:
    ~CFixedSliderDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void HidePageObjects() override;
    void ShowPageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    void SetParameters(const char* text) override;
    void GetParameters(char* buffer, int length) override;
    void ApplyToFilters() override;

private:
    void DeleteSliders();

    const FixedSliderPage& m_page;
    ParameterSlider* m_pSliders[kMaxSliders] = {};
};
