/*
 * Runs the settings page of a channel mixer with one slider for each pair of output channel (grey,
 * red, green, blue) and source row (red, green, blue, constant). ShowPageObjects builds the
 * sliders and HidePageObjects deletes them, while the current channel and the switch flags stay in
 * the page between showings. Clicks arrive in OnCommand, or in CallFunction for the channel menu;
 * they select a channel, or change a flag and send it to the filter. Whole parameter texts come in
 * through SetParameters and go out through GetParameters and ApplyToFilters.
 */
#include "VeviVevade/color/pages/RgbMixerDialog.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/PageFlagText.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kRgbMixerPageFile = "RgbMixerDialog.Page";
constexpr const char* kRgbMixerPageClass = "RgbMixerDialogPage";
constexpr const char* kRgbMixerPicturePrefix = "rgbmixer_";
constexpr const char* kMenu = "mn_rgbmixer_channelmenu";
constexpr int kRgbMixerWidth = 219;
constexpr int kRgbMixerHeight = 388;

// The class's page script and sequence script, read on first use.
PageScriptCache g_rgbMixerScripts;

// The page objects of a slider row: "Red" gives "ButtonSliderRed", ...,
// "bu_redplus_clk", "rgbmixer_bu_redplus".
struct RowObjects {
    const char* name;   // "Red", "Green", "Blue", "Const"
    const char* lower;  // "red", ...
};
// Indexed by row, in the same order as kSourceLetter; the two must be changed together, or a
// slider would move one source while its objects name another.
constexpr RowObjects kRgbMixerRowObjects[CRgbMixerDialog::kRows] = {
    {"Red", "red"}, {"Green", "green"}, {"Blue", "blue"}, {"Const", "const"}};

// Channel letters of the keys (grey, red, green, blue) and source letters.
constexpr char kChannelLetter[CRgbMixerDialog::kChannels] = {'k', 'r', 'g', 'b'};
constexpr char kSourceLetter[CRgbMixerDialog::kRows] = {'R', 'G', 'B', 'C'};

// This table and kMenuEntries are indexed by channel in the order of kChannelLetter, which is also
// the numbering ChannelOfLetter returns.
constexpr const char* kChannelNameKeys[CRgbMixerDialog::kChannels] = {
    "IDS_RGBMIXER_SLIDER_GRAY", "IDS_RGBMIXER_SLIDER_RED", "IDS_RGBMIXER_SLIDER_GREEN", "IDS_RGBMIXER_SLIDER_BLUE"};
constexpr const char* kMenuEntries[CRgbMixerDialog::kChannels] = {
    "mne_rgbmixer_channelmenu_gray", "mne_rgbmixer_channelmenu_red", "mne_rgbmixer_channelmenu_green",
    "mne_rgbmixer_channelmenu_blue"};

// A channel's own colour starts at 100, every other share at 0.
int StartValue(int channel, int row) { return channel >= 1 && row == channel - 1 ? 100 : 0; }

// The channel of a menu letter, 0 for any other.
int ChannelOfLetter(const char* data) {
    // Only the first character counts, so "red" and "r" both give 1. Grey shares 0 with unknown
    // letters, which lets callers treat 0 as no colour channel.
    if (data == nullptr) return 0;
    switch (data[0]) {
        case 'r': return 1;
        case 'g': return 2;
        case 'b': return 3;
        default: return 0;
    }
}

}  // namespace

CRgbMixerDialog::CRgbMixerDialog() {
    SetPageFacts({kRgbMixerPageFile, kRgbMixerPageClass, kRgbMixerWidth, kRgbMixerHeight, &g_rgbMixerScripts});
}

// Covers a page destroyed while shown; after HidePageObjects the pointers are already null and
// nothing is left to delete.
CRgbMixerDialog::~CRgbMixerDialog() { DeleteSliders(); }

void CRgbMixerDialog::DeleteSliders() {
    for (auto& channel : m_pSliders)
        for (ParameterSlider*& slider : channel) {
            delete slider;
            // ShowPageObjects, HidePageObjects and the destructor can each run this on the same
            // array, so a pointer left set would be deleted twice. Other methods also read null as
            // "no slider".
            slider = nullptr;
        }
}

