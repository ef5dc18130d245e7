/*
 * Keeps a text, its font, place, direction, distance and shadow in members, and keeps the
 * controls, the connected filters and the parameter text in step with them. Typing only leaves a
 * mark, and the next loop turn reads the fields and sends what differs. Buttons change a member
 * through ChangeValue, and the pickers answer through OnMessage. SetParameters runs the other way,
 * from text to members, and ends in RefreshControls, which brings the controls into line. The
 * members outlive hiding; the slider and the open swatch do not.
 */
#include "VeviVevade/color/pages/TextDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Interfaces/TextRenderRequest.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/geometry/FilterTextEscaping.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kTextPicturePrefix = "text_";
constexpr const char* kTextSwatchPicture = "FarbfeldPictureTextFilter";
constexpr const char* kTextSwatchSource = "text_shadowfarbfeld";
constexpr const char* kTextField = "ed_text";
constexpr const char* kTextDistanceField = "ed_distance";
constexpr const char* kTextSliderField = "EditTextZahl";
// The highest distance that typing and the plus button can produce.
constexpr int kMaximumDistance = 999;
// What the page reads back from its text field.
constexpr int kFieldRead = 1024;

// The class's page script and sequence script, read on first use.
PageScriptCache g_textScripts;

using page_names::Is;

// The cells count from 1 and the array from 0, so cell 5 is the entry at index 4.
const char* const kPositionButtons[9] = {"bu_p01", "bu_p02", "bu_p03", "bu_p04", "bu_p05",
                                         "bu_p06", "bu_p07", "bu_p08", "bu_p09"};
const char* const kDirectionObjects[3] = {"ob_direction_normal", "ob_direction_up", "ob_direction_down"};

// The value behind the first "<key>=" of the text, null when there is none.
const char* ValueOf(const char* text, const char* key) {
    // The sign is part of the search, so a key's letters alone do not match. In "pos=5, dir=90"
    // the key "dir" yields a pointer to "90". The pointer leads into the caller's text, runs on to
    // that text's end and is valid only as long as it.
    const std::string withSign = std::string(key) + "=";
    const char* found = std::strstr(text, withSign.c_str());
    return found != nullptr ? found + withSign.size() : nullptr;
}

// A number read as atoi reads it (0 when there is none), saturated at the
// 32-bit limits.
int NumberOf(const char* value) { return ReadTypedNumber(value).value_or(0); }

// The escaped value behind the key, up to the next "," or the end,
// unescaped.
WyString FreeTextOf(const char* value) {
    // A bare comma ends the value: "red, blue" would give "red". A comma that belongs to the text
    // has to arrive escaped.
    const char* end = std::strchr(value, ',');
    const std::string escaped = end != nullptr ? std::string(value, end) : std::string(value);
    return UnescapeFilterText(escaped.c_str());
}

// Copies the text into a result buffer of the given length, cut to fit and
// terminated.
void AnswerText(const char* text, void* result, int resultLength, int* status) {
    if (result != nullptr && resultLength > 0) {
        // One byte is held back for the terminator. With a length of 4, "mne_direction_up" is
        // answered as "mne".
        const int length = std::min<int>(static_cast<int>(std::strlen(text)), resultLength - 1);
        std::memcpy(result, text, length);
        static_cast<char*>(result)[length] = '\0';
    }
    // The status becomes 0 even when there was no buffer to fill.
    if (status != nullptr) *status = 0;
}

// True when the format's conversions are exactly "%s" and four "%d", in
// that order ("%%" stands for a percent sign and counts as none).
bool IsFontInfoFormat(const std::string& format) {
    // The format comes from the string table and is handed to snprintf with one string and four
    // integers; a conversion of another type or number would make it read arguments that do not
    // match. Widths and flags are refused too, since "%5d" has a "5" where "d" is expected.
    static constexpr char kExpected[] = {'s', 'd', 'd', 'd', 'd'};
    size_t seen = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // A lone percent sign at the end is refused.
        if (i + 1 >= format.size()) return false;
        // The index moves onto the conversion letter, so the second sign of "%%" is not taken for
        // the start of a new conversion.
        const char conversion = format[++i];
        if (conversion == '%') continue;
        if (seen >= sizeof kExpected || conversion != kExpected[seen]) return false;
        ++seen;
    }
    return seen == sizeof kExpected;
}

