#pragma once
// CRgbMixerDialog: the settings page of the RGB mixer filter
// ("QVFilter.RgbMixer.1") on "RgbMixerDialog.Page" (pictures "rgbmixer_").
// Four output channels, grey (0), red, green, blue (1-3), each with four
// ParameterSliders (the share of source red, green, blue and a constant,
// -200..200) bound to the same page objects; only the current channel's
// four are shown.  The user picks colour output (channels 1-3, through the
// channel menu) or monochrome output (channel 0); per channel two switches
// make the colour sliders and the constant relative.  Besides the sliders
// the page sends and reads thirteen on/off flags.
//
// Ownership: the page owns its sixteen sliders, which exist from
// ShowPageObjects to HidePageObjects; the flags and the current channel
// survive hiding.  The cached script texts are class-wide.  Thread rules:
// the engine's page thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

class CRgbMixerDialog : public CFilterDialog {
public:
    static constexpr int kChannels = 4;
    // The four sliders of a channel.
    enum Row { kRed, kGreen, kBlue, kConst, kRows };

    CRgbMixerDialog();

    // The channel menu's calls ("mn_channel_used", "mn_rgbmixer_channelmenu_
    // current", "mn_rgbmixer_channelmenu_clk") are answered here; every
    // other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    ParameterSlider* GetSlider(int channel, Row row) const { return m_pSliders[channel][row]; }
    int GetCurrentChannel() const { return m_nCurrentChannel; }
    bool IsMonochrome() const { return m_bMonochrome; }
    // Whether a channel's red, green or blue share differs from its start
    // (the constant does not count); false while hidden.
    bool IsChannelModified(int channel) const;

protected:
    ~CRgbMixerDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void HidePageObjects() override;
    void ShowPageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    void SetParameters(const char* text) override;
    // The thirteen flags ("BOnK=%d," ... "BCon3=%d,") and per channel the
    // red entry and a comma, then green, blue and constant without
    // separators; copied only when the whole text is shorter than length.
    void GetParameters(char* buffer, int length) override;
    void ApplyToFilters() override;

private:
    void SelectChannel(int channel, bool force);
    void UpdateColourRelative();
    void UpdateConstRelative();
    void ShowColourLabels();
    void ShowConstLabel();
    // The colour mode buttons: switches between colour and monochrome.
    void SwitchOutput(bool monochrome);
    void ToggleRelative(const char* button, const char* name, bool* flags);
    WyString FlagText() const;
    void DeleteSliders();
    template <class Fn>
    void ForEachSlider(Fn fn) {
        for (auto& channel : m_pSliders)
            for (ParameterSlider* slider : channel)
                if (slider != nullptr) fn(*slider);
    }

    ParameterSlider* m_pSliders[kChannels][kRows] = {};
    bool m_bMonochrome = false;
    bool m_bChannelOn[3] = {true, true, true};
    bool m_bColourRelative[kChannels] = {true, false, false, false};
    bool m_bConstRelative[kChannels] = {false, false, false, false};
    bool m_bBypass = false;
    int m_nCurrentChannel = 1;
};
