#include "VeviVevade/color/geometry/TextFilter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/FilterTextEscaping.h"

namespace {

// The byte-valued keys of the parameter text, each read as "key=" and the
// integer after it.
constexpr const char* kNumberKeys[] = {"pos=", "dir=", "offset=", "fpia=", "fchs=", "fsz=", "fcol=", "fb=",
                                       "fi=",  "fu=",  "shd=",    "shr=",  "shg=",  "shb=", "tr="};

enum class KeyRead { kAbsent, kNumber, kOutOfRange };

// The first "key=" of the text and the integer after it, read as atoi reads
// (leading blanks, a sign, digits; no digits read 0).  A number beyond 32
// bits reads as no number (the value stays) rather than wrapping.
KeyRead ReadKeyNumber(const char* text, const char* key, int32_t* value) {
    const char* at = std::strstr(text, key);
    if (at == nullptr) return KeyRead::kAbsent;
    const char* p = at + std::strlen(key);
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > int64_t{2147483648}) return KeyRead::kOutOfRange;
    }
    if (negative) number = -number;
    if (number > INT32_MAX) return KeyRead::kOutOfRange;
    if (value != nullptr) *value = static_cast<int32_t>(number);
    return KeyRead::kNumber;
}

// The escaped value after the first "key=", up to the next ",", unescaped;
// false when the key is absent.
bool ReadKeyText(const char* text, const char* key, WyString* value) {
    const char* at = std::strstr(text, key);
    if (at == nullptr) return false;
    const char* begin = at + std::strlen(key);
    const char* end = std::strchr(begin, ',');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - begin) : std::strlen(begin);
    *value = UnescapeFilterText(std::string(begin, length).c_str());
    return true;
}

void CopyFilterText(char (&to)[CTextFilter::kMaximumText + 1], const char* from) {
    std::strncpy(to, from, CTextFilter::kMaximumText);
    to[CTextFilter::kMaximumText] = '\0';
}

// A packed DIB as the filter reads it.
struct DibRows {
    const unsigned char* bits = nullptr;  // row 0
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    const unsigned char* Row(int r) const { return bits + stride * static_cast<std::size_t>(r); }
};

// Reads the header of a bottom-up DIB of `bitCount` bits; false for a
// header that is not one (size, bit count, compression, colour table,
// dimensions), so that nothing is read from it.
bool ReadDib(const BITMAPINFOHEADER* header, int bitCount, DibRows* out) {
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > 4096) return false;
    if (header->biBitCount != bitCount || header->biWidth <= 0 || header->biHeight <= 0) return false;
    std::size_t table = 0;
    if (header->biCompression == 3) {
        table = 3 * sizeof(uint32_t);
    } else if (header->biCompression == 0) {
        if (header->biClrUsed > 256) return false;
        table = std::size_t{header->biClrUsed} * 4;
    } else {
        return false;
    }
    out->bits = reinterpret_cast<const unsigned char*>(header) + header->biSize + table;
    out->width = header->biWidth;
    out->height = header->biHeight;
    out->stride = (static_cast<std::size_t>(header->biWidth) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
    return true;
}

// The text over the picture, one row: text colour `text` with transparency
// `alpha` over the picture's pixels and mask, as MergeMaskedRows composites.
// A missing mask counts as opaque and is not written; missing pixels are
// not written.
void CompositeRow(unsigned char* pixels, unsigned char* mask, const unsigned char* text, const unsigned char* alpha,
                  int count, std::vector<unsigned char>& scratchPixels, std::vector<unsigned char>& scratchMask) {
    if (pixels == nullptr) {
        scratchPixels.assign(3 * static_cast<std::size_t>(count), 0);
        pixels = scratchPixels.data();
    }
    if (mask == nullptr) {
        scratchMask.assign(static_cast<std::size_t>(count), 0);
        mask = scratchMask.data();
    }
    CVeviVevade::MergeMaskedRows(pixels, mask, text, alpha, count);
}

}  // namespace

OZMAR_REGISTER_FILTER(Text) = {OZMAR_FILTER_IDENTITY(Text, "{CD67FBD0-7106-40F3-B2EB-FB447178D33A}", 32, 6000, 38,
                                                     "icons_text", "IDS_TEXT_NAME", "TextDialog.Page"),
                               &CreateFilterObject<CTextFilter>,
                               {}};

