/*
 * Opens the screen compiler's inner steps to the tests, which can set pixel counters by hand, run
 * one step and read the tables it leaves, without compiling any picture files.
 */
#pragma once
// The screen compiler's steps and state, opened for the tests.
#include <vector>

#include "VodororDLL/compiler/AlphaAnim.h"

namespace compiler_tests {

class AlphaAnimSteps : public AlphaAnim {
public:
    using AlphaAnim::AlphaAnim;
    using AlphaAnim::BuildAlphaAlphaTab;
    using AlphaAnim::BuildAlphaIndices;
    using AlphaAnim::BuildAlphaList;
    using AlphaAnim::GetNearestAlphaIndex;
    using AlphaAnim::PackAlphaIndex;
    using AlphaAnim::PackRunlength;
    using AlphaAnim::RedoAlphaArray;
    using AlphaAnim::RunlengthCompress;

    // Counts `count` pixels of (mask value, palette index).
    void Count(int alpha, int paletteIndex, uint32_t count) {
        // The counters must exist before one is set. Counter() allocates nothing, so call this
        // first.
        AllocateAlphaArrays();
        m_AlphaArrays[alpha][paletteIndex] = count;
    }
    uint32_t Counter(int alpha, int paletteIndex) const { return m_AlphaArrays[alpha][paletteIndex]; }
    RGBQUAD* Palette() { return m_ScreenPalette; }
    int Count() const { return m_nCount; }
    // Gives the compiler's own entry, not a copy; k is not checked against Count().
    AlphaIndex* Entry(int k) const { return m_AlphaIndices[k]; }
    const std::vector<BYTE>& AlphaAlphaTab() const { return m_AlphaAlphaTab; }
    const std::list<BitmapObject*>& Pictures() const { return m_Pictures; }
};

}  // namespace compiler_tests