// Whether a font the picker reports differs from the page's own (whose
// attributes are all valid): in any attribute's value, or in the validity
// of the face name, character set, size, colour, bold, italic or
// underline.
bool DiffersFromPageFont(const FontProperty& page, const FontProperty& other) {
    // Values are compared even where the other font marks them as not valid, so true does not
    // promise that AdoptFont will change anything.
    return std::strcmp(page.GetFontName(), other.GetFontName()) != 0 ||
           page.GetPitchAndFamily() != other.GetPitchAndFamily() || page.GetCharSet() != other.GetCharSet() ||
           page.GetFontSize() != other.GetFontSize() || page.GetFontColor() != other.GetFontColor() ||
           page.IsBold() != other.IsBold() || page.IsItalic() != other.IsItalic() ||
           page.IsUnderline() != other.IsUnderline() || page.IsValidFontName() != other.IsValidFontName() ||
           page.IsValidCharSet() != other.IsValidCharSet() || page.IsValidFontSize() != other.IsValidFontSize() ||
           page.IsValidFontColor() != other.IsValidFontColor() || page.IsValidBold() != other.IsValidBold() ||
           page.IsValidItalic() != other.IsValidItalic() || page.IsValidUnderline() != other.IsValidUnderline();
}

}  // namespace

CTextDialog::CTextDialog() {
    SetPageFacts({"TextDialog.Page", "TextDialogPage", 357, 356, &g_textScripts});
    // The second argument marks the attribute as valid. All eight are set here, because the
    // comparison with a picked font takes the page's own attributes to be valid.
    m_font.SetFontName("Arial", true);
    m_font.SetPitchAndFamily(0, true);
    m_font.SetCharSet(0, true);
    m_font.SetFontSize(10, true);
    // 16777215 is 0xFFFFFF, which is white with all three colour bytes at 255.
    m_font.SetFontColor(16777215, true);
    m_font.SetBold(false, true);
    m_font.SetItalic(false, true);
    m_font.SetUnderline(false, true);
}

CTextDialog::~CTextDialog() { DeleteSlider(); }

void CTextDialog::DeleteSlider() {
    delete m_pSlider;
    m_pSlider = nullptr;
}

void CTextDialog::SendTextParameter(const char* key, const char* text) {
    NotifyIfModified();
    // The text goes in as it is, so the caller has to escape it first.
    const std::string entry = std::string(key) + "=" + text;
    SendToFilters(entry.c_str());
}

void CTextDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kTextPicturePrefix);
}

void CTextDialog::AskStartingText() {
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    // Set before the exchange, so the question is put once for each page object, even when nobody
    // answers. Later showings keep the text the page already holds.
    m_bStartingTextFetched = true;
    LONG service = 0;
    dispatcher->GetDispatcher(kTextFilterDispatcher, &service);
    // Filled with zeros, so a question without an answer leaves an empty text.
    char buffer[kTextServiceBufferSize] = {};
    LONG reply = 0;
    dispatcher->SendEventData(service, kTextDefaultMessage, buffer, kTextServiceBufferSize, &reply);
    // Whatever the receiver wrote, the text ends at the buffer's last byte.
    buffer[kTextServiceBufferSize - 1] = '\0';
    m_strText = UnescapeFilterText(buffer);
}

void CTextDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    sliderpage::RequestRoomChanged(*this);
    if (dispatcher != nullptr) {
        // An open colour picker answers with its colour, which becomes the
        // shadow colour.
        LONG picker = 0;
        dispatcher->GetDispatcher(kOpenPickerDispatcher, &picker);
        uint32_t packed = 0;
        LONG answered = 0;
        dispatcher->SendEventData(picker, ColorPickerEvent::kAskColor, &packed, sizeof packed, &answered);
        // Only a reply other than 0 says that the colour was filled in; otherwise the shadow keeps
        // the colour it had.
        if (answered != 0) m_shadowColor = PageColor::Unpack(packed);
        // Without a dispatcher the mark stays unset, and a later showing tries again.
        if (!m_bStartingTextFetched) AskStartingText();
    }
    // The swatch is opened anew on each showing and needs its colour again, even if the colour did
    // not change.
    m_bSwatchPending = true;
    DeleteSlider();
    m_pSlider =
        new ParameterSlider("ButtonSlider", "SliderDrag", kTextSliderField, "DragGroupSlider", "tr", objects, this, 0,
                            100, 0, true, false, "bu_transparency_plus_clk", "bu_transparency_minus_clk",
                            "bu_transparency_plus_dwnrep", "bu_transparency_minus_dwnrep", ParameterSlider::kLinear,
                            "text_bu_transparency_plus", "text_bu_transparency_minus", 1.0);
    sliderpage::ShowPageFrame(objects);
    const std::pair<const char*, const char*> labels[] = {
        {"tx_headline", "IDS_TEXT_HEADER"},         {"tx_entertext", "IDS_TEXT_TEXT"},
        {"tx_descriptor", "IDS_TEXT_DESCRIPTOR"},   {"tx_choosedescriptor", "IDS_TEXT_CHOOSEDESCRIPTOR"},
        {"tx_choosefont", "IDS_TEXT_CHOOSEFONT"},   {"tx_shadow", "IDS_TEXT_SHADOW"},
        {"tx_shadowcolor", "IDS_TEXT_SHADOWCOLOR"}, {"tx_transparency", "IDS_TEXT_TRANSPARENCY"}};
    for (const auto& [text, key] : labels) sliderpage::SetLocalizedText(objects, text, key);
    objects->TextSet("tx_text", m_strText);
    objects->EditTextOn(kTextField);

    for (const char* button : {"bu_choose_descriptor", "bu_font", "bu_shadow", "bu_shadowcolor"})
        objects->ButtonOn(button);
    sliderpage::SetLocalizedText(objects, "tx_position", "IDS_TEXT_POSITION");
    for (const char* button : kPositionButtons) objects->ButtonOn(button);
    objects->ButtonOn("bu_direction");
    sliderpage::SetLocalizedText(objects, "tx_setdirection", "IDS_TEXT_DIRECTION");
    sliderpage::SetLocalizedText(objects, "tx_setdistance", "IDS_TEXT_DISTANCE");
    objects->TextSet("tx_distance", std::to_string(m_nDistance).c_str());
    objects->EditTextOn(kTextDistanceField);
    objects->ButtonOn("bu_distance_plus");
    objects->ButtonOn("bu_distance_minus");
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");

    // This has to come before RefreshControls, which colours the swatch only once it has its
    // filter.
    m_swatch.Open(objects, kTextSwatchPicture, kTextSwatchSource);
    objects->ObjectOn("ob_farbfeld");
    RefreshControls();
}

void CTextDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    DeleteSlider();
    sliderpage::HidePageFrame(objects);
    // Only what is on display is emptied. The text, font and numbers stay in the members, and the
    // next showing fills the page from them.
    for (const char* text : {"tx_headline", "tx_entertext", "tx_descriptor", "tx_choosedescriptor", "tx_choosefont",
                             "tx_shadow", "tx_shadowcolor", "tx_transparency", "tx_text"})
        objects->TextSet(text, "");
    objects->EditTextOff(kTextField);
    objects->ButtonOff("bu_choose_descriptor");
    objects->ButtonOff("bu_font");
    objects->TextSet("tx_fontname", "");
    objects->ButtonOff("bu_shadow");
    objects->ButtonOff("bu_shadowcolor");
    objects->TextSet("tx_position", "");
    for (const char* button : kPositionButtons) objects->ButtonOff(button);
    objects->ButtonOff("bu_direction");
    objects->TextSet("tx_direction", "");
    objects->TextSet("tx_setdirection", "");
    for (const char* object : kDirectionObjects) objects->ObjectOff(object);
    objects->TextSet("tx_setdistance", "");
    objects->TextSet("tx_distance", "");
    objects->EditTextOff(kTextDistanceField);
    objects->ButtonOff("bu_distance_plus");
    objects->ButtonOff("bu_distance_minus");
    objects->ObjectOff("ob_farbfeld");
    m_swatch.Close();
}

