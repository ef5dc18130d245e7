#pragma once
// CColorSliderDialog: the family of settings pages with a column of three
// signed sliders (-100..100, centre-weighted) on the page script
// "ColorDialog.Page" (page "ColorDialogPage", pictures "color_"): RGB
// colour, colour correction, exposure correction and image enhancement.
// The rows are named by the page objects they drive (red, green, blue),
// whatever key they carry; a class of the family differs only by its
// ColorSliderPage record.
//
// Ownership: the page owns its three sliders, which exist from
// ShowPageObjects to HidePageObjects.  The record and the class's cached
// script texts are class-wide and outlive every page.  Thread rules: the
// engine's page thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

// What sets a page of the family apart.
struct ColorSliderPage {
    const char* keys[3];       // the filter's keys of the red, green and blue rows
    const char* headerKey;     // string-table key of "TextHeader"
    const char* labelKeys[3];  // keys of "TextRed", "TextGreen", "TextBlue"
    const char* helpKey;       // the context help's key
    const char* separator;     // between the entries of the page's text
    int creationOrder[3];      // rows in the order ShowPageObjects creates them (0 red, 1 green, 2 blue)
    PageScriptCache* scripts;  // the class's cached page and sequence scripts
};

class CColorSliderDialog : public CFilterDialog {
public:
    static constexpr int kRows = 3;

    explicit CColorSliderDialog(const ColorSliderPage& page);

    // "GetContexthelp" is answered here with the page's help text (cut to
    // the result buffer); every other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    // The slider of a row (0 red, 1 green, 2 blue) while shown, else null.
    ParameterSlider* GetSlider(int row) const { return row >= 0 && row < kRows ? m_pSliders[row] : nullptr; }

protected:
    ~CColorSliderDialog() override;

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

    const ColorSliderPage& m_page;
    ParameterSlider* m_pSliders[kRows] = {};
};
