/*
 * Implements a byte string in which each object has its own buffer and copies share nothing. A
 * string either points at one static empty text with both lengths zero, or owns a heap buffer of
 * m_nAllocLength characters plus a terminator. AssignCopy, Append, InsertAt and Reserve fill a new
 * buffer before ReleaseData frees the old one, so a failed allocation leaves the text unchanged.
 * Searches read through View, which carries the stored length and so sees past zero bytes inside
 * the text.
 */
#include "Platform/mfc/String.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/text/Cp1252.h"

namespace {

// The text of every string that owns no buffer.  Never written.
char g_chNil[1] = {'\0'};

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// A null pointer reads as empty text. The length here ends at the first zero byte, while the
// CString form below uses the stored length.
std::string_view View(LPCSTR lpsz) { return lpsz ? std::string_view(lpsz) : std::string_view(); }
std::string_view View(const CString& s) { return std::string_view(s, static_cast<size_t>(s.GetLength())); }

// Reduces a comparison result to -1, 0 or 1: for -7 it computes 0 - 1 = -1.
int Sign(int n) { return (n > 0) - (n < 0); }

// Only the ASCII letters change, whatever the locale; accented Cp1252 letters pass through as they
// are.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// A length that a string can hold, or the memory exception.
int CheckedLength(long long nLength) {
    // INT_MAX itself is refused, so that the length plus a terminator still fits an int. Callers
    // add in long long, so a sum is checked before it could overflow.
    if (nLength > INT_MAX - 1) AfxThrowMemoryException();
    return static_cast<int>(nLength);
}

// A fresh buffer for nLength characters and a terminator.
char* Alloc(int nLength) {
    // Only the terminator is written; the characters before it stay unset until the caller fills
    // them.
    char* p = new char[static_cast<size_t>(nLength) + 1];
    p[nLength] = '\0';
    return p;
}

}  // namespace

// --- construction and buffer management ---------------------------------------------------

CString::CString() noexcept : m_pchData(g_chNil), m_nDataLength(0), m_nAllocLength(0) {}

// The delegated constructor sets the empty state first, because AssignCopy already reads the
// members to see whether a buffer is owned.
CString::CString(const CString& stringSrc) : CString() { AssignCopy(stringSrc.m_pchData, stringSrc.m_nDataLength); }

CString::CString(CString&& stringSrc) noexcept
    : m_pchData(stringSrc.m_pchData), m_nDataLength(stringSrc.m_nDataLength), m_nAllocLength(stringSrc.m_nAllocLength) {
    // The source returns to the static text; otherwise both destructors would delete the same
    // buffer.
    stringSrc.m_pchData = g_chNil;
    stringSrc.m_nDataLength = 0;
    stringSrc.m_nAllocLength = 0;
}

CString::CString(char ch, int nRepeat) : CString() {
    if (nRepeat <= 0) return;
    m_pchData = Alloc(nRepeat);
    m_nAllocLength = nRepeat;
    std::memset(m_pchData, ch, static_cast<size_t>(nRepeat));
    SetLength(nRepeat);
}

CString::CString(LPCSTR lpsz) : CString() {
    std::string_view text = View(lpsz);
    AssignCopy(text.data(), CheckedLength(static_cast<long long>(text.size())));
}

// Copies exactly nLength characters, zero bytes included, and looks for no terminator, so lpch
// must hold that many. A negative length counts as 0.
CString::CString(LPCSTR lpch, int nLength) : CString() {
    if (lpch) AssignCopy(lpch, std::max(nLength, 0));
}

// Only the pointer type changes; the bytes are taken without conversion.
CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

// The stored length is that of the converted Cp1252 text, not the number of UTF-16 units.
CString::CString(const unsigned short* lpsz) : CString() {
    const std::string text = platform::Utf16ToCp1252(lpsz);
    AssignCopy(text.data(), CheckedLength(static_cast<long long>(text.size())));
}

CString::~CString() { ReleaseData(); }

// Compares addresses, not contents: an owned buffer holding an empty text still counts as owned.
bool CString::OwnsBuffer() const { return m_pchData != g_chNil; }

// Leaves the string in the empty state, so a second call frees nothing. Callers that still need
// the old length must save it first.
void CString::ReleaseData() noexcept {
    if (OwnsBuffer()) delete[] m_pchData;
    m_pchData = g_chNil;
    m_nDataLength = 0;
    m_nAllocLength = 0;
}

