// The neighbourhood filters: one blended 3 x 3 kernel through Convolve3x3.
#include "VeviVevade/color/geometry/NeighbourhoodFilters.h"

#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/ParameterTable.h"

namespace {

// Each member's text is its one key, "Sharpness=%.3d" (the sharpening's
// followed by ",ExtraParam=|SHARP|"), written when the buffer is longer than
// 30; the page keeps the strength in 0..100.  The key is read by the
// members' own rule (SetParameters).
struct NeighbourhoodShown {
    // Widened from the filter's byte because the key tables below describe the strength as a kInt
    // field and reach it by its offset in this record.
    int32_t strength;
};
// SetParameters takes just the key's name from this table and does not apply the 0..100 range, so
// a strength above 100 can reach BlendKernel.
constexpr ParameterKey kSharpenKeys[] = {
    {"Sharpness", ParameterType::kInt, offsetof(NeighbourhoodShown, strength), 0, 100, 0, 3, ""}};
constexpr ParameterKey kBlurKeys[] = {
    {"Blurness", ParameterType::kInt, offsetof(NeighbourhoodShown, strength), 0, 100, 0, 3, ""}};
constexpr ParameterKey kEmbossKeys[] = {
    {"EmbossStrength", ParameterType::kInt, offsetof(NeighbourhoodShown, strength), 0, 100, 0, 3, ""}};
constexpr ParameterKey kFindEdgesKeys[] = {
    {"EdgeEnhance", ParameterType::kInt, offsetof(NeighbourhoodShown, strength), 0, 100, 0, 3, ""}};
constexpr int kNeighbourhoodMinimumLength = 30;

}  // namespace

OZMAR_REGISTER_FILTER(Blur) = {OZMAR_FILTER_IDENTITY(Blur, "{0D7F0C60-B433-11D1-8BA3-006097818B85}", 23, 5000, 8,
                                                     "icons_weichz", "IDS_WEICH_NAME", "TransDialog.Page"),
                               &CreateFilterObject<CBlurFilter>,
                               {kBlurKeys, kNeighbourhoodMinimumLength}};
OZMAR_REGISTER_FILTER(Emboss) = {OZMAR_FILTER_IDENTITY(Emboss, "{691B17A1-8E83-11D2-8C69-006097818B85}", 41, 5000, 10,
                                                       "icons_emboss", "IDS_EMBOSS_NAME", "TransDialog.Page"),
                                 &CreateFilterObject<CEmbossFilter>,
                                 {kEmbossKeys, kNeighbourhoodMinimumLength}};
OZMAR_REGISTER_FILTER(FindEdges) = {
    OZMAR_FILTER_IDENTITY(FindEdges, "{691B17A3-8E83-11D2-8C69-006097818B85}", 40, 5000, 11, "icons_konturenfinden",
                          "IDS_FINDEDGES_NAME", "TransDialog.Page"),
    &CreateFilterObject<CFindEdgesFilter>,
    {kFindEdgesKeys, kNeighbourhoodMinimumLength}};
OZMAR_REGISTER_FILTER(Sharpen) = {OZMAR_FILTER_IDENTITY(Sharpen, "{1F5FA2F0-B433-11D1-8BA3-006097818B85}", 22, 5000, 4,
                                                        "icons_scharfz", "IDS_SCHARF_NAME", "TransDialog.Page"),
                                  &CreateFilterObject<CSharpenFilter>,
                                  {kSharpenKeys, kNeighbourhoodMinimumLength, ",ExtraParam=|SHARP|"}};

namespace {

// The weights add up to 1 (5 - 4), so an evenly coloured area keeps its colour at any strength.
const NeighbourhoodKernel kSharpen{&g_registeredFilter_Sharpen, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1};
// The divisor is the sum of the weights, 8 x 4 + 5 = 37, which keeps the brightness; a changed
// weight needs a changed divisor.
const NeighbourhoodKernel kBlur{&g_registeredFilter_Blur, {4, 4, 4, 4, 5, 4, 4, 4, 4}, 37};
// The weights add up to 0, as those of kFindEdges do (8 - 8), so at strength 100 an even area has
// a weighted sum of 0 and only differences between pixels remain.
const NeighbourhoodKernel kEmboss{&g_registeredFilter_Emboss, {2, 0, 0, 0, 0, 0, 0, 0, -2}, 1};
const NeighbourhoodKernel kFindEdges{&g_registeredFilter_FindEdges, {1, 1, 1, 1, -8, 1, 1, 1, 1}, 1};

}  // namespace

