#pragma once
// DIBs made by PDibPicture (CreateDib, the calculations' results) owned by a
// test.
#include <memory>

#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace testing_pictures {

struct PDibDeleter {
    void operator()(BITMAPINFOHEADER* dib) const { PDibPicture::DeleteDib(dib); }
};
using PDibPtr = std::unique_ptr<BITMAPINFOHEADER, PDibDeleter>;

}  // namespace testing_pictures