void CRgbMixerDialog::LoadPagePictures() {
    // The local object is used only for the effect of its construction and destruction; nothing
    // keeps it after the call.
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kRgbMixerPicturePrefix);
}

// Compares the three colour shares with their start values and leaves the constant row out: red at
// 100, 0, 0 with a constant of 50 still counts as unmodified. Missing sliders are skipped, so a
// hidden page reports no modified channel.
bool CRgbMixerDialog::IsChannelModified(int channel) const {
    if (channel < 0 || channel >= kChannels) return false;
    for (int row = kRed; row <= kBlue; ++row) {
        const ParameterSlider* slider = m_pSliders[channel][row];
        if (slider != nullptr && slider->GetValue() != StartValue(channel, row)) return true;
    }
    return false;
}

// ---- Showing and hiding ----

void CRgbMixerDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    // Drops the sliders of an earlier showing, which would leak when the loop below overwrites
    // their pointers.
    DeleteSliders();
    for (int channel = 0; channel < kChannels; ++channel) {
        for (int row = 0; row < kRows; ++row) {
            const RowObjects& names = kRgbMixerRowObjects[row];
            const WyString name(names.name);
            const WyString lower(names.lower);
            // Channel letter, source letter and terminator: the grey channel's red share is "kR",
            // the red channel's constant is "rC". SetParameters and GetParameters carry the slider
            // values under these keys.
            const char key[3] = {kChannelLetter[channel], kSourceLetter[row], '\0'};
            // The four channels' sliders for a row are bound to the same page objects, since the
            // object names depend on the row alone. Hence just one channel's sliders may be shown
            // at a time. All of them run from -200 to 200.
            m_pSliders[channel][row] = new ParameterSlider(
                WyString("ButtonSlider") + name, WyString("SliderDrag") + name, WyString("EditTextZahl") + name,
                WyString("DragGroupSlider") + name, key, objects, this, -200, 200, StartValue(channel, row),
                channel == m_nCurrentChannel, false, WyString("bu_") + lower + "plus_clk",
                WyString("bu_") + lower + "minus_clk", WyString("bu_") + lower + "plus_dwnrep",
                WyString("bu_") + lower + "minus_dwnrep", ParameterSlider::kLinear,
                WyString("rgbmixer_bu_") + lower + "plus", WyString("rgbmixer_bu_") + lower + "minus", 1.0);
        }
    }
    sliderpage::ShowPageFrame(objects);
    objects->RadioOn("RadioChannels");
    objects->ButtonOn("BtnColorRel");
    objects->ButtonOn("BtnGammaRel");
    for (const auto& [text, key] :
         {std::pair{"TextHeader", "IDS_RGBMIXER_HEADER"}, std::pair{"TextRadioChannels", "IDS_RGBMIXER_RADIOCHANNEL"},
          std::pair{"TextBtnColor", "IDS_RGBMIXER_COLOR"}, std::pair{"TextBtnMonochrome", "IDS_RGBMIXER_MONOCHROME"}}) {
        WyString localised;
        objects->StringLocalize(key, &localised);
        objects->TextSet(text, localised);
    }
    // The channel asked for is already the current one, so without force the new sliders would not
    // get their Show call.
    SelectChannel(m_nCurrentChannel, true);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
    objects->ButtonOn("ButtonChannelMenu");
    WyString relative;
    objects->StringLocalize("IDS_RGBMIXER_RELATIVE", &relative);
    objects->TextSet("TextBtnColorRel", relative);
    objects->TextSet("TextBtnGammaRel", relative);
}

void CRgbMixerDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    // The sliders go first, while the page objects they were built on are still there. Current
    // channel and flags are left alone, so the next ShowPageObjects returns to the same channel.
    DeleteSliders();
    objects->ObjectOff("ObjectDialog");
    objects->ButtonOff("ButtonTop");
    objects->ButtonOff("ButtonLock");
    objects->ButtonOff("ButtonClose");
    objects->RadioOff("RadioChannels");
    objects->ButtonOff("BtnColorRel");
    objects->ButtonOff("BtnGammaRel");
    objects->ObjectOff("ObjectChannelUsed");
    for (const char* text : {"TextHeader", "TextRadioChannels", "TextBtnColor", "TextBtnMonochrome", "TextSliderRed",
                             "TextSliderGreen", "TextSliderBlue", "TextSliderConst"})
        objects->TextSet(text, "");
    for (const RowObjects& row : kRgbMixerRowObjects) {
        objects->TextSet(WyString("TextZahl") + row.name, "");
        objects->EditTextOff(WyString("EditTextZahl") + row.name);
    }
}

