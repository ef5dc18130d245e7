#pragma once
// CSoftFrameDialog: the settings page of the soft-frame filter
// ("QVFilter.SoftFrame.1") on "SoftFrameDialog.Page" with the "softframe_"
// pictures.  It edits the width of the faded band with one ParameterSlider
// ("FrameWidth", 0..100) and, with five toggle buttons whose state set is
// the value, which sides fade ("Oben", "Unten", "Rechts", "Links") and
// whether the corners are soft ("SoftCorner").  Every toggle sends its own
// key at once, between 59925 and 59926, and refreshes the apply button.
//
// The four sides start on and soft corners off, the filter's own defaults,
// until the first parameter text has been read.
//
// Ownership: the page owns the slider, which exists from ShowPageObjects
// to HidePageObjects (or the "Killed" call); the five flags outlive hiding.
// The class's cached script texts are class-wide.  Thread rules: the
// engine's page thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

class CSoftFrameDialog : public CFilterDialog {
public:
    CSoftFrameDialog();

    // NotifyIfModified, the text "<key>=<value>" to every connected filter,
    // then the apply button refreshed.
    void SendParameter(const char* key, int value) override;

    // The slider while the page objects are shown, else null.
    ParameterSlider* GetSlider() const { return m_pSlider; }

protected:
    ~CSoftFrameDialog() override;

    void OnCommand(const char* name) override;
    // A closing 57808 closes the page; no event is reported handled.
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void ShowPageObjects() override;
    void HidePageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    // The slider's key, then the five flags; a flag whose key holds a
    // number different from the stored one takes it and sets its button.
    // Nothing is sent.
    void SetParameters(const char* text) override;
    // "SoftCorner=%.1d,Oben=%.1d,Unten=%.1d,Rechts=%.1d,Links=%.1d," and
    // the slider's "FrameWidth=%.3d", copied only when it fits whole.
    void GetParameters(char* buffer, int length) override;
    // The slider's key, then each flag's own text.
    void ApplyToFilters() override;

private:
    // One toggle button: its name (also its page-script call), its key and
    // the flag it mirrors.
    struct Toggle {
        const char* button;
        const char* key;
        bool CSoftFrameDialog::*flag;
    };
    static const Toggle kToggles[5];

    void DeleteSlider();

    ParameterSlider* m_pSlider = nullptr;
    bool m_bSoftCorner = false;
    bool m_bTop = true;
    bool m_bBottom = true;
    bool m_bRight = true;
    bool m_bLeft = true;
};