// Makes sure of an owned buffer for nLength characters and keeps the text. Even nLength 0
// allocates when the string has no buffer, since GetBuffer hands the result out for writing. With
// bGrow, a capacity of 100 asked for 101 becomes 150.
void CString::Reserve(int nLength, bool bGrow) {
    if (OwnsBuffer() && nLength <= m_nAllocLength) return;
    int nAlloc = nLength;
    if (bGrow && OwnsBuffer())
        nAlloc = std::max(nLength, CheckedLength(static_cast<long long>(m_nAllocLength) * 3 / 2));
    char* p = Alloc(nAlloc);
    std::memcpy(p, m_pchData, static_cast<size_t>(m_nDataLength) + 1);
    // ReleaseData sets the length to zero, so it is carried across the call.
    const int nDataLength = m_nDataLength;
    ReleaseData();
    m_pchData = p;
    m_nAllocLength = nAlloc;
    m_nDataLength = nDataLength;
}

// nLength must lie within the capacity. The static text is shared by the strings without a buffer,
// so no terminator is written there.
void CString::SetLength(int nLength) {
    m_nDataLength = nLength;
    if (OwnsBuffer()) m_pchData[nLength] = '\0';
}

// A large enough buffer is reused, so assignment does not shrink the capacity: putting "ab" into a
// string with room for 10 keeps the 10.
void CString::AssignCopy(LPCSTR lpch, int nLength) {
    if (!OwnsBuffer() || nLength > m_nAllocLength) {
        if (nLength == 0) return;  // nothing owned and nothing to hold
        char* p = Alloc(nLength);
        std::memcpy(p, lpch, static_cast<size_t>(nLength));
        ReleaseData();
        m_pchData = p;
        m_nAllocLength = nLength;
    } else {
        std::memmove(m_pchData, lpch, static_cast<size_t>(nLength));  // the text may lie in this buffer
    }
    SetLength(nLength);
}

void CString::Append(LPCSTR lpch, int nLength) {
    if (nLength <= 0) return;
    const int nNewLength = CheckedLength(static_cast<long long>(m_nDataLength) + nLength);
    if (OwnsBuffer() && nNewLength <= m_nAllocLength) {
        // This overwrites the old terminator; SetLength below writes the new one.
        std::memmove(m_pchData + m_nDataLength, lpch, static_cast<size_t>(nLength));
    } else {
        // Copy into the new buffer before the old one goes: the text may lie in it.
        int nAlloc = nNewLength;
        // Growing by half spares repeated appends a copy each time: a full buffer of 10 that takes
        // one more character becomes max(11, 15) = 15. A string without a buffer gets just the
        // length it needs.
        if (OwnsBuffer()) nAlloc = std::max(nNewLength, CheckedLength(static_cast<long long>(m_nAllocLength) * 3 / 2));
        char* p = Alloc(nAlloc);
        std::memcpy(p, m_pchData, static_cast<size_t>(m_nDataLength));
        std::memcpy(p + m_nDataLength, lpch, static_cast<size_t>(nLength));
        ReleaseData();
        m_pchData = p;
        m_nAllocLength = nAlloc;
    }
    SetLength(nNewLength);
}

// Reserves the sum first, so the two Append calls fill one buffer: lengths 3 and 4 cost a single
// allocation of 7.
CString CString::Concat(LPCSTR lpch1, int nLength1, LPCSTR lpch2, int nLength2) {
    CString result;
    const int nLength = CheckedLength(static_cast<long long>(nLength1) + nLength2);
    if (nLength == 0) return result;
    result.Reserve(nLength, false);
    result.Append(lpch1, nLength1);
    result.Append(lpch2, nLength2);
    return result;
}

// Gives the buffer back, whereas assigning an empty text keeps an owned one for reuse.
void CString::Empty() { ReleaseData(); }

// --- assignment and concatenation ---------------------------------------------------------

CString& CString::operator=(const CString& stringSrc) {
    if (this != &stringSrc) AssignCopy(stringSrc.m_pchData, stringSrc.m_nDataLength);
    return *this;
}

