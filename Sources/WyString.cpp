/*
 * Implements a reference-counted, copy-on-write byte string whose object is a single pointer to
 * its characters, with a header and a capacity stored in front of them. Copies share a block by
 * raising its count, and a changing operation first obtains a block of its own through
 * CopyBeforeWrite or by building a new one and handing it to AdoptData. A count above 1 means
 * shared, -1 means locked by LockBuffer, and -2 marks the static empty block, which must not be
 * written or freed. Searches and comparisons use the C string functions and so stop at the first
 * NUL, while copying and length go by the stored length.
 */
#include "Sources/WyString.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/mfc/String.h"
#include "Platform/text/Cp1252.h"
#include "Sources/StringFunctions.h"

namespace {

// Every block is preceded by its capacity (see AllocData); the empty block's
// is 0.
struct NilBlock {
    // Stays 0, so AppendInRoom finds no room here and never writes into the static block.
    int capacity;
    WyStringData header;
    char text[1];
};
// Capacity() reads the int directly in front of the header; padding between the two would make it
// read the wrong bytes.
static_assert(offsetof(NilBlock, header) == sizeof(int));

// The empty block: its count -2 marks it as never counted and never freed.
constinit NilBlock rgInitData = {0, {-2, 0, 0}, {}};

}  // namespace

// Constant-initialised, so strings built during the static initialisation of other source files
// already find a valid empty block.
constinit WyStringData* const WyDataNil = &rgInitData.header;

static_assert(sizeof(WyString) == sizeof(char*), "a string is one pointer to its characters");

namespace {

// Every block is preceded by its capacity: the characters the allocation
// really holds (0 for the empty block).  The allocated length in the header is what the
// operations asked for; only appends use the room beyond it, so that a string
// grown by repeated appends reallocates a logarithmic number of times.
constexpr std::size_t kCapacityBytes = sizeof(int);

// Keeps the whole allocation, that is capacity, header, text and terminator, within the range of
// an int.
constexpr std::size_t kMaxLength = INT_MAX - kCapacityBytes - sizeof(WyStringData) - 1;

// Callers add lengths as size_t and convert the sum here, so an oversized total throws instead of
// turning into a negative int.
int ToLength(std::size_t n) {
    if (n > kMaxLength) throw std::length_error("WyString: text too long");
    return static_cast<int>(n);
}

// The count is a plain int in the header, so every access that may run beside another thread has
// to go through this atomic view.
std::atomic_ref<int> Refs(WyStringData* data) noexcept { return std::atomic_ref<int>(data->nRefs); }

int& Capacity(WyStringData* data) noexcept { return *(reinterpret_cast<int*>(data) - 1); }

// A block for `length` characters (room for `capacity`, at least the length),
// count 1, terminated at the length; the empty block for 0.
WyStringData* AllocData(int length, int capacity = 0) {
    // Callers that go on to write characters must allow for getting the static empty block here.
    if (length <= 0) return WyDataNil;
    // For example, length 20 with capacity 32 allocates room for 32 characters and a terminator,
    // but the header's allocated length says 20. The characters themselves are left uninitialised.
    capacity = std::max(capacity, length);
    auto* block = static_cast<char*>(
        ::operator new(kCapacityBytes + sizeof(WyStringData) + static_cast<std::size_t>(capacity) + 1));
    auto* data = new (block + kCapacityBytes) WyStringData{1, length, length};
    Capacity(data) = capacity;
    data->data()[length] = '\0';
    return data;
}

// memcpy without a call for the few bytes that appends mostly carry: two
// overlapping fixed-size copies cover any length from 4 to 16.
inline void CopyShort(char* to, const char* from, std::size_t length) noexcept {
    // For 11 bytes, head covers bytes 0 to 7 and tail bytes 3 to 10; the five bytes in common are
    // simply written twice. Both are loaded before either is stored.
    if (length >= 8 && length <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4 && length < 8) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else if (length < 4) {
        for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, length);
    }
}

// Appends in place when the block is the string's own and has the room (the
// empty block has none): the common case of repeated appends, kept apart
// from the member functions so that it is inlined into the appends.
inline bool AppendInRoom(WyStringData* data, const char* text, std::size_t length) noexcept {
    const int old = data->nDataLength;
    // The clamp to 0 keeps a negative difference from becoming a huge size_t. A locked block has
    // count -1, passes the sharing test and is extended in place, so its buffer address stays
    // valid.
    if (length > static_cast<std::size_t>(std::max(Capacity(data) - old, 0)) ||
        Refs(data).load(std::memory_order_acquire) > 1)
        return false;
    char* chars = data->data();
    CopyShort(chars + old, text, length);
    const int n = old + static_cast<int>(length);
    data->nDataLength = n;
    // The allocated length follows the text upwards, since other operations compare their needs
    // with it and not with the capacity.
    data->nAllocLength = std::max(data->nAllocLength, n);
    chars[n] = '\0';
    return true;
}

// The allocation starts at the capacity field, so the pointer has to be moved back to what
// operator new returned.
void FreeData(WyStringData* data) noexcept { ::operator delete(reinterpret_cast<char*>(data) - kCapacityBytes); }