void CTextDialog::RefreshControls() {
    IAnimPageObjects* objects = GetPageObjects();
    // SetParameters calls this without asking whether the page has its objects.
    if (objects == nullptr) return;
    // All nine buttons are set, so the one chosen before goes out. A position outside 1 to 9
    // lights none.
    for (int cell = 1; cell <= 9; ++cell) SetButtonStateSet(kPositionButtons[cell - 1], m_nPosition == cell);

    // All three pictures go off first, so that just one shows after the choice below.
    for (const char* object : kDirectionObjects) objects->ObjectOff(object);
    const char* directionKey = "IDS_TEXT_DIRECTION_NORMAL";
    if (m_nDirection == 90) {
        objects->ObjectOn("ob_direction_up");
        directionKey = "IDS_TEXT_DIRECTION_UP";
    } else if (m_nDirection == 270) {
        objects->ObjectOn("ob_direction_down");
        directionKey = "IDS_TEXT_DIRECTION_DOWN";
    } else {
        // A direction other than 90 or 270 is stored as 0, not merely shown so: after "dir=45" the
        // page also reports 0 in its parameter text.
        m_nDirection = 0;
        objects->ObjectOn("ob_direction_normal");
    }
    sliderpage::SetLocalizedText(objects, "tx_direction", directionKey);

    char field[kFieldRead] = {};
    objects->EditTextGet(kTextDistanceField, field, 10);
    field[9] = '\0';
    // The field is rewritten only when its number differs. Typed digits such as "007" therefore
    // stay as they are for a distance of 7, and an empty field stays empty for 0.
    if (NumberOf(field) != m_nDistance) objects->EditTextSet(kTextDistanceField, std::to_string(m_nDistance).c_str());

    objects->TextSet("tx_fontname", m_font.GetFontName());

    // Any positive number counts as a shadow that is on.
    if (m_nShadow > 0) {
        SetButtonStateSet("bu_shadow", true);
        objects->ButtonOff("bu_shadowcolor_inop");
    } else {
        SetButtonStateSet("bu_shadow", false);
        // The disabled look lies over the colour button.
        objects->ButtonOff("bu_shadowcolor_inop");
        objects->ButtonOn("bu_shadowcolor_inop");
    }

    // The mark is cleared only after an update, so a colour that arrives while the swatch has no
    // filter is shown by a later refresh.
    if (m_swatch.HasFilter() && m_bSwatchPending) {
        m_swatch.Update(m_shadowColor);
        m_bSwatchPending = false;
    }

    std::memset(field, 0, sizeof field);
    objects->EditTextGet(kTextField, field, kFieldRead);
    field[kFieldRead - 1] = '\0';
    // An equal text is left alone, so a refresh does not write over the field while someone is
    // editing it.
    if (std::strcmp(field, m_strText) != 0) objects->EditTextSet(kTextField, m_strText);
}

void CTextDialog::OnRunLoop() {
    if (m_pSlider != nullptr) m_pSlider->OnRunLoop();
    if (!m_bTyped) return;
    // Cleared before the fields are read, so a key that arrives during the sends below marks
    // another pass.
    m_bTyped = false;
    IAnimPageObjects* objects = GetPageObjects();
    if (objects == nullptr) return;
    char field[kFieldRead] = {};
    objects->EditTextGet(kTextField, field, kFieldRead);
    field[kFieldRead - 1] = '\0';
    // The mark says only that a key was pressed somewhere. Both fields are therefore compared with
    // their members, and only a real difference is sent.
    if (std::strcmp(field, m_strText) != 0) {
        BeginUpdate();
        // The member takes the text as typed; the escaped form exists only for the send.
        m_strText = field;
        SendTextParameter("txt", EscapeFilterText(m_strText));
        UpdateApplyButton();
        EndUpdate();
    }
    std::memset(field, 0, sizeof field);
    objects->EditTextGet(kTextDistanceField, field, kFieldRead);
    field[kFieldRead - 1] = '\0';
    const int typed = NumberOf(field);
    if (typed != m_nDistance) {
        BeginUpdate();
        // The typed number is brought into 0 to 999 before it is stored and sent: 5000 becomes 999
        // and -4 becomes 0.
        m_nDistance = typed < 0 ? 0 : (typed > kMaximumDistance ? kMaximumDistance : typed);
        SendParameter("offset", m_nDistance);
        UpdateApplyButton();
        EndUpdate();
    }
}

void CTextDialog::OnKey(unsigned) {
    if (m_pSlider != nullptr) m_pSlider->OnKey();
    // Nothing is read here. Several keys between two loop turns thus lead to a single reading and
    // at most one send for each field.
    m_bTyped = true;
}

