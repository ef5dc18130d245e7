#pragma once
// CTextDialog: the settings page of the text filter ("QVFilter.Text.1") on
// "TextDialog.Page" with the "text_" pictures.  It edits the text to write
// (typed, or with descriptors the host's text service inserts), its font
// (chosen in the host's font picker, described in a bubble over the font
// button), its cell in a 3 x 3 position matrix, its direction (normal, up,
// down), its distance from the border, a text shadow with its colour
// (chosen in the host's colour picker, shown as a swatch) and, with one
// ParameterSlider ("tr"), its transparency.  Free text (the face name and
// the text) travels escaped (EscapeFilterText), so that it cannot break
// the comma-separated parameter text.
//
// Ownership: the page owns its slider and its swatch's filter from
// ShowPageObjects to HidePageObjects (the destructor drops what is left).
// Every font copy handed to the font picker (57397) belongs to the picker,
// which deletes it; the page keeps none.  The members outlive hiding; the
// starting text is asked for once per page object.  The class's cached
// script texts are class-wide.  Thread rules: the engine's page thread only.
#include <string>

#include "VeviVevade/color/geometry/FontProperty.h"
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VeviVevade/color/pageframework/ColorSwatch.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

class CTextDialog : public CFilterDialog {
public:
    CTextDialog();

    // "GetContexthelp" (the text of "HLP_TEXT") and "mn_direction_current"
    // (the direction menu's current entry) are answered here, within the
    // result buffer's length; every other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    // NotifyIfModified, then "<key>=<text>" to every connected filter.
    void SendTextParameter(const char* key, const char* text);

    // The controls follow the members; nothing is sent.
    void RefreshControls();

    // The escaped text as it goes out on 58677: cut before the first escape
    // that does not fit whole into size - 1 bytes, then terminated.  The
    // buffer holds size bytes.
    static void FillFinalText(const char* text, char* buffer, int size);
    // The font bubble's text: the format (IDS_TEXT_FONTINFO) applied to the
    // face name, size and colour when its conversions are exactly %s and
    // four %d in that order (%% aside), else the format as it stands; then
    // the style line when the font is bold, italic or underlined.
    static std::string FontDescription(const std::string& format, const std::string& styleIntro,
                                       const std::string& boldWord, const std::string& italicWord,
                                       const std::string& underlineWord, const FontProperty& font);

    // What the page holds (for tests and the host).
    int GetPosition() const { return m_nPosition; }
    int GetDirection() const { return m_nDirection; }
    int GetDistance() const { return m_nDistance; }
    int GetShadow() const { return m_nShadow; }
    const PageColor& GetShadowColor() const { return m_shadowColor; }
    const FontProperty& GetFont() const { return m_font; }
    const WyString& GetText() const { return m_strText; }
    // The slider while the page objects are shown, else null.
    ParameterSlider* GetSlider() const { return m_pSlider; }

protected:
    ~CTextDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void ShowPageObjects() override;
    void HidePageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    // Every key found (key + "=", plain substring search) sets its member;
    // the font's setters keep their limits; nothing is sent.
    void SetParameters(const char* text) override;
    // The page's whole text with the slider's entry, copied only when it
    // fits whole.
    void GetParameters(char* buffer, int length) override;
    // The page's values in one text (without the slider), then the slider
    // re-sent.
    void ApplyToFilters() override;

private:
    // "pos=%d, dir=%d, ... txt=%s" from the members.
    std::string ValuesText() const;
    void DeleteSlider();
    void AskStartingText();
    void ChooseDescriptor();
    void ShowFontBubble();
    void SendToGallery(UINT message, void* data, int length);
    void CloseByButton();
    // Takes the attributes that are valid in the font the picker chose.
    void AdoptFont(const FontProperty& chosen);
    // A command that changes one number: between 59925 and 59926 the
    // member takes the value, goes to the filters under the key and the
    // apply button is refreshed.
    void ChangeValue(int* member, int value, const char* key);

    bool m_bTyped = false;
    ColorSwatch m_swatch;
    bool m_bSwatchPending = false;
    int m_nPosition = 8;
    int m_nDirection = 0;
    int m_nDistance = 10;
    FontProperty m_font;
    int m_nShadow = 100;
    PageColor m_shadowColor;
    WyString m_strText;
    bool m_bStartingTextFetched = false;
    ParameterSlider* m_pSlider = nullptr;
};