// A new block holding a followed by b.
WyStringData* NewData(const char* a, std::size_t na, const char* b = nullptr, std::size_t nb = 0) {
    // With both lengths 0 this is the static empty block, and the skipped copies keep it
    // unwritten; a or b may then be null.
    WyStringData* data = AllocData(ToLength(na + nb));
    if (na) std::memcpy(data->data(), a, na);
    if (nb) std::memcpy(data->data() + na, b, nb);
    return data;
}

// The empty block of this module or of another one: every library that
// carries the foundation has its own, and a string made in one library may
// be assigned in another (the engine's StringLocalize writes the filter
// server's strings).  No other block holds 0 characters.
bool IsNil(const WyStringData* data) noexcept { return data->nAllocLength == 0; }

// Gives up one reference; the string whose decrement brings the count to 0
// or below (a locked block goes from -1 to -2) frees the block.
void ReleaseData(WyStringData* data) noexcept {
    // fetch_sub answers the count before the decrement: 2 leaves one owner, while 1 or -1 means
    // this was the last. The acquire-release order makes the other owners' earlier accesses
    // complete before the block is freed.
    if (!IsNil(data) && Refs(data).fetch_sub(1, std::memory_order_acq_rel) <= 1) FreeData(data);
}

const char* NonNull(const char* text) noexcept { return text ? text : ""; }

// Reduces a C comparison result of any size to -1, 0 or 1.
int Sign(int n) noexcept { return (n > 0) - (n < 0); }

// White space of the C locale's isspace: space, \t, \n, \v, \f, \r.
bool IsSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Conversion of the upper half between Windows-1252 and the OEM code page 850.
// Characters without a counterpart take a best fit: the letter without its
// accent, a straight quote for a curly one, '-' for dashes, '+' '-' '|' for the
// box-drawing characters; '?' where nothing comes close (the euro sign, the
// trade mark, the five unassigned bytes of Windows-1252, the shades and blocks
// of 850).
constexpr unsigned char kAnsiToOem[128] = {
    0x3F, 0x3F, 0x2C, 0x9F, 0x22, 0x2E, 0x2B, 0x2B,  // 80
    0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,  // 88
    0x3F, 0x27, 0x27, 0x22, 0x22, 0xFA, 0x2D, 0x2D,  // 90
    0x7E, 0x3F, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,  // 98
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5,  // A0
    0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,  // A8
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA,  // B0
    0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,  // B8
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80,  // C0
    0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,  // C8
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E,  // D0
    0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,  // D8
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87,  // E0
    0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // E8
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6,  // F0
    0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,  // F8
};
constexpr unsigned char kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7,  // 80
    0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 88
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9,  // 90
    0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,  // 98
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA,  // A0
    0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // A8
    0x3F, 0x3F, 0x3F, 0x7C, 0x2B, 0xC1, 0xC2, 0xC0,  // B0
    0xA9, 0x2B, 0x7C, 0x2B, 0x2B, 0xA2, 0xA5, 0x2B,  // B8
    0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0xE3, 0xC3,  // C0
    0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0xA4,  // C8
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x69, 0xCD, 0xCE,  // D0
    0xCF, 0x2B, 0x2B, 0x3F, 0x3F, 0xA6, 0xCC, 0x3F,  // D8
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE,  // E0
    0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,  // E8
    0xAD, 0xB1, 0x5F, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8,  // F0
    0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x3F, 0xA0,  // F8
};

// Bytes below 0x80 pass unchanged; the others index the table from 0x80, so 0x80 itself takes
// entry 0. The byte must be unsigned first, or the upper half would be negative where char is
// signed.
char MapUpperHalf(const unsigned char (&table)[128], char c) noexcept {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 ? c : static_cast<char>(table[b - 0x80]);
}

// Appends printf's output for one value to out.
template <typename T>
void AppendPrintf(std::string& out, const std::string& format, T value) {
    // The first pass only measures. The caller has to build a format whose conversion and length
    // modifier match T, as nothing here checks it.
    const int n = std::snprintf(nullptr, 0, format.c_str(), value);
    if (n < 0) throw std::invalid_argument("FormatMessage: insert cannot be formatted");
    const std::size_t at = out.size();
    // snprintf also writes a terminator, so one extra byte is made for it and dropped again by
    // pop_back.
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format.c_str(), value);
    out.pop_back();
}