void CTextDialog::SetParameters(const char* text) {
    if (text == nullptr) return;
    // A key that is absent leaves its member alone, so a text may carry just a few of the values.
    // A direction that is not known is put right by the refresh at the end.
    if (const char* value = ValueOf(text, "pos")) m_nPosition = NumberOf(value);
    if (const char* value = ValueOf(text, "dir")) m_nDirection = NumberOf(value);
    if (const char* value = ValueOf(text, "offset")) m_nDistance = NumberOf(value);
    if (const char* value = ValueOf(text, "fname")) m_font.SetFontName(FreeTextOf(value), true);
    // Only the low byte is kept, so 256 becomes 0.
    if (const char* value = ValueOf(text, "fpia"))
        m_font.SetPitchAndFamily(static_cast<unsigned char>(NumberOf(value) & 0xFF), true);
    if (const char* value = ValueOf(text, "fchs"))
        m_font.SetCharSet(static_cast<unsigned char>(NumberOf(value) & 0xFF), true);
    if (const char* value = ValueOf(text, "fsz")) m_font.SetFontSize(NumberOf(value), true);
    if (const char* value = ValueOf(text, "fcol")) m_font.SetFontColor(NumberOf(value), true);
    if (const char* value = ValueOf(text, "fb")) m_font.SetBold(NumberOf(value) != 0, true);
    if (const char* value = ValueOf(text, "fi")) m_font.SetItalic(NumberOf(value) != 0, true);
    if (const char* value = ValueOf(text, "fu")) m_font.SetUnderline(NumberOf(value) != 0, true);
    if (const char* value = ValueOf(text, "shd")) m_nShadow = NumberOf(value);
    const std::pair<const char*, uint8_t PageColor::*> components[] = {
        {"shr", &PageColor::red}, {"shg", &PageColor::green}, {"shb", &PageColor::blue}};
    for (const auto& [key, component] : components) {
        const char* value = ValueOf(text, key);
        if (value == nullptr) continue;
        // The number passes through an unsigned type before it is cut to its low byte: 300 becomes
        // 44 and -1 becomes 255.
        const auto read = static_cast<uint8_t>(static_cast<uint32_t>(NumberOf(value)) & 0xFF);
        // An unchanged component does not mark the swatch, which spares it a new colouring.
        if (read == m_shadowColor.*component) continue;
        m_shadowColor.*component = read;
        m_bSwatchPending = true;
    }
    if (const char* value = ValueOf(text, "txt")) m_strText = FreeTextOf(value);
    if (m_pSlider != nullptr) m_pSlider->SetFromText(text);
    // This comes after all members are read, since it sets the controls from them.
    RefreshControls();
}

std::string CTextDialog::ValuesText() const {
    const WyString face = EscapeFilterText(m_font.GetFontName());
    const WyString text = EscapeFilterText(m_strText);
    // Holds only the numeric parts with their keys. The face name and the text have no fixed
    // length and are appended to the string instead, so they cannot be cut by this buffer.
    char numbers[512];
    // For position 5, direction 90 and distance 3 this gives "pos=5, dir=90, offset=3, fname=".
    // The blanks after the commas do no harm on the way back, because ValueOf searches for the
    // key.
    std::snprintf(numbers, sizeof numbers, "pos=%d, dir=%d, offset=%d, fname=", m_nPosition, m_nDirection, m_nDistance);
    std::string values = numbers;
    values += static_cast<const char*>(face);
    std::snprintf(numbers, sizeof numbers,
                  ", fpia=%d, fchs=%d, fsz=%d, fcol=%d, fb=%d, fi=%d, fu=%d, shd=%d, shr=%d, shg=%d, shb=%d, txt=",
                  m_font.GetPitchAndFamily(), m_font.GetCharSet(), m_font.GetFontSize(),
                  static_cast<int>(m_font.GetFontColor()), m_font.IsBold() ? 1 : 0, m_font.IsItalic() ? 1 : 0,
                  m_font.IsUnderline() ? 1 : 0, m_nShadow, m_shadowColor.red, m_shadowColor.green, m_shadowColor.blue);
    values += numbers;
    values += static_cast<const char*>(text);
    return values;
}

void CTextDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr) return;
    char slider[255] = {};
    if (m_pSlider != nullptr) m_pSlider->AppendParameterText(slider, 250);
    // Without a slider the text ends in a comma and a blank.
    const std::string whole = ValuesText() + ", " + slider;
    sliderpage::CopyWholeText(WyString(whole.c_str()), buffer, length);
}

void CTextDialog::ApplyToFilters() { sliderpage::ApplyValuesAndSlider(*this, ValuesText().c_str(), m_pSlider); }

// Escapes the text into a buffer of fixed size and cuts it at a whole unit. With a size of 7 and
// four bytes used, an escape of three no longer fits, because the last byte is kept for the
// terminator; the result is those four bytes and three zeros.
void CTextDialog::FillFinalText(const char* text, char* buffer, int size) {
    if (buffer == nullptr || size < 1) return;
    const WyString escaped = EscapeFilterText(text);
    const char* bytes = escaped;
    int used = 0;
    // Every "\" of the escaped text opens an escape of three bytes (a
    // backslash in the text is itself escaped); an escape goes in whole or
    // not at all.
    for (int at = 0; at < escaped.GetLength();) {
        const int unit = bytes[at] == '\\' ? 3 : 1;
        // The second test stops at an escape that the text's end cuts short, so the copy does not
        // read past it.
        if (used + unit > size - 1 || at + unit > escaped.GetLength()) break;
        std::memcpy(buffer + used, bytes + at, unit);
        used += unit;
        at += unit;
    }
    // The rest is cleared and not just terminated, because the caller sends the buffer at its full
    // size.
    std::memset(buffer + used, 0, size - used);
}

