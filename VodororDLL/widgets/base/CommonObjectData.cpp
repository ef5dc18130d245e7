// CommonObject: the text form of additional data and the generic layout
// placement.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "VodororDLL/widgets/base/CommonObject.h"
#include "VodororDLL/widgets/layout/LayoutDataKeys.h"

namespace {

// Applies on reading only: ReadDumpedAdditionalData skips entries whose key is longer, while
// DumpAdditionalData writes them.
constexpr size_t kMaxKeyLength = 255;
constexpr const char* kHexDigits = "0123456789abcdef";

// Two letters, or "LB" for anything else.
void AlignmentLetters(const char* alignment, char (&letters)[3]) {
    letters[0] = 'L';
    letters[1] = 'B';
    letters[2] = '\0';
    if (alignment != nullptr && std::strlen(alignment) == 2) {
        letters[0] = alignment[0];
        letters[1] = alignment[1];
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Upper-case digits are refused; kHexDigits writes lower case.
    return -1;
}

// Appends the stored value in the form its key's first letter gives.
void AppendValue(std::string& out, char kind, const unsigned char* bytes, LONG length) {
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    // The text of a block: up to its first zero, never past its end.
    const auto text = [&] {
        // A block of length 0 still has an address, and memchr over 0 bytes finds nothing, so the
        // text is then empty.
        const void* zero = std::memchr(bytes, 0, size);
        return std::string_view(reinterpret_cast<const char*>(bytes),
                                zero != nullptr ? static_cast<const unsigned char*>(zero) - bytes : size);
    };
    switch (kind) {
        case 'b':
            for (size_t i = 0; i < size; ++i) {
                out += kHexDigits[bytes[i] >> 4];
                out += kHexDigits[bytes[i] & 0x0F];
            }
            break;
        case 'n':
            if (size >= sizeof(int32_t)) {
                int32_t value;
                std::memcpy(&value, bytes, sizeof value);
                out += std::to_string(value);
            } else {
                // The text SetAdditionalData(key, int) stores.
                out += text();
            }
            break;
        case 's': out += text(); break;
        // The reader drops such entries, so they do not survive a dump and reload.
        default: out += "(null)"; break;
    }
}

bool ParseHex(std::string_view value, std::vector<unsigned char>& bytes) {
    // An empty value passes and yields no bytes. On failure bytes may be half filled, so callers
    // must check the answer.
    if (value.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < value.size(); i += 2) {
        const int high = HexValue(value[i]);
        const int low = HexValue(value[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return true;
}

bool ParseInt32(std::string_view value, int32_t& number) {
    size_t i = 0;
    const bool negative = !value.empty() && value[0] == '-';
    if (negative) ++i;
    if (i == value.size()) return false;
    int64_t magnitude = 0;
    for (; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
        magnitude = magnitude * 10 + (value[i] - '0');
        // Lets through 2147483648, one above the largest int32_t, so that -2147483648 can be read;
        // the test after the loop refuses it without the minus. Stopping here also keeps magnitude
        // from overflowing on long digit runs.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max()) return false;
    number = static_cast<int32_t>(signedValue);
    return true;
}

}  // namespace

// Each stored block becomes one entry ending in a bar, in key order, and a further bar closes the
// text. The bytes 01 ff under "bA" and the text "hi" under "sB" give the values 01ff and hi, in
// that order; an object without data gives a single bar. The caller owns the array and frees it
// with delete[].
char* CommonObject::DumpAdditionalData() {
    std::string out;
    VisitAdditionalData([&out](const std::string& key, const unsigned char* bytes, LONG length) {
        out += '<';
        out += key;
        out += ">=";
        AppendValue(out, key.empty() ? '\0' : key[0], bytes, length);
        out += '|';
    });
    out += '|';
    char* text = new char[out.size() + 1];
    std::memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

void CommonObject::ReadDumpedAdditionalData(const char* text) {
    if (text == nullptr) return;
    std::string_view rest(text);
    std::vector<unsigned char> bytes;
    // The closing bar of a dump does not start an entry and so ends the loop. Broken text ends the
    // reading too, but entries before it are already stored, and keys the text does not name keep
    // their data.
    while (!rest.empty() && rest.front() == '<') {
        const size_t keyEnd = rest.find('>');
        if (keyEnd == std::string_view::npos) return;
        const size_t equals = rest.find('=', keyEnd);
        if (equals == std::string_view::npos) return;
        const size_t bar = rest.find('|', equals);
        if (bar == std::string_view::npos) return;
        const std::string key(rest.substr(1, keyEnd - 1));
        const std::string_view value = rest.substr(equals + 1, bar - equals - 1);
        // Steps past the entry before it is judged, so that skipped keys and refused values still
        // move on to the next one.
        rest.remove_prefix(bar + 1);

        if (key.empty() || key.size() > kMaxKeyLength) continue;
        switch (key[0]) {
            case 'b':
                if (ParseHex(value, bytes)) {
                    SetAdditionalData(key.c_str(), bytes.data(), static_cast<LONG>(bytes.size()));
                }
                break;
            case 'n': {
                int32_t number = 0;
                if (ParseInt32(value, number)) SetAdditionalData(key.c_str(), &number, sizeof number);
                break;
            }
            case 's': {
                // value is a view into the whole text with no zero of its own; the copy supplies
                // the one that is stored.
                const std::string copy(value);
                SetAdditionalData(key.c_str(), copy.c_str(), static_cast<LONG>(copy.size() + 1));
                break;
            }
            default: break;
        }
    }
}

void CommonObject::SetGenericLayoutInfo(const char* alignment, int left, int bottom, int right, int top) {
    char letters[3];
    AlignmentLetters(alignment, letters);
    SetAdditionalData(kLayoutAlignmentKey, letters, sizeof letters);
    const int32_t offsets[4] = {left, bottom, right, top};
    SetAdditionalData(kLayoutOffsetsKey, offsets, sizeof offsets);
}

void CommonObject::SetGenericLayoutInfo(const char* alignment) {
    char letters[3];
    AlignmentLetters(alignment, letters);
    SetAdditionalData(kLayoutAlignmentKey, letters, sizeof letters);
    ICommonObjectCollection* parent = GetParent();
    // Without a parent only the alignment is stored; offsets from an earlier call stay as they
    // were.
    if (parent == nullptr) return;
    const tagPOINT32 own = GetPos();
    const tagPOINT32 outer = parent->GetPos();
    // Distances from the parent's edges in the order left, bottom, right, top, with y growing
    // downwards. A 50 by 30 object at (10, 20) in a 200 by 100 parent at (0, 0) gets 10, 50, 140,
    // 20.
    const int32_t offsets[4] = {
        own.x - outer.x,
        (outer.y + parent->GetHeight()) - (own.y + GetHeight()),
        (outer.x + parent->GetWidth()) - (own.x + GetWidth()),
        own.y - outer.y,
    };
    SetAdditionalData(kLayoutOffsetsKey, offsets, sizeof offsets);
}