// Appends one insert of FormatMessage with a printf format: `spec` is
// the text between the two '!' (flags, width, precision, length, conversion).
void AppendFormatted(std::string& out, std::string_view spec, const WyString::MessageArg& arg) {
    using Kind = WyString::MessageArg::Kind;
    const auto fail = [] { throw std::invalid_argument("FormatMessage: insert does not fit its format"); };
    // Splits the spec into flags, digits with '.', size and conversion. For "08lx" the flag is
    // "0", the width "8", the size "l" and the conversion 'x'; the format then becomes "%08llx".
    std::size_t i = spec.find_first_not_of("-+ #0");
    if (i == std::string_view::npos) fail();
    while (i < spec.size() && ((spec[i] >= '0' && spec[i] <= '9') || spec[i] == '.')) ++i;
    if (i == spec.size()) fail();
    // Whatever stands between the digits and the last character counts as the size. A '*' width
    // therefore ends up here and is refused, as no argument is fetched for it.
    const std::string_view size = spec.substr(i, spec.size() - i - 1);
    const char conversion = spec.back();
    std::string format = "%";
    format += spec.substr(0, i);

    if (std::string_view("diuxXoc").find(conversion) != std::string_view::npos) {
        if (arg.kind() != Kind::Integer) fail();
        // The integer width the length modifier asks for; Windows' long is 32 bits.
        int bits = 32;
        if (size == "h")
            bits = 16;
        else if (size == "hh")
            bits = 8;
        else if (size == "ll" || size == "I64")
            bits = 64;
        else if (!size.empty() && size != "l" && size != "I32")
            fail();
        // Cuts the value to the requested width. 64 bits is handled apart because shifting a
        // 64-bit value by 64 is undefined.
        const unsigned long long value = arg.bits() & (bits == 64 ? ~0ULL : (1ULL << bits) - 1);
        if (conversion == 'c') {
            if (!size.empty()) fail();
            AppendPrintf(out, format + 'c', static_cast<int>(static_cast<unsigned char>(value)));
        } else if (conversion == 'd' || conversion == 'i') {
            // Sign-extends the cut value: with 16 bits, 0xFFFE xor 0x8000 is 0x7FFE, and
            // subtracting 0x8000 gives -2.
            const unsigned long long sign = 1ULL << (bits - 1);
            AppendPrintf(out, format + "lld", static_cast<long long>((value ^ sign) - sign));
        } else {
            // The value is passed as unsigned long long whatever size was asked for, so the format
            // needs "ll" to match it.
            AppendPrintf(out, format + "ll" + conversion, value);
        }
    } else if (conversion == 's' && size.empty()) {
        if (arg.kind() != Kind::Text || !arg.text()) fail();
        AppendPrintf(out, format + 's', arg.text());
    } else if (conversion == 'p' && size.empty()) {
        if (arg.kind() != Kind::Pointer) fail();
        AppendPrintf(out, format + 'p', arg.pointer());
    } else {
        fail();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Blocks and sharing

bool WyString::IsShared() const noexcept { return Refs(GetData()).load(std::memory_order_acquire) > 1; }

// The end is included, so a pointer to the terminator of a full block counts as inside. Integers
// are compared because ordering pointers into unrelated objects is not defined by the language.
bool WyString::Aliases(const char* text) const noexcept {
    const auto p = reinterpret_cast<std::uintptr_t>(text);
    const auto begin = reinterpret_cast<std::uintptr_t>(m_pchData);
    return p >= begin && p <= begin + static_cast<std::uintptr_t>(GetAllocLength());
}

// Gives up this string's reference and points it at the static empty block, so the object stays
// usable.
void WyString::Release() noexcept {
    ReleaseData(GetData());
    m_pchData = WyDataNil->data();
}

void WyString::AdoptData(WyStringData* data) noexcept {
    // Takes over a reference that the caller already holds on the new block. The old block may be
    // freed here, so anything needed from it must have been copied before the call.
    ReleaseData(GetData());
    m_pchData = data->data();
}

void WyString::CopyBeforeWrite() {
    // After this, m_pchData and GetData() may differ from before, so callers must fetch them
    // again. The empty block has a negative count and is not copied; writers must therefore not
    // store into it.
    if (IsShared()) AdoptData(NewData(m_pchData, static_cast<std::size_t>(GetLength())));
}

// Makes the text a copy of `length` bytes at `text`, in place when this
// string owns a block large enough (text may lie inside it).
void WyString::AssignCopy(std::size_t length, const char* text) {
    const int n = ToLength(length);
    WyStringData* data = GetData();
    // A locked block is not shared, so it is rewritten in place when the text fits; a longer text
    // moves to a new, unlocked block. Any spare capacity beyond the allocated length is not used
    // here.
    if (IsShared() || n > data->nAllocLength) {
        AdoptData(NewData(text, length));
    } else if (!IsNil(data)) {
        if (n) std::memmove(m_pchData, text, length);
        data->nDataLength = n;
        m_pchData[n] = '\0';
    }
}

void WyString::ConcatInPlace(std::size_t length, const char* text) {
    // Must stay ahead of AppendInRoom: a zero length would pass its room test even on the static
    // empty block, and the terminator would be written there.
    if (length == 0) return;
    WyStringData* data = GetData();
    if (AppendInRoom(data, text, length)) return;
    // Shared, or no room: a new block (the text may lie in the old one).
    // Room for twice the old text, so that repeated appends cost amortised
    // constant time; a copy that unshares the block takes only what it needs.
    const auto oldLength = static_cast<std::size_t>(data->nDataLength);
    const int n = ToLength(oldLength + length);
    // Appending 3 characters to an unshared 10 gives length 13 and room for 20, so the next 7
    // characters need no allocation. Very short texts start with room for 16.
    const std::size_t room = IsShared() ? 0 : std::min(std::max<std::size_t>(2 * oldLength, 16), kMaxLength);
    WyStringData* grown = AllocData(n, static_cast<int>(room));
    std::memcpy(grown->data(), m_pchData, oldLength);
    std::memcpy(grown->data() + oldLength, text, length);
    // Only now may the old block go, because both copies above can read from it.
    AdoptData(grown);
}

// ---------------------------------------------------------------------------
// Construction and assignment

WyString::WyString(const WyString& src) {
    WyStringData* data = src.GetData();
    if (Refs(data).load(std::memory_order_relaxed) >= 0) {
        // Relaxed order is enough, as src holds its own reference and keeps the block alive
        // meanwhile.
        Refs(data).fetch_add(1, std::memory_order_relaxed);
        m_pchData = src.m_pchData;
    } else {
        // A locked buffer stays with its string; the empty block stays shared.
        m_pchData = NewData(src.m_pchData, static_cast<std::size_t>(data->nDataLength))->data();
    }
}

// The reference moves with the pointer, so no count changes; the source is left as an empty
// string.
WyString::WyString(WyString&& src) noexcept : m_pchData(src.m_pchData) { src.m_pchData = WyDataNil->data(); }

WyString::WyString(const char* text) : m_pchData(NewData(text, text ? std::strlen(text) : 0)->data()) {}

WyString::WyString(const unsigned char* text) : WyString(reinterpret_cast<const char*>(text)) {}

// Copies exactly n bytes without looking for a terminator, so NULs inside are kept and all n bytes
// must be readable. A count of 0 or less gives an empty string and text is not read.
WyString::WyString(const char* text, int n)
    : m_pchData(NewData(text, n > 0 ? static_cast<std::size_t>(n) : 0)->data()) {}

WyString::WyString(char ch, int repeat) : m_pchData(AllocData(repeat)->data()) {
    // A repeat of 0 or less got the static empty block, which must not be filled.
    if (repeat > 0) std::memset(m_pchData, ch, static_cast<std::size_t>(repeat));
}

WyString::WyString(const CString& text) : WyString(static_cast<const char*>(text)) {}

WyString::~WyString() { ReleaseData(GetData()); }

WyString& WyString::operator=(const WyString& src) {
    // Covers self-assignment and two strings that already share a block.
    if (m_pchData == src.m_pchData) return *this;
    WyStringData* data = src.GetData();
    // If either side is locked, the characters are copied instead of the block being shared: the
    // target may keep its buffer, and the source's buffer stays its own.
    if (Refs(GetData()).load(std::memory_order_relaxed) == -1 || Refs(data).load(std::memory_order_relaxed) == -1) {
        AssignCopy(static_cast<std::size_t>(data->nDataLength), src.m_pchData);
    } else if (data->nDataLength == 0) {
        // An empty source may point at the empty block of another module, whose -2 must not be
        // counted up; this string takes its own module's empty block instead.
        Release();
    } else {
        // The new reference is counted before AdoptData gives up the old one.
        Refs(data).fetch_add(1, std::memory_order_relaxed);
        AdoptData(data);
    }
    return *this;
}

WyString& WyString::operator=(WyString&& src) {
    if (this == &src) return *this;
    // The copy may have to allocate, which is why this operator can throw. In this branch src
    // keeps its text.
    if (Refs(GetData()).load(std::memory_order_relaxed) == -1) {
        // This string's buffer is locked: it keeps it and takes a copy.
        AssignCopy(static_cast<std::size_t>(src.GetLength()), src.m_pchData);
    } else {
        AdoptData(src.GetData());
        src.m_pchData = WyDataNil->data();
    }
    return *this;
}

WyString& WyString::operator=(const char* text) {
    // Null acts as an empty text. The text may also be part of this string, since AssignCopy
    // handles the overlap.
    AssignCopy(text ? std::strlen(text) : 0, text);
    return *this;
}

WyString& WyString::operator=(const unsigned char* text) { return *this = reinterpret_cast<const char*>(text); }

WyString& WyString::operator=(char ch) {
    AssignCopy(1, &ch);
    return *this;
}

WyString& WyString::operator=(const CString& text) { return *this = static_cast<const char*>(text); }

WyString operator+(const WyString& a, const WyString& b) {
    // Allocates once for the exact sum of both lengths; neither operand is changed or shared with
    // the result.
    return WyString(NewData(a, static_cast<std::size_t>(a.GetLength()), b, static_cast<std::size_t>(b.GetLength())));
}

WyString operator+(const WyString& a, const char* b) {
    return WyString(NewData(a, static_cast<std::size_t>(a.GetLength()), b, b ? std::strlen(b) : 0));
}

WyString operator+(const char* a, const WyString& b) {
    return WyString(NewData(a, a ? std::strlen(a) : 0, b, static_cast<std::size_t>(b.GetLength())));
}

WyString operator+(const WyString& a, char b) {
    return WyString(NewData(a, static_cast<std::size_t>(a.GetLength()), &b, 1));
}

WyString operator+(char a, const WyString& b) {
    return WyString(NewData(&a, 1, b, static_cast<std::size_t>(b.GetLength())));
}

const WyString& WyGetEmptyString() noexcept {
    // Built on the first call, which the language makes thread-safe, and shared by all callers
    // through the reference.
    static const WyString empty;
    return empty;
}

// ---------------------------------------------------------------------------
// Characters and comparison

void WyString::SetAt(int index, char ch) {
    // The index is not checked and must lie from 0 to length - 1.
    CopyBeforeWrite();
    m_pchData[index] = ch;
}

// Compares bytes as unsigned values up to the first NUL; a null text counts as "".
int WyString::Compare(const char* text) const noexcept { return Sign(std::strcmp(m_pchData, NonNull(text))); }

int WyString::CompareNoCase(const char* text) const noexcept {
    const char* a = m_pchData;
    const char* b = NonNull(text);
    for (;; ++a, ++b) {
        // Bytes are compared unsigned after folding, so upper-half characters sort above ASCII.
        // The shorter text ends the loop, because its terminator differs from the other side's
        // character.
        const int ca = static_cast<unsigned char>(AsciiToLower(*a));
        const int cb = static_cast<unsigned char>(AsciiToLower(*b));
        if (ca != cb || ca == 0) return Sign(ca - cb);
    }
}

// The order depends on the collation locale in force for the C library.
int WyString::Collate(const char* text) const noexcept { return Sign(std::strcoll(m_pchData, NonNull(text))); }

int WyString::CollateNoCase(const char* text) const {
    // This copy normally shares the block until MakeLower unshares it, so the original is
    // untouched.
    WyString a(*this);
    WyString b(text);
    a.MakeLower();
    b.MakeLower();
    return a.Collate(b);
}

// All these operators rest on Compare, so two strings that differ only after a NUL are equal. With
// the C string on the left, the operands are swapped and the test is mirrored: a < b becomes
// b.Compare(a) > 0.
bool operator==(const WyString& a, const WyString& b) noexcept { return a.Compare(b) == 0; }
bool operator==(const WyString& a, const char* b) noexcept { return a.Compare(b) == 0; }
bool operator==(const char* a, const WyString& b) noexcept { return b.Compare(a) == 0; }
bool operator!=(const WyString& a, const WyString& b) noexcept { return a.Compare(b) != 0; }
bool operator!=(const WyString& a, const char* b) noexcept { return a.Compare(b) != 0; }
bool operator!=(const char* a, const WyString& b) noexcept { return b.Compare(a) != 0; }
bool operator<(const WyString& a, const WyString& b) noexcept { return a.Compare(b) < 0; }
bool operator<(const WyString& a, const char* b) noexcept { return a.Compare(b) < 0; }
bool operator<(const char* a, const WyString& b) noexcept { return b.Compare(a) > 0; }
bool operator>(const WyString& a, const WyString& b) noexcept { return a.Compare(b) > 0; }
bool operator>(const WyString& a, const char* b) noexcept { return a.Compare(b) > 0; }
bool operator>(const char* a, const WyString& b) noexcept { return b.Compare(a) < 0; }
bool operator<=(const WyString& a, const WyString& b) noexcept { return a.Compare(b) <= 0; }
bool operator<=(const WyString& a, const char* b) noexcept { return a.Compare(b) <= 0; }
bool operator<=(const char* a, const WyString& b) noexcept { return b.Compare(a) >= 0; }
bool operator>=(const WyString& a, const WyString& b) noexcept { return a.Compare(b) >= 0; }
bool operator>=(const WyString& a, const char* b) noexcept { return a.Compare(b) >= 0; }
bool operator>=(const char* a, const WyString& b) noexcept { return b.Compare(a) <= 0; }

// ---------------------------------------------------------------------------
// Extraction and search

WyString WyString::Mid(int first) const { return Mid(first, GetLength()); }

WyString WyString::Mid(int first, int count) const {
    const int length = GetLength();
    // A negative start becomes 0 without shortening the count, so Mid(-2, 3) of "abcdef" is "abc".
    first = std::max(first, 0);
    if (first >= length) return WyString();
    // Mid(4, 10) of "abcdef" is cut to 2 characters, "ef". The return above guarantees that the
    // upper limit is at least 1.
    count = std::clamp(count, 0, length - first);
    return WyString(NewData(m_pchData + first, static_cast<std::size_t>(count)));
}

WyString WyString::Left(int count) const { return Mid(0, count); }

WyString WyString::Right(int count) const {
    const int length = GetLength();
    // Clamped before the subtraction, so Right(10) of "abc" starts at 0 and gives the whole text.
    count = std::clamp(count, 0, length);
    return Mid(length - count, count);
}

WyString WyString::SpanIncluding(const char* set) const {
    // A null set acts as an empty one: here it gives an empty result, and in SpanExcluding the
    // text up to the first NUL.
    return Left(static_cast<int>(std::strspn(m_pchData, NonNull(set))));
}

WyString WyString::SpanExcluding(const char* set) const {
    return Left(static_cast<int>(std::strcspn(m_pchData, NonNull(set))));
}

namespace {
// Turns a C search result into an index, with -1 for not found.
int IndexIn(const char* base, const char* found) noexcept { return found ? static_cast<int>(found - base) : -1; }
}  // namespace

// strchr also matches the terminator, so searching for '\0' answers the index of the first NUL,
// not -1.
int WyString::Find(char ch) const noexcept { return IndexIn(m_pchData, std::strchr(m_pchData, ch)); }

int WyString::Find(const char* sub) const noexcept { return IndexIn(m_pchData, std::strstr(m_pchData, NonNull(sub))); }

int WyString::Find(char ch, int start) const noexcept {
    start = std::max(start, 0);
    // Unlike the search without a start, this one does not look at the terminator when the start
    // is at the end.
    if (start >= GetLength()) return -1;
    return IndexIn(m_pchData, std::strchr(m_pchData + start, ch));
}

int WyString::Find(const char* sub, int start) const noexcept {
    start = std::max(start, 0);
    // A start equal to the length is allowed, so an empty sub is found there and the length is
    // returned.
    if (start > GetLength()) return -1;
    return IndexIn(m_pchData, std::strstr(m_pchData + start, NonNull(sub)));
}

int WyString::FindOneOf(const char* set) const noexcept {
    return IndexIn(m_pchData, std::strpbrk(m_pchData, NonNull(set)));
}

int WyString::ReverseFind(char ch) const noexcept { return IndexIn(m_pchData, std::strrchr(m_pchData, ch)); }

// ---------------------------------------------------------------------------
// In-place changes

void WyString::MapBytes(auto map) {
    // Has to come first: the range below is read from m_pchData, which this call may replace.
    CopyBeforeWrite();
    std::transform(m_pchData, m_pchData + GetLength(), m_pchData, map);
}

void WyString::MakeUpper() { MapBytes(AsciiToUpper); }
void WyString::MakeLower() { MapBytes(AsciiToLower); }
void WyString::CharToOem() {
    // Each byte maps to one byte, so the length stays the same.
    MapBytes([](char c) { return MapUpperHalf(kAnsiToOem, c); });
}
void WyString::OemToChar() {
    MapBytes([](char c) { return MapUpperHalf(kOemToAnsi, c); });
}

void WyString::MakeReverse() {
    CopyBeforeWrite();
    std::reverse(m_pchData, m_pchData + GetLength());
}

void WyString::TrimLeftWhile(auto inRun) {
    const int length = GetLength();
    int skip = 0;
    while (skip < length && inRun(m_pchData[skip])) ++skip;
    // Returning here keeps a shared block shared when there is nothing to trim.
    if (skip == 0) return;
    CopyBeforeWrite();
    // The extra byte carries the terminator along. When the whole text is trimmed, it is the only
    // byte moved.
    std::memmove(m_pchData, m_pchData + skip, static_cast<std::size_t>(length - skip) + 1);
    // The header is fetched again because CopyBeforeWrite may have switched to another block.
    GetData()->nDataLength = length - skip;
}

void WyString::TrimRightWhile(auto inRun) {
    const int length = GetLength();
    int keep = length;
    while (keep > 0 && inRun(m_pchData[keep - 1])) --keep;
    if (keep == length) return;
    // The whole text is copied if shared, and only then shortened; cutting first would shorten it
    // for the other owners too.
    CopyBeforeWrite();
    GetData()->nDataLength = keep;
    m_pchData[keep] = '\0';
}

void WyString::TrimLeft() { TrimLeftWhile(IsSpace); }
void WyString::TrimRight() { TrimRightWhile(IsSpace); }
void WyString::TrimLeft(char ch) {
    TrimLeftWhile([ch](char c) { return c == ch; });
}
void WyString::TrimRight(char ch) {
    TrimRightWhile([ch](char c) { return c == ch; });
}

void WyString::TrimLeft(const char* set) {
    if (!set || !*set) return;
    // strchr would match a NUL in the text against the set's own terminator, so NUL is excluded
    // explicitly.
    TrimLeftWhile([set](char c) { return c != '\0' && std::strchr(set, c); });
}

void WyString::TrimRight(const char* set) {
    if (!set || !*set) return;
    TrimRightWhile([set](char c) { return c != '\0' && std::strchr(set, c); });
}

int WyString::InsertText(int index, const char* text, std::size_t length) {
    WyStringData* data = GetData();
    const int oldLength = data->nDataLength;
    if (length == 0) return oldLength;
    // A negative index inserts at the front, one past the end appends.
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, oldLength));
    const auto tail = static_cast<std::size_t>(oldLength) - at;
    const int newLength = ToLength(static_cast<std::size_t>(oldLength) + length);
    // In place is possible only when the allocated length exceeds the text, for example after a
    // trim or GetBuffer.
    if (IsShared() || newLength > data->nAllocLength) {
        WyStringData* grown = AllocData(newLength);
        std::memcpy(grown->data(), m_pchData, at);
        std::memcpy(grown->data() + at, text, length);
        std::memcpy(grown->data() + at + length, m_pchData + at, tail);
        // The old block is released last, so the inserted text may come from this very string.
        AdoptData(grown);
    } else {
        // Moving the tail may move the inserted text too when it lies in this block.
        const std::string keep = Aliases(text) ? std::string(text, length) : std::string();
        if (!keep.empty()) text = keep.data();
        // Inserting "XY" at 1 into "abcd" moves "bcd" and its terminator from 1 to 3, then fills
        // positions 1 and 2.
        std::memmove(m_pchData + at + length, m_pchData + at, tail + 1);
        std::memcpy(m_pchData + at, text, length);
        data->nDataLength = newLength;
    }
    return newLength;
}

