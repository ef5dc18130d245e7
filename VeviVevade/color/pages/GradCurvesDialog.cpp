/*
 * Translates between the gradation editor's state and the parameter text that the filters take. An
 * edit reaches ApplyToFilters through the editor's page callback and goes out as one text holding
 * the whole state; SetParameters goes the other way and changes only what differs. The text order
 * and the key names are shared by ParameterText and SetParameters, so the two must be changed
 * together. Showing and hiding the page shows and hides the editor window, which lives as long as
 * the page does.
 */
#include "VeviVevade/color/pages/GradCurvesDialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

// The class's page script; it has no sequence script.
PageScriptCache g_gradCurvesScripts;

// The position is the editor's curve index and the letter goes into the keys, so curve 2 is
// written as "nG", "xG1" and "yG1".
constexpr char kChannels[4] = {'L', 'R', 'G', 'B'};
constexpr int kNodesInText = 12;

// In and out captions in pairs, in the order of kChannels: curve c has entries 2c and 2c + 1, so
// green, curve 2, has 4 and 5.
constexpr const char* kCaptionKeys[8] = {
    "IDS_GRADCURVES_GRAY_IN",  "IDS_GRADCURVES_GRAY_OUT",  "IDS_GRADCURVES_RED_IN",  "IDS_GRADCURVES_RED_OUT",
    "IDS_GRADCURVES_GREEN_IN", "IDS_GRADCURVES_GREEN_OUT", "IDS_GRADCURVES_BLUE_IN", "IDS_GRADCURVES_BLUE_OUT"};

// The decimal after "key" (which includes its '=') anywhere in the text, as
// "%d" reads it; false when the key is missing or no number follows.
bool ReadKey(const char* text, const char* key, int* value) {
    // The '=' in the key keeps node numbers apart: "xL1=" does not match inside "xL12=40", where
    // "xL1" alone would.
    const char* at = std::strstr(text, key);
    if (at == nullptr) return false;
    return std::sscanf(at + std::strlen(key), "%d", value) == 1;
}

std::string LocalizedText(IAnimPageObjects* objects, const char* key) {
    WyString text;
    if (objects != nullptr) objects->StringLocalize(key, &text);
    return std::string(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
}

}  // namespace

CGradCurvesDialog::CGradCurvesDialog() {
    SetPageFacts({"GradCurvesDialog.Page", "GradCurvesDialogPage", 1, 1, &g_gradCurvesScripts});
    m_pEditor = new CGradationEditor(nullptr);
    m_pEditor->CreateEditor();
    // The editor needs this link to reach ApplyEditorCurves and CloseFromEditor, which are private
    // to the page.
    m_pEditor->SetPage(this);
}

CGradCurvesDialog::~CGradCurvesDialog() { delete m_pEditor; }

std::string CGradCurvesDialog::ParameterText() const {
    std::string text;
    char item[32];
    // The four counts come first, then x for the four curves, then y, then the flags: "nL=2, nR=2,
    // ..., xL1=0, ...". That makes 4 + 2 * 4 * 12 + 3 = 103 items.
    for (int c = 0; c < 4; ++c) {
        std::snprintf(item, sizeof item, "n%c=%d, ", kChannels[c], m_pEditor->Curve(c).GetCount());
        text += item;
    }
    for (const char axis : {'x', 'y'}) {
        for (int c = 0; c < 4; ++c) {
            const CGradationCurve& curve = m_pEditor->Curve(c);
            // Twelve nodes are written whatever the curve's count, so the number of items never
            // varies. The text numbers nodes from 1, the curve from 0.
            for (int n = 1; n <= kNodesInText; ++n) {
                std::snprintf(item, sizeof item, "%c%c%d=%d, ", axis, kChannels[c], n,
                              axis == 'x' ? curve.GetX(n - 1) : curve.GetY(n - 1));
                text += item;
            }
        }
    }
    std::snprintf(item, sizeof item, "Linear=%d,", m_pEditor->Curve(0).IsLinear() ? 1 : 0);
    text += item;
    std::snprintf(item, sizeof item, "YIQOn=%d,", m_pEditor->Luminance() ? 1 : 0);
    text += item;
    std::snprintf(item, sizeof item, "FilterOn=%d,", m_pEditor->FilterOn() ? 1 : 0);
    text += item;
    return text;
}

