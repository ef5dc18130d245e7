/*
 * Keeps a grid of parameter sliders, one for each row and colour area, and shows one area's column
 * at a time. Showing the page builds the whole grid and hiding it deletes the grid, so the
 * handlers for text, keys, commands and the run loop visit whatever sliders exist at that moment.
 * Choosing an area from the menu swaps the visible column, while the hidden sliders still
 * contribute to the page's text. Each run loop pass recomputes which areas hold non-zero values,
 * and the menu's queries answer from those flags.
 */
#include "VeviVevade/color/pages/ColorRangeDialog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

// The area a menu call names ("0" to "6"); -1 for anything else, which
// the page ignores (it would index past its arrays).
int AreaOf(const char* data) {
    if (data == nullptr) return -1;
    char* end = nullptr;
    errno = 0;
    const long area = std::strtol(data, &end, 10);
    // "end == data" means no digits were read, and errno catches a number too large for a long.
    // The range is tested before the cast, so "7" and "-2" give -1 and only values that fit the
    // arrays are narrowed to int.
    if (end == data || errno != 0 || area < 0 || area >= CColorRangeDialog::kAreas) return -1;
    return static_cast<int>(area);
}

// Cuts the text to the buffer and always terminates it: "Green" into 4 bytes becomes "Gre". A null
// or empty buffer is left alone.
void CopyText(const char* text, void* result, int resultLength) {
    if (result == nullptr || resultLength <= 0) return;
    char* out = static_cast<char*>(result);
    const int length = static_cast<int>(std::strlen(text));
    const int copied = length < resultLength - 1 ? length : resultLength - 1;
    std::memcpy(out, text, copied);
    out[copied] = '\0';
}

}  // namespace

CColorRangeDialog::CColorRangeDialog(const ColorRangePage& page) : m_page(page) {
    SetPageFacts({page.pageFile, page.pageClass, page.width, page.height, page.scripts});
}

// A page destroyed while still shown has live sliders; after HidePageObjects the slots are null
// and this does nothing.
CColorRangeDialog::~CColorRangeDialog() { DeleteSliders(); }

ParameterSlider* CColorRangeDialog::GetSlider(int row, int area) const {
    if (row < 0 || row >= m_page.rows || area < 0 || area >= kAreas) return nullptr;
    return m_pAreaSliders[row][area];
}

template <class Fn>
void CColorRangeDialog::ForEachSlider(Fn fn) {
    // Empty slots are skipped, so a call before the page is shown or after it is hidden has no
    // effect.
    for (int area = 0; area < kAreas; ++area)
        for (int row = 0; row < m_page.rows; ++row)
            if (m_pAreaSliders[row][area] != nullptr) fn(*m_pAreaSliders[row][area]);
}

void CColorRangeDialog::DeleteSliders() {
    for (auto& row : m_pAreaSliders)
        for (ParameterSlider*& slider : row) {
            delete slider;
            // Nulling the slot makes a second call harmless and lets GetSlider and the loops see
            // that the slider is gone.
            slider = nullptr;
        }
}

void CColorRangeDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, m_page.picturePrefix);
}

void CColorRangeDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    // Showing the page twice without hiding it would otherwise overwrite the old pointers and leak
    // their sliders.
    DeleteSliders();
    for (int area = 0; area < kAreas; ++area) {
        for (int i = 0; i < m_page.rows; ++i) {
            const int row = m_page.creationOrder[i];
            const ColorRangeRow& r = m_page.rowTable[row];
            // A row's seven sliders drive the same page objects and differ in their key; the
            // comparison with m_nCurrentArea singles out the one column that starts visible. The
            // slot is chosen by row, not by i, so the creation order does not affect later
            // lookups.
            m_pAreaSliders[row][area] = new ParameterSlider(
                r.sliderButton, r.dragCall, r.editField, r.dragGroup, r.keys[area], objects, this, r.minimum, r.maximum,
                0, area == m_nCurrentArea, false, r.plusClick, r.minusClick, r.plusRepeat, r.minusRepeat,
                ParameterSlider::kCentreWeighted, r.plusButton, r.minusButton, 1.0);
        }
    }
    // Reads the slider values, so it has to come after the loop that creates them.
    UpdateUsedMark();
    if (m_page.scales[m_nCurrentArea] != nullptr) objects->ObjectOn(m_page.scales[m_nCurrentArea]);
    sliderpage::ShowPageFrame(objects);
    sliderpage::SetLocalizedText(objects, "TextHeader", m_page.headerKey);
    ShowLabels(m_nCurrentArea);
    objects->ButtonOn(m_page.menuButton);
    if (m_page.menuSymbol != nullptr) objects->ObjectOn(m_page.menuSymbol);
    sliderpage::SetLocalizedText(objects, m_page.areaNameText, m_page.areaNameKeys[0]);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

void CColorRangeDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    DeleteSliders();
    sliderpage::HidePageFrame(objects);
    objects->TextSet("TextHeader", "");
    HideLabels();
    objects->ButtonOff(m_page.menuButton);
    if (m_page.menuSymbol != nullptr) objects->ObjectOff(m_page.menuSymbol);
    // The areas share each row's edit objects, so one pass over the rows clears them for all
    // seven.
    for (int row = 0; row < m_page.rows; ++row) {
        objects->TextSet(m_page.rowTable[row].editText, "");
        objects->EditTextOff(m_page.rowTable[row].editField);
    }
    for (const char* scale : m_page.scales)
        if (scale != nullptr) objects->ObjectOff(scale);
}

