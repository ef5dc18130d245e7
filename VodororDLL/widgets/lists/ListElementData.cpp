/*
 * Decides which of two list elements goes first, and finds the click mask that belongs to an
 * element. The kinds put their own tests before a shared text comparison: the standard kind looks
 * at icons, the directory kind at its flag, and the tree kind takes over the directory order. The
 * class of the element asked decides which rule applies, not the class of the one it is compared
 * with.
 */
#include "VodororDLL/widgets/lists/ListElementData.h"

#include "Sources/StringFunctions.h"
#include "VodororDLL/widgets/base/CommonObject.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"

namespace {

// Case-blind comparison of two icon names, ASCII letters only (the
// runtime's _stricmp in the C locale): the difference of the first pair of
// lower-cased bytes that differ.
int IconNameCompare(const char* a, const char* b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        // Going through unsigned char makes bytes above 127 compare as positive numbers. "Abc"
        // against "abd" passes two equal pairs and gives 99 - 100 = -1.
        const int ca = static_cast<unsigned char>(AsciiToLower(static_cast<char>(*pa)));
        const int cb = static_cast<unsigned char>(AsciiToLower(static_cast<char>(*pb)));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

}  // namespace

ListElementData::ListElementData(const char* text, const char* iconName, bool marked)
    : m_Text(text != nullptr ? text : ""), m_IconName(iconName != nullptr ? iconName : ""), m_bMarked(marked) {}

ListElementData::~ListElementData() = default;

bool ListElementData::TextIsLess(const ListElementData* other) const {
    // A tie counts as less, so two equal texts are each less than the other. This is not the
    // strict order that std::sort requires.
    return WYstrilexcmp(m_Text, other->m_Text) <= 0;
}

bool ListElementData::IsLess(ListElementData* other) { return TextIsLess(other); }

ICommonObject* ListElementData::GetMask() const {
    if (m_lMaskID == 0) return nullptr;
    // Only the id is stored, so the widget is looked up on each call; the type test refuses an id
    // that belongs to another kind of object.
    CommonObjectBase* object = CommonObjectBase::FindObjectByID(m_lMaskID);
    if (object == nullptr || !object->IsObjectType(CommonObjectBase::kMask)) return nullptr;
    return static_cast<ICommonObject*>(object->CastIfCommonObject());
}

ListElementStandardData::ListElementStandardData(const char* text, const char* iconName, LONG info,
                                                 bool doubleClickEvents, bool dragDropEvents)
    : ListElementData(text, iconName, false),
      m_lInfo(info),
      m_bDoubleClickEvents(doubleClickEvents),
      m_bDragDropEvents(dragDropEvents) {}

bool ListElementStandardData::IsLess(ListElementData* other) {
    if (HasIcon()) {
        if (!other->HasIcon()) return true;
        const int byIcon = IconNameCompare(GetIconName(), other->GetIconName());
        if (byIcon != 0) return byIcon < 0;
    } else if (other->HasIcon()) {
        // Elements with icons stay in front whichever is inserted last.
        return false;
    }
    return TextIsLess(other);
}

ListElementDirData::ListElementDirData(bool directory, const char* text, const char* iconName, LONG info,
                                       bool doubleClickEvents, bool dragDropEvents)
    : ListElementStandardData(text, iconName, info, doubleClickEvents, dragDropEvents), m_bDirectory(directory) {}

bool ListElementDirData::IsLess(ListElementData* other) {
    // An element of another kind in the chain counts as no directory.
    const auto* dir = dynamic_cast<const ListElementDirData*>(other);
    const bool otherIsDir = dir != nullptr && dir->m_bDirectory;
    // Icons have no say here, because the standard kind's rule is bypassed. When the flags differ,
    // this element goes first exactly when it is the directory.
    if (m_bDirectory == otherIsDir) return TextIsLess(other);
    return m_bDirectory;
}

ListElementTreeViewData::ListElementTreeViewData(ListElementTreeViewData* parent, bool hasChildren, bool directory,
                                                 const char* text, const char* iconName, LONG info,
                                                 bool doubleClickEvents, bool dragDropEvents)
    : ListElementDirData(directory, text, iconName, info, doubleClickEvents, dragDropEvents),
      m_pParent(parent),
      m_iLevel(parent != nullptr ? parent->GetLevel() + 1 : 0),
      m_bHasChildren(hasChildren) {}