CTextFilter::CTextFilter() {
    m_current.font.SetFontName("Arial", true);
    m_current.font.SetPitchAndFamily(0, true);
    m_current.font.SetCharSet(0, true);
    m_current.font.SetFontSize(10, true);
    m_current.font.SetFontColor(0xFFFFFF, true);
    m_current.font.SetBold(false, true);
    m_current.font.SetItalic(false, true);
    m_current.font.SetUnderline(false, true);

    m_accepted.pos = m_accepted.dir = m_accepted.offset = -1;
    m_accepted.font.SetFontName("xArial", true);
    m_accepted.font.SetPitchAndFamily(255, true);
    m_accepted.font.SetCharSet(255, true);
    m_accepted.font.SetFontSize(10, true);
    m_accepted.font.SetFontColor(0, true);
    m_accepted.font.SetBold(true, true);
    m_accepted.font.SetItalic(true, true);
    m_accepted.font.SetUnderline(true, true);
    m_accepted.shd = -1;
    m_accepted.shr = m_accepted.shg = m_accepted.shb = 255;
    m_accepted.tr = -1;

    SetClassId(g_registeredFilter_Text.identity.clsid);

    // The host's default text; a new filter has no destination, so this
    // reaches nobody and the text starts empty.
    char defaultText[kMaximumText + 1] = {};
    SendEvent(kTextFilterDispatcher, kTextDefaultMessage, defaultText);
    defaultText[kMaximumText] = '\0';
    CopyFilterText(m_current.text, UnescapeFilterText(defaultText));
}

CTextFilter::~CTextFilter() {
    Unrequest(kTextFilterDispatcher);
    Unrequest(kInformationFieldDispatcher);
}

void CTextFilter::RequestDispatchers() {
    auto lock = LockParameters();
    if (m_bRequested) return;
    if (Request(kTextFilterDispatcher) == S_OK && Request(kInformationFieldDispatcher) == S_OK) m_bRequested = true;
}

std::string CTextFilter::ResolveText(const char* text) {
    char* resolved = nullptr;
    ResolveDescriptors(text, &resolved);
    std::string result = resolved != nullptr ? resolved : text;
    delete[] resolved;
    std::string out;
    out.reserve(result.size());
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (result[i] == '\\' && i + 1 < result.size() && result[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += result[i];
        }
    }
    return out;
}

bool CTextFilter::IsParamChanged() {
    RequestDispatchers();
    auto lock = LockParameters();
    const Params& c = m_current;
    const Params& a = m_accepted;
    return c.pos != a.pos || c.dir != a.dir || c.offset != a.offset || c.font != a.font || c.shd != a.shd ||
           c.shr != a.shr || c.shg != a.shg || c.shb != a.shb || c.tr != a.tr || std::strcmp(c.text, a.text) != 0 ||
           m_strCurrentResolved != m_strAcceptedResolved || m_pDest == nullptr;
}

void CTextFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
    if (m_pDest != nullptr) m_strCurrentResolved = ResolveText(m_current.text);
    m_strAcceptedResolved = m_strCurrentResolved;
}

HRESULT CTextFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CTextFilter::HandleEvent(IAnimMessageStruct* message) {
    if (message != nullptr && message->message == kInformationFieldsChanged && m_pDest != nullptr) {
        Params current = Current();
        std::string resolved = ResolveText(current.text);
        auto lock = LockParameters();
        if (std::strcmp(current.text, m_current.text) == 0) m_strCurrentResolved = std::move(resolved);
    }
    return CVeviVevade::HandleEvent(message);
}