int WyString::Insert(int index, char ch) { return InsertText(index, &ch, 1); }

int WyString::Insert(int index, const char* text) { return InsertText(index, text, text ? std::strlen(text) : 0); }

int WyString::Delete(int index, int count) {
    const int length = GetLength();
    index = std::max(index, 0);
    if (count <= 0 || index >= length) return length;
    // Limits the count to what follows the index, so a very large count deletes to the end without
    // overflowing.
    count = std::min(count, length - index);
    CopyBeforeWrite();
    // Delete(2, 3) on "abcdef" moves the last 2 bytes, "f" and the terminator, to position 2 and
    // leaves "abf".
    std::memmove(m_pchData + index, m_pchData + index + count, static_cast<std::size_t>(length - index - count) + 1);
    GetData()->nDataLength = length - count;
    return length;
}

int WyString::Replace(char oldCh, char newCh) {
    if (oldCh == newCh) return 0;
    char* end = m_pchData + GetLength();
    // Counted before unsharing, so a string without a match keeps sharing its block.
    const auto n = static_cast<int>(std::count(m_pchData, end, oldCh));
    if (n == 0) return 0;
    CopyBeforeWrite();
    // The end is worked out anew, since the earlier pointer may belong to the block just given up.
    std::replace(m_pchData, m_pchData + GetLength(), oldCh, newCh);
    return n;
}