CString& CString::operator=(CString&& stringSrc) noexcept {
    if (this != &stringSrc) {
        ReleaseData();
        // This string is in the empty state after ReleaseData, so the swaps hand that state to the
        // source.
        std::swap(m_pchData, stringSrc.m_pchData);
        std::swap(m_nDataLength, stringSrc.m_nDataLength);
        std::swap(m_nAllocLength, stringSrc.m_nAllocLength);
    }
    return *this;
}

CString& CString::operator=(char ch) {
    AssignCopy(&ch, 1);
    return *this;
}

CString& CString::operator=(LPCSTR lpsz) {
    std::string_view text = View(lpsz);
    AssignCopy(text.data(), CheckedLength(static_cast<long long>(text.size())));
    return *this;
}

CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }

CString& CString::operator=(const unsigned short* lpsz) {
    const std::string text = platform::Utf16ToCp1252(lpsz);
    AssignCopy(text.data(), CheckedLength(static_cast<long long>(text.size())));
    return *this;
}

CString& CString::operator+=(const CString& string) {
    // Pointer and length are passed by value and the text is copied before the old buffer goes, so
    // a string can be added to itself: "ab" becomes "abab".
    Append(string.m_pchData, string.m_nDataLength);
    return *this;
}

CString& CString::operator+=(char ch) {
    Append(&ch, 1);
    return *this;
}

CString& CString::operator+=(LPCSTR lpsz) {
    std::string_view text = View(lpsz);
    Append(text.data(), CheckedLength(static_cast<long long>(text.size())));
    return *this;
}

CString operator+(const CString& string1, const CString& string2) {
    return CString::Concat(string1.m_pchData, string1.m_nDataLength, string2.m_pchData, string2.m_nDataLength);
}

CString operator+(const CString& string, char ch) {
    return CString::Concat(string.m_pchData, string.m_nDataLength, &ch, 1);
}

CString operator+(char ch, const CString& string) {
    return CString::Concat(&ch, 1, string.m_pchData, string.m_nDataLength);
}

CString operator+(const CString& string, LPCSTR lpsz) {
    std::string_view text = View(lpsz);
    return CString::Concat(string.m_pchData, string.m_nDataLength, text.data(),
                           CheckedLength(static_cast<long long>(text.size())));
}

CString operator+(LPCSTR lpsz, const CString& string) {
    std::string_view text = View(lpsz);
    return CString::Concat(text.data(), CheckedLength(static_cast<long long>(text.size())), string.m_pchData,
                           string.m_nDataLength);
}

// --- comparison ----------------------------------------------------------------------------

int CString::Compare(LPCSTR lpsz) const { return Sign(View(*this).compare(View(lpsz))); }

