#pragma once
// CColorRangeDialog: the family of settings pages that edit one set of
// sliders for each of seven colour areas (0 all colours, then red, yellow,
// green, cyan, blue, magenta): colour balance ("ColCorExDialog.Page") and
// hue/saturation/brightness ("HsbDialog.Page").  A pop-up menu picks the
// area whose sliders are shown; the others keep their values hidden.  A
// used mark beside the menu tells whether the shown area holds a non-zero
// counted value, and each menu entry asks the same for its own area
// ("mn_colorarea_used").  The page's text carries every area, area 0
// first.  A class of the family supplies its ColorRangePage record and its
// row labels.
//
// Ownership: the page owns its sliders (rows x 7), which exist from
// ShowPageObjects to HidePageObjects; the chosen area survives hiding.  The
// record and the class's cached script texts are class-wide and outlive
// every page.  Thread rules: the engine's page thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

// One slider row: its key per area and the page objects it drives (the
// same for every area).
struct ColorRangeRow {
    const char* keys[7];
    int minimum;
    int maximum;
    bool counts;  // a non-zero value marks its area used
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
};

// What sets a page of the family apart.
struct ColorRangePage {
    int rows;
    const ColorRangeRow* rowTable;
    int creationOrder[5];  // rows in the order an area's sliders are made
    int showOrder[5];      // rows in the order a chosen area's sliders are shown
    const char* pageFile;
    const char* pageClass;
    const char* picturePrefix;
    int width;
    int height;
    const char* headerKey;
    const char* helpKey;
    const char* menu;            // the area menu
    const char* menuButton;      // the button that opens it
    const char* menuSymbol;      // shown beside the button; null when none
    const char* usedMark;        // the used mark object
    const char* areaNameText;    // the text object with the area's name
    const char* menuEntries[7];  // the area menu's entries, areas 0-6
    const char* scales[7];       // each area's scale object; null when none
    const char* areaNameKeys[7];
    PageScriptCache* scripts;  // the class's cached page and sequence scripts
};

class CColorRangeDialog : public CFilterDialog {
public:
    static constexpr int kAreas = 7;
    static constexpr int kMaxRows = 5;

    explicit CColorRangeDialog(const ColorRangePage& page);

    // Answers "GetContexthelp", "mn_colorarea_used" (1 or 0 as an integer in
    // a result buffer of at least 4 bytes; 0 for a number outside 0-6) and
    // "mn_colorarea_current" (the entry name of the chosen area);
    // "mn_colorarea_clk" closes the menu, chooses the area (a number outside
    // 0-6 is ignored) and goes on to the base; every other name goes to the
    // base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    // The slider of a row and area while shown, else null.
    ParameterSlider* GetSlider(int row, int area) const;
    int GetCurrentArea() const { return m_nCurrentArea; }
    bool IsAreaUsed(int area) const { return area >= 0 && area < kAreas && m_bAreaUsed[area]; }

protected:
    ~CColorRangeDialog() override;

    // The row labels: set when the page is shown (for the chosen area),
    // emptied when it is hidden, switched when another area is chosen.
    virtual void ShowLabels(int area) = 0;
    virtual void HideLabels() = 0;
    virtual void SwitchLabels(int area) { (void)area; }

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
    // Shows the sliders, scale and name of the area (0-6).
    void SelectArea(int area);
    // Recomputes every area's used flag and switches the used mark to the
    // chosen area's.
    void UpdateUsedMark();
    void DeleteSliders();
    template <class Fn>
    void ForEachSlider(Fn fn);

    const ColorRangePage& m_page;
    ParameterSlider* m_pAreaSliders[kMaxRows][kAreas] = {};
    bool m_bAreaUsed[kAreas] = {};
    bool m_bUsedMarkOn = false;
    int m_nCurrentArea = 0;
};