int WyString::Replace(const char* oldText, const char* newText) { return ReplaceWith(oldText, newText, false); }

int WyString::ReplaceNoCase(const char* oldText, const char* newText) { return ReplaceWith(oldText, newText, true); }

int WyString::ReplaceWith(const char* oldText, const char* newText, bool ignoreCase) {
    if (!oldText || !*oldText) return 0;
    const std::size_t oldN = std::strlen(oldText);
    const std::size_t newN = newText ? std::strlen(newText) : 0;
    // All matches are collected before anything is written, as the final length decides how the
    // result is built. The search resumes after each match, so "aa" is found once in "aaa".
    std::vector<std::size_t> hits;
    for (const char* p = m_pchData;; p += oldN) {
        p = ignoreCase ? stristr(p, oldText) : std::strstr(p, oldText);
        if (!p) break;
        hits.push_back(static_cast<std::size_t>(p - m_pchData));
    }
    if (hits.empty()) return 0;

    // A replacement text lying in this string would be overwritten by the in-place paths, so it is
    // copied first. The search text needs no copy, because only its length is used from here on.
    const std::string keep = newN && Aliases(newText) ? std::string(newText, newN) : std::string();
    if (!keep.empty()) newText = keep.data();
    WyStringData* data = GetData();
    const auto length = static_cast<std::size_t>(data->nDataLength);
    // Replacing "-" by "--" in "a-b-c" gives 5 - 2 + 4 = 7. Matches do not overlap, so the
    // subtraction cannot drop below zero.
    const int newLength = ToLength(length - hits.size() * oldN + hits.size() * newN);
    const char* src = m_pchData;

    // Writes the result front to back into dst, which may be this block when
    // the result is not longer than the text.
    const auto writeForward = [&](char* dst) {
        const char* in = src;
        for (const std::size_t hit : hits) {
            const auto run = static_cast<std::size_t>(src + hit - in);
            // memmove, because in place the target lies at or before the source and may overlap
            // it.
            std::memmove(dst, in, run);
            dst += run;
            if (newN) std::memcpy(dst, newText, newN);
            dst += newN;
            in = src + hit + oldN;
        }
        std::memmove(dst, in, static_cast<std::size_t>(src + length - in));
    };

    if (IsShared() || newLength > data->nAllocLength) {
        WyStringData* result = AllocData(newLength);
        if (newLength) writeForward(result->data());
        AdoptData(result);
        return static_cast<int>(hits.size());
    }
    // With a replacement no longer than the match, the write position never passes the read
    // position, so going forward is safe for unread text.
    if (newN <= oldN) {
        writeForward(m_pchData);
    } else {
        // Longer result in place: back to front, so nothing is overwritten unread.
        char* out = m_pchData + newLength;
        const char* in = m_pchData + length;
        // For "a-b" with "-" becoming "--", 'b' moves from 2 to 3 and the dashes go to 1 and 2.
        // The text before the first match already stands where it belongs.
        for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
            const char* after = m_pchData + *hit + oldN;
            const auto run = static_cast<std::size_t>(in - after);
            out -= run;
            std::memmove(out, after, run);
            out -= newN;
            std::memcpy(out, newText, newN);
            in = m_pchData + *hit;
        }
    }
    data->nDataLength = newLength;
    m_pchData[newLength] = '\0';
    return static_cast<int>(hits.size());
}

