#pragma once
// MFC's 8-bit string.  Text is Windows-1252; comparisons are in unsigned
// byte order and case rules are ASCII only (the C locale), as the Windows
// runtime's are there.  Each string owns its buffer (no sharing between
// strings).  Positions and lengths are ints, as in MFC.
#include <cstdarg>
#include <string_view>

#include "Platform/win32/WinTypes.h"

class CString {
public:
    CString() noexcept;
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    CString(char ch, int nRepeat = 1);
    CString(LPCSTR lpsz);                      // null is the empty text
    CString(LPCSTR lpch, int nLength);         // nLength bytes as they are
    CString(const unsigned char* psz);
    CString(const unsigned short* lpsz);       // 16-bit text, converted to Windows-1252 ('?' where it has no byte)
    ~CString();

    int GetLength() const { return m_nDataLength; }
    BOOL IsEmpty() const { return m_nDataLength == 0; }
    void Empty();  // gives the buffer up

    // No bounds checks, as in MFC: the index must lie in the text.
    char GetAt(int nIndex) const { return m_pchData[nIndex]; }
    char operator[](int nIndex) const { return m_pchData[nIndex]; }
    void SetAt(int nIndex, char ch) { m_pchData[nIndex] = ch; }
    operator LPCSTR() const { return m_pchData; }

    CString& operator=(const CString& stringSrc);
    CString& operator=(CString&& stringSrc) noexcept;
    CString& operator=(char ch);
    CString& operator=(LPCSTR lpsz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(const unsigned short* lpsz);

    CString& operator+=(const CString& string);
    CString& operator+=(char ch);
    CString& operator+=(LPCSTR lpsz);

    friend CString operator+(const CString& string1, const CString& string2);
    friend CString operator+(const CString& string, char ch);
    friend CString operator+(char ch, const CString& string);
    friend CString operator+(const CString& string, LPCSTR lpsz);
    friend CString operator+(LPCSTR lpsz, const CString& string);

    // -1, 0 or 1.  Compare: unsigned bytes; CompareNoCase: ASCII letters
    // folded to lower case; Collate/CollateNoCase: strcoll of the same.
    int Compare(LPCSTR lpsz) const;
    int CompareNoCase(LPCSTR lpsz) const;
    int Collate(LPCSTR lpsz) const;
    int CollateNoCase(LPCSTR lpsz) const;

    // A negative first or count counts as 0; counts are cut at the end.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR lpszCharSet) const;
    CString SpanExcluding(LPCSTR lpszCharSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    // White space is space, tab, line feed, vertical tab, form feed and
    // carriage return.  A null or empty set removes nothing.
    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCSTR lpszTargets);
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCSTR lpszTargets);

    // -1 when not found.  Find(char, start) is -1 when start is at or beyond
    // the length; Find(text, start) when it is beyond.  Searching for '\0'
    // finds the terminator at the length; an empty text is found at start.
    int Find(char ch) const;
    int Find(char ch, int nStart) const;
    int Find(LPCSTR lpszSub) const;
    int Find(LPCSTR lpszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR lpszCharSet) const;

    // The number of occurrences replaced (removed).  The new text may be
    // null or empty; an empty old text replaces nothing.
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
    int Remove(char chRemove);
    // The index is clamped to the text; answers the new length.
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR pstr);
    // Removes up to nCount characters from nIndex (a negative index counts
    // as 0); answers the new length.
    int Delete(int nIndex, int nCount = 1);

    void Format(LPCSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR lpszFormat, va_list argList) __attribute__((format(printf, 2, 0)));

    // At least nMinBufLength + 1 writable bytes holding the text, valid
    // until the string next changes; ReleaseBuffer sets the length (-1:
    // up to the first NUL).
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra();
    // Buffers are never shared, so locking only hands out the buffer.
    LPSTR LockBuffer();
    void UnlockBuffer();

private:
    static CString Concat(LPCSTR lpch1, int nLength1, LPCSTR lpch2, int nLength2);
    bool OwnsBuffer() const;
    // Makes room for nLength characters, keeping the text; bGrow rounds the
    // new capacity up so that repeated appends do not reallocate each time.
    void Reserve(int nLength, bool bGrow);
    void SetLength(int nLength);
    void AssignCopy(LPCSTR lpch, int nLength);
    void Append(LPCSTR lpch, int nLength);
    int InsertAt(int nIndex, LPCSTR lpch, int nLength);
    void TrimLeftSet(std::string_view set);
    void TrimRightSet(std::string_view set);
    void ReleaseData() noexcept;

    char* m_pchData;      // NUL-terminated text; a shared empty text when no buffer is owned
    int m_nDataLength;
    int m_nAllocLength;   // characters the owned buffer holds besides the terminator
};

bool operator==(const CString& s1, const CString& s2);
bool operator==(const CString& s1, LPCSTR s2);
bool operator==(LPCSTR s1, const CString& s2);
bool operator!=(const CString& s1, const CString& s2);
bool operator!=(const CString& s1, LPCSTR s2);
bool operator!=(LPCSTR s1, const CString& s2);
bool operator<(const CString& s1, const CString& s2);
bool operator<(const CString& s1, LPCSTR s2);
bool operator<(LPCSTR s1, const CString& s2);
bool operator>(const CString& s1, const CString& s2);
bool operator>(const CString& s1, LPCSTR s2);
bool operator>(LPCSTR s1, const CString& s2);
bool operator<=(const CString& s1, const CString& s2);
bool operator<=(const CString& s1, LPCSTR s2);
bool operator<=(LPCSTR s1, const CString& s2);
bool operator>=(const CString& s1, const CString& s2);
bool operator>=(const CString& s1, LPCSTR s2);
bool operator>=(LPCSTR s1, const CString& s2);
