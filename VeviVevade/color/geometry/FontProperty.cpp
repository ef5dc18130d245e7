/*
 * Holds the setters and the comparison of a font record whose attributes are stored next to a flag
 * saying whether they count. A setter writes value and flag together, and those that check their
 * input leave both as they were when they reject it. Bold and weight are two views of one
 * property, so setting either one also rewrites the other.
 */
#include "VeviVevade/color/geometry/FontProperty.h"

#include <cstring>

FontProperty::FontProperty(const FontProperty* other) {
    if (other == nullptr) return;
    *this = *other;
    if (m_nColour == -1) m_nColour = 0;
}

void FontProperty::SetFontName(const char* name, bool valid) {
    if (name == nullptr) return;
    const std::size_t length = std::strlen(name);
    // The limit leaves room for the terminating zero in the 64-byte array: 63 characters is the
    // longest name taken.
    if (length == 0 || length >= kFaceNameSize) return;
    std::memcpy(m_szFaceName, name, length + 1);
    m_bFaceNameValid = valid;
}

void FontProperty::SetPitchAndFamily(unsigned char value, bool valid) {
    m_nPitchAndFamily = value;
    m_bPitchAndFamilyValid = valid;
}

void FontProperty::SetCharSet(unsigned char value, bool valid) {
    m_nCharSet = value;
    m_bCharSetValid = valid;
}

void FontProperty::SetFontSize(int size, bool valid) {
    if (size <= 0 || size > kMaximumSize) return;
    m_nSize = size;
    m_bSizeValid = valid;
}

void FontProperty::SetFontColor(long colour, bool valid) {
    m_nColour = static_cast<int32_t>(colour);
    m_bColourValid = valid;
}

void FontProperty::SetBold(bool bold, bool valid) {
    m_bBold = bold;
    m_bBoldValid = valid;
    // 700 and 400 lie on either side of the 550 threshold in SetWeight, so passing the resulting
    // weight back there gives the same bold state.
    m_nWeight = bold ? 700 : 400;
}

void FontProperty::SetItalic(bool italic, bool valid) {
    m_bItalic = italic;
    m_bItalicValid = valid;
}

void FontProperty::SetUnderline(bool underline, bool valid) {
    m_bUnderline = underline;
    m_bUnderlineValid = valid;
}

void FontProperty::SetWeight(int weight) {
    m_nWeight = weight;
    m_bBold = weight > 550;
}

namespace {

// Equal flags and, where set, equal values.
template <class Value>
bool SameAttribute(bool valid1, const Value& value1, bool valid2, const Value& value2) {
    if (valid1 != valid2) return false;
    return !valid1 || value1 == value2;
}

}  // namespace

// The name is compared only up to its terminator, because a short name set over a longer one
// leaves old bytes behind it in the array.
bool FontProperty::operator==(const FontProperty& other) const {
    return SameAttribute(m_bPitchAndFamilyValid, m_nPitchAndFamily, other.m_bPitchAndFamilyValid,
                         other.m_nPitchAndFamily) &&
           SameAttribute(m_bCharSetValid, m_nCharSet, other.m_bCharSetValid, other.m_nCharSet) &&
           SameAttribute(m_bSizeValid, m_nSize, other.m_bSizeValid, other.m_nSize) &&
           SameAttribute(m_bColourValid, m_nColour, other.m_bColourValid, other.m_nColour) &&
           SameAttribute(m_bBoldValid, m_bBold, other.m_bBoldValid, other.m_bBold) &&
           SameAttribute(m_bItalicValid, m_bItalic, other.m_bItalicValid, other.m_bItalic) &&
           SameAttribute(m_bUnderlineValid, m_bUnderline, other.m_bUnderlineValid, other.m_bUnderline) &&
           m_bFaceNameValid == other.m_bFaceNameValid &&
           (!m_bFaceNameValid || std::strcmp(m_szFaceName, other.m_szFaceName) == 0);
}
