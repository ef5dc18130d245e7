// Text-field declarations: starting them on a page, showing their texts,
// their script text and their archive form.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/text/DynaText.h"

#include <cstring>
#include <utility>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"

// Keeps a named text's settings and applies them to the page's text object. Start creates that
// object, and SetText calls Start by itself when the page has none of that name, so callers need
// not start a text first. The two meet only through the name: no pointer to the object is kept
// here, and it is looked up on the page each time. Serialize fills the same settings from an
// archive.
IMPLEMENT_SERIAL_VERSION(DynaText);
IMPLEMENT_SERIAL(DynaText, DObject, 1)

namespace {

constexpr short kDynaTextVersion = 14;
constexpr short kDynaTextOldest = 8;
// Versions up to this one have their word before every text. The oldest accepted version is 8, so
// in an accepted archive the word is read once.
constexpr short kDynaTextPerObject = 6;

// The size of the one-colour picture seen through the letters of a text
// with a colour: larger than any text.
constexpr int32_t kForegroundSize = 10000;

}  // namespace

DynaText::DynaText(const char* name) {
    if (name != nullptr) m_pName = new CObString(name);
}

DynaText::~DynaText() {
    // The font and the text field are left alone, because the project owns them.
    DObject::Kill(m_pName);
    SimpString::KillHeld(m_pGroupName);
    SimpString::KillHeld(m_pFormatString);
    SimpString::KillHeld(m_pRelativeName);
}

const char* DynaText::GetTextName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

// Exact and case-sensitive. A text without a name matches nothing, not even "", although
// GetTextName answers "" for it.
int DynaText::IsNamed(const char* name) const {
    return name != nullptr && m_pName != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

void DynaText::SetGroupName(SimpString* group) { Replace(m_pGroupName, group); }

CString DynaText::GetGroupName(Page* page) const { return SimpString::Char(m_pGroupName, page, nullptr); }

void DynaText::SetFormatString(SimpString* format) { Replace(m_pFormatString, format); }

CString DynaText::GetFormatString(Page* page) const { return SimpString::Char(m_pFormatString, page, nullptr); }

void DynaText::SetRelativeName(SimpString* relative) { Replace(m_pRelativeName, relative); }

CString DynaText::GetRelativeName(Page* page) const { return SimpString::Char(m_pRelativeName, page, nullptr); }

void DynaText::SetPos(long x, long y) {
    m_lX = static_cast<LONG>(x);
    m_lY = static_cast<LONG>(y);
}

void DynaText::SetColor(bool hasColor, unsigned char red, unsigned char green, unsigned char blue) {
    m_bHasColor = hasColor;
    m_Color[0] = red;
    m_Color[1] = green;
    m_Color[2] = blue;
}

bool DynaText::GetColor(unsigned char& red, unsigned char& green, unsigned char& blue) const {
    if (m_bHasColor) {
        red = m_Color[0];
        green = m_Color[1];
        blue = m_Color[2];
    }
    return m_bHasColor;
}

// ---- On a page -------------------------------------------------------------------

void DynaText::Start(Page* page) {
    if (page == nullptr) return;
    // The names are rendered at each start, so they take the values that hold for this page at
    // that moment.
    const CString format = GetFormatString(page);
    const CString group = GetGroupName(page);
    TextObject* object = page->AddText(this, GetTextName(), m_pFont, m_pTextField, m_lX, m_lY, m_Alignment, nullptr,
                                       m_sZOrder, group, format);
    // AddText can give no object; the limits, colour and rotation then have nowhere to go.
    if (object == nullptr) return;
    object->SetMultilineParms(m_sMaxWidth, m_sMaxLines, m_sLineSpacing);
    if (m_bHasColor) {
        // The letters get their colour from a one-colour picture, not from the font. Without a
        // colour the object keeps the foreground it was created with.
        object->SetForegroundPicture(
            new UniPicture(kForegroundSize, kForegroundSize, m_Color[0], m_Color[1], m_Color[2], 0), true);
    }
    object->SetDirection(m_lRotate);
}

void DynaText::SetText(Page* page, const char* text) {
    if (page == nullptr) return;
    TextObject* object = page->FindTextA(GetTextName());
    if (object == nullptr) {
        Start(page);
        // Start returns nothing and may have failed, so the page is asked again before the object
        // is used.
        object = page->FindTextA(GetTextName());
        if (object == nullptr) return;
    }
    // Position and alignment go along with each text, so a SetPos made after the start takes
    // effect here.
    object->SetText(text, m_lX, m_lY, m_Alignment);
    page->SetTextText(GetTextName(), text);
    if (m_pRelativeName == nullptr) return;

    // The text follows the object of that name, else the object showing the
    // button of that name, at the offset where it stands now.
    const CString relative = GetRelativeName(page);
    ActiveObject* other = page->GetAO(relative);
    if (other == nullptr) {
        // A button stands for whichever object it shows at this moment. The path is tied to that
        // object, not to the button.
        if (OnButton* button = page->GetOnButton(relative)) other = button->GetCurrentActObj();
    }
    ActiveObject* own = object->GetActiveObject();
    // A text that names itself would get a path relative to itself, so it is left where it is.
    if (other == nullptr || own == nullptr || other == own) return;
    // Taken after the text was set, so it is the place of the new text. A path starting at (30,
    // 12) keeps the text 30, 12 from the other object; without a path the default point is used.
    const CPoint32 offset = own->GetPath() != nullptr ? own->GetPath()->PositionAt(0) : CPoint32();
    own->SetPath(new RelativePath(offset.x, offset.y, other));
}

// ---- Script text -----------------------------------------------------------------

// ---- Archive ---------------------------------------------------------------------

void DynaText::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaText, kDynaTextVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaText, kDynaTextPerObject, kDynaTextOldest, kDynaTextVersion);
    // Newer fields stand in front of older ones, so these tests must stay in falling order. A
    // version 10 record starts with the format string, and the fields skipped before it keep their
    // values.
    if (version >= 14) SetRelativeName(SimpString::LoadHeld(ar));
    if (version >= 13) ar >> m_lRotate;
    if (version >= 12) {
        DWORD color = 0;
        ar >> color;
        // The lowest byte is the flag and the colours follow upwards: 0x0000FF01 means a colour is
        // set, with red 255, green 0 and blue 0.
        SetColor((color & 0xFF) != 0, static_cast<unsigned char>(color >> 8), static_cast<unsigned char>(color >> 16),
                 static_cast<unsigned char>(color >> 24));
    }
    if (version >= 11) ar >> m_sMaxWidth >> m_sMaxLines >> m_sLineSpacing;
    if (version >= 10) SetFormatString(SimpString::LoadHeld(ar));
    if (version >= 9) SetGroupName(SimpString::LoadHeld(ar));
    ar >> m_sZOrder;
    // The old name is dropped only after the new one has loaded, so an exception leaves the text
    // with its old name.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    // The project's lists own the font and the text field; they come later
    // in the project's archive.
    m_pFont = static_cast<Font*>(ar.ReadReferenceObject(RUNTIME_CLASS(Font)));
    // Only the reference is taken. The object itself may not have been read yet, so nothing here
    // may look inside it.
    m_pTextField = static_cast<TextField*>(ar.ReadReferenceObject(RUNTIME_CLASS(TextField)));
    ar >> m_lX >> m_lY;
    // The archive has 16 bits for the alignment whatever the size of the enum, hence the detour
    // through a short. The value is not checked.
    short alignment = 0;
    ar >> alignment;
    m_Alignment = static_cast<TextObjectNS::Alignment>(alignment);
}