std::string CTextDialog::FontDescription(const std::string& format, const std::string& styleIntro,
                                         const std::string& boldWord, const std::string& italicWord,
                                         const std::string& underlineWord, const FontProperty& font) {
    // A format that the check refuses is used as plain text and never reaches snprintf.
    std::string description = format;
    if (IsFontInfoFormat(format)) {
        const long colour = font.GetFontColor();
        // The first call writes nothing and only measures, so a long face name is not cut. Both
        // calls must be given the same arguments, or the measured length would be wrong.
        const int length = std::snprintf(nullptr, 0, format.c_str(), font.GetFontName(), font.GetFontSize(),
                                         static_cast<int>((colour >> 16) & 0xFF),
                                         static_cast<int>((colour >> 8) & 0xFF), static_cast<int>(colour & 0xFF));
        if (length >= 0) {
            // The extra byte takes snprintf's terminator, and the resize below drops it again.
            std::string formatted(static_cast<size_t>(length) + 1, '\0');
            std::snprintf(formatted.data(), formatted.size(), format.c_str(), font.GetFontName(), font.GetFontSize(),
                          static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                          static_cast<int>(colour & 0xFF));
            formatted.resize(static_cast<size_t>(length));
            description = formatted;
        }
    }
    if (!font.IsBold() && !font.IsItalic() && !font.IsUnderline()) return description;
    description += styleIntro;
    const std::pair<bool, const std::string*> styles[] = {
        {font.IsBold(), &boldWord}, {font.IsItalic(), &italicWord}, {font.IsUnderline(), &underlineWord}};
    for (const auto& [set, word] : styles) {
        if (!set) continue;
        // An intro that ends in a blank is followed directly by the first word. With the intro "
        // Style: " and the words "bold" and "italic", both set, the result ends in " Style: bold,
        // italic".
        if (description.empty() || description.back() != ' ') description += ", ";
        description += *word;
    }
    return description;
}

void CTextDialog::SendToGallery(UINT message, void* data, int length) {
    // Not tested for null here; the callers must make sure that there is a dispatcher, as
    // OnCommand does before it takes these paths.
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    LONG gallery = 0;
    dispatcher->GetDispatcher(kGalleryPageDispatcher, &gallery);
    LONG reply = 0;
    dispatcher->SendEventData(gallery, message, data, length, &reply);
}

void CTextDialog::ShowFontBubble() {
    IAnimPageObjects* objects = GetPageObjects();
    const auto localized = [objects](const char* key) {
        WyString text;
        // Without page objects the texts stay empty and the description with them, apart from the
        // commas between styles.
        if (objects != nullptr) objects->StringLocalize(key, &text);
        return std::string(static_cast<const char*>(text));
    };
    std::string description = FontDescription(
        localized("IDS_TEXT_FONTINFO"), localized("IDS_TEXT_FONTINFO_STYLE"), localized("IDS_TEXT_FONTINFO_BOLD"),
        localized("IDS_TEXT_FONTINFO_ITALIC"), localized("IDS_TEXT_FONTINFO_UNDERLINE"), m_font);
    // The length counts the characters without the terminator. The text is handed over before the
    // second message asks for the bubble to be shown.
    SendToGallery(FilterDialogEvent::kGenerateBubbleHelp, description.data(), static_cast<int>(description.size()));
    SendToGallery(FilterDialogEvent::kShowBubbleHelp, nullptr, 0);
}

void CTextDialog::ChooseDescriptor() {
    IAnimPageObjects* objects = GetPageObjects();
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    // The distance and slider fields are off while the request runs. There is no early return
    // below, so both come back on whatever the answer was.
    objects->EditTextOff(kTextDistanceField);
    objects->EditTextOff(kTextSliderField);
    {
        auto request = std::make_unique<TextDescriptorRequest>();
        LONG service = 0;
        dispatcher->GetDispatcher(kTextFilterDispatcher, &service);
        LONG result = 0;
        dispatcher->SendEventData(service, kTextDescriptorMessage, request.get(), sizeof(TextDescriptorRequest),
                                  &result);
        // The text changes only when the request was answered, something was chosen and the choice
        // is not empty.
        if (result != 0 && request->chosen != 0 && !request->text.empty()) {
            // The descriptor goes in at the caret.
            objects->EditTextPaste(kTextField, request->text.c_str());
            char field[kFieldRead] = {};
            // The text is read back from the field and not put together here, because only the
            // field knows where the caret stood.
            objects->EditTextGet(kTextField, field, kFieldRead);
            field[kFieldRead - 1] = '\0';
            BeginUpdate();
            m_strText = field;
            SendTextParameter("txt", EscapeFilterText(m_strText));
            UpdateApplyButton();
            EndUpdate();
        }
    }
    objects->EditTextOn(kTextDistanceField);
    objects->EditTextOn(kTextSliderField);
    objects->EditTextOn(kTextField);
    // Brings the controls back into line with the members after the fields were switched.
    RefreshControls();
}

