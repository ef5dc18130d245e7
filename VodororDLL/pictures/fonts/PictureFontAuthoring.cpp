// The authoring build's half of PictureFont.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/pictures/fonts/PictureFont.h"

#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/project/StringPool.h"

void Font::Store(CArchive& ar) {
    ar << m_sAscent << m_sDescent << m_sLineSpacing << static_cast<BYTE>(m_bSubPixel ? 1 : 0) << m_sUpperCase;
    for (int i = 0; i < LetterCount(); ++i) {
        if (IsStoredLetter(i)) ar.WriteObject(m_ppLetters ? m_ppLetters[i] : nullptr);
    }
    if (StringPool* pool = StringPool::OfCurrentProject()) {
        pool->Store(ar, m_pName || m_pszPoolName ? GetFontName() : nullptr);
        return;
    }
    // A name read from a string pool becomes an object of its own here.
    if (!m_pName && m_pszPoolName) m_pName = new CObString(m_pszPoolName);
    ar.WriteObject(m_pName);
}