// ---- Channels, switches and labels ----

void CRgbMixerDialog::SelectChannel(int channel, bool force) {
    IAnimPageObjects* objects = GetPageObjects();
    if (channel < 0 || channel >= kChannels || objects == nullptr) return;
    SetButtonStateSet("BtnColor", !m_bMonochrome);
    SetButtonStateSet("BtnMonochrome", m_bMonochrome);
    if (channel != m_nCurrentChannel || force) {
        // Must run before m_nCurrentChannel changes, because it is the old channel's sliders that
        // have to release the shared row objects.
        for (ParameterSlider* slider : m_pSliders[m_nCurrentChannel])
            if (slider != nullptr) slider->Hide();
        m_nCurrentChannel = channel;
        for (int row = kConst; row >= kRed; --row)
            if (ParameterSlider* slider = m_pSliders[channel][row]) slider->Show();
    }
    WyString name;
    objects->StringLocalize(kChannelNameKeys[channel], &name);
    objects->TextSet("mntx_rgbmixer_channelmenu", name);
    // Grey is the sole channel of monochrome output, so there is nothing to choose and the menu
    // button is disabled.
    objects->ButtonSetState("ButtonChannelMenu",
                            channel != 0 ? page_flags::kButtonEnabled : page_flags::kButtonDisabled);
    // The relative flags are kept per channel, so both buttons and their labels must follow the
    // channel just selected.
    UpdateColourRelative();
    UpdateConstRelative();
}

void CRgbMixerDialog::ShowColourLabels() {
    IAnimPageObjects* objects = GetPageObjects();
    // One flag per channel switches all three colour labels together between the plain and the
    // relative wording.
    const bool relative = m_bColourRelative[m_nCurrentChannel];
    const char* texts[] = {"TextSliderRed", "TextSliderGreen", "TextSliderBlue"};
    const char* plain[] = {"IDS_RGBMIXER_SLIDER_RED", "IDS_RGBMIXER_SLIDER_GREEN", "IDS_RGBMIXER_SLIDER_BLUE"};
    const char* offsets[] = {"IDS_RGBMIXER_SLIDER_RED_REL", "IDS_RGBMIXER_SLIDER_GREEN_REL",
                             "IDS_RGBMIXER_SLIDER_BLUE_REL"};
    for (int i = 0; i < 3; ++i) {
        WyString label;
        objects->StringLocalize(relative ? offsets[i] : plain[i], &label);
        objects->TextSet(texts[i], label);
    }
}

void CRgbMixerDialog::ShowConstLabel() {
    WyString label;
    GetPageObjects()->StringLocalize(
        m_bConstRelative[m_nCurrentChannel] ? "IDS_RGBMIXER_SLIDER_CONST_REL" : "IDS_RGBMIXER_SLIDER_CONST", &label);
    GetPageObjects()->TextSet("TextSliderConst", label);
}

void CRgbMixerDialog::UpdateColourRelative() {
    SetButtonStateSet("BtnColorRel", m_bColourRelative[m_nCurrentChannel]);
    ShowColourLabels();
}

void CRgbMixerDialog::UpdateConstRelative() {
    SetButtonStateSet("BtnGammaRel", m_bConstRelative[m_nCurrentChannel]);
    ShowConstLabel();
}

// Switches between one grey output and three colour outputs. Monochrome sends BOnR, BOnG and BOnB
// as 0 and BOnK as 1; colour sends the reverse. Choosing the mode already active sends nothing and
// leaves the channel as it is.
void CRgbMixerDialog::SwitchOutput(bool monochrome) {
    if (m_bMonochrome == monochrome) return;
    // Brackets the four parameters as one update, since they describe a single change of mode.
    BeginUpdate();
    for (bool& on : m_bChannelOn) on = !monochrome;
    m_bMonochrome = monochrome;
    const int on = monochrome ? 0 : 1;
    SendParameter("BOnR", on);
    SendParameter("BOnG", on);
    SendParameter("BOnB", on);
    SendParameter("BOnK", 1 - on);
    EndUpdate();
    UpdateApplyButton();
    // Comes after m_bMonochrome is set, because SelectChannel draws the two mode buttons from it.
    // Colour output starts on red, channel 1.
    SelectChannel(monochrome ? 0 : 1, false);
}

