#pragma once
// A drawing screen with alpha tables given by the test.
#include <utility>
#include <vector>

#include "VodororDLL/runtime/LiveScreen.h"

namespace doubles {

class AlphaScreen : public LiveScreen {
public:
    // `index`: levels x 256 bytes; `alphaAlpha`: levels (levels + 1) / 2 bytes.
    AlphaScreen(int levels, std::vector<unsigned char> index, std::vector<unsigned char> alphaAlpha)
        : index_(std::move(index)), alphaAlpha_(std::move(alphaAlpha)) {
        m_nAlphaLevels = levels;
        m_pAlphaIndex = index_.empty() ? nullptr : index_.data();
        m_pAlphaAlphaTab = alphaAlpha_.empty() ? nullptr : alphaAlpha_.data();
    }

private:
    std::vector<unsigned char> index_;
    std::vector<unsigned char> alphaAlpha_;
};

}  // namespace doubles