int WyString::Remove(char ch) {
    const int length = GetLength();
    const auto n = static_cast<int>(std::count(m_pchData, m_pchData + length, ch));
    if (n == 0) return 0;
    CopyBeforeWrite();
    // std::remove closes the gaps but does not shorten anything; the length and terminator are set
    // below.
    std::remove(m_pchData, m_pchData + length, ch);
    GetData()->nDataLength = length - n;
    m_pchData[length - n] = '\0';
    return n;
}

void WyString::Empty() noexcept {
    WyStringData* data = GetData();
    if (data->nDataLength == 0) return;
    // An ordinary block is given up, whether shared or not. A locked one is kept and only its
    // length is set to 0, so the pointer handed out by LockBuffer stays valid.
    if (Refs(data).load(std::memory_order_relaxed) >= 0) {
        Release();
    } else {
        data->nDataLength = 0;
        m_pchData[0] = '\0';
    }
}

// ---------------------------------------------------------------------------
// Buffer access

char* WyString::GetBuffer(int minLength) {
    WyStringData* data = GetData();
    if (IsShared() || minLength > data->nAllocLength) {
        const int length = data->nDataLength;
        // Never below the current length, so a small minLength does not cut the text.
        WyStringData* grown = AllocData(std::max(minLength, length));
        // Only an empty string asked for no room gets the static block; its buffer must not be
        // written.
        if (grown != WyDataNil) {
            std::memcpy(grown->data(), m_pchData, static_cast<std::size_t>(length) + 1);
            // AllocData set the text length to the full size; the real length goes back while the
            // allocated length keeps the requested room.
            grown->nDataLength = length;
        }
        AdoptData(grown);
    }
    return m_pchData;
}

