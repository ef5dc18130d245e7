// Text fields and their pictures: lookup by width and the archive form.
#include "VodororDLL/richtext/TextField.h"

#include <cstring>

#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/StringPool.h"

IMPLEMENT_SERIAL(TextFieldField, DObject, 1)
IMPLEMENT_SERIAL_VERSION(TextFieldField);
IMPLEMENT_SERIAL(TextField, DObject, 1)
IMPLEMENT_SERIAL_VERSION(TextField);

namespace {

// The version is written once per archive, before the first object.
constexpr short kTextFieldPerObjectVersionLimit = 0;
constexpr short kFieldVersion = 2;
constexpr short kOldestFieldVersion = 1;
constexpr short kTextFieldVersion = 3;
constexpr short kOldestTextFieldVersion = 2;

}  // namespace

// ---- TextFieldField ----------------------------------------------------------

TextFieldField::TextFieldField(ObjectPicture* picture, short minimum, short maximum)
    : m_pPicture(picture), m_sMinimum(minimum), m_sMaximum(maximum) {}

TextFieldField::~TextFieldField() = default;

// A field with the default bounds 0 and 0 holds width 0 alone; with the minimum above the maximum
// it holds none.
bool TextFieldField::IsForSize(int width) { return m_sMinimum <= width && width <= m_sMaximum; }

void TextFieldField::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Where kStoresArchives is false, nothing is written, not even the version.
        if constexpr (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionTextFieldField, kFieldVersion);
        // Loading reads in this same order: picture, minimum, maximum.
        ar.WriteObject(m_pPicture);
        ar << m_sMinimum << m_sMaximum;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionTextFieldField, kTextFieldPerObjectVersionLimit, kOldestFieldVersion,
                            kFieldVersion);
    // The picture belongs to a base object of the archive.
    m_pPicture = static_cast<ObjectPicture*>(ar.ReadReferenceObject(RUNTIME_CLASS(ObjectPicture)));
    ar >> m_sMinimum >> m_sMaximum;
}

// ---- TextField ---------------------------------------------------------------

TextField::TextField(const char* name, short offsetX, short offsetY, TextObjectNS::Alignment alignment)
    : m_pName(name != nullptr ? new CObString(name) : nullptr),
      m_sOffsetX(offsetX),
      m_sOffsetY(offsetY),
      m_Alignment(alignment) {}

// Each field leaves the list before it is killed, so the list holds no dead pointer.
TextField::~TextField() {
    while (!m_Fields.IsEmpty()) static_cast<TextFieldField*>(m_Fields.RemoveHead())->Kill();
    DObject::Kill(m_pName);
}

// The field must not be null: Search calls through each entry, and a null in the archive ends the
// field list.
void TextField::AddTextFieldField(TextFieldField* field) { m_Fields.AddTail(field); }

// The first match wins, so the order of adding decides between overlapping classes: with 0 to 50
// added before 40 to 90, width 45 finds the first.
TextFieldField* TextField::Search(bool (TextFieldField::*predicate)(int), int argument) {
    for (POSITION pos = m_Fields.GetHeadPosition(); pos != nullptr;) {
        auto* field = static_cast<TextFieldField*>(m_Fields.GetNext(pos));
        if ((field->*predicate)(argument)) return field;
    }
    return nullptr;
}

// Null may also mean that the matching field has no picture.
ObjectPicture* TextField::GetTextFieldField(int width) {
    const TextFieldField* field = Search(&TextFieldField::IsForSize, width);
    return field != nullptr ? field->GetPicture() : nullptr;
}

bool TextField::IsNamed(const char* name) const {
    return name != nullptr && std::strcmp(name, GetTextFieldName()) == 0;
}

// The pointer goes into the name itself and lasts until Serialize replaces the name or the text
// field dies.
const char* TextField::GetTextFieldName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

// Loading appends to m_Fields and stops at the null that Store writes last, so it expects an empty
// list.
void TextField::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionTextField, kTextFieldVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionTextField, kTextFieldPerObjectVersionLimit, kOldestTextFieldVersion,
                            kTextFieldVersion);
    // The new name is read before the old one is freed, so m_pName stays valid if the read throws.
    CObString* name = StringPool::LoadOwnedName(ar);
    DObject::Kill(m_pName);
    m_pName = name;
    ar >> m_sOffsetX >> m_sOffsetY;
    // The alignment is not archived.
    m_Alignment = TextObjectNS::Centre;
    while (CObject* field = ar.ReadOwnedObject(RUNTIME_CLASS(TextFieldField))) m_Fields.AddTail(field);
}
