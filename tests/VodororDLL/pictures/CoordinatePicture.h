#pragma once
// A test picture whose pixels tell where they came from.
#include <functional>
#include <memory>

#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace testpictures {

// A 24-bit picture whose pixel (x, y) is blue x, green y and red red(x, y)
// (bytes, so coordinates wrap at 256), with every mask byte `mask` (no mask
// for -1).
inline std::unique_ptr<PDibPicture> CoordinatePicture(int width, int height, int mask,
                                                      const std::function<int(int, int)>& red) {
    auto picture = std::make_unique<PDibPicture>(24, width, height, 1, mask >= 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = picture->GetDataRow(y, x);
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(red(x, y));
            if (mask >= 0) *picture->GetMaskRow(y, x) = static_cast<unsigned char>(mask);
        }
    }
    return picture;
}

}  // namespace testpictures
