// A project's bubbles and their lines: fields and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"

#include <cstring>
#include <utility>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"

// Holds the project-wide description of a bubble and reads it back from the archive. A Bubble owns
// copies of its three names and its BubbleLine objects, while a line only points to a font that
// the project's font list owns. Storing a Bubble goes through StoreArchived, but a BubbleLine
// writes its fields itself. Fields are read by position, so loading has to follow the stored order
// exactly.
IMPLEMENT_SERIAL_VERSION(Bubble);
IMPLEMENT_SERIAL_VERSION(BubbleLine);
IMPLEMENT_SERIAL(Bubble, DObject, 1)
IMPLEMENT_SERIAL(BubbleLine, DObject, 1)

namespace {

constexpr short kBubbleVersion = 3;
constexpr short kBubbleOldest = 1;
// Three bubbles stored as version 2 carry three version words; stored as version 3 they carry one,
// before the first.
constexpr short kBubblePerObject = 2;
// The first version that names the bubble and its sequences.
constexpr short kBubbleNamed = 2;
constexpr short kLineVersion = 2;
constexpr short kLineOldest = 1;
constexpr short kLinePerObject = 1;
// The alignment of a line the archive makes before reading it.
constexpr int kCentred = 1;

}  // namespace

// ---- BubbleLine -----------------------------------------------------------------

BubbleLine::BubbleLine() : m_Alignment(static_cast<TextObjectNS::Alignment>(kCentred)) {}

BubbleLine::BubbleLine(Font* font, short x, short y, TextObjectNS::Alignment alignment, short maxWidth)
    : m_pFont(font), m_sXOffset(x), m_sYOffset(y), m_Alignment(alignment), m_sMaxWidth(maxWidth) {}

void BubbleLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionBubbleLine, kLineVersion);
        ar.WriteObject(m_pFont);
        ar << m_sXOffset << m_sYOffset << static_cast<short>(m_Alignment) << m_sMaxWidth;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionBubbleLine, kLinePerObject, kLineOldest, kLineVersion);
    // The project's font list owns the font.
    m_pFont = static_cast<Font*>(ar.ReadReferenceObject(RUNTIME_CLASS(Font)));
    // The archive holds 16 bits while the enumeration is an int, so the value passes through a
    // short.
    short alignment = 0;
    ar >> m_sXOffset >> m_sYOffset >> alignment >> m_sMaxWidth;
    m_Alignment = static_cast<TextObjectNS::Alignment>(alignment);
}

// ---- Bubble ---------------------------------------------------------------------

Bubble::Bubble(const char* name, const char* sequence, const char* toDieSequence, int32_t textDelay)
    : m_pName(dyna_names::Copy(name)),
      m_pSequence(dyna_names::Copy(sequence)),
      m_pToDieSequence(dyna_names::Copy(toDieSequence)),
      m_lTextDelay(textDelay) {}

Bubble::~Bubble() {
    KillLines();
    DObject::Kill(m_pName);
    DObject::Kill(m_pSequence);
    DObject::Kill(m_pToDieSequence);
}

void Bubble::KillLines() {
    while (!m_Lines.IsEmpty()) DObject::Kill(static_cast<BubbleLine*>(m_Lines.RemoveHead()));
}

// A null argument matches nothing, but "" matches a bubble without a name, because the comparison
// uses the text form of the name.
int Bubble::IsNamed(const char* name) const {
    return name != nullptr && std::strcmp(dyna_names::Text(m_pName), name) == 0;
}
const char* Bubble::GetName() const { return dyna_names::Text(m_pName); }
const char* Bubble::GetSequenceName() const { return dyna_names::Text(m_pSequence); }
const char* Bubble::GetToDieSequenceName() const { return dyna_names::Text(m_pToDieSequence); }

// Null is left out because the stored list ends with a null object: a null in the middle would end
// loading early and leave the remaining lines unread.
void Bubble::AddLine(BubbleLine* line) {
    if (line != nullptr) m_Lines.AddTail(line);
}

void Bubble::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionBubble, kBubbleVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionBubble, kBubblePerObject, kBubbleOldest, kBubbleVersion);
    // Version 1 begins with the text delay, so the names keep what they had, null in a bubble the
    // archive has just made.
    if (version >= kBubbleNamed) {
        dyna_names::LoadName(ar, m_pName);
        dyna_names::LoadName(ar, m_pSequence);
        dyna_names::LoadName(ar, m_pToDieSequence);
    }
    ar >> m_lTextDelay;
    // Old lines go first, or the loaded ones would be added behind them.
    KillLines();
    while (CObject* line = ar.ReadOwnedObject(RUNTIME_CLASS(BubbleLine))) m_Lines.AddTail(line);
}