// The text filter's keys follow rules of their own, so it reads and writes
// them itself: each key is found with its equals sign ("pos=", so that no
// key matches inside another or inside the text), its number is read as
// atoi reads it, the font values go through the font record's setters, the
// shadow colour keeps its low byte, "fname" and "txt" are escaped texts up
// to the next comma, and the written text's minimum length grows with them.
HRESULT CTextFilter::SetParameters(const char* text, int /*flag*/) {
    if (text == nullptr) return E_POINTER;
    for (const char* key : kNumberKeys) {
        if (ReadKeyNumber(text, key, nullptr) == KeyRead::kOutOfRange) {
            filter_text::TraceOutOfRangeValue(Name(), key, text);
            break;
        }
    }
    RequestDispatchers();

    bool textGiven = false;
    char newText[kMaximumText + 1] = {};
    {
        auto lock = LockParameters();
        Params& c = m_current;
        int32_t v = 0;
        ReadKeyNumber(text, "pos=", &c.pos);
        ReadKeyNumber(text, "dir=", &c.dir);
        ReadKeyNumber(text, "offset=", &c.offset);
        if (ReadKeyNumber(text, "fpia=", &v) == KeyRead::kNumber)
            c.font.SetPitchAndFamily(static_cast<unsigned char>(v & 0xFF), true);
        if (ReadKeyNumber(text, "fchs=", &v) == KeyRead::kNumber)
            c.font.SetCharSet(static_cast<unsigned char>(v & 0xFF), true);
        if (ReadKeyNumber(text, "fsz=", &v) == KeyRead::kNumber) c.font.SetFontSize(v, true);
        if (ReadKeyNumber(text, "fcol=", &v) == KeyRead::kNumber) c.font.SetFontColor(v, true);
        if (ReadKeyNumber(text, "fb=", &v) == KeyRead::kNumber) c.font.SetBold(v != 0, true);
        if (ReadKeyNumber(text, "fi=", &v) == KeyRead::kNumber) c.font.SetItalic(v != 0, true);
        if (ReadKeyNumber(text, "fu=", &v) == KeyRead::kNumber) c.font.SetUnderline(v != 0, true);
        ReadKeyNumber(text, "shd=", &c.shd);
        if (ReadKeyNumber(text, "shr=", &v) == KeyRead::kNumber) c.shr = static_cast<unsigned char>(v & 0xFF);
        if (ReadKeyNumber(text, "shg=", &v) == KeyRead::kNumber) c.shg = static_cast<unsigned char>(v & 0xFF);
        if (ReadKeyNumber(text, "shb=", &v) == KeyRead::kNumber) c.shb = static_cast<unsigned char>(v & 0xFF);
        ReadKeyNumber(text, "tr=", &c.tr);

        WyString value;
        if (ReadKeyText(text, "fname=", &value)) c.font.SetFontName(value, true);
        if (ReadKeyText(text, "txt=", &value)) {
            CopyFilterText(c.text, value);
            std::memcpy(newText, c.text, sizeof newText);
            textGiven = true;
        }
    }
    // The picture resolves the descriptors outside the parameter lock; a
    // text set meanwhile by another call resolves its own.
    if (textGiven) {
        std::string resolved = ResolveText(newText);
        auto lock = LockParameters();
        if (std::strcmp(newText, m_current.text) == 0) m_strCurrentResolved = std::move(resolved);
    }
    return S_OK;
}

HRESULT CTextFilter::WriteSet(const Params& set, char* buffer, int length) {
    const WyString name = EscapeFilterText(set.font.GetFontName());
    const WyString text = EscapeFilterText(set.text);
    const int minimum = name.GetLength() + text.GetLength() + 158;
    return WriteParameterText(buffer, length, minimum,
                              "pos=%d, dir=%d, offset=%d, fname=%s, fpia=%d, fchs=%d, fsz=%d, fcol=%d, fb=%d, "
                              "fi=%d, fu=%d, shd=%d, shr=%d, shg=%d, shb=%d, tr=%d, txt=%s",
                              set.pos, set.dir, set.offset, static_cast<const char*>(name),
                              set.font.GetPitchAndFamily(), set.font.GetCharSet(), set.font.GetFontSize(),
                              static_cast<int>(set.font.GetFontColor()), set.font.IsBold() ? 1 : 0,
                              set.font.IsItalic() ? 1 : 0, set.font.IsUnderline() ? 1 : 0, set.shd, set.shr, set.shg,
                              set.shb, set.tr, static_cast<const char*>(text));
}

HRESULT CTextFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteSet(m_current, buffer, length);
}

HRESULT CTextFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteSet(m_accepted, buffer, length);
}

CTextFilter::Params CTextFilter::Current() const {
    auto lock = LockParameters();
    return m_current;
}

CTextFilter::Params CTextFilter::Accepted() const {
    auto lock = LockParameters();
    return m_accepted;
}

std::string CTextFilter::CurrentResolvedText() const {
    auto lock = LockParameters();
    return m_strCurrentResolved;
}

std::string CTextFilter::AcceptedResolvedText() const {
    auto lock = LockParameters();
    return m_strAcceptedResolved;
}