// Flips the current channel's entry in the given flag array and sends it under a numbered key:
// "BRgb" on green, channel 2, goes out as "BRgb2".
void CRgbMixerDialog::ToggleRelative(const char* button, const char* name, bool* flags) {
    BeginUpdate();
    // Takes the flag by address and comes before SendParameter, which reads the flag again for the
    // value to send.
    ToggleButtonStateSet(button, &flags[m_nCurrentChannel]);
    char key[16];
    std::snprintf(key, sizeof key, "%s%d", name, m_nCurrentChannel);
    SendParameter(key, flags[m_nCurrentChannel] ? 1 : 0);
    EndUpdate();
    UpdateApplyButton();
}

void CRgbMixerDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        // No member may be touched after this call; the else chain makes sure that nothing else
        // runs.
        Close();  // may destroy the page
    } else if (std::strcmp(name, "BtnColor") == 0) {
        SwitchOutput(false);
    } else if (std::strcmp(name, "BtnMonochrome") == 0) {
        SwitchOutput(true);
    } else if (std::strcmp(name, "BtnChannelMenu") == 0) {
        // The menu offers a choice of colour channels, so it stays shut while grey is current.
        if (m_nCurrentChannel != 0 && GetPageObjects() != nullptr) GetPageObjects()->MenuOn(kMenu);
    } else if (std::strcmp(name, "BtnColorRel") == 0) {
        ToggleRelative("BtnColorRel", "BRgb", m_bColourRelative);
        ShowColourLabels();
    } else if (std::strcmp(name, "BtnGammaRel") == 0) {
        ToggleRelative("BtnGammaRel", "BCon", m_bConstRelative);
        ShowConstLabel();
    } else {
        // Names not handled above, such as "bu_redplus_clk", are the sliders' own commands and are
        // offered to them.
        ForEachSlider([name](ParameterSlider& slider) { slider.OnCommand(name); });
    }
}

