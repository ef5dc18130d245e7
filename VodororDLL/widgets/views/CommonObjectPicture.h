#pragma once
// A drawing surface on the page: a widget over a 24-bit picture whose pixels
// the caller reads and writes one by one.  Colours are words 0xAARRGGBB
// (blue in the low byte, the mask byte on top).  Pixel writes are not shown
// by themselves: the caller writes, then calls Redraw.
#include "VodororDLL/widgets/views/CommonObjectObject.h"

class PDibPicture;

class CommonObjectPicture : public CommonObjectObject {
public:
    // A new picture of the size (with a mask plane when asked), cleared to
    // the colour.  Without a page the widget measures 0 x 0.
    CommonObjectPicture(CommonObjectEventManager* manager, int zOrder, int width, int height, int hasMask,
                        DWORD colour);
    // The given picture, cleared to the colour; deleted with the widget only
    // when `owns` is set.
    CommonObjectPicture(CommonObjectEventManager* manager, int zOrder, PDibPicture* picture, bool owns, DWORD colour);
    ~CommonObjectPicture() override;

    // Marks the picture changed: the page draws it again in its next turn.
    void Redraw() override;

    // Outside the widget's rectangle nothing happens (GetPixel answers 0).
    void SetPixel(int x, int y, DWORD colour);
    // 0x00RRGGBB, with the mask byte on top when the picture has a mask.
    DWORD GetPixel(int x, int y);
    void Fill(DWORD colour);
    PDibPicture* GetPicture() const { return m_pPicture; }

private:
    void Show(int zOrder);
    bool Inside(int x, int y) const { return x >= 0 && x < m_nWidth && y >= 0 && y < m_nHeight; }

    int m_bHasMask = 0;
    bool m_bOwnsPicture = false;
    PDibPicture* m_pPicture = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
