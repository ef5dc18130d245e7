/*
 * Shows a 24-bit picture through an active object and lets callers read and write its pixels. Both
 * constructors clear the picture to a colour and then call Show, which makes the object. Colours
 * are one DWORD: mask in the top byte, then red, green and blue. SetPixel writes the bytes; Redraw
 * then marks the picture as changed.
 */
#include "VodororDLL/widgets/views/CommonObjectPicture.h"

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

namespace {
// 0x80FF4020 becomes red 0xFF, green 0x40, blue 0x20 and mask 0x80.
void ClearTo(PDibPicture* picture, DWORD colour) {
    picture->Clear(static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                   static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 24));
}
}  // namespace

CommonObjectPicture::CommonObjectPicture(CommonObjectEventManager* manager, int zOrder, int width, int height,
                                         int hasMask, DWORD colour)
    : CommonObjectObject(manager), m_bHasMask(hasMask != 0 ? 1 : 0), m_bOwnsPicture(true) {
    m_pPicture = new PDibPicture(24, width, height, 1, m_bHasMask);
    ClearTo(m_pPicture, colour);
    Show(zOrder);
}

CommonObjectPicture::CommonObjectPicture(CommonObjectEventManager* manager, int zOrder, PDibPicture* picture, bool owns,
                                         DWORD colour)
    : CommonObjectObject(manager), m_bOwnsPicture(owns), m_pPicture(picture) {
    if (m_pPicture == nullptr) return;
    m_bHasMask = m_pPicture->GetMaskHeader() != nullptr ? 1 : 0;
    // A picture handed in loses its former contents here, even when the caller keeps ownership.
    ClearTo(m_pPicture, colour);
    Show(zOrder);
}

CommonObjectPicture::~CommonObjectPicture() {
    // The object shows the picture: it goes first.
    KillObject();
    if (m_bOwnsPicture) delete m_pPicture;
}

void CommonObjectPicture::Show(int zOrder) {
    Page* page = GetCurrentPage();
    // Without a screen there is no object and the sizes are not taken over, although the picture
    // exists.
    if (page == nullptr || page->GetScreen() == nullptr) return;
    auto* object = new ActiveObject(page->GetScreen(), static_cast<short>(zOrder));
    InitObject(object);
    object->SetSequence(new FixedSequence(m_pPicture, object));
    object->MoveTo(CPoint32(0u), 0);
    m_nWidth = m_pPicture->GetXSize();
    m_nHeight = m_pPicture->GetYSize();
}

void CommonObjectPicture::Redraw() {
    if (m_pPicture != nullptr) m_pPicture->SetChanged();
}

void CommonObjectPicture::SetPixel(int x, int y, DWORD colour) {
    if (!Inside(x, y)) return;
    // Bytes lie in the blue, green, red order of a 24-bit DIB: 0x80FF4020 is stored as 20 40 FF.
    if (unsigned char* pixel = m_pPicture->GetDataRow(y, x)) {
        pixel[0] = static_cast<unsigned char>(colour);
        pixel[1] = static_cast<unsigned char>(colour >> 8);
        pixel[2] = static_cast<unsigned char>(colour >> 16);
    }
    if (m_bHasMask) {
        if (unsigned char* mask = m_pPicture->GetMaskRow(y, x)) *mask = static_cast<unsigned char>(colour >> 24);
    }
}

// Reverses SetPixel. Without a mask the top byte reads 0, so 0x80FF4020 comes back as 0x00FF4020.
// Outside the picture the answer is 0, the same as for black with mask 0.
DWORD CommonObjectPicture::GetPixel(int x, int y) {
    if (!Inside(x, y)) return 0;
    DWORD colour = 0;
    if (const unsigned char* pixel = m_pPicture->GetDataRow(y, x))
        colour = static_cast<DWORD>(pixel[0]) | static_cast<DWORD>(pixel[1]) << 8 | static_cast<DWORD>(pixel[2]) << 16;
    if (m_bHasMask) {
        if (const unsigned char* mask = m_pPicture->GetMaskRow(y, x)) colour |= static_cast<DWORD>(*mask) << 24;
    }
    return colour;
}

// The colour's top byte goes to Clear as the mask value.
void CommonObjectPicture::Fill(DWORD colour) {
    if (m_pPicture != nullptr) ClearTo(m_pPicture, colour);
}