void CColorRangeDialog::SelectArea(int area) {
    // The -1 that AreaOf returns for an unusable menu number ends here.
    if (area < 0 || area >= kAreas) return;
    IAnimPageObjects* objects = GetPageObjects();
    // The old column is hidden before the new one is shown because both use the same page objects;
    // in the other order, Hide would act on objects the new sliders had just taken over.
    for (int row = 0; row < m_page.rows; ++row)
        if (m_pAreaSliders[row][m_nCurrentArea] != nullptr) m_pAreaSliders[row][m_nCurrentArea]->Hide();
    if (m_page.scales[m_nCurrentArea] != nullptr) objects->ObjectOff(m_page.scales[m_nCurrentArea]);
    // Everything above still needs the old area. The used mark is not switched here; it follows at
    // the next OnRunLoop.
    m_nCurrentArea = area;
    for (int i = 0; i < m_page.rows; ++i) {
        const int row = m_page.showOrder[i];
        if (m_pAreaSliders[row][area] != nullptr) m_pAreaSliders[row][area]->Show();
    }
    if (m_page.scales[area] != nullptr) objects->ObjectOn(m_page.scales[area]);
    sliderpage::SetLocalizedText(objects, m_page.areaNameText, m_page.areaNameKeys[area]);
    SwitchLabels(area);
}

void CColorRangeDialog::UpdateUsedMark() {
    for (int area = 0; area < kAreas; ++area) {
        bool used = false;
        for (int row = 0; row < m_page.rows; ++row) {
            const ParameterSlider* slider = m_pAreaSliders[row][area];
            // A negative value counts as well: -5 in a counted row marks the area used, while a
            // row whose "counts" is false never does.
            if (m_page.rowTable[row].counts && slider != nullptr && slider->GetValue() != 0) used = true;
        }
        m_bAreaUsed[area] = used;
    }
    const bool used = m_bAreaUsed[m_nCurrentArea];
    // This runs on every loop pass, so the object is switched only when the state differs from the
    // one remembered in m_bUsedMarkOn.
    if (used && !m_bUsedMarkOn) GetPageObjects()->ObjectOn(m_page.usedMark);
    if (!used && m_bUsedMarkOn) GetPageObjects()->ObjectOff(m_page.usedMark);
    m_bUsedMarkOn = used;
}

void CColorRangeDialog::OnRunLoop() {
    // The sliders go first, so that a value they change in this pass is already seen by the used
    // flags.
    ForEachSlider([](ParameterSlider& slider) { slider.OnRunLoop(); });
    UpdateUsedMark();
}

void CColorRangeDialog::OnKey(unsigned) {
    ForEachSlider([](ParameterSlider& slider) { slider.OnKey(); });
}

void CColorRangeDialog::SetParameters(const char* text) {
    // Hidden areas receive the text too; each slider gets the whole text and was created with its
    // own key.
    ForEachSlider([text](ParameterSlider& slider) { slider.SetFromText(text); });
}

void CColorRangeDialog::ApplyToFilters() {
    ForEachSlider([](ParameterSlider& slider) { slider.Reapply(); });
}

void CColorRangeDialog::GetParameters(char* buffer, int length) {
    // Sized for the largest page, 5 x 7 = 35 entries, but filled without gaps: a page with 3 rows
    // passes 21, with area 0's rows first.
    ParameterSlider* entries[kMaxRows * kAreas] = {};
    int count = 0;
    for (int area = 0; area < kAreas; ++area)
        for (int row = 0; row < m_page.rows; ++row) entries[count++] = m_pAreaSliders[row][area];
    sliderpage::JoinParameterTexts(entries, count, buffer, length);
}

void CColorRangeDialog::OnCommand(const char* name) {
    if (std::strcmp(name, "ButtonClose") == 0) {
        Close();  // may destroy the page
        return;
    }
    ForEachSlider([name](ParameterSlider& slider) { slider.OnCommand(name); });
}

bool CColorRangeDialog::OnMessage(IAnimMessageStruct* event) {
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

HRESULT CColorRangeDialog::CallFunction(const char* name, const char* data, void* result, int resultLength,
                                        int* status) {
    // strcmp must not see a null name, so that case goes to the base before any comparison.
    if (name == nullptr) return CFilterDialog::CallFunction(name, data, result, resultLength, status);
    if (std::strcmp(name, "GetContexthelp") == 0) {
        sliderpage::AnswerLocalized(GetPageObjects(), m_page.helpKey, result, resultLength, status);
        return S_OK;
    }
    if (std::strcmp(name, "mn_colorarea_used") == 0) {
        const int area = AreaOf(data);
        // The range test comes first, so -1 never indexes the flags and is answered with 0.
        const int32_t used = area >= 0 && m_bAreaUsed[area] ? 1 : 0;
        if (result != nullptr && resultLength >= static_cast<int>(sizeof used)) std::memcpy(result, &used, sizeof used);
        if (status != nullptr) *status = 0;
        return S_OK;
    }
    if (std::strcmp(name, "mn_colorarea_current") == 0) {
        CopyText(m_page.menuEntries[m_nCurrentArea], result, resultLength);
        if (status != nullptr) *status = 0;
        return S_OK;
    }
    if (std::strcmp(name, "mn_colorarea_clk") == 0) {
        // SelectArea uses the page objects without a check of its own, hence the test here. There
        // is no return: the base receives this call as well.
        if (GetPageObjects() != nullptr) {
            GetPageObjects()->MenuOff(m_page.menu);
            SelectArea(AreaOf(data));
        }
    }
    return CFilterDialog::CallFunction(name, data, result, resultLength, status);
}
