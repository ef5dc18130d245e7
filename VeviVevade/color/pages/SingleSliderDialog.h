#pragma once
// CSingleSliderDialog: the family of settings pages with one strength slider
// from 0 to 100 (black-and-white, emboss, find edges, equalise, invert,
// sharpen, sepia, transparency, blur).  They share the page script
// "TransDialog.Page" (page "TransDialogPage") with the "sundw_" pictures;
// each binds one ParameterSlider to its filter's key.  A class of the family
// differs only by its SingleSliderPage record.
//
// Ownership: the page owns its slider, which exists from ShowPageObjects to
// HidePageObjects (or until "Killed" on the classes that react to it).  The
// record and the class's cached script texts are class-wide and outlive
// every page.  Thread rules: the engine's page thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

// What sets a page of the family apart.
struct SingleSliderPage {
    const char* key;        // the filter's parameter key
    int start;              // the slider's start value
    const char* headerKey;  // string-table key of "TextHeader"
    const char* helpKey;    // the context help's key
    int width;              // page size
    int height;
    bool reactsToKilled;       // "Killed" deletes the slider and detaches
    bool switchesEditOn;       // switches "EditTextZahl" on when shown
    PageScriptCache* scripts;  // the class's cached page and sequence scripts
};

class CSingleSliderDialog : public CFilterDialog {
public:
    explicit CSingleSliderDialog(const SingleSliderPage& page);

    // "GetContexthelp" is answered here with the page's help text (cut to
    // the result buffer); every other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    // The slider while the page objects are shown, else null.
    ParameterSlider* GetSlider() const { return m_pSlider; }

protected:
    ~CSingleSliderDialog() override;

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
    const SingleSliderPage& m_page;
    ParameterSlider* m_pSlider = nullptr;
};
