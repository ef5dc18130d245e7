#pragma once
// The RTF reader of formatted texts: builds paragraphs, characters and
// fonts from the tokens of QVRtf.  A stack of character states follows the
// group nesting; characters go to the document's last paragraph, a
// paragraph mark starts a new one with the same format; HYPERLINK fields
// become the links of their result's characters.  Construction performs the
// whole read.
#include <deque>
#include <list>
#include <memory>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/QVRtf.h"

class FormattedText::RTF : public QVRtf {
public:
    // The character state of one group level.  Every change of a value
    // (to a different one) makes the font index be computed again.
    class RTFState {
    public:
        RTFState(Language language, int size) : m_language(language), m_size(size) {}
        RTFState(const RTFState& other);
        RTFState& operator=(const RTFState& other);
        ~RTFState() = default;

        void SetBold(bool on) { Set(m_bold, on); }
        void SetItalic(bool on) { Set(m_italic, on); }
        void SetStrike(bool on) { Set(m_strike, on); }
        void SetUnderline(bool on) { Set(m_underline, on); }
        void SetLanguage(Language language) { Set(m_language, language); }
        // The document default language: the font is not computed again.
        void SetDefaultLanguage(Language language) { m_language = language; }
        void SetFontNumber(int number) { Set(m_fontNumber, number); }
        void SetSize(int size) { Set(m_size, size); }
        void SetColorNumber(int number) { Set(m_colorNumber, number); }
        // Takes the link (null: none).
        void SetLink(std::unique_ptr<WyLink> link);
        const WyLink* GetLink() const { return m_link.get(); }
        std::unique_ptr<WyLink> TakeLink() {
            m_fontIndex = -1;
            return std::move(m_link);
        }
        void InvalidateFont() { m_fontIndex = -1; }

        // The index of the state's font in the document's table, found or
        // added when it has to be computed again.
        short GetFontIndex(RTF& reader, FormattedText& document);

    private:
        template <typename T>
        void Set(T& field, T value) {
            if (field != value) {
                field = value;
                m_fontIndex = -1;
            }
        }

        bool m_bold = false;
        bool m_italic = false;
        bool m_strike = false;
        bool m_underline = false;
        std::unique_ptr<WyLink> m_link;
        Language m_language;
        int m_fontNumber = 0;
        int m_size;
        int m_colorNumber = 0;
        short m_fontIndex = -1;
    };

    // Reads rtf into document.  links, when given: with useListLinks the
    // links of the list replace, in order, the links read; without, a copy
    // of each link read is appended (the list's owner owns them).  A default
    // font name replaces every name of the font table; a default size of 0
    // or more every size.
    RTF(FormattedText* document, const char* rtf, std::list<WyLink*>* links, bool useListLinks,
        const char* defaultFontName, int defaultSize);
    ~RTF() override;

    void ReadText(int major) override;
    void ReadGroupBeginGroup() override;
    void ReadGroupEndGroup() override;
    void ReadControlSpecialChar(int minor) override;
    void ReadControlStyleAttr(int minor) override;
    void ReadControlDocAttr(int minor) override;
    void ReadControlParAttr(int minor) override;
    void ReadControlCharAttr(int minor) override;
    void ReadControlMicrosoftWord(int minor) override;
    void ReadControlDestinationField() override;
    void ReadControlDestinationFieldInst() override;
    void ReadControlDestinationFieldResult() override;
    void CheckFontName(WyString& name) override;

private:
    int DefaultSize() const { return m_nDefaultSize < 0 ? 12 : m_nDefaultSize; }
    Absatz* LastParagraph();
    void AppendChar(int code);
    void EndParagraph();
    // Applies the link of a HYPERLINK instruction to the current state.
    void ApplyHyperlink(const WyString& target);

    std::deque<RTFState> m_stack;
    RTFState m_state;
    Absatz::TabKind m_pendingTab = Absatz::TabLeft;
    FormattedText* m_pDocument;
    int m_nSymbol = -1;
    bool m_bSymbol = false;
    std::list<WyLink*>* m_pLinks;
    std::list<WyLink*>::iterator m_linkPos;
    bool m_bUseListLinks;
    const char* m_pszDefaultFont;
    int m_nDefaultSize;
};