void CGradCurvesDialog::SetParameters(const char* text) {
    if (text == nullptr) return;
    CGradationEditor& editor = *m_pEditor;
    bool changed = false;
    int value = 0;
    char key[16];
    // Counts are taken before coordinates because the node loop below checks against the new
    // count. With "nL=5" in the text, "xL5" is accepted even if the curve had 2 nodes before.
    for (int c = 0; c < 4; ++c) {
        std::snprintf(key, sizeof key, "n%c=", kChannels[c]);
        // A count the editor cannot hold is not taken: the filter holds 12.
        if (ReadKey(text, key, &value) && value != editor.Curve(c).GetCount() && value >= 2 &&
            value <= CGradationEditor::kCapacity) {
            editor.Curve(c).SetCount(value);
            changed = true;
        }
    }
    for (const char axis : {'x', 'y'}) {
        for (int c = 0; c < 4; ++c) {
            CGradationCurve& curve = editor.Curve(c);
            for (int n = 1; n <= kNodesInText; ++n) {
                std::snprintf(key, sizeof key, "%c%c%d=", axis, kChannels[c], n);
                // A missing key leaves the node as it is, and coordinates beyond the count are
                // ignored: with 3 nodes, "xL4" is skipped.
                if (!ReadKey(text, key, &value) || n - 1 >= curve.GetCount()) continue;
                const int current = axis == 'x' ? curve.GetX(n - 1) : curve.GetY(n - 1);
                if (value == current) continue;
                if (axis == 'x') {
                    curve.SetX(n - 1, value);
                } else {
                    curve.SetY(n - 1, value);
                }
                changed = true;
            }
        }
    }
    // Flags are compared as on or off, so "Linear=5" equals "Linear=1" and is no change when the
    // curve is already linear. The text has a single linear flag, read from and written to curve
    // 0.
    if (ReadKey(text, "Linear=", &value) && (value != 0) != editor.Curve(0).IsLinear()) {
        editor.Curve(0).SetLinear(value != 0);
        changed = true;
    }
    if (ReadKey(text, "YIQOn=", &value) && (value != 0) != editor.Luminance()) {
        editor.SetLuminance(value != 0);
        changed = true;
    }
    if (ReadKey(text, "FilterOn=", &value) && (value != 0) != editor.FilterOn()) {
        editor.SetFilterOn(value != 0);
        changed = true;
    }
    // Text that matches the editor's state ends here without a repaint.
    if (!changed) return;
    editor.RefreshCurveArea(false);
    editor.UpdateToolbar();
    editor.UpdateOnButton();
}

void CGradCurvesDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr) return;
    const std::string text = ParameterText();
    // The text is never cut: if it does not fit with its terminator, the buffer stays untouched. A
    // text of 900 characters needs a length of at least 901.
    if (static_cast<int>(text.size()) >= length) return;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void CGradCurvesDialog::ApplyToFilters() {
    NotifyIfModified();
    SendToFilters(ParameterText().c_str());
}

void CGradCurvesDialog::OnCommand(const char* name) {
    if (name != nullptr && std::strcmp(name, "ButtonClose") == 0) Close();  // may destroy the page
}

bool CGradCurvesDialog::OnMessage(IAnimMessageStruct* event) {
    // Only the window is hidden here; Close is not called, so the page and its editor stay alive.
    if (sliderpage::IsClosingBroadcast(event)) m_pEditor->ShowWindow(SW_HIDE);
    return false;
}

void CGradCurvesDialog::LoadPagePictures() {
    FilterBox strings(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, nullptr);
}

void CGradCurvesDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // Title and captions are set before the window is shown, so it does not appear with earlier
    // texts.
    m_pEditor->SetWindowText(LocalizedText(objects, "IDS_GRADCURVES_HEADER").c_str());
    std::array<std::string, 8> captions;
    for (size_t i = 0; i < captions.size(); ++i) captions[i] = LocalizedText(objects, kCaptionKeys[i]);
    m_pEditor->SetCaptions(captions);
    m_pEditor->ShowWindow(SW_SHOW);
    m_pEditor->UpdateToolbar();
}

void CGradCurvesDialog::HidePageObjects() {
    sliderpage::UnrequestRoomChanged(*this);
    m_pEditor->ShowWindow(SW_HIDE);
}

void CGradCurvesDialog::PageSize(int* width, int* height) {
    // Zeroed first, so the page reports 0 x 0 when the editor has no window.
    RECT box{};
    if (m_pEditor->m_hWnd != nullptr) m_pEditor->GetWindowRect(&box);
    if (width != nullptr) *width = box.right - box.left;
    if (height != nullptr) *height = box.bottom - box.top;
}

HRESULT CGradCurvesDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                        int* status) {
    if (name != nullptr && std::strcmp(name, "GetContexthelp") == 0) {
        sliderpage::AnswerLocalized(GetPageObjects(), "HLP_TRANS", result, resultLength, status);
        return S_OK;
    }
    return CFilterDialog::CallFunction(name, data, result, resultLength, status);
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(GradCurves, CGradCurvesDialog);