// The kernel is kept by reference, not copied, so it must outlive the filter; the four constants
// above have static storage.
CNeighbourhoodFilter::CNeighbourhoodFilter(const NeighbourhoodKernel& fixed) : m_fixed(fixed) {
    SetClassId(fixed.descriptor->identity.clsid);
}

CSharpenFilter::CSharpenFilter() : CNeighbourhoodFilter(kSharpen) {}
CBlurFilter::CBlurFilter() : CNeighbourhoodFilter(kBlur) {}
CEmbossFilter::CEmbossFilter() : CNeighbourhoodFilter(kEmboss) {}
CFindEdgesFilter::CFindEdgesFilter() : CNeighbourhoodFilter(kFindEdges) {}

// A new filter holds 0 as current and 255 as accepted, so the first test reports a change unless
// the strength was set to 255 before it.
bool CNeighbourhoodFilter::IsParamChanged() {
    auto lock = LockParameters();
    return m_current != m_accepted;
}

// Blit works with the accepted strength alone, so a value from SetParameters has no effect on the
// picture until this copy is made.
void CNeighbourhoodFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
}

unsigned char CNeighbourhoodFilter::CurrentStrength() const {
    auto lock = LockParameters();
    return m_current;
}

HRESULT CNeighbourhoodFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

// Sharpening at strength 50 gives f = 0.5: the centre becomes 0.5 x 1 + 0.5 x 5 = 3 and its four
// side neighbours -0.5. At 200 the identity's share turns negative: centre -1 + 10 = 9, sides -2.
// Both sets still add up to 1.
void CNeighbourhoodFilter::BlendKernel(const NeighbourhoodKernel& fixed, unsigned char strength, double out[9]) {
    const double f = strength / 100.0;
    for (int i = 0; i < 9; ++i) {
        const double identity = i == 4 ? 1.0 : 0.0;
        // The cast comes before the division: as integers, 4 / 37 would be 0 and the blur would
        // lose its weights.
        out[i] = (1.0 - f) * identity + f * (static_cast<double>(fixed.kernel[i]) / fixed.divisor);
    }
}

HRESULT CNeighbourhoodFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) {
    unsigned char strength;
    {
        // The strength is copied in a scope of its own, so this lock is released before the long
        // convolution and one value serves the whole call.
        auto lock = LockParameters();
        strength = m_accepted;
    }
    double kernel[9];
    BlendKernel(m_fixed, strength, kernel);
    // Convolve3x3 keeps the change flags set when it was stopped or its
    // source failed, so the picture is computed again.
    if (!Convolve3x3(kernel, 0, destX, destY, srcX, srcY, width, height, rows, maskRows)) return S_FALSE;
    ClearChangeFlags();
    return S_OK;
}

// The member's key (its table's one key) must stand right before "="; the
// number is read from there.
HRESULT CNeighbourhoodFilter::SetParameters(const char* text, int /*flag*/) {
    if (text == nullptr) return E_POINTER;
    // Reads the first entry only, which relies on each member's table holding exactly one key.
    const char* key = m_fixed.descriptor->parameters.keys[0].key;
    std::string keyed = std::string(key) + "=";
    const char* found = std::strstr(text, keyed.c_str());
    // Stays 0 when the key is missing: such a text resets the strength and still returns S_OK, it
    // does not keep the earlier value.
    int32_t value = 0;
    if (found != nullptr) {
        // The check starts at the key, so text ahead of it is not looked at; a failed check
        // returns before the current strength is touched.
        const HRESULT check = CheckParameterText(found, {key});
        if (check != S_OK) return check;
        if (filter_text::ReadIntAfterKey(found, key, &value) != filter_text::KeyValue::kNumber) value = 0;
    }
    auto lock = LockParameters();
    // Wraps rather than limits: 300 becomes 300 - 256 = 44, and -1 becomes 255.
    m_current = static_cast<unsigned char>(static_cast<uint32_t>(value) & 0xFF);
    return S_OK;
}

HRESULT CNeighbourhoodFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    const NeighbourhoodShown shown{m_current};
    return WriteTableParameters(m_fixed.descriptor->parameters, &shown, buffer, length);
}

// Until the first AcceptParams the record holds the initial 255, not a strength anyone has set.
HRESULT CNeighbourhoodFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    const NeighbourhoodShown shown{m_accepted};
    return WriteTableParameters(m_fixed.descriptor->parameters, &shown, buffer, length);
}
