#pragma once
// WyString: the library's reference-counted, copy-on-write 8-bit string.
//
// A string is one pointer to its first character.  In front of the characters
// lies a 12-byte header (WyStringData); the characters are always terminated
// by a NUL at the length.  Copies share the block and change only the
// reference count (atomically); every operation that changes the characters
// first gives this string a block of its own.  GetAllocLength reports the
// length an operation asked for; an append that outgrows its block takes one
// of twice the old length (kept as hidden room), so repeated appends cost
// amortised constant time.  A copy that unshares a block takes only what it
// needs, and FreeExtra gives the spare room back.  The room a block really
// has is an int in front of its header; appends that fit (the block not
// shared) are inline, so a literal's length is known where it is appended.
//
// Text is Windows-1252.  Letter case is ASCII only (the C locale).
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

class CString;

// Header of a string block: one heap allocation of the header, the allocated
// length and one more byte for the terminator.
struct WyStringData {
    int nRefs;         // sharing strings; -1 locked to one string; -2 the empty block
    int nDataLength;   // characters in use
    int nAllocLength;  // characters the block can hold

    char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
};
static_assert(sizeof(WyStringData) == 12);

// The process-wide empty block {-2, 0, 0} and its NUL.  Never counted, never
// freed, never written.
extern WyStringData* const WyDataNil;

class WyString {
public:
    // One argument of FormatMessage: a text for a plain insert, or a number or
    // pointer for an insert with a printf format ("%1!d!").
    class MessageArg {
    public:
        enum class Kind { Text, Integer, Pointer };

        template <typename T>
        MessageArg(const T& value) noexcept;  // NOLINT: built implicitly from any argument

        Kind kind() const noexcept { return m_kind; }
        const char* text() const noexcept { return m_text; }
        unsigned long long bits() const noexcept { return m_bits; }
        const void* pointer() const noexcept { return m_pointer; }

    private:
        Kind m_kind = Kind::Text;
        const char* m_text = nullptr;
        unsigned long long m_bits = 0;  // integers, sign-extended
        const void* m_pointer = nullptr;
    };

    WyString() noexcept : m_pchData(WyDataNil->data()) {}
    WyString(const WyString& src);
    WyString(WyString&& src) noexcept;
    WyString(const char* text);
    WyString(const unsigned char* text);
    WyString(const char* text, int n);
    WyString(char ch, int repeat);
    WyString(const CString& text);
    ~WyString();

    WyString& operator=(const WyString& src);
    WyString& operator=(WyString&& src);
    WyString& operator=(const char* text);
    WyString& operator=(const unsigned char* text);
    WyString& operator=(char ch);
    WyString& operator=(const CString& text);

    WyString& operator+=(const WyString& text) {
        return Append(text.m_pchData, static_cast<std::size_t>(text.GetLength()));
    }
    WyString& operator+=(const char* text) { return text ? Append(text, __builtin_strlen(text)) : *this; }
    WyString& operator+=(char ch) { return Append(&ch, 1); }

    friend WyString operator+(const WyString& a, const WyString& b);
    friend WyString operator+(const WyString& a, const char* b);
    friend WyString operator+(const char* a, const WyString& b);
    friend WyString operator+(const WyString& a, char b);
    friend WyString operator+(char a, const WyString& b);

    int GetLength() const noexcept { return GetData()->nDataLength; }
    int GetAllocLength() const noexcept { return GetData()->nAllocLength; }
    bool IsEmpty() const noexcept { return GetData()->nDataLength == 0; }
    operator const char*() const noexcept { return m_pchData; }

    // The text as 16-bit wide characters (Windows-1252 to UTF-16), stored in
    // this string's block behind the narrow text.  The narrow text and its
    // length stay as they are; the pointer is valid until the string changes.
    // Explicit, so that a string handed to an overload set with both text
    // forms (CString's constructors) picks the narrow one.
    explicit operator const unsigned short*();

    // No bounds checks: the index must lie within the text.
    char GetAt(int index) const noexcept { return m_pchData[index]; }
    char operator[](int index) const noexcept { return m_pchData[index]; }
    void SetAt(int index, char ch);

    // -1, 0 or 1.  Compare orders unsigned bytes; CompareNoCase folds ASCII
    // letters to lower case first; the Collate forms use strcoll.
    int Compare(const char* text) const noexcept;
    int CompareNoCase(const char* text) const noexcept;
    int Collate(const char* text) const noexcept;
    int CollateNoCase(const char* text) const;

    // Negative positions and counts count as 0 and counts are cut at the end;
    // the result always has a block of its own (or the empty block).
    WyString Mid(int first) const;
    WyString Mid(int first, int count) const;
    WyString Left(int count) const;
    WyString Right(int count) const;
    WyString SpanIncluding(const char* set) const;
    WyString SpanExcluding(const char* set) const;

    // Index of the first (last) occurrence, or -1.  Searching for '\0' finds the
    // terminator at the length.
    int Find(char ch) const noexcept;
    int Find(const char* sub) const noexcept;
    int Find(char ch, int start) const noexcept;
    int Find(const char* sub, int start) const noexcept;
    int FindOneOf(const char* set) const noexcept;
    int ReverseFind(char ch) const noexcept;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    // Windows-1252 to OEM code page 850 and back, in place.
    void CharToOem();
    void OemToChar();

