#pragma once
// FontProperty: the font of the text filter and of its settings page.  Each
// attribute carries its own validity flag, so a record can leave an
// attribute unspecified as well as give it a value; the weight has none.
// A plain value: it owns no memory and is copied member by member.  The
// class is exported by the filter server under its own name, and the text
// renderer reads it through TextRenderRequest::font.
#include <cstdint>

class FontProperty {
public:
    FontProperty() = default;
    // A copy of *other, a colour of -1 becoming 0.  With a null pointer the
    // owner sets every attribute through the setters right after.
    explicit FontProperty(const FontProperty* other);
    FontProperty(const FontProperty&) = default;
    FontProperty& operator=(const FontProperty&) = default;

    // Only a name that is not null, not empty and shorter than 64
    // characters is taken; otherwise nothing changes.
    void SetFontName(const char* name, bool valid);
    const char* GetFontName() const { return m_szFaceName; }
    bool IsValidFontName() const { return m_bFaceNameValid; }

    void SetPitchAndFamily(unsigned char value, bool valid);
    unsigned char GetPitchAndFamily() const { return m_nPitchAndFamily; }
    bool IsValidPitchAndFamily() const { return m_bPitchAndFamilyValid; }

    void SetCharSet(unsigned char value, bool valid);
    unsigned char GetCharSet() const { return m_nCharSet; }
    bool IsValidCharSet() const { return m_bCharSetValid; }

    // Only sizes 1 .. 288 are taken; otherwise nothing changes.
    void SetFontSize(int size, bool valid);
    int GetFontSize() const { return m_nSize; }
    bool IsValidFontSize() const { return m_bSizeValid; }

    // Red in bits 16-23, green in 8-15, blue in 0-7.
    void SetFontColor(long colour, bool valid);
    long GetFontColor() const { return m_nColour; }
    bool IsValidFontColor() const { return m_bColourValid; }

    // Also sets the weight: 700 when bold, else 400.
    void SetBold(bool bold, bool valid);
    bool IsBold() const { return m_bBold; }
    bool IsValidBold() const { return m_bBoldValid; }

    void SetItalic(bool italic, bool valid);
    bool IsItalic() const { return m_bItalic; }
    bool IsValidItalic() const { return m_bItalicValid; }

    void SetUnderline(bool underline, bool valid);
    bool IsUnderline() const { return m_bUnderline; }
    bool IsValidUnderline() const { return m_bUnderlineValid; }

    // Bold becomes weight > 550; no validity flag changes.
    void SetWeight(int weight);
    int GetWeight() const { return m_nWeight; }

    // Attribute by attribute, the validity flags agree and, where set, the
    // values; values behind a cleared flag and the weight do not count.
    bool operator==(const FontProperty& other) const;
    bool operator!=(const FontProperty& other) const { return !(*this == other); }

    static constexpr int kFaceNameSize = 64;
    static constexpr int kMaximumSize = 288;

private:
    // The fields in the record's order.  Zero until set, so that a record
    // built from a null pointer holds no indeterminate bytes.
    char m_szFaceName[kFaceNameSize] = {};
    bool m_bFaceNameValid = false;
    unsigned char m_nPitchAndFamily = 0;
    bool m_bPitchAndFamilyValid = false;
    unsigned char m_nCharSet = 0;
    bool m_bCharSetValid = false;
    int32_t m_nSize = 0;
    bool m_bSizeValid = false;
    int32_t m_nColour = 0;
    bool m_bColourValid = false;
    bool m_bBold = false;
    bool m_bBoldValid = false;
    bool m_bItalic = false;
    bool m_bItalicValid = false;
    bool m_bUnderline = false;
    bool m_bUnderlineValid = false;
    int32_t m_nWeight = 0;
};