bool CRgbMixerDialog::OnMessage(IAnimMessageStruct* event) {
    if (event->message == FilterDialogEvent::kRefresh2 || event->message == FilterDialogEvent::kRefresh3) {
        // Forced, because a refresh has to redraw the current channel even though the selection is
        // unchanged.
        SelectChannel(m_nCurrentChannel, true);
        return false;
    }
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

// Answers the channel menu's three script calls and passes other names, and a null name, to the
// base. The menu names a channel by the first letter of data.
HRESULT CRgbMixerDialog::CallFunction(const char* name, const char* data, void* result, int resultLength, int* status) {
    if (name == nullptr) return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    if (std::strcmp(name, "mn_channel_used") == 0) {
        const int channel = ChannelOfLetter(data);
        const int used = channel != 0 && IsChannelModified(channel) ? 1 : 0;
        // The answer is a binary int, not text; it is written only if the whole int fits, and
        // memcpy puts no alignment demand on the buffer.
        if (result != nullptr && resultLength >= static_cast<int>(sizeof used)) std::memcpy(result, &used, sizeof used);
    } else if (std::strcmp(name, "mn_rgbmixer_channelmenu_current") == 0) {
        if (result != nullptr && resultLength > 0) {
            const char* entry = kMenuEntries[m_nCurrentChannel];
            // Cuts the entry to leave room for the terminator: a buffer of 10 receives 9
            // characters and the zero.
            const int length = static_cast<int>(std::strlen(entry)) < resultLength - 1
                                   ? static_cast<int>(std::strlen(entry))
                                   : resultLength - 1;
            std::memcpy(result, entry, length);
            static_cast<char*>(result)[length] = '\0';
        }
    } else if (std::strcmp(name, "mn_rgbmixer_channelmenu_clk") == 0) {
        // Letters other than r, g and b are ignored, so the menu cannot select grey; that takes
        // the monochrome switch or a parameter text.
        if (const int channel = ChannelOfLetter(data); channel != 0) SelectChannel(channel, false);
    } else {
        return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    }
    if (status != nullptr) *status = 0;
    return S_OK;
}

// ---- Turns, keys and parameter texts ----

void CRgbMixerDialog::OnRunLoop() {
    // The sliders take their turn first, so the marker below is decided from the values they hold
    // afterwards.
    ForEachSlider([](ParameterSlider& slider) { slider.OnRunLoop(); });
    if (GetPageObjects() == nullptr) return;
    if (IsChannelModified(m_nCurrentChannel)) {
        GetPageObjects()->ObjectOn("ObjectChannelUsed");
    } else {
        GetPageObjects()->ObjectOff("ObjectChannelUsed");
    }
}

void CRgbMixerDialog::OnKey(unsigned) {
    ForEachSlider([](ParameterSlider& slider) { slider.OnKey(); });
}

// Takes over a parameter text in the order mode, channel flags, relative flags, slider values. It
// updates the page's own state and display and sends no flag to the filter itself.
void CRgbMixerDialog::SetParameters(const char* text) {
    if (text == nullptr) return;
    if (page_flags::ReadFlag(text, "BOnK", &m_bMonochrome) && m_bMonochrome) SelectChannel(0, false);
    const char* channelFlags[] = {"BOnR", "BOnG", "BOnB"};
    // Leaves grey for the first colour switched on. With "BOnR=0,BOnG=1,BOnB=1" on grey, green is
    // selected, and blue then finds the current channel no longer 0 and leaves it.
    for (int i = 0; i < 3; ++i)
        if (page_flags::ReadFlag(text, channelFlags[i], &m_bChannelOn[i]) && m_bChannelOn[i] && m_nCurrentChannel == 0)
            SelectChannel(i + 1, false);
    page_flags::ReadFlag(text, "BBypass", &m_bBypass);
    char key[8];
    for (int channel = 0; channel < kChannels; ++channel) {
        std::snprintf(key, sizeof key, "BRgb%d", channel);
        page_flags::ReadFlag(text, key, &m_bColourRelative[channel]);
    }
    // SelectChannel above may have drawn the button and labels from the old flags, so they are
    // drawn again once the new ones are read.
    UpdateColourRelative();
    for (int channel = 0; channel < kChannels; ++channel) {
        std::snprintf(key, sizeof key, "BCon%d", channel);
        page_flags::ReadFlag(text, key, &m_bConstRelative[channel]);
    }
    UpdateConstRelative();
    ForEachSlider([text](ParameterSlider& slider) { slider.SetFromText(text); });
}

// Builds the switch part of the parameter text from the page's flags. The closing comma lets
// GetParameters append the slider entries directly.
WyString CRgbMixerDialog::FlagText() const {
    WyString text;
    text.Format(
        "BOnK=%d,BOnR=%d,BOnG=%d,BOnB=%d,BBypass=%d,BRgb0=%d,BRgb1=%d,BRgb2=%d,BRgb3=%d,BCon0=%d,BCon1=%d,"
        "BCon2=%d,BCon3=%d,",
        m_bMonochrome, m_bChannelOn[0], m_bChannelOn[1], m_bChannelOn[2], m_bBypass, m_bColourRelative[0],
        m_bColourRelative[1], m_bColourRelative[2], m_bColourRelative[3], m_bConstRelative[0], m_bConstRelative[1],
        m_bConstRelative[2], m_bConstRelative[3]);
    return text;
}

void CRgbMixerDialog::ApplyToFilters() {
    NotifyIfModified();
    // The switches go out as one text, then each slider sends its own value again.
    SendToFilters(FlagText());
    ForEachSlider([](ParameterSlider& slider) { slider.Reapply(); });
}

// Writes the switches, then the channels in the order grey, red, green, blue, each with its red,
// green, blue and constant entries. A null buffer or a length of 0 or less is left untouched.
void CRgbMixerDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    WyString text = FlagText();
    for (auto& channel : m_pSliders) {
        // The filter finds its keys by name: only the red entry of a
        // channel is followed by a comma.
        text += page_flags::SliderEntry(channel[kRed]);
        text += ",";
        for (int row = kGreen; row < kRows; ++row) text += page_flags::SliderEntry(channel[row]);
    }
    sliderpage::CopyWholeText(text, buffer, length);
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(RgbMixer, CRgbMixerDialog);