// Compares the lowered bytes as unsigned values, and on a tie the shorter text comes first: "ABC"
// against "abd" gives -1 at the third byte, "ab" against "ABC" gives -1 by length.
int CString::CompareNoCase(LPCSTR lpsz) const {
    std::string_view a = View(*this), b = View(lpsz);
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

// strcoll follows the current C locale and stops at a zero byte, whereas Compare goes by byte
// values over the whole length.
int CString::Collate(LPCSTR lpsz) const { return Sign(std::strcoll(m_pchData, lpsz ? lpsz : "")); }

int CString::CollateNoCase(LPCSTR lpsz) const {
    // The lowered temporaries live until the end of the full expression, so both c_str pointers
    // hold during the call.
    return Sign(std::strcoll(Lowered(View(*this)).c_str(), Lowered(View(lpsz)).c_str()));
}

// These operators go by byte values, taken as unsigned, and ignore the locale. A null pointer
// counts as empty text and so equals an empty string.
bool operator==(const CString& s1, const CString& s2) { return View(s1) == View(s2); }
bool operator==(const CString& s1, LPCSTR s2) { return View(s1) == View(s2); }
bool operator==(LPCSTR s1, const CString& s2) { return View(s1) == View(s2); }
bool operator!=(const CString& s1, const CString& s2) { return View(s1) != View(s2); }
bool operator!=(const CString& s1, LPCSTR s2) { return View(s1) != View(s2); }
bool operator!=(LPCSTR s1, const CString& s2) { return View(s1) != View(s2); }
bool operator<(const CString& s1, const CString& s2) { return View(s1) < View(s2); }
bool operator<(const CString& s1, LPCSTR s2) { return View(s1) < View(s2); }
bool operator<(LPCSTR s1, const CString& s2) { return View(s1) < View(s2); }
bool operator>(const CString& s1, const CString& s2) { return View(s1) > View(s2); }
bool operator>(const CString& s1, LPCSTR s2) { return View(s1) > View(s2); }
bool operator>(LPCSTR s1, const CString& s2) { return View(s1) > View(s2); }
bool operator<=(const CString& s1, const CString& s2) { return View(s1) <= View(s2); }
bool operator<=(const CString& s1, LPCSTR s2) { return View(s1) <= View(s2); }
bool operator<=(LPCSTR s1, const CString& s2) { return View(s1) <= View(s2); }
bool operator>=(const CString& s1, const CString& s2) { return View(s1) >= View(s2); }
bool operator>=(const CString& s1, LPCSTR s2) { return View(s1) >= View(s2); }
bool operator>=(LPCSTR s1, const CString& s2) { return View(s1) >= View(s2); }

// --- extraction ----------------------------------------------------------------------------

CString CString::Mid(int nFirst) const { return Mid(nFirst, m_nDataLength); }

CString CString::Mid(int nFirst, int nCount) const {
    // A negative start becomes 0 without shortening the count: Mid(-2, 3) of "hello" gives "hel".
    nFirst = std::max(nFirst, 0);
    nCount = std::max(nCount, 0);
    if (nFirst >= m_nDataLength) return CString();
    // Cuts the count to what is left, so Mid(3, 10) of "hello" gives "lo". Subtracting avoids the
    // sum nFirst + nCount, which could overflow when the count is very large.
    nCount = std::min(nCount, m_nDataLength - nFirst);
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
    // Limited first, so that Right(9) of "abc" starts at 0 and returns the whole text.
    nCount = std::clamp(nCount, 0, m_nDataLength);
    return Mid(m_nDataLength - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const {
    // The index of the first character outside the set is also the length of the leading run:
    // "123ab" with the set "123" gives n = 3 and the result "123".
    const size_t n = View(*this).find_first_not_of(View(lpszCharSet));
    return Left(n == std::string_view::npos ? m_nDataLength : static_cast<int>(n));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const {
    // With no character of the set in the text, as with an empty or null set, the whole text is
    // returned.
    const size_t n = View(*this).find_first_of(View(lpszCharSet));
    return Left(n == std::string_view::npos ? m_nDataLength : static_cast<int>(n));
}

// --- case, trimming --------------------------------------------------------------------------

void CString::MakeUpper() {
    // The loop does not run for an empty string, so the static text is not written.
    for (int i = 0; i < m_nDataLength; ++i) m_pchData[i] = AsciiUpper(m_pchData[i]);
}

void CString::MakeLower() {
    for (int i = 0; i < m_nDataLength; ++i) m_pchData[i] = AsciiLower(m_pchData[i]);
}

void CString::MakeReverse() { std::reverse(m_pchData, m_pchData + m_nDataLength); }

void CString::TrimLeftSet(std::string_view set) {
    const size_t n = View(*this).find_first_not_of(set);
    const int nTrim = n == std::string_view::npos ? m_nDataLength : static_cast<int>(n);
    // Also keeps an empty string away from the memmove and the length change below.
    if (nTrim == 0) return;
    // Source and target overlap within the one buffer, hence memmove. The capacity stays as it
    // was.
    std::memmove(m_pchData, m_pchData + nTrim, static_cast<size_t>(m_nDataLength - nTrim));
    SetLength(m_nDataLength - nTrim);
}

void CString::TrimRightSet(std::string_view set) {
    const size_t n = View(*this).find_last_not_of(set);
    // The index of the last character to keep, plus one, is the new length: "ab" followed by two
    // spaces has n = 1 and keeps 2. When every character is in the set nothing is kept.
    const int nKeep = n == std::string_view::npos ? 0 : static_cast<int>(n) + 1;
    if (nKeep != m_nDataLength) SetLength(nKeep);
}

void CString::TrimLeft() { TrimLeftSet(kWhiteSpace); }
void CString::TrimLeft(char chTarget) { TrimLeftSet(std::string_view(&chTarget, 1)); }
void CString::TrimLeft(LPCSTR lpszTargets) { TrimLeftSet(View(lpszTargets)); }
void CString::TrimRight() { TrimRightSet(kWhiteSpace); }
void CString::TrimRight(char chTarget) { TrimRightSet(std::string_view(&chTarget, 1)); }
void CString::TrimRight(LPCSTR lpszTargets) { TrimRightSet(View(lpszTargets)); }

// --- searching -------------------------------------------------------------------------------

int CString::Find(char ch) const {
    const size_t n = View(*this).find(ch);
    if (n != std::string_view::npos) return static_cast<int>(n);
    // When the text holds no zero byte, a search for one finds the terminator, as strchr does: on
    // "abc" the answer is 3.
    return ch == '\0' ? m_nDataLength : -1;
}

int CString::Find(char ch, int nStart) const {
    nStart = std::max(nStart, 0);
    // A start at the end finds nothing, not even the terminator, unlike the overload without a
    // start.
    if (nStart >= m_nDataLength) return -1;
    const size_t n = View(*this).find(ch, static_cast<size_t>(nStart));
    if (n != std::string_view::npos) return static_cast<int>(n);
    return ch == '\0' ? m_nDataLength : -1;
}

int CString::Find(LPCSTR lpszSub) const { return Find(lpszSub, 0); }

int CString::Find(LPCSTR lpszSub, int nStart) const {
    nStart = std::max(nStart, 0);
    // Here the end is a permitted start, because an empty lpszSub is found there: on "abc", start
    // 3 gives 3 and start 4 gives -1.
    if (!lpszSub || nStart > m_nDataLength) return -1;
    const size_t n = View(*this).find(lpszSub, static_cast<size_t>(nStart));
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

int CString::ReverseFind(char ch) const {
    // The terminator is the last zero byte there is, so its index, the length, is the answer.
    if (ch == '\0') return m_nDataLength;
    const size_t n = View(*this).rfind(ch);
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

int CString::FindOneOf(LPCSTR lpszCharSet) const {
    const size_t n = View(*this).find_first_of(View(lpszCharSet));
    return n == std::string_view::npos ? -1 : static_cast<int>(n);
}

// --- editing ---------------------------------------------------------------------------------

int CString::Replace(char chOld, char chNew) {
    // Answers 0 even when chOld occurs, as nothing would change.
    if (chOld == chNew) return 0;
    int nCount = 0;
    for (int i = 0; i < m_nDataLength; ++i) {
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            ++nCount;
        }
    }
    return nCount;
}

int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew) {
    // lpszOld and lpszNew may point into this string, so the result is built apart and assigned
    // only at the end.
    const std::string_view from = View(lpszOld), to = View(lpszNew), text = View(*this);
    // An empty pattern would match again and again without moving pos, and the loop would not end.
    if (from.empty()) return 0;
    std::string result;
    int nCount = 0;
    size_t pos = 0;
    // pos moves past each match in the old text, so inserted text is not searched again: replacing
    // "a" by "aa" in "aba" gives "aabaa" and a count of 2.
    for (size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        result.append(text, pos, hit - pos).append(to);
        ++nCount;
    }
    if (nCount == 0) return 0;
    result.append(text, pos);
    AssignCopy(result.data(), CheckedLength(static_cast<long long>(result.size())));
    return nCount;
}

int CString::Remove(char chRemove) {
    // std::remove packs the kept characters at the front and returns their end: "banana" without
    // 'a' leaves "bnn" and a count of 3. The bytes after that are leftovers until SetLength ends
    // the text.
    char* end = std::remove(m_pchData, m_pchData + m_nDataLength, chRemove);
    const int nCount = static_cast<int>(m_pchData + m_nDataLength - end);
    if (nCount) SetLength(m_nDataLength - nCount);
    return nCount;
}

int CString::InsertAt(int nIndex, LPCSTR lpch, int nLength) {
    if (nLength <= 0) return m_nDataLength;
    // A position past the end appends, and a negative one inserts at the front.
    nIndex = std::clamp(nIndex, 0, m_nDataLength);
    const int nNewLength = CheckedLength(static_cast<long long>(m_nDataLength) + nLength);
    // Built in a new buffer: the inserted text may lie in this one.
    char* p = Alloc(nNewLength);
    std::memcpy(p, m_pchData, static_cast<size_t>(nIndex));
    std::memcpy(p + nIndex, lpch, static_cast<size_t>(nLength));
    // The tail goes in after the inserted text: "XY" at index 1 of "abc" copies "a", then "XY",
    // then "bc" to offset 3, giving "aXYbc".
    std::memcpy(p + nIndex + nLength, m_pchData + nIndex, static_cast<size_t>(m_nDataLength - nIndex));
    ReleaseData();
    m_pchData = p;
    // The new buffer is exactly as long as the text, so each further insertion allocates again.
    m_nAllocLength = nNewLength;
    SetLength(nNewLength);
    return nNewLength;
}

int CString::Insert(int nIndex, char ch) { return InsertAt(nIndex, &ch, 1); }

int CString::Insert(int nIndex, LPCSTR pstr) {
    std::string_view text = View(pstr);
    return InsertAt(nIndex, text.data(), CheckedLength(static_cast<long long>(text.size())));
}

int CString::Delete(int nIndex, int nCount) {
    nIndex = std::max(nIndex, 0);
    if (nCount <= 0 || nIndex >= m_nDataLength) return m_nDataLength;
    // Cut to the characters that remain: Delete(1, 9) on "abcd" removes 3 and leaves "a".
    nCount = std::min(nCount, m_nDataLength - nIndex);
    std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount,
                 static_cast<size_t>(m_nDataLength - nIndex - nCount));
    SetLength(m_nDataLength - nCount);
    return m_nDataLength;
}

// --- formatting ------------------------------------------------------------------------------

void CString::Format(LPCSTR lpszFormat, ...) {
    va_list argList;
    va_start(argList, lpszFormat);
    FormatV(lpszFormat, argList);
    va_end(argList);
}

void CString::FormatV(LPCSTR lpszFormat, va_list argList) {
    if (!lpszFormat) {
        Empty();
        return;
    }
    va_list measure;
    // vsnprintf uses up the list it is given, so the measuring pass gets a copy and the writing
    // pass the original.
    va_copy(measure, argList);
    // With no buffer and size 0, vsnprintf writes nothing and returns the length needed,
    // terminator not counted.
    const int nLength = std::vsnprintf(nullptr, 0, lpszFormat, measure);
    va_end(measure);
    if (nLength < 0) {  // an argument that cannot be converted
        Empty();
        return;
    }
    // A new buffer, since an argument may point into the current one.
    char* p = Alloc(CheckedLength(nLength));
    std::vsnprintf(p, static_cast<size_t>(nLength) + 1, lpszFormat, argList);
    ReleaseData();
    m_pchData = p;
    m_nAllocLength = nLength;
    // Set directly, as vsnprintf has already written the terminator.
    m_nDataLength = nLength;
}

// --- direct buffer access --------------------------------------------------------------------

LPSTR CString::GetBuffer(int nMinBufLength) {
    // The buffer is at least as long as the present text, and an argument of 0 still yields an
    // owned, writable one. The stored length does not follow what the caller writes, so
    // ReleaseBuffer has to be called afterwards.
    Reserve(std::max(nMinBufLength, m_nDataLength), false);
    return m_pchData;
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
    nNewLength = std::max(nNewLength, 0);
    GetBuffer(nNewLength);
    // Characters between the old and the new length are unset until the caller writes them.
    SetLength(nNewLength);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (!OwnsBuffer()) return;
    // A negative length means the text up to the first zero byte; the search stops at the capacity
    // in case the caller wrote over the terminator.
    if (nNewLength < 0) nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(m_nAllocLength)));
    // Cut to the capacity, so that the terminator lands inside the buffer.
    SetLength(std::min(nNewLength, m_nAllocLength));
}

void CString::FreeExtra() {
    if (!OwnsBuffer() || m_nDataLength == m_nAllocLength) return;
    // An owned but empty buffer is given up altogether, and the string returns to the static text.
    if (m_nDataLength == 0) {
        ReleaseData();
        return;
    }
    char* p = Alloc(m_nDataLength);
    std::memcpy(p, m_pchData, static_cast<size_t>(m_nDataLength));
    const int nLength = m_nDataLength;
    ReleaseData();
    m_pchData = p;
    m_nAllocLength = nLength;
    m_nDataLength = nLength;
}

// Only makes sure that the string owns its buffer. No lock state is kept, so UnlockBuffer has
// nothing to undo.
LPSTR CString::LockBuffer() { return GetBuffer(0); }

void CString::UnlockBuffer() {}
