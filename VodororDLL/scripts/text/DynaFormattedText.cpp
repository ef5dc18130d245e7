// Formatted-text declarations: their picture on a page, the texts given to
// it, and their archive form.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"

#include <cstring>
#include <utility>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

// Shows a declared rich text on a page and loads the declaration from an archive. SetText is the
// usual way in: it asks the page for the picture kept under the declaration's name, has Activate
// make and register one when there is none, and passes the text on. MakeObject supplies the screen
// object that carries the picture. The declaration holds no pointer to its picture, so the name is
// the only link between them here.
IMPLEMENT_SERIAL_VERSION(DynaFormattedText);
IMPLEMENT_SERIAL(DynaFormattedText, DObject, 1)

namespace {

constexpr short kDynaFormattedTextVersion = 3;
constexpr short kDynaFormattedTextOldest = 1;
constexpr short kDynaFormattedTextPerObject = 1;

// The layout height given with the width: the picture takes the laid-out
// height in its place.
constexpr int32_t kLayoutHeight = 1000;
// US English.
constexpr int kLanguage = 0x409;

}  // namespace

DynaFormattedText::DynaFormattedText(const char* name) {
    if (name != nullptr) m_pName = new CObString(name);
}

DynaFormattedText::~DynaFormattedText() {
    // The name is the declaration's own string and goes outright, while the other three may belong
    // to the project, so they go through KillHeld.
    DObject::Kill(m_pName);
    SimpString::KillHeld(m_pGroupName);
    SimpString::KillHeld(m_pRelativeName);
    SimpString::KillHeld(m_pFontName);
}

const char* DynaFormattedText::GetTextName() const {
    return m_pName != nullptr ? static_cast<const char*>(*m_pName) : "";
}