void WyString::ReleaseBuffer(int newLength) {
    CopyBeforeWrite();
    WyStringData* data = GetData();
    if (IsNil(data)) return;
    // With -1 the caller must have left a terminator in the buffer. Any other length is taken as
    // given and must not exceed the room obtained from GetBuffer.
    if (newLength == -1) newLength = static_cast<int>(std::strlen(m_pchData));
    data->nDataLength = newLength;
    m_pchData[newLength] = '\0';
}

char* WyString::GetBufferSetLength(int newLength) {
    GetBuffer(newLength);
    if (!IsNil(GetData())) {
        // GetBuffer has ensured room for newLength. Characters beyond the old text are
        // uninitialised until the caller fills them.
        GetData()->nDataLength = newLength;
        m_pchData[newLength] = '\0';
    }
    return m_pchData;
}

void WyString::FreeExtra() {
    WyStringData* data = GetData();
    if (IsNil(data)) return;
    // Both the allocated length and the hidden append capacity must match the text, otherwise it
    // moves to an exact block. A string with length 0 goes back to the static empty block.
    if (data->nDataLength != data->nAllocLength || data->nDataLength != Capacity(data))
        AdoptData(NewData(m_pchData, static_cast<std::size_t>(data->nDataLength)));
}

char* WyString::LockBuffer() {
    CopyBeforeWrite();
    // Unsharing first guarantees a single owner, so the count can be overwritten with -1. From
    // then on copies duplicate the characters instead of sharing. The static empty block keeps its
    // -2 and is not locked.
    if (!IsNil(GetData())) Refs(GetData()).store(-1, std::memory_order_relaxed);
    return m_pchData;
}