void CTextDialog::CloseByButton() {
    if (IAnimMessageDispatcher* dispatcher = GetDispatcher()) {
        // The picker is told to close while the page's names are still registered; they are
        // withdrawn right after.
        SendToPicker(dispatcher, ColorPickerEvent::kClosePicker, kTextPageDispatcher);
        bool done = false;
        for (const char* name :
             {kPickingPageDispatcher, kFontPickingPageDispatcher, kTextPageDispatcher, "ROOMCHANGED"})
            dispatcher->Unrequest(name, &done);
        char buffer[kTextServiceBufferSize];
        // Fills the whole buffer, which is why it can start without a value. The text comes from
        // the member, in escaped form.
        FillFinalText(m_strText, buffer, kTextServiceBufferSize);
        LONG service = 0;
        dispatcher->GetDispatcher(kTextFilterDispatcher, &service);
        LONG reply = 0;
        dispatcher->SendEventData(service, kTextFinalMessage, buffer, kTextServiceBufferSize, &reply);
    }
    // Last, because no member may be touched afterwards. Without a dispatcher this is all that
    // happens.
    Close();  // may destroy the page
}

void CTextDialog::ChangeValue(int* member, int value, const char* key) {
    // The bracket covers both the send and the refresh. The member is set before either, so code
    // that reads it on the way sees the new value.
    BeginUpdate();
    *member = value;
    SendParameter(key, value);
    UpdateApplyButton();
    EndUpdate();
}

void CTextDialog::OnCommand(const char* name) {
    // The slider sees each command first, also those handled below, so its button names must not
    // clash with the page's.
    if (m_pSlider != nullptr) m_pSlider->OnCommand(name);
    IAnimMessageDispatcher* dispatcher = GetDispatcher();
    if (Is(name, "ButtonClose")) {
        CloseByButton();  // may destroy the page
        return;
    }
    if (Is(name, "bu_choose_descriptor_clk")) {
        if (dispatcher != nullptr) ChooseDescriptor();
        return;
    }
    if (Is(name, "bu_font_in")) {
        if (dispatcher != nullptr) ShowFontBubble();
        return;
    }
    if (Is(name, "bu_font_out")) {
        if (dispatcher != nullptr) SendToGallery(FilterDialogEvent::kHideBubbleHelp, nullptr, 0);
        return;
    }
    if (Is(name, "bu_font_clk") || Is(name, "bu_shadowcolor_clk")) {
        if (dispatcher == nullptr) return;
        const bool font = Is(name, "bu_font_clk");
        LONG id = 0;
        // The page registers the name for the chosen picker and its own name before it asks for
        // the picker, so the names are in place when answers come. Font and colour differ only in
        // that first name and in the message.
        dispatcher->Request(font ? kFontPickingPageDispatcher : kPickingPageDispatcher, &id);
        dispatcher->Request(kTextPageDispatcher, &id);
        SendToPicker(dispatcher, font ? kOpenFontPicker : ColorPickerEvent::kOpenPicker, kTextPageDispatcher);
        return;
    }
    if (Is(name, "bu_shadow_clk")) {
        // The button switches between 0 and 100. A strength of 40 read from a parameter text goes
        // to 0 on the first click and to 100 on the next, so the 40 is not restored.
        ChangeValue(&m_nShadow, m_nShadow > 0 ? 0 : 100, "shd");
        return;
    }
    if (std::strncmp(name, "bu_pos_clk_", 11) == 0) {
        // The cell number follows the prefix of 11 characters, so "bu_pos_clk_7" gives 7. Clicking
        // the current cell sends nothing.
        const int cell = NumberOf(name + 11);
        if (cell != m_nPosition) ChangeValue(&m_nPosition, cell, "pos");
        return;
    }
    if (std::strncmp(name, "mn_direction_clk_", 17) == 0) {
        // The same scheme with a prefix of 17 characters: "mn_direction_clk_90" gives 90.
        const int direction = NumberOf(name + 17);
        if (direction != m_nDirection) ChangeValue(&m_nDirection, direction, "dir");
        return;
    }
    if (Is(name, "edit_distance_plus")) {
        // At the limit the click is dropped, so no equal value is sent again.
        if (m_nDistance < kMaximumDistance) ChangeValue(&m_nDistance, m_nDistance + 1, "offset");
        return;
    }
    if (Is(name, "edit_distance_minus")) {
        if (m_nDistance > 0) ChangeValue(&m_nDistance, m_nDistance - 1, "offset");
    }
}