int DynaFormattedText::IsNamed(const char* name) const {
    // An unnamed declaration matches nothing, not even "", although GetTextName returns "" for it.
    // The comparison is case-sensitive.
    return name != nullptr && m_pName != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

void DynaFormattedText::SetGroupName(SimpString* group) { Replace(m_pGroupName, group); }
void DynaFormattedText::SetRelativeName(SimpString* relative) { Replace(m_pRelativeName, relative); }
void DynaFormattedText::SetFontName(SimpString* name) { Replace(m_pFontName, name); }

void DynaFormattedText::SetPos(long x, long y) {
    m_nX = static_cast<LONG>(x);
    m_nY = static_cast<LONG>(y);
}

void DynaFormattedText::SetColor(BYTE red, BYTE green, BYTE blue) {
    // Byte 0 is the reserved one and stays as loaded, so Store writes it back unchanged.
    m_Color[1] = red;
    m_Color[2] = green;
    m_Color[3] = blue;
}

void DynaFormattedText::GetColor(BYTE& red, BYTE& green, BYTE& blue) const {
    red = m_Color[1];
    green = m_Color[2];
    blue = m_Color[3];
}

// ---- On a page -------------------------------------------------------------------

ActiveObject* DynaFormattedText::MakeObject(Page* page, FormattedTextPicture* picture, bool relative) {
    // Activate does not check for this null and still registers the picture; SetText tries again
    // when the picture has no active object.
    if (page->GetScreen() == nullptr) return nullptr;
    ActiveObject* other = nullptr;
    if (relative && m_pRelativeName != nullptr) {
        const CString name = SimpString::Char(m_pRelativeName, page, nullptr);
        // An object of that name wins over a button. If neither is found, other stays null and x,
        // y are used as an absolute position.
        other = page->GetAO(name);
        if (other == nullptr) {
            if (OnButton* button = page->GetOnButton(name)) other = button->GetCurrentActObj();
        }
    }
    auto* object = new ActiveObject(page->GetScreen(), m_sZOrder);
    if (other != nullptr) {
        object->SetPath(new RelativePath(m_nX, m_nY, other));
    } else {
        object->SetPath(new ImmediatePath(m_nX, m_nY));
    }
    // The sequence needs the object, so it can only be set once the object exists. The link back
    // from the picture is what SetText tests later.
    object->SetSequence(new FixedSequence(picture, object));
    picture->SetActiveObject(object);
    return object;
}

FormattedTextPicture* DynaFormattedText::Activate(Page* page) {
    if (page == nullptr) return nullptr;
    auto* picture = new FormattedTextPicture(page->GetFormattedTextApplication(this));
    picture->SetAlign(m_VAlign);
    picture->SetOrigSize(m_sMaxWidth, kLayoutHeight);
    MakeObject(page, picture, false);
    // Without this registration FindFormattedText would miss the picture, and every SetText would
    // make another.
    page->AddFormattedText(GetTextName(), picture);
    return picture;
}

void DynaFormattedText::SetText(Page* page, const char* text) {
    if (page == nullptr) return;
    FormattedTextPicture* picture = page->FindFormattedText(GetTextName());
    if (picture == nullptr) {
        picture = Activate(page);
    } else if (picture->GetActiveObject() == nullptr) {
        MakeObject(page, picture, true);
    }
    // Set on each call, so a width or wrap changed since the last text takes effect.
    picture->SetOrigSize(m_sMaxWidth, kLayoutHeight);
    picture->SetNoWrap(m_bNoWrap);
    if (m_bRTF) {
        picture->SetText(text, true, nullptr, -1);
        return;
    }
    // The rich text's colours are 0x00RRGGBB words.
    const unsigned long color = static_cast<unsigned long>(m_Color[1]) << 16 |
                                static_cast<unsigned long>(m_Color[2]) << 8 | m_Color[3];
    const CString face = SimpString::Char(m_pFontName, page, nullptr);
    // Red 255, green 128, blue 0 arrives here as the colour 0xFF8000.
    const FormattedText::Font font(m_nSize, face, color, m_bBold, m_bItalic, m_bUnderline, m_bStrikeout, nullptr,
                                   WyString(""), WyString(""), kLanguage, false, false, 0);
    picture->SetText(text, font, nullptr);
}

// ---- Archive ---------------------------------------------------------------------

void DynaFormattedText::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaFormattedText, kDynaFormattedTextVersion, *this);
        return;
    }
    // The reads below must keep the exact order and widths of Store. A version 2 record starts at
    // the relative name, a version 1 record at the colour; skipped fields keep their current
    // values.
    const short version = SerialInit::LoadVersion(ar, sm_versionDynaFormattedText, kDynaFormattedTextPerObject,
                                                  kDynaFormattedTextOldest, kDynaFormattedTextVersion);
    BYTE flag = 0;
    if (version >= 3) {
        ar >> flag;
        m_bNoWrap = flag != 0;
    }
    if (version >= 2) SetRelativeName(SimpString::LoadHeld(ar));
    ar >> m_Color[0] >> m_Color[1] >> m_Color[2] >> m_Color[3];
    ar >> m_sMaxWidth;
    SetGroupName(SimpString::LoadHeld(ar));
    ar >> m_sZOrder;
    // The new name is loaded and put in place before the old one is deleted, so m_pName never
    // points to a dead string.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    ar >> m_nX >> m_nY;
    SetFontName(SimpString::LoadHeld(ar));
    // Both alignments are 16-bit in the archive, so they pass through a short instead of being
    // read straight into the enums.
    short align = 0;
    ar >> align;
    m_VAlign = static_cast<FormattedTextPicture::Align>(align);
    ar >> align;
    m_HAlign = static_cast<TextObjectNS::Alignment>(align);
    ar >> flag;
    m_bBold = flag != 0;
    ar >> flag;
    m_bItalic = flag != 0;
    ar >> flag;
    m_bUnderline = flag != 0;
    ar >> flag;
    m_bStrikeout = flag != 0;
    ar >> m_nSize;
    ar >> flag;
    m_bRTF = flag != 0;
}
