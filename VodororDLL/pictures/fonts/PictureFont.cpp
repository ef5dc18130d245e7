// Picture fonts: letter lookup, measuring, shortening with an ellipsis and
// the archive form.
#include "VodororDLL/pictures/fonts/PictureFont.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"

IMPLEMENT_SERIAL_VERSION(Font);

IMPLEMENT_SERIAL(Font, DObject, 1)

namespace {

constexpr short kFontVersion = 6;
// Archives up to this version carry the version word with every font.
constexpr short kFontPerObjectVersionLimit = 3;
constexpr short kFontOldestVersion = 1;

constexpr std::array<unsigned char, 256> MakeToupper() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 0x20);
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7) table[c] = static_cast<unsigned char>(c - 0x20);  // not the division sign
    }
    table[0x9A] = 0x8A;  // š
    table[0x9C] = 0x8C;  // œ
    table[0x9E] = 0x8E;  // ž
    table[0xFF] = 0x9F;  // ÿ
    return table;
}

constexpr std::string_view kEllipsis = "...";
constexpr std::string_view kSeparators = "\\/";

// Appends the ellipsis, then takes one character at a time from in front of
// it while the text does not fit and keeps at least four characters of its
// own.  Answers whether the text changed.
bool ShortenText(const Font& font, std::string& text, int width) {
    if (font.GetLength(text.c_str()) <= width) return false;
    text += kEllipsis;
    constexpr std::size_t kShortest = 5;  // characters in front of the ellipsis that may still lose one
    while (font.GetLength(text.c_str()) > width && text.size() - kEllipsis.size() >= kShortest) {
        text.erase(text.size() - kEllipsis.size() - 1, 1);
    }
    return true;
}

bool ShortenPath(const Font& font, std::string& text, int width) {
    const auto tooWide = [&](const std::string& s) { return font.GetLength(s.c_str()) > width; };
    if (!tooWide(text)) return false;
    const std::size_t last = text.find_last_of(kSeparators);
    std::size_t first = text.find_first_of(kSeparators);
    if (last == std::string::npos) return ShortenText(font, text, width);
    if (first + 1 < text.size() && text[first + 1] == text[first]) ++first;

    std::string work = text;
    for (std::size_t cursor = first; tooWide(work) && cursor < last;) {
        cursor = text.find_first_of(kSeparators, cursor + 1);
        work = text.substr(0, first + 1);
        work += kEllipsis;
        work += std::string_view(text).substr(cursor);
    }
    if (tooWide(work)) work = std::string(kEllipsis) + text.substr(last);
    if (tooWide(work)) work = text.substr(last + 1);
    if (tooWide(work)) ShortenText(font, work, width);
    text = std::move(work);
    return true;
}

// Runs a shortening on either string type.
template <class Text>
bool Shortened(Text& text, bool (*shorten)(const Font&, std::string&, int), const Font& font, int width) {
    std::string work(static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength()));
    if (!shorten(font, work, width)) return false;
    text = work.c_str();
    return true;
}

}  // namespace

const std::array<unsigned char, 256> Font::e_acToupper = MakeToupper();

Font::Font(BaseObject* pictures, const char* name, const char* prefix, short upperCase, short ascent, short descent,
           short lineSpacing)
    : m_sUpperCase(upperCase), m_sAscent(ascent), m_sDescent(descent), m_sLineSpacing(lineSpacing) {
    if (!pictures) return;
    if (name) m_pName = new CObString(name);
    const std::string base = prefix ? prefix : "";
    m_bSubPixel = pictures->Pic((base + "200").c_str()) != nullptr;
    m_ppLetters = std::make_unique<ObjectPicture*[]>(LetterCount());
    if (m_bSubPixel) {
        for (int i = 0; i < 1024; ++i) {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, "%02x%d", i / 4, i % 4);
            m_ppLetters[i] = pictures->Pic((base + suffix).c_str());
        }
    } else {
        m_ppLetters[0] = pictures->Pic(base.c_str());
        for (int c = 1; c < 256; ++c) m_ppLetters[c] = pictures->Pic((base + static_cast<char>(c)).c_str());
    }
}

Font::~Font() { DObject::Kill(m_pName); }

ObjectPicture* Font::GetLetter(char c, int phase) const {
    if (!m_ppLetters) return nullptr;
    const int code = MapCode(static_cast<unsigned char>(c));
    ObjectPicture* letter = m_ppLetters[m_bSubPixel ? 4 * code + ((phase % 4) + 4) % 4 : code];
    return (letter && letter->IsLoaded()) ? letter : nullptr;
}

const char* Font::GetFontName() const {
    if (m_pszPoolName) return m_pszPoolName;
    return m_pName ? static_cast<const char*>(*m_pName) : "";
}

int Font::IsNamed(const char* name) const { return (name && std::strcmp(name, GetFontName()) == 0) ? 1 : 0; }

int Font::GetLength(const char* text) const {
    if (!text) return 0;
    int sum = 0;
    for (const char* p = text; *p; ++p) {
        if (const ObjectPicture* letter = GetLetter(*p, 0)) sum += letter->GetOrigXSize();
    }
    return m_bSubPixel ? (sum + 3) / 4 : sum;
}

bool Font::ShortenWithEllipsis(CString& text, int width) const { return Shortened(text, ShortenText, *this, width); }

bool Font::ShortenWithEllipsis(WyString& text, int width) const { return Shortened(text, ShortenText, *this, width); }

bool Font::ShortenWithEllipsisAsPath(CString& text, int width) const {
    return Shortened(text, ShortenPath, *this, width);
}

bool Font::ShortenWithEllipsisAsPath(WyString& text, int width) const {
    return Shortened(text, ShortenPath, *this, width);
}

// ---- Archive form ------------------------------------------------------------

bool Font::IsStoredLetter(int index) const {
    const int code = m_bSubPixel ? index / 4 : index;
    return MapCode(static_cast<unsigned char>(code)) == code;
}

void Font::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionFont, kFontVersion, *this);
        return;
    }
    Load(ar);
}

void Font::Load(CArchive& ar) {
    const short version =
        SerialInit::LoadVersion(ar, sm_versionFont, kFontPerObjectVersionLimit, kFontOldestVersion, kFontVersion);
    BYTE subPixel = 0;
    if (version == 6) ar >> m_sAscent >> m_sDescent >> m_sLineSpacing;
    if (version >= 5) ar >> subPixel;
    if (version >= 2) ar >> m_sUpperCase;
    m_bSubPixel = subPixel != 0;

    m_ppLetters = std::make_unique<ObjectPicture*[]>(LetterCount());
    for (int i = 0; i < LetterCount(); ++i) {
        // The letters belong to a base object: in a project archive a font
        // met first in a page text or a bubble line comes before the base
        // objects, which then claim the letters read here.
        if (IsStoredLetter(i))
            m_ppLetters[i] = static_cast<ObjectPicture*>(ar.ReadReferenceObject(RUNTIME_CLASS(ObjectPicture)));
    }

    if (StringPool* pool = StringPool::OfCurrentProject()) {
        DObject::Kill(std::exchange(m_pName, nullptr));
        m_pszPoolName = pool->Load(ar);
    } else {
        // The font owns its name: a reference to an object already in the
        // archive (a letter's name, another font's) throws badIndex.
        auto* name = CObString::ReadOwned(ar);
        DObject::Kill(std::exchange(m_pName, name));
        m_pszPoolName = nullptr;
    }
}