void CTextDialog::AdoptFont(const FontProperty& chosen) {
    // Attributes the picker does not mark as valid keep the page's value: if only a size of 12 is
    // valid, the face and the styles stay. What is taken over is marked valid, so the page's font
    // remains valid throughout.
    if (chosen.IsValidFontName()) m_font.SetFontName(chosen.GetFontName(), true);
    if (chosen.IsValidPitchAndFamily()) m_font.SetPitchAndFamily(chosen.GetPitchAndFamily(), true);
    if (chosen.IsValidCharSet()) m_font.SetCharSet(chosen.GetCharSet(), true);
    if (chosen.IsValidFontSize()) m_font.SetFontSize(chosen.GetFontSize(), true);
    if (chosen.IsValidFontColor()) m_font.SetFontColor(chosen.GetFontColor(), true);
    if (chosen.IsValidBold()) m_font.SetBold(chosen.IsBold(), true);
    if (chosen.IsValidItalic()) m_font.SetItalic(chosen.IsItalic(), true);
    if (chosen.IsValidUnderline()) m_font.SetUnderline(chosen.IsUnderline(), true);
}

bool CTextDialog::OnMessage(IAnimMessageStruct* event) {
    switch (event->message) {
        case FilterDialogEvent::kCloseBroadcast:
            if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
            // Reported as not handled whether or not the page closed, and without a look at any
            // member.
            return false;
        // The update opened here is closed by the separate event for the end of picking, so the
        // two have to come in pairs.
        case ColorPickerEvent::kPickBegins: BeginUpdate(); return true;
        case ColorPickerEvent::kPickEnds: EndUpdate(); return true;
        case ColorPickerEvent::kAskColor: AnswerColorAsk(event, m_shadowColor); return true;
        case ColorPickerEvent::kColorChanged:
            AdoptPickedColor(*this, static_cast<uint32_t>(event->data), "shr", "shg", "shb", false, &m_shadowColor,
                             &m_swatch);
            return true;
        // A length of 0 is accepted like one that has room for the slot. With a shorter one the
        // slot is left alone, yet the event still counts as handled.
        case kAskFont:
            // The slot must hold a pointer; the picker owns the copy it gets.
            if (event->GetData() != nullptr &&
                (event->length == 0 || event->length >= static_cast<LONG>(sizeof(FontSlot))))
                static_cast<FontSlot*>(event->GetData())->font = new FontProperty(&m_font);
            return true;
        case kFontChosen: {
            const auto* chosen = static_cast<const FontProperty*>(event->GetData());
            // The font is compared first, so that a report of the font already in use sends
            // nothing.
            if (chosen != nullptr && DiffersFromPageFont(m_font, *chosen)) {
                BeginUpdate();
                AdoptFont(*chosen);
                // Sends all the page's values and the slider's, not just the font, and so has to
                // follow AdoptFont.
                ApplyToFilters();
                UpdateApplyButton();
                EndUpdate();
            }
            return true;
        }
        default: return false;
    }
}

HRESULT CTextDialog::CallFunction(const char* name, const char* data, void* result, int resultLength, int* status) {
    // The null test comes first because the comparison needs a name; a null name ends up at the
    // base.
    if (name != nullptr && Is(name, "GetContexthelp")) {
        sliderpage::AnswerLocalized(GetPageObjects(), "HLP_TEXT", result, resultLength, status);
        return S_OK;
    }
    if (name != nullptr && Is(name, "mn_direction_current")) {
        // The answer is the name of an entry and not a text to show. A direction other than 90 and
        // 270 counts as normal, in line with RefreshControls.
        const char* entry = m_nDirection == 90    ? "mne_direction_up"
                            : m_nDirection == 270 ? "mne_direction_down"
                                                  : "mne_direction_normal";
        AnswerText(entry, result, resultLength, status);
        return S_OK;
    }
    return CFilterDialog::CallFunction(name, data, result, resultLength, status);
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Text, CTextDialog);
