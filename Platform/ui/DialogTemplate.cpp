/*
 * Converts dialog descriptions and string tables to and from resource bytes, and turns a
 * template's font into pixel units. Writer appends little-endian fields to a growing buffer, and
 * Reader walks the same layout with a bounds check before each read, so encoding and decoding must
 * keep the same field order. RegisterString rebuilds a block of 16 strings under a mutex and hands
 * its bytes to the resource table; LoadStringA finds the block by the same arithmetic and steps to
 * the wanted entry. DialogBaseUnits measures with the font that CreateDialogFont makes.
 */
#include "Platform/ui/DialogTemplate.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "Platform/gdi/Text.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/Dialog.h"

namespace {

// ---- Writing -------------------------------------------------------------------

class Writer {
public:
    // Low byte first, so 0x1234 is stored as 34 12 whatever the byte order of the host.
    void Word(WORD value) {
        bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void Dword(DWORD value) {
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    void Short(short value) { Word(static_cast<WORD>(value)); }
    void Text(const std::string& text) {
        // One unit per byte of the text plus the terminating zero, which is written too because
        // Reader::Text stops at it. An empty text still takes two bytes.
        std::vector<unsigned short> units(text.size() + 1);
        platform::Cp1252ToUtf16(text, units.data());
        for (unsigned short unit : units) Word(unit);
    }
    // A text, or 0xFFFF and the ordinal when the text is empty and the
    // ordinal is not 0.
    void TextOrOrdinal(const std::string& text, WORD ordinal) {
        if (text.empty() && ordinal != 0) {
            Word(0xFFFF);
            Word(ordinal);
        } else {
            Text(text);
        }
    }
    // Counts from the start of the buffer, as Reader::AlignDword does: 18 bytes grow to 20, and 20
    // stay 20.
    void AlignDword() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    // Moves the buffer out, so this is the last call on a Writer.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// ---- Reading ---------------------------------------------------------------------

class Reader {
public:
    // A null pointer counts as zero bytes, so the first read fails before the pointer is used.
    Reader(const void* data, std::size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

    bool Word(WORD& value) {
        // The subtraction cannot wrap, because each method that advances at_ first checks that it
        // stays within size_.
        if (size_ - at_ < 2) return false;
        value = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Dword(DWORD& value) {
        WORD low = 0, high = 0;
        if (!Word(low) || !Word(high)) return false;
        value = low | (static_cast<DWORD>(high) << 16);
        return true;
    }
    bool Short(short& value) {
        WORD word = 0;
        if (!Word(word)) return false;
        value = static_cast<short>(word);
        return true;
    }
    bool Text(std::string& text) {
        // The terminator is kept in the list, as the conversion gets a pointer and no length.
        // Bytes that end before a zero unit fail the read and leave the output text unchanged.
        std::vector<unsigned short> units;
        for (WORD unit = 0;;) {
            if (!Word(unit)) return false;
            units.push_back(unit);
            if (unit == 0) break;
        }
        text = platform::Utf16ToCp1252(units.data());
        return true;
    }
    bool TextOrOrdinal(std::string& text, WORD& ordinal) {
        WORD first = 0;
        if (size_ - at_ < 2) return false;
        // Looks at the first unit without consuming it, since for a text it is already the first
        // character.
        first = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
        if (first == 0xFFFF) {
            at_ += 2;
            text.clear();
            return Word(ordinal);
        }
        ordinal = 0;
        return Text(text);
    }
    bool AlignDword() {
        const std::size_t aligned = (at_ + 3) / 4 * 4;
        if (aligned > size_) return false;
        at_ = aligned;
        return true;
    }
    bool Skip(std::size_t count) {
        if (size_ - at_ < count) return false;
        at_ += count;
        return true;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// ---- String blocks -----------------------------------------------------------------

struct StringBlocks {
    // RegisterString holds this from the lookup until the new bytes are registered.
    std::mutex mutex;
    // (module, block) -> the block's strings and its bytes, kept for the
    // process (the resource table lends them).
    std::map<std::pair<HMODULE, UINT>, std::pair<std::vector<std::string>, std::deque<std::vector<uint8_t>>>> blocks;
};

StringBlocks& Blocks() {
    static auto* blocks = new StringBlocks;  // lives as long as the resource table
    return *blocks;
}

}  // namespace

namespace platform::ui {

std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& dialog) {
    Writer out;
    // A face name turns DS_SETFONT on even when the caller left it out, because the flag alone
    // tells the decoder that a point size and a face follow the title.
    const DWORD style = dialog.style | (dialog.faceName.empty() ? 0u : static_cast<DWORD>(DS_SETFONT));
    out.Dword(style);
    out.Dword(dialog.exStyle);
    out.Word(static_cast<WORD>(dialog.items.size()));
    out.Short(dialog.x);
    out.Short(dialog.y);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Text(dialog.menu);
    out.Text(dialog.className);
    out.Text(dialog.title);
    if ((style & DS_SETFONT) != 0) {
        out.Word(dialog.pointSize);
        out.Text(dialog.faceName);
    }
    for (const DialogItem& item : dialog.items) {
        // Padding goes in front of each item and not behind the last one, so the decoder accepts
        // bytes that end right after the last item.
        out.AlignDword();
        out.Dword(item.style);
        out.Dword(item.exStyle);
        out.Short(item.x);
        out.Short(item.y);
        out.Short(item.cx);
        out.Short(item.cy);
        out.Word(item.id);
        out.TextOrOrdinal(item.className, item.classOrdinal);
        out.TextOrOrdinal(item.text, item.textOrdinal);
        out.Word(0);  // no creation data
    }
    return out.Take();
}

std::optional<DialogTemplate> DecodeDialogTemplate(const void* data, std::size_t size) {
    Reader in(data, size);
    DialogTemplate dialog;
    WORD count = 0, ordinal = 0;
    if (!in.Dword(dialog.style) || !in.Dword(dialog.exStyle) || !in.Word(count) || !in.Short(dialog.x) ||
        !in.Short(dialog.y) || !in.Short(dialog.cx) || !in.Short(dialog.cy)) {
        return std::nullopt;
    }
    // Menus and window classes named by ordinal are kept as "#<number>".
    if (!in.TextOrOrdinal(dialog.menu, ordinal)) return std::nullopt;
    if (ordinal != 0) dialog.menu = "#" + std::to_string(ordinal);
    // TextOrOrdinal resets the ordinal to 0 when it reads a text, so a menu ordinal does not carry
    // over to the class.
    if (!in.TextOrOrdinal(dialog.className, ordinal)) return std::nullopt;
    if (ordinal != 0) dialog.className = "#" + std::to_string(ordinal);
    if (!in.Text(dialog.title)) return std::nullopt;
    if ((dialog.style & DS_SETFONT) != 0 && (!in.Word(dialog.pointSize) || !in.Text(dialog.faceName))) {
        return std::nullopt;
    }
    // The count comes from the data. If it promises more items than the bytes hold, a read fails
    // and the caller gets no value instead of a partial dialog.
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        WORD extra = 0;
        if (!in.AlignDword() || !in.Dword(item.style) || !in.Dword(item.exStyle) || !in.Short(item.x) ||
            !in.Short(item.y) || !in.Short(item.cx) || !in.Short(item.cy) || !in.Word(item.id) ||
            !in.TextOrOrdinal(item.className, item.classOrdinal) || !in.TextOrOrdinal(item.text, item.textOrdinal) ||
            !in.Word(extra) || !in.Skip(extra)) {
            return std::nullopt;
        }
        dialog.items.push_back(std::move(item));
    }
    return dialog;
}

// Entries have a length but no terminator, so an empty one is a single zero word and 16 empty ones
// take 32 bytes. Strings past the sixteenth are ignored.
std::vector<uint8_t> EncodeStringBlock(const std::vector<std::string>& strings) {
    Writer out;
    for (size_t i = 0; i < 16; ++i) {
        // The cut keeps the length within its 16-bit field.
        const std::string text = i < strings.size() ? strings[i].substr(0, 0xFFFF) : std::string();
        std::vector<unsigned short> units(text.size() + 1);
        platform::Cp1252ToUtf16(text, units.data());
        out.Word(static_cast<WORD>(text.size()));
        for (size_t u = 0; u < text.size(); ++u) out.Word(units[u]);
    }
    return out.Take();
}

void RegisterString(HMODULE module, UINT id, std::string_view text) {
    StringBlocks& blocks = Blocks();
    std::lock_guard<std::mutex> lock(blocks.mutex);
    // Id 37 falls in block 37 / 16 + 1 = 3, at index 37 % 16 = 5.
    const UINT block = id / 16 + 1;
    auto& [strings, bytes] = blocks.blocks[{module, block}];
    // Makes 16 empty entries for a new block and changes nothing for a known one, so earlier
    // strings stay.
    strings.resize(16);
    strings[id % 16] = std::string(text);
    // Earlier bytes stay alive: handles of them may still be held.
    bytes.push_back(EncodeStringBlock(strings));
    // A deque does not move its elements on push_back, so pointers registered before remain valid.
    platform::RegisterResource(module, RT_STRING, MAKEINTRESOURCE(block), bytes.back().data(), bytes.back().size());
}

// GDI takes a negative height as the character height and a positive one as the cell height.
// Adding 36, half of 72, rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11, so -11.
// The zeroed structure supplies the terminator of a face cut to LF_FACESIZE - 1 bytes.
HFONT CreateDialogFont(std::string_view faceName, int pointSize) {
    LOGFONTA font{};
    // Points at 96 dots per inch, as a character height.
    font.lfHeight = -static_cast<LONG>((static_cast<long long>(pointSize) * 96 + 36) / 72);
    font.lfWeight = 400;
    const size_t length = std::min(faceName.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(font.lfFaceName, faceName.data(), length);
    return CreateFontIndirectA(&font);
}

SIZE DialogBaseUnits(std::string_view faceName, int pointSize) {
    SIZE units{8, 16};  // the system font's when the face cannot be measured
    HFONT font = CreateDialogFont(faceName, pointSize);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    TEXTMETRICA metrics{};
    if (GetTextExtentPoint32A(dc, kLetters, 52, &extent) && GetTextMetricsA(dc, &metrics)) {
        // The extent divided by 52, rounded: 338 pixels give 338 / 26 = 13, then (13 + 1) / 2 = 7.
        units.cx = (extent.cx / 26 + 1) / 2;
        units.cy = metrics.tmHeight;
    }
    // The font has to leave the device context first, since GDI does not delete a font that is
    // still selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return units;
}

}  // namespace platform::ui

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    // Emptied first, so that each later return of 0 leaves an empty string.
    buffer[0] = '\0';
    HRSRC resource = FindResourceA(instance, MAKEINTRESOURCE(id / 16 + 1), RT_STRING);
    const void* data = LockResource(LoadResource(instance, resource));
    Reader in(data, SizeofResource(instance, resource));
    WORD length = 0;
    // A block has no index, so the entries before the wanted one are skipped by their lengths, two
    // bytes per unit.
    for (UINT i = 0; i < id % 16; ++i) {
        if (!in.Word(length) || !in.Skip(static_cast<std::size_t>(length) * 2)) return 0;
    }
    if (!in.Word(length)) return 0;
    // The extra zero unit is the terminator that the stored entry lacks.
    std::vector<unsigned short> units(length + 1u, 0);
    for (WORD i = 0; i < length; ++i) {
        if (!in.Word(units[i])) return 0;
    }
    const std::string text = platform::Utf16ToCp1252(units.data());
    // With size 4, "Hello" becomes "Hel" and the answer is 3, the bytes copied and not the full
    // length.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
