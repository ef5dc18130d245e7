#pragma once
// CColorAdoptionDialog: the family of settings pages that edit one colour
// and one percentage on the page script "AdoptColor.Page" (page
// "AdoptColorPage", pictures "adoptcolor_"): colorize, simple backdrop and
// mask inversion.  The colour shows in a swatch computed by a private RGB
// colour filter and is picked in the host's colour picker, which the page
// opens through "NorvadexCO" and which talks back through the page's own
// colour dispatcher; the percentage is one ParameterSlider.  A class of the
// family differs only by its ColorAdoptionPage record.  The free functions
// before the class (reading, picking and adopting a colour) serve the
// duotone page too.
//
// Ownership: the page owns its slider and its swatch's filter, both from
// ShowPageObjects to HidePageObjects (the destructor drops what is left).
// The colour outlives hiding.  The record and the class's cached script
// texts are class-wide and outlive every page.  Thread rules: the engine's
// page thread only.
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VeviVevade/color/pageframework/ColorSwatch.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

// What sets a page of the family apart.
struct ColorAdoptionPage {
    PageColor start;     // the colour of a new page
    const char* redKey;  // the filter's colour keys
    const char* greenKey;
    const char* blueKey;
    const char* sliderKey;  // the slider's key and start value
    int sliderStart;
    const char* headerKey;        // string-table keys of "TextHeader",
    const char* sliderLabelKey;   // "TextIntensity"
    const char* colorLabelKey;    // and "TextColor"
    const char* helpKey;          // the context help's key
    const char* swatchObject;     // the page object showing the swatch
    const char* swatchPicture;    // the swatch's filtered picture
    const char* colorDispatcher;  // the page's own colour dispatcher
    bool postsRefresh;            // a picked colour posts 59912 to the dialog dispatcher
    PageScriptCache* scripts;     // the class's cached page and sequence scripts
};

// The colour key's value from a parameter text: the first occurrence of
// key followed by "=", and a decimal integer right behind it, of which the
// low 8 bits are kept.  False (nothing stored) when there is none.
bool ReadColorComponent(const char* text, const char* key, uint8_t* component);
// The three keys read into the colour (each as ReadColorComponent); true
// when at least one was there.
bool ReadPageColor(const char* text, const char* redKey, const char* greenKey, const char* blueKey, PageColor* color);
// Sends the message to the host's colour picker with the id of the page's
// own colour dispatcher as its value (the one the picker answers through).
void SendToPicker(IAnimMessageDispatcher* dispatcher, UINT message, const char* ownDispatcher);
// The page's picker button: requests the picking-page dispatcher, the
// page's own colour dispatcher and then `extra` (each may be null), and
// asks the host's colour picker to open.  ClosePicker, on the page's close
// button, asks it to close and gives the same dispatchers back in the same
// order.  Both do nothing without a dispatcher.
void OpenPicker(IAnimMessageDispatcher* dispatcher, const char* ownDispatcher, const char* extra = nullptr);
void ClosePicker(IAnimMessageDispatcher* dispatcher, const char* ownDispatcher, const char* extra = nullptr);
// A colour the picker sent (packed as PageColor::Packed): when it differs
// from *color it becomes *color, goes to the page's filters under the red,
// green and blue keys in that order, shows in the swatch, and the page's
// apply button is brought up to date; with postsRefresh, 59912 is then
// posted to the dialog dispatcher.
void AdoptPickedColor(CFilterDialog& page, uint32_t packed, const char* redKey, const char* greenKey,
                      const char* blueKey, bool postsRefresh, PageColor* color, ColorSwatch* swatch);
// The picker's question for the colour being picked: `color`, packed as
// PageColor::Packed, goes into the event's data (when it has some).
void AnswerColorAsk(IAnimMessageStruct* event, const PageColor& color);

class CColorAdoptionDialog : public CFilterDialog {
public:
    explicit CColorAdoptionDialog(const ColorAdoptionPage& page);

    // "GetContexthelp" is answered with the page's help text; every other
    // name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    const PageColor& GetColor() const { return m_color; }
    // The slider while the page objects are shown, else null.
    ParameterSlider* GetSlider() const { return m_pSlider; }

protected:
    ~CColorAdoptionDialog() override;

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
    // "<blue>=%d,<green>=%d,<red>=%d," with the page's colour.
    WyString ColorText() const;

    const ColorAdoptionPage& m_page;
    ParameterSlider* m_pSlider = nullptr;
    PageColor m_color;
    ColorSwatch m_swatch;
};
