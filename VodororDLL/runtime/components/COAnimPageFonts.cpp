// The component object's face of the project's fonts (IAnimEnumFonts): the
// fonts that have a picture of 'X', with the size of that picture.
#include <cstring>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimEnumFonts::Reset() {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    Project* project = m_pPage->GetProject();
    m_pFonts = project != nullptr ? project->GetFontListPtr() : nullptr;
    m_Position = m_pFonts != nullptr ? m_pFonts->GetHeadPosition() : nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimEnumFonts::Next(ULONG count, ANIMENUMFONTITEM* items, ULONG* fetched) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    ULONG filled = 0;
    if (m_pFonts != nullptr && items != nullptr) {
        while (count > 0 && m_Position != nullptr) {
            auto* font = static_cast<Font*>(m_pFonts->GetNext(m_Position));
            if (font == nullptr) break;
            const ObjectPicture* letter = font->GetLetter('X', 0);
            if (letter == nullptr) continue;
            ANIMENUMFONTITEM& item = items[filled];
            // Names longer than the record are cut, always terminated.
            const char* name = font->GetFontName();
            std::strncpy(item.name, name != nullptr ? name : "", sizeof item.name - 1);
            item.name[sizeof item.name - 1] = '\0';
            item.zero[0] = item.zero[1] = item.zero[2] = 0;
            item.width = letter->GetXSize();
            item.height = letter->GetYSize();
            ++filled;
            --count;
        }
    }
    if (fetched != nullptr) *fetched = filled;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimEnumFonts::Skip(ULONG count) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    if (m_pFonts == nullptr) return S_OK;
    while (count > 0 && m_Position != nullptr) {
        if (m_pFonts->GetNext(m_Position) == nullptr) break;
        --count;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimEnumFonts::Clone(IAnimEnumFonts** copy) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // No copy is made: saying S_OK without one would report a failure as a
    // success.
    if (copy != nullptr) *copy = nullptr;
    return E_NOTIMPL;
}
