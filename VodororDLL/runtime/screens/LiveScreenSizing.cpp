// The screen's size and pictures of it: resizing the back buffer, painting a
// window's paint rectangle from it, and snapshots into a general picture.
#include <algorithm>

#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

void LiveScreen::Redraw(PAINTSTRUCT* paint) {
    if (m_pBitmap != nullptr) m_pBitmap->BlitOnDC(paint);
}

void LiveScreen::Resize(int width, int height) {
    if (width == m_nSizeX && height == m_nSizeY) return;
    DeleteBitmap();
    m_nSizeX = width;
    m_nSizeY = height;
}

void LiveScreen16M::Resize(int width, int height) {
    if (width == m_nSizeX && height == m_nSizeY) return;
    LiveScreen::Resize(width, height);
    AllocateBitmap();
}

void LiveScreen256::Resize(int width, int height) {
    if (width == m_nSizeX && height == m_nSizeY) return;
    LiveScreen::Resize(width, height);
    AllocateBitmap();
}

void LiveScreen::Snapshot(PDibPicture*& picture) {
    const int bits = GetBitsPerPixel();
    if (m_pBitmap == nullptr || (bits != 8 && bits != 24)) return;
    const int width = static_cast<int>(m_nSizeX);
    const int height = static_cast<int>(m_nSizeY);
    if (picture == nullptr)
        picture = new PDibPicture(bits, width, height, 1, 0);
    else
        picture->Reinit(bits, width, height, 1, 0, 0);
    // The indices of a 256-colour snapshot mean the screen's colours, not the
    // standard colours a new 8-bit picture starts with.
    if (bits == 8) {
        if (BITMAPINFOHEADER* header = picture->GetPictureHeader()) {
            const RGBQUAD* colours = static_cast<WinGPicture256*>(m_pBitmap)->GetColours();
            if (colours != nullptr) std::copy_n(colours, 256, reinterpret_cast<RGBQUAD*>(header + 1));
        }
    }
    m_pBitmap->Blit(picture, 0, 0, nullptr);
}
