#pragma once
// CHundKDialog: the settings pages with two slider rows on the page script
// "HundKDialog.Page" (page "HundKDialogPage", pictures "hundk_"): the offset
// page (COffsetDialog) and the dust-removal page (CStaubDialog).  Each binds
// an upper and a lower ParameterSlider to its filter's two keys; a class of
// the family differs only by its HundKPage record.
//
// Ownership: the page owns both sliders, which exist from ShowPageObjects
// to HidePageObjects.  The record and the class's cached script texts are
// class-wide and outlive every page.  Thread rules: the engine's page
// thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

// One slider row of the page.
struct HundKRow {
    const char* key;  // the filter's parameter key
    int minimum;
    int maximum;
    int start;
    int mode;              // ParameterSlider::kLinear, kCentreWeighted
    const char* labelKey;  // string-table key of the row's label
};

// What sets a page of the family apart.
struct HundKPage {
    HundKRow upper;              // the "K" objects, label "TextHK"
    HundKRow lower;              // the "H" objects, label "TextK"
    const char* headerKey;       // string-table key of "TextHeader"
    const char* background;      // the page's background object
    const char* helpKey;         // the context help's key
    bool closesOnFirstWordZero;  // 57808 closes also whenever its first word is 0
    PageScriptCache* scripts;    // the class's cached page and sequence scripts
};

class CHundKDialog : public CFilterDialog {
public:
    explicit CHundKDialog(const HundKPage& page);

    // "GetContexthelp" is answered here with the page's help text (cut to
    // the result buffer); every other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    // The sliders while the page objects are shown, else null.
    ParameterSlider* GetUpperSlider() const { return m_pUpper; }
    ParameterSlider* GetLowerSlider() const { return m_pLower; }

protected:
    ~CHundKDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void HidePageObjects() override;
    void ShowPageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    void SetParameters(const char* text) override;
    // "<lower key>=%.3d,<upper key>=%.3d", each part written only where it
    // fits (the comma whenever room is left).
    void GetParameters(char* buffer, int length) override;
    void ApplyToFilters() override;

private:
    void DeleteSliders();

    const HundKPage& m_page;
    ParameterSlider* m_pLower = nullptr;
    ParameterSlider* m_pUpper = nullptr;
};