void WyString::UnlockBuffer() noexcept {
    // Only a count of -1 goes back to 1; calling this on an unlocked string changes nothing.
    if (!IsNil(GetData()) && Refs(GetData()).load(std::memory_order_relaxed) == -1)
        Refs(GetData()).store(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Formatting

void WyString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // va_end has to run on every path, including when FormatV throws.
    try {
        FormatV(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void WyString::FormatV(const char* format, va_list args) {
    va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real
    // output.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) throw std::invalid_argument("WyString::Format: the text cannot be formatted");
    // A block of its own, so that the arguments may point into this string.
    WyStringData* data = AllocData(ToLength(static_cast<std::size_t>(n)));
    if (data != WyDataNil) {
        std::vsnprintf(data->data(), static_cast<std::size_t>(n) + 1, format, args);
        // A NUL produced by the arguments ends the text here, so the length may be smaller than
        // the measured one.
        data->nDataLength = static_cast<int>(std::strlen(data->data()));
    }
    AdoptData(data);
}

void WyString::FormatMessageArgs(const char* format, std::span<const MessageArg> args) {
    if (!format) throw std::invalid_argument("FormatMessage: no message");
    // The result is built apart, so the arguments may point into this string, and a throw leaves
    // its old text in place.
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char c = *++p;
        if (c == '\0') throw std::invalid_argument("FormatMessage: '%' at the end of the message");
        // "%0" ends the message; the rest of the format is ignored.
        if (c == '0') break;
        if (c == 'n') {
            out += "\r\n";
        } else if (c >= '1' && c <= '9') {
            std::size_t number = static_cast<std::size_t>(c - '0');
            // At most two digits belong to the number, so "%123" is insert 12 followed by the
            // character '3'.
            if (p[1] >= '0' && p[1] <= '9') number = number * 10 + static_cast<std::size_t>(*++p - '0');
            if (number > args.size()) throw std::invalid_argument("FormatMessage: insert without an argument");
            // Inserts count from 1, and the first digit cannot be 0, so the index does not wrap.
            const MessageArg& arg = args[number - 1];
            const char* close = p[1] == '!' ? std::strchr(p + 2, '!') : nullptr;
            if (p[1] == '!' && !close) throw std::invalid_argument("FormatMessage: unterminated format");
            if (close) {
                // In "%1!5d!" the text passed on is "5d". Moving p to the closing '!' lets the
                // loop go on after it.
                AppendFormatted(out, std::string_view(p + 2, static_cast<std::size_t>(close - (p + 2))), arg);
                p = close;
            } else {
                if (arg.kind() != MessageArg::Kind::Text || !arg.text())
                    throw std::invalid_argument("FormatMessage: insert is not a text");
                out += arg.text();
            }
        } else {
            // Any other character after '%' stands for itself, so "%%" gives a single '%'.
            out += c;
        }
    }
    AssignCopy(out.size(), out.data());
}

// ---------------------------------------------------------------------------
// Wide text

WyString::operator const unsigned short*() {
    const int length = GetLength();
    // The first even offset past the terminator, so the 16-bit units are aligned: 6 for length 4
    // as well as for 5.
    const int offset = (length + 2) & ~1;
    // The offset bytes hold the narrow text and twice as many follow for the wide one. For length
    // 5 that is 6 + 12 = 18, enough for 5 units and a terminator. The text length stays as it was,
    // and an empty string gets a real block too.
    GetBuffer(ToLength(3 * static_cast<std::size_t>(offset)));
    auto* const wide = reinterpret_cast<unsigned short*>(m_pchData + offset);
    platform::Cp1252ToUtf16(std::string_view(m_pchData, static_cast<std::size_t>(length)), wide);
    // The result points into this string's own block, behind its text, so it holds only until the
    // string is changed or destroyed.
    return wide;
}
