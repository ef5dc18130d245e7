#pragma once
// CShadowDialog: the settings page of the shadow filter ("QVFilter.Shadow.1")
// on "SchattenDialog.Page" with the "schatten_" pictures.  It edits the
// light direction in sixteen steps of 22.5 degrees (one lamp object per
// step shows it), the light intensity, the shadow's density and blur (three
// ParameterSliders), inner or drop shadow (two buttons whose state sets
// show the choice), the shadow's size and distance (edit fields with step
// buttons) and the shadow colour, picked in the host's colour picker and
// shown in a swatch.
//
// Ownership: the page owns the three sliders and the swatch's filter, all
// from ShowPageObjects to HidePageObjects (the destructor drops what is
// left).  Direction, shadow kind, size, distance and colour outlive hiding.
// The class's cached script texts are class-wide.  Thread rules: the
// engine's page thread only.
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VeviVevade/color/pageframework/ColorSwatch.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

class CShadowDialog : public CFilterDialog {
public:
    // The lamps' directions: multiples of this step from 0 to kLastDirection
    // (tenths of a degree).
    static constexpr int kDirectionStep = 225;
    static constexpr int kLastDirection = 3375;

    CShadowDialog();

    // The lamp object of a direction: "ObjectLampe" and the direction
    // written with "%.4d".
    static WyString LampObject(int direction);
    // The picture a direction's lamp shows: "schatten_lampe_" and
    // ((900 - direction) modulo 3600) / 10.
    static WyString LampPicture(int direction);
    // The next direction up (ButtonBack) and down (ButtonForward): the
    // direction rounded toward zero to a step, one step on, wrapped into
    // 0..kLastDirection.
    static int StepUp(int direction);
    static int StepDown(int direction);

    int GetDirection() const { return m_nDirection; }
    const PageColor& GetColor() const { return m_color; }

protected:
    ~CShadowDialog() override;

    void OnCommand(const char* name) override;
    // The colour picker's events (handled) and the close broadcast (never
    // handled; it closes the page when its first word is 0, or when it is
    // not 0 and the second is 2).
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void ShowPageObjects() override;
    void HidePageObjects() override;
    // The sliders' turn, then the size and distance typed since the last
    // key, bounded to 50 and 1000 from above, sent when they changed.
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    // "InnerOn", "LightDirection" (switches the lamps and sends the
    // direction back to the filters), the colour, the sliders, "Size" and
    // "ShadowDistance".
    void SetParameters(const char* text) override;
    // The page's whole text, copied only when it fits.
    void GetParameters(char* buffer, int length) override;
    // The page's values without the sliders' in one text, then each
    // slider's value.
    void ApplyToFilters() override;

private:
    // "InnerOn=%d,LightDirection=%d,ShadowBlue=%d,ShadowGreen=%d,
    // ShadowRed=%d,Size=%d,ShadowDistance=%d" from the members.
    WyString ValuesText() const;
    void DeleteSliders();
    // Switches every lamp off, sends the direction, switches its lamp on.
    void SetDirection(int direction);
    void LampsOff();
    void SetShadowKind(bool inner);
    // The number in an edit field ("%d", 0 when there is none) and its
    // rewriting.
    int ReadField(const char* field);
    void WriteField(const char* field, int value);
    // The typed number of a field taken over when it differs from the
    // member: bounded to `highest` from above, sent under the key.
    void TakeTyped(const char* field, const char* key, int highest, int* member);

    int m_nDirection = 1350;
    bool m_bInner = false;
    ParameterSlider* m_pIntensity = nullptr;
    ParameterSlider* m_pDensity = nullptr;
    ParameterSlider* m_pBlur = nullptr;
    int m_nSize = 0;
    int m_nDistance = 3;
    PageColor m_color;
    ColorSwatch m_swatch;
    bool m_bTyped = false;
};