bool CTextFilter::DispatchersRequested() const {
    auto lock = LockParameters();
    return m_bRequested;
}

namespace {

// The anchor of the text on a width x height picture.
void Anchor(int pos, int offset, int width, int height, int64_t* x, int64_t* y) {
    const int64_t o = offset, w = width, h = height;
    switch (pos) {
        case 1: *x = o, *y = h - o - 1; break;
        case 2: *x = w / 2, *y = h - o - 1; break;
        case 3: *x = w - o - 1, *y = h - o - 1; break;
        case 4: *x = o, *y = h / 2; break;
        case 5: *x = w - o - 1, *y = h / 2; break;
        case 6: *x = o, *y = o; break;
        case 7: *x = w / 2, *y = o; break;
        case 8: *x = w - o - 1, *y = o; break;
        case 9: *x = w / 2, *y = h / 2; break;
        default: *x = 0, *y = 0; break;
    }
}

}  // namespace

HRESULT CTextFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                          unsigned char** maskRows) {
    // A source that could not deliver leaves the change flags set.
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;

    Params accepted;
    std::string text;
    {
        auto lock = LockParameters();
        accepted = m_accepted;
        text = m_strAcceptedResolved;
    }
    TextRenderRequest request{};
    request.pos = accepted.pos;
    request.dir = accepted.dir;
    request.offset = accepted.offset;
    request.font = &accepted.font;
    request.shd = accepted.shd;
    request.shr = accepted.shr;
    request.shg = accepted.shg;
    request.shb = accepted.shb;
    request.tr = accepted.tr;
    request.text = text.c_str();
    GetDPI(&request.dpi);
    request.width = m_geoAccepted.width;
    request.height = m_geoAccepted.height;
    SendEvent(kTextFilterDispatcher, kTextRenderMessage, &request);

    if (request.colourBitmap == nullptr || request.alphaBitmap == nullptr) {
        ClearChangeFlags();
        return S_OK;
    }
    auto release = [&request] {
        if (request.release != nullptr) request.release(&request);
    };

    // Bitmaps that are not what the request asks for are not read.
    DibRows colour, alpha;
    if (!ReadDib(request.colourBitmap, 24, &colour) || !ReadDib(request.alphaBitmap, 8, &alpha) ||
        alpha.width < colour.width || alpha.height < colour.height) {
        release();
        ClearChangeFlags();
        return S_OK;
    }

    // The bitmaps' pixel (0, 0) lies on picture pixel (x, y); the request
    // is clipped to the bitmaps' area.
    int64_t x = 0, y = 0;
    Anchor(accepted.pos, accepted.offset, request.width, request.height, &x, &y);
    x -= request.hotspotX;
    y -= request.hotspotY;
    int64_t dX = destX, dY = destY, sX = srcX, sY = srcY, w = width, h = height;
    if (sX < x) {
        const int64_t shift = x - sX;
        dX += shift, sX += shift, w -= shift;
    }
    if (sX + w > x + colour.width) w = x + colour.width - sX;
    if (sY < y) {
        const int64_t shift = y - sY;
        dY += shift, sY += shift, h -= shift;
    }
    if (sY + h > y + colour.height) h = y + colour.height - sY;

    if (w > 0 && h > 0 && (rows != nullptr || maskRows != nullptr)) {
        const int count = static_cast<int>(w);
        const int firstColumn = static_cast<int>(sX - x);
        const rowbands::Outcome outcome =
            rowbands::Run(static_cast<int>(h), 16, m_bStop, [&](const rowbands::Band& band) {
                std::vector<unsigned char> scratchPixels, scratchMask;
                for (int k = band.last - 1; k >= band.first; --k) {
                    if (band.Stopped()) return;
                    const int row = static_cast<int>(dY) + k;
                    const int bitmapRow = static_cast<int>(sY - y) + k;
                    CompositeRow(rows != nullptr ? rows[row] + 3 * dX : nullptr,
                                 maskRows != nullptr ? maskRows[row] + dX : nullptr,
                                 colour.Row(bitmapRow) + 3 * static_cast<std::size_t>(firstColumn),
                                 alpha.Row(bitmapRow) + firstColumn, count, scratchPixels, scratchMask);
                }
            });
        if (outcome != rowbands::Outcome::kDone) {
            release();
            return S_FALSE;
        }
    }
    release();
    ClearChangeFlags();
    return S_OK;
}
