/*
 * Parameter text passes through two stages: SetParameters scans it into m_current, AcceptParams
 * copies that set into m_accepted, and Blit works from m_accepted. A value that is set but not yet
 * accepted therefore does not show in the picture. Blit lets the base pull the source rows first
 * and then changes them in place, holding the parameter lock just long enough to copy the
 * intensity.
 */
#pragma once
// A filter class made only to exercise the filter base: it keeps the
// parameter sets the way the filter classes do (Intensity, a flag and a
// byte level), registers as the catalogue's Sepia class, and its Blit adds
// the accepted Intensity to every colour byte (limited to 255).
#include <algorithm>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterParameterText.h"

namespace testsupport::filters {

class TestFilter final : public CVeviVevade {
public:
    struct Params {
        int intensity = 0;
        bool flag = false;
        unsigned char level = 0;
        bool operator==(const Params&) const = default;
    };

    explicit TestFilter(const char* catalogueName = "Sepia") {
        // The accepted set starts at -1 while the current one starts at 0, so IsParamChanged is
        // true until the first AcceptParams.
        m_accepted.intensity = -1;
        SetClassId(FindCatalogueEntryByName(catalogueName)->clsid);
    }

    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int) override {
        // A result other than S_OK goes back before a field is written, so the earlier set stays
        // whole.
        if (const HRESULT hr = CheckParameterText(text, {"Intensity", "Flag", "Level"}, {"Gamma"}); hr != S_OK)
            return hr;
        const auto lock = LockParameters();
        bool changed = false;
        ScanIntParam(text, "Intensity", &m_current.intensity, &changed);
        ScanBoolParam(text, "Flag", &m_current.flag, &changed);
        ScanByteParam(text, "Level", &m_current.level, &changed);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override {
        const auto lock = LockParameters();
        return Write(buffer, length, m_current);
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        const auto lock = LockParameters();
        return Write(buffer, length, m_accepted);
    }
    bool IsParamChanged() override { return !(m_current == m_accepted); }
    void AcceptParams() override { m_accepted = m_current; }

    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override {
        const HRESULT pulled = PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows);
        if (pulled != S_OK) return S_FALSE;
        int intensity = 0;
        {
            const auto lock = LockParameters();
            intensity = m_accepted.intensity;
        }
        // A stop is looked for before each row; a stopped Blit returns S_FALSE and leaves the
        // change flags uncleared.
        for (int r = height - 1; r >= 0; --r) {
            if (StopRequested()) return S_FALSE;
            if (rows == nullptr) continue;
            // Three bytes make a pixel: destX 2 and width 4 change bytes 6 to 17 of the row.
            unsigned char* row = rows[destY + r] + 3 * destX;
            for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<unsigned char>(std::min(255, row[i] + intensity));
        }
        ClearChangeFlags();
        return S_OK;
    }

    Params Current() {
        const auto lock = LockParameters();
        return m_current;
    }

    using CVeviVevade::WriteParameterText;

private:
    static HRESULT Write(char* buffer, int length, const Params& set) {
        // Intensity 5 with the flag set and level 10 gives "Intensity=005, Flag=1, Level=010".
        return WriteParameterText(buffer, length, 30, "Intensity=%.3d, Flag=%.1d, Level=%.3d", set.intensity,
                                  set.flag ? 1 : 0, set.level);
    }

    Params m_current;
    Params m_accepted;
};

}  // namespace testsupport::filters