    // White space: space, tab, line feed, vertical tab, form feed, carriage return.
    void TrimLeft();
    void TrimRight();
    void TrimLeft(char ch);
    void TrimRight(char ch);
    void TrimLeft(const char* set);
    void TrimRight(const char* set);

    // The new length.  The index is clamped to 0..length.
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    // The length before the deletion.
    int Delete(int index, int count = 1);
    // The number of occurrences replaced (removed).
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int ReplaceNoCase(const char* oldText, const char* newText);
    int Remove(char ch);

    void Empty() noexcept;

    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    char* GetBufferSetLength(int newLength);
    void FreeExtra();
    char* LockBuffer();
    void UnlockBuffer() noexcept;

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // Formats with the message insert syntax: %1..%99 insert an argument (a text,
    // or anything with a printf format such as %2!d!), %n a line break
    // "\r\n", %0 ends the message, and % before any other character gives that
    // character ("%%" is '%').  Throws std::invalid_argument when the message
    // cannot be formatted: an insert without its argument, a null text, a
    // format that does not fit its argument, a lone '%' at the end.
    template <typename... Args>
    void FormatMessage(const char* format, const Args&... args) {
        const std::array<MessageArg, sizeof...(Args)> list{MessageArg(args)...};
        FormatMessageArgs(format, list);
    }
    void FormatMessageArgs(const char* format, std::span<const MessageArg> args);

    // The header of this string's block (the empty block for empty strings).
    WyStringData* GetData() const noexcept { return reinterpret_cast<WyStringData*>(m_pchData) - 1; }

private:
    explicit WyString(WyStringData* data) noexcept : m_pchData(data->data()) {}

    bool IsShared() const noexcept;
    bool Aliases(const char* text) const noexcept;
    void Release() noexcept;
    void AdoptData(WyStringData* data) noexcept;
    void CopyBeforeWrite();
    void AssignCopy(std::size_t length, const char* text);
    void ConcatInPlace(std::size_t length, const char* text);
    // Appends in place when the block is this string's own (or locked to it)
    // and has the room; otherwise ConcatInPlace.  Nothing for length 0.
    WyString& Append(const char* text, std::size_t length) {
        WyStringData* data = GetData();
        const int old = data->nDataLength;
        const int room = reinterpret_cast<const int*>(data)[-1] - old;
        if (room > 0 && length - 1 < static_cast<std::size_t>(room) &&
            std::atomic_ref<int>(data->nRefs).load(std::memory_order_acquire) <= 1) {
            char* chars = data->data();
            std::memcpy(chars + old, text, length);
            const int n = old + static_cast<int>(length);
            data->nDataLength = n;
            if (data->nAllocLength < n) data->nAllocLength = n;
            chars[n] = '\0';
        } else if (length != 0) {
            ConcatInPlace(length, text);
        }
        return *this;
    }
    int InsertText(int index, const char* text, std::size_t length);
    void TrimLeftWhile(auto inRun);
    void TrimRightWhile(auto inRun);
    void MapBytes(auto map);
    int ReplaceWith(const char* oldText, const char* newText, bool ignoreCase);

    char* m_pchData;
};

template <typename T>
WyString::MessageArg::MessageArg(const T& value) noexcept {
    if constexpr (std::is_convertible_v<const T&, const char*>) {
        m_kind = Kind::Text;
        m_text = value;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        m_kind = Kind::Integer;
        m_bits = static_cast<unsigned long long>(static_cast<long long>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        m_kind = Kind::Pointer;
        m_pointer = value;
    } else {
        static_assert(std::is_pointer_v<T>, "message inserts are texts, integers or pointers");
    }
}

// Case-sensitive order of unsigned bytes.
bool operator==(const WyString& a, const WyString& b) noexcept;
bool operator==(const WyString& a, const char* b) noexcept;
bool operator==(const char* a, const WyString& b) noexcept;
bool operator!=(const WyString& a, const WyString& b) noexcept;
bool operator!=(const WyString& a, const char* b) noexcept;
bool operator!=(const char* a, const WyString& b) noexcept;
bool operator<(const WyString& a, const WyString& b) noexcept;
bool operator<(const WyString& a, const char* b) noexcept;
bool operator<(const char* a, const WyString& b) noexcept;
bool operator>(const WyString& a, const WyString& b) noexcept;
bool operator>(const WyString& a, const char* b) noexcept;
bool operator>(const char* a, const WyString& b) noexcept;
bool operator<=(const WyString& a, const WyString& b) noexcept;
bool operator<=(const WyString& a, const char* b) noexcept;
bool operator<=(const char* a, const WyString& b) noexcept;
bool operator>=(const WyString& a, const WyString& b) noexcept;
bool operator>=(const WyString& a, const char* b) noexcept;
bool operator>=(const char* a, const WyString& b) noexcept;

// The static empty string.
const WyString& WyGetEmptyString() noexcept;
