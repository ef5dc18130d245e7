#pragma once
// CBackdropFrameDialog: the family of settings pages that edit a frame laid
// around the picture: the scalable backdrop ("PasspartoutDialog.Page",
// pictures "passpt_") and the frosted glass ("SmokedGlassDialog.Page",
// pictures "smoked_").  Both edit a size mode (frame widths or total
// dimensions, shown in the same two fields), a corner or blur radius, a
// colour picked in the host's colour picker and shown as a swatch, the
// transparency (one ParameterSlider) and a position offset.  Every number
// but the transparency is an edit field with a minus and a plus arrow:
// holding an arrow steps the field, its release sends the value; a typed
// field is taken over at the next run-loop turn.  A class of the family
// differs only by its BackdropFramePage record (the backdrop adds the two
// mode buttons).
//
// Ownership: the page owns its slider and its swatch's filter, both from
// ShowPageObjects to HidePageObjects (the destructor drops what is left).
// The values, the mode and the colour outlive hiding.  The record and the
// class's cached script texts are class-wide and outlive every page.
// Thread rules: the engine's page thread only.
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VeviVevade/color/pageframework/ColorSwatch.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

// What sets a page of the family apart.
struct BackdropFramePage {
    const char* pageFile;   // the page script
    const char* pageClass;  // its page
    int width;              // the page's size
    int height;
    const char* prefix;           // the picture family
    bool modeButtons;             // "ButtonBordersize" and "ButtonObjectsize" switch the size mode
    int startBorder;              // the frame widths of a new page
    PageColor start;              // the colour of a new page
    const char* radiusButton;     // the radius arrows' stem ("<stem>Left", "<stem>Right")
    const char* radiusField;      // the radius's edit field
    const char* radiusText;       // and the text object under it
    const char* swatchObject;     // the page object showing the swatch
    const char* swatchPicture;    // the swatch's filtered picture
    const char* swatchSource;     // and its source
    const char* colorDispatcher;  // the page's own colour dispatcher
    const char* helpKey;          // the context help's key
    const char* sliderPlus;       // the slider's plus and minus buttons
    const char* sliderMinus;
    const char* labels[12][2];  // text object, string-table key ({nullptr, nullptr} ends)
    PageScriptCache* scripts;   // the class's cached page and sequence scripts
};

class CBackdropFrameDialog : public CFilterDialog {
public:
    explicit CBackdropFrameDialog(const BackdropFramePage& page);

    // "GetContexthelp" is answered with the page's help text; every other
    // name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    const PageColor& GetColor() const { return m_color; }
    bool InBorderMode() const { return m_bBorderMode; }
    // The slider while the page objects are shown, else null.
    ParameterSlider* GetSlider() const { return m_pSlider; }

protected:
    ~CBackdropFrameDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void ShowPageObjects() override;
    void HidePageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    // Takes the mode, the values and the colour whose keys the text holds
    // and shows them; nothing is sent.
    void SetParameters(const char* text) override;
    // The eleven values and the slider's "Transparency=%.3d", only when the
    // text fits whole; else the buffer is left as it was.
    void GetParameters(char* buffer, int length) override;
    // The eleven values in one text, then the slider's value on its own.
    void ApplyToFilters() override;

private:
    // One arrowed number field: the arrows' stem, the field, and the value
    // it edits (resolved by the mode for the size fields).
    enum class Field { kHorizontal, kVertical, kRadius, kPositionHorizontal, kPositionVertical };
    struct Arrowed {
        Field field;
        const char* stem;  // "<stem>Left", "<stem>Right", each with "Down" while held
    };

    const char* FieldName(Field field) const;
    // The value the field edits in the current mode, and its key.
    int& Value(Field field);
    const char* Key(Field field) const;

    // The field's leading number (at most 100 characters read), 0 without
    // one; not limited.
    int ReadNumberField(const char* name);
    void WriteNumberField(const char* name, int value);
    // Limits a size value to -50..1000 in border mode, 1..1000 in total
    // mode, then runs the radius check; when that corrected the radius the
    // size field is drawn again with its stored value.
    void LimitSize(Field field, int& value);
    // A negative radius field: Radius=0 goes to the filters in a pair of
    // its own and the field shows 0; true when it did.
    bool CheckRadius();
    // After a mode switch: the mode's stored sizes limited and written into
    // the size fields, then the two positions.
    void RefreshSizeFields();
    // An arrow held: the field's number stepped and bounded, nothing sent.
    void StepField(Field field, int delta);
    // An arrow released: the field's number goes to the filters and is kept.
    void SendField(Field field);
    // A typed field that differs from its value is taken over and sent.
    void TakeTypedField(Field field);
    // Sends the value between 59925 and 59926 and keeps it.
    void SendInPair(const char* key, int value);
    // The mode buttons: only the one that leaves the current mode acts.
    void SwitchMode(bool border);
    // "BordersizeOn=%d," .. "Poscorverti=%d,".
    WyString ValuesText() const;
    void DeleteSlider();

    static const Arrowed kArrowed[5];

    const BackdropFramePage& m_page;
    bool m_bBorderMode = true;
    int m_nBorderHorizontal;
    int m_nBorderVertical;
    int m_nTotalHorizontal = 150;
    int m_nTotalVertical = 150;
    int m_nRadius = 5;
    PageColor m_color;
    ParameterSlider* m_pSlider = nullptr;
    int m_nPositionHorizontal = 0;
    int m_nPositionVertical = 0;
    ColorSwatch m_swatch;
    bool m_bTyped = false;
};
