#pragma once
// ParameterSlider: binds one integer parameter of a filter to named objects
// of a settings page: a slider button dragged inside a drag group, a
// numeric edit field, and a plus and a minus button that step the value
// while held.  It keeps the value, shows it in those objects, sends every
// change at once to the filters connected to its page, reads the value out
// of a parameter text and writes its part of the page's parameter text.
//
// Texts: the field shows "%d"; the filters get "<key>=%d"; the page's own
// parameter text carries "<key>=%.3d".  Typed numbers read as "%d" does,
// saturated at the 32-bit limits, then clamped to minimum..maximum.
//
// Ownership: the page creates its sliders when it shows its objects and
// deletes them when it hides them; the destructor switches the slider's
// buttons off.  The page-object interface and the owner are the page's
// (not owned, they outlive the slider).
//
// Thread rules: the engine's page thread only; no locking.
#include <optional>

#include "Interfaces/AnimPageServices.h"
#include "Sources/WyString.h"

class CFilterDialog;

// A number typed into a page's edit field, read as "%d" reads it (leading
// blanks, a sign, digits) and saturated at the 32-bit limits; nothing when
// the text does not start with one.  Every page reads its fields with it.
std::optional<int> ReadTypedNumber(const char* text);

class ParameterSlider {
public:
    // Mappings between value and slider position.
    static constexpr int kLinear = 0;
    static constexpr int kCentreWeighted = 1;
    static constexpr int kMinimumWeighted = 2;

    // The four call names and the two button names may be null.  The
    // slider's buttons are switched on in any case, and then, when shown,
    // the start value goes into the edit field and the slider.  Nothing is
    // sent.
    ParameterSlider(const char* sliderButton, const char* dragCall, const char* editField, const char* dragGroup,
                    const char* key, IAnimPageObjects* pageObjects, CFilterDialog* owner, int minimum, int maximum,
                    int start, bool shown, bool vertical, const char* plusClick, const char* minusClick,
                    const char* plusRepeat, const char* minusRepeat, int mode, const char* plusButton,
                    const char* minusButton, double scale);
    virtual ~ParameterSlider();
    ParameterSlider(const ParameterSlider&) = delete;
    ParameterSlider& operator=(const ParameterSlider&) = delete;

    void Show();
    void Hide();
    // Takes the key's value from the text (the first occurrence of the key
    // anywhere, one character skipped); a missing key or a number beyond 32
    // bits leaves the value as it is.
    void SetFromText(const char* parameterText);
    // Sends the current value to every connected filter again.
    void Reapply();
    // Takes a new value and sends it when it changed; always notifies the
    // owner's modified change first and updates the plus and minus buttons.
    void SetValue(int value);
    // Appends "<key>=%.3d" when it fits in room characters; its length, or 0
    // (buffer untouched).
    int AppendParameterText(char* buffer, int room);
    void OnCommand(const char* name);
    void OnKey();
    void OnRunLoop();

    // The slider position of a value (clamped to the range) and the value
    // of a position; nothing while the slider button has no drag region or
    // an empty one.
    std::optional<int> ValueToPosition(int value);
    std::optional<int> PositionToValue(int position);
    // Clamps the edit field's number into the range (rewriting the field
    // when it was outside), moves the slider to it and returns it.
    int SyncSliderToEdit();
    // Takes the slider's value into the edit field when they differ and
    // returns the value shown.
    int SyncEditToSlider();

    int GetValue() const { return m_nValue; }
    bool IsShown() const { return m_bShown; }

private:
    struct Region {
        int origin;
        int extent;
    };
    std::optional<Region> DragRegion();
    int ReadEditField();
    void WriteEditField(int value);
    void SendValue(int value);
    void UpdateStepButtons();
    void SwitchButtons(bool on);
    void Step(int delta);

    WyString m_strSliderButton;
    WyString m_strDragCall;
    WyString m_strEditField;
    WyString m_strReserved;
    WyString m_strDragGroup;
    WyString m_strKey;
    WyString m_strPlusClick;
    WyString m_strMinusClick;
    WyString m_strPlusRepeat;
    WyString m_strMinusRepeat;
    WyString m_strPlusButton;
    WyString m_strMinusButton;
    bool m_bEditPending = false;
    bool m_bDragArmed = false;
    bool m_bReleasePending = false;
    bool m_bRepeating = false;
    bool m_bShown;
    bool m_bVertical;
    IAnimPageObjects* m_pPageObjects;
    CFilterDialog* m_pOwner;
    int m_nMinimum;
    int m_nMaximum;
    int m_nStart;
    int m_nValue;
    double m_dScale;
    int m_nMode;
};
