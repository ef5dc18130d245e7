#pragma once
// The archived string object: a CString that is also a DObject, so that the
// engine's archived objects can hold their names as objects of the archive.
//
// Archive form: the class's version word (current 2; an archive written at
// version 1 carries it before every CObString, accepted 1..2) and then the
// text as a CString.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/DObject.h"

class CObString : public DObject, public CString {
    DECLARE_SERIAL(CObString)
public:
    CObString() = default;
    CObString(const CString& text) : CString(text) {}
    CObString(CString&& text) noexcept : CString(std::move(text)) {}
    CObString(const CObString& other) = default;
    CObString(CObString&& other) noexcept = default;
    CObString(char ch, int repeat = 1) : CString(ch, repeat) {}
    CObString(LPCSTR text) : CString(text) {}
    CObString(LPCSTR text, int length) : CString(text, length) {}
    ~CObString() override = default;

    // Reads a name string that the reader owns: null or a new object; a
    // reference to an object already in the archive is CArchiveException
    // badIndex, so no name gets two owners.
    static CObString* ReadOwned(CArchive& ar);

    CObString& operator=(const CObString& other) = default;
    CObString& operator=(CObString&& other) noexcept = default;
    CObString& operator=(const CString& text);
    CObString& operator=(char ch);
    CObString& operator=(LPCSTR text);
    CObString& operator=(const unsigned short* text);  // 16-bit text, converted to Windows-1252
    CObString& operator=(const unsigned char* text);

    CObString& operator+=(const CString& text);
    CObString& operator+=(char ch);
    CObString& operator+=(LPCSTR text);

    CObString Mid(int first) const { return CString::Mid(first); }
    CObString Mid(int first, int count) const { return CString::Mid(first, count); }
    CObString Left(int count) const { return CString::Left(count); }
    CObString Right(int count) const { return CString::Right(count); }
    CObString SpanIncluding(LPCSTR charSet) const { return CString::SpanIncluding(charSet); }
    CObString SpanExcluding(LPCSTR charSet) const { return CString::SpanExcluding(charSet); }

    friend CObString operator+(const CObString& a, const CObString& b);
    friend CObString operator+(const CObString& a, LPCSTR b);
    friend CObString operator+(LPCSTR a, const CObString& b);
    friend CObString operator+(const CObString& a, char ch);

    void Serialize(CArchive& ar) override;
    void Dump(CDumpContext& dc) const override;

    static short sm_versionCObString;
};
