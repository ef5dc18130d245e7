#pragma once
// The formatted-text document: paragraphs of stored characters, each naming
// an entry of the document's font table, a cursor attribute for the next
// typed character, two markers and the displayers that observe the document.
//
// The model holds no layout: it stores text, formats and positions and tells
// its displayers, paragraph by paragraph, what changed.  Every change runs
// inside one BeginUpdate/EndUpdate bracket and, for characters, goes through
// the replacement operation (ReplaceText), which an outside hook may take
// over.
//
// Positions are (paragraph, character index); every paragraph but the last
// ends with its break character '\n'.  Character codes are Windows-1252
// bytes.  Indents and tab positions are pixels at 96 dots per inch; sizes
// exchanged through attributes are points, fonts store a negative pixel
// height.
#include <algorithm>
#include <deque>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/gdi/Text.h"
#include "Sources/WyLink.h"
#include "Sources/WyString.h"

class FormattedTextApplication;
class FormattedTextDisplayer;
class FormattedTextPicture;
struct IDataObject;

class FormattedText {
public:
    // Paragraph alignment.
    enum Alignment { Left = 0, Center = 1, Right = 2, Justify = 3 };
    // A Windows language identifier (1033: English, United States).
    using Language = int;
    // The HTML export's tag writer (it reads the application's style indexes).
    class HTMLTag;

    struct Position {
        int par = 0;    // paragraph index
        int index = 0;  // character index inside the paragraph
        Position() = default;
        Position(int paragraph, int character) : par(paragraph), index(character) {}
        // Lexicographic on (par, index).
        auto operator<=>(const Position&) const = default;
        bool operator==(const Position&) const = default;
    };

    struct Marker {
        Position begin;             // first position of the range
        Position end;               // after the last character; begin == end is a cursor
        bool caretAtBegin = false;  // the caret is drawn at begin (else at end)
        int xPos = 0;               // remembered caret x in pixels for moving up and down
        int extend = 0;             // SetMarker: 0 as given, 1 to words, 2 to whole paragraphs

        Marker() = default;
        Marker(Position b, Position e, bool caret) : begin(b), end(e), caretAtBegin(caret) {}
        bool Includes(Position p) const { return begin <= p && p < end; }
        bool IsCursor() const { return begin == end; }
        void Swap() { std::swap(begin, end); }
        // The characters [from, to) of paragraph `par` (of `count`
        // characters) that the range covers.
        void CharsOf(int par, int count, int& from, int& to) const {
            from = std::max(par == begin.par ? begin.index : 0, 0);
            to = par == end.par ? std::min(end.index, count) : count;
        }
        // Compare the range only.
        bool operator==(const Marker& other) const { return begin == other.begin && end == other.end; }
    };

    // One stored character.
    class Zeichen {
    public:
        enum Flags { InheritNone = 0, InheritPrevious = 1, InheritLast = 2 };
        // A character the model generates (a bullet and its tab): selection,
        // copying, plain text and deletion pass over it.
        static constexpr unsigned char NoVisibleSelection = 4;

        Zeichen(char c, short font) : code(c), fontIdx(font) {}

        char GetZeichen() const { return code; }
        short GetFontIdx() const { return fontIdx; }
        void SetFontIdx(short font) { fontIdx = font; }
        bool HasNoVisibleSelection() const { return (flags & NoVisibleSelection) != 0; }
        // true sets the mark; false clears every flag, the inheritance too.
        void SetNoVisibleSelection(bool on) { flags = on ? static_cast<unsigned char>(flags | NoVisibleSelection) : 0; }
        bool HasInheritedAttributes() const { return (flags & (InheritPrevious | InheritLast)) != 0; }
        bool HasInheritedAttributesOfPreviousChar() const { return (flags & InheritPrevious) != 0; }
        bool HasInheritedAttributesOfLastChar() const { return (flags & InheritLast) != 0; }
        // Replaces the inheritance bits; the selection mark stays.
        void SetInheritedAttributes(Flags inherit) {
            flags =
                static_cast<unsigned char>((flags & NoVisibleSelection) | (inherit & (InheritPrevious | InheritLast)));
        }

        char code;
        unsigned char flags = 0;
        short fontIdx;  // -1: none
    };

    // A paragraph.
    class Absatz {
    public:
        enum Numbering { NoNumbering = 0, Bullet = 1 };
        enum TabKind { TabLeft = 0, TabRight = 1, TabCenter = 2, TabDecimal = 3 };
        struct Tab {
            TabKind kind = TabLeft;
            int position = 0;  // pixels
            Tab() = default;
            Tab(TabKind k, int p) : kind(k), position(p) {}
            bool operator==(const Tab&) const = default;
        };

        // Indents 0, no tab stops, no characters.
        Absatz(Alignment alignment, Numbering numbering) : m_alignment(alignment), m_numbering(numbering) {}
        // The format of the model (alignment, numbering, indents, tab stops),
        // without characters.
        explicit Absatz(const Absatz* model);
        Absatz(const Absatz&) = delete;
        Absatz& operator=(const Absatz&) = delete;

        // Alignment and numbering to 0, indents 0, no tab stops; the
        // characters stay.
        void Init();

        Alignment& GetAlignment() { return m_alignment; }
        Numbering& GetNumbering() { return m_numbering; }
        int& GetFirstIndent() { return m_firstIndent; }
        int& GetLeftIndent() { return m_leftIndent; }
        int& GetRightIndent() { return m_rightIndent; }
        std::deque<Tab>& GetTabs() { return m_tabs; }
        std::deque<Zeichen>& GetChars() { return m_chars; }
        int GetNumOfChars() const { return static_cast<int>(m_chars.size()); }
        // Null when i is not a character index.
        Zeichen* GetChar(int i) { return i >= 0 && i < GetNumOfChars() ? &m_chars[i] : nullptr; }
        // The first tab stop beyond x, else a left stop at the next multiple
        // of 48 pixels above x.
        Tab GetTabStop(int x) const;

    private:
        Alignment m_alignment = Left;
        Numbering m_numbering = NoNumbering;
        int m_firstIndent = 0;  // relative to the left indent; negative hangs
        int m_leftIndent = 0;
        int m_rightIndent = 0;
        std::deque<Tab> m_tabs;
        std::deque<Zeichen> m_chars;
    };

    // An entry of the font table: a LOGFONT with the attributes the model adds.
    class Font : public LOGFONTA {
    public:
        // Bits of the attributes an entry takes from another character.
        using Inherited = int;
        enum : int {
            InheritSize = 0x001,
            InheritFace = 0x002,
            InheritColor = 0x004,
            InheritBold = 0x008,
            InheritItalic = 0x010,
            InheritUnderline = 0x020,
            InheritStrikeOut = 0x040,
            InheritLink = 0x080,
            InheritExtraText = 0x100,
            InheritLanguage = 0x200,
            InheritMarked = 0x400,
            InheritExtraFlag = 0x800,
        };
        // What a generated bullet takes from its paragraph's break: all but
        // the face and the underline.
        static constexpr Inherited BulletInheritance = ~(InheritFace | InheritUnderline);

        // size in points (at the screen's resolution, at most 96 dots per
        // inch); colour 0x00RRGGBB; the link is copied (null: none).  The
        // entry is validated against the installed faces.
        Font(int size, const char* faceName, unsigned long color, bool bold, bool italic, bool underline,
             bool strikeOut, const WyLink* link, WyString extraText1, WyString extraText2, Language language,
             bool marked, bool extraFlag, Inherited inherited);
        // Copies carry every attribute and a copy of the link, never the use
        // count.
        Font(const Font& other);
        explicit Font(const Font* other) : Font(*other) {}
        Font& operator=(const Font& other);
        ~Font();

        // Equal in every attribute that is not inherited (and in the
        // inheritance mask); width, metrics and count take no part.
        bool operator==(const Font& other) const;
        // Two links (null: none) are the same when both are none or either
        // takes the other as equal.
        static bool SameLinks(const WyLink* a, const WyLink* b) {
            if (!a && !b) return true;
            return (a && a->IsEqual(b)) || (b && b->IsEqual(a));
        }
        // A copy of the link (null: none).
        static std::unique_ptr<WyLink> CopyLink(const WyLink* link) { return link ? link->Copy() : nullptr; }

        // Completes the LOGFONT from the installed face (character set,
        // pitch and family, precision) and reads ascent and descent.
        void Validate();

        // Characters and cursor attributes that reference the entry.
        int GetCount() const { return count; }

        // Size conversions at 96 dots per inch: the nearest whole point of a
        // height, and the height of a size clamped to 1 ... 288 points.
        static int PointsFromHeight(int height) { return (48 - height * 72) / 96; }
        static int HeightFromPoints(int size);

        void SetFaceName(const char* faceName);

        unsigned long color = 0;  // 0x00RRGGBB
        int ascent = 0;           // pixels, from Validate
        int descent = 0;
        WyString extraText1;
        WyString extraText2;
        std::unique_ptr<WyLink> link;  // null: none
        Language language = 1033;
        Inherited inherited = 0;
        bool marked = false;  // drawn with a pattern line under the run
        bool extraFlag = false;

    private:
        friend class FormattedText;
        friend class FormattedTextTestAccess;
        void Increase(int n) {
            if (n > 0) count += n;
        }
        // Never below 0: a count smaller than n stays.
        int Decrease(int n) {
            if (n > 0 && count >= n) count -= n;
            return count;
        }
        void Clear() { count = 0; }

        int count = 0;
    };

    // The format of the next typed character.
    struct CursorAttribute {
        short fontIdx = -1;  // -1: none
        Alignment alignment = Left;
        Absatz::Numbering numbering = Absatz::NoNumbering;
        std::deque<Absatz::Tab> tabs;

        // Store only; the document keeps the font's count.
        void SetFontIdx(short font) { fontIdx = font; }
        void SetAlignment(Alignment a) { alignment = a; }
        void SetNumbering(Absatz::Numbering n) { numbering = n; }
        std::deque<Absatz::Tab>& GetTabs() { return tabs; }
    };

    // The attributes of a range or of the cursor: each value with a flag
    // that says it holds for the whole range (reading) or is to be applied
    // (writing).
    struct TextAttribute {
        explicit TextAttribute(bool valid);
        TextAttribute(const TextAttribute& other);
        TextAttribute& operator=(const TextAttribute& other);
        ~TextAttribute();

        WyString fontName;
        int size = 0;  // points
        unsigned long color = 0;
        int weight = 0;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        bool marked = false;
        bool extraFlag = false;
        std::unique_ptr<WyLink> link;
        WyString extraText1;
        WyString extraText2;
        Language language = 1033;
        int sizeDelta = 0;  // points added to each character's size (writing only)
        int ascent = 0;     // of the cursor font (GetCursor only)
        int descent = 0;
        Alignment alignment = Left;
        Absatz::Numbering numbering = Absatz::NoNumbering;
        std::deque<Absatz::Tab> tabs;

        bool fontNameValid, sizeValid, colorValid, boldValid, italicValid, underlineValid, strikeOutValid, markedValid,
            extraFlagValid, linkValid, extraTextValid, languageValid, sizeDeltaValid, metricsValid, alignmentValid,
            numberingValid, tabsValid;
    };

    // The hook that may take over every replacement of a document and that
    // the entry fields consult.  Implemented outside the engine; the
    // document does not own it.
    class ReplaceTextExit {
    public:
        // How an edit may merge with the one before it, chosen by the caller
        // and handed to the hook unchanged.
        enum Mergeability : int { NoMerge = 0, TypedWordChar = 1, OtherEdit = 2, Split = 9 };

        // Performs the replacement (it may call document->doReplaceText).
        virtual void ReplaceText(FormattedText* document, FormattedText* text, Marker& m, FormattedText& removed,
                                 Mergeability merge) = 0;
        // The entry field's keys Ctrl+Z and Ctrl+Y.
        virtual void Undo() = 0;
        virtual void Redo() = 0;
        // A right click on a text button.
        virtual void RightClick() = 0;
        // Sets the marker (it may call document->SetMarker).
        virtual void SetMarker(FormattedText* document, Marker m, int n) = 0;
        // Before a split: true allows it.  After it, with its RTF text.
        virtual bool AllowSplit() = 0;
        virtual void Splitted(WyString rtf) = 0;
        // Before RTF is pasted or dropped: true takes it as rich text, false
        // has it flattened to plain text.
        virtual bool AllowRTF() = 0;
        // Before a bold, italic, underline or language change: true allows it.
        virtual bool AllowAttributeChange() = 0;
        // May rewrite the plain text of a copy, cut, paste or drop.
        virtual void FilterPlainText(WyString& text) = 0;
        // For each typed character: true swallows it.
        virtual bool SwallowChar(char c) = 0;
        virtual void BeginDrag(WyString text, IDataObject* data, int n) = 0;
        virtual void EndDrag() = 0;

        // After the hook's slots, so they keep their order.
        virtual ~ReplaceTextExit() = default;

        static void SetButtonName(WyString name) { sm_strButtonName = name; }
        static WyString GetButtonName() { return sm_strButtonName; }

    private:
        static WyString sm_strButtonName;
    };

    // Holds one BeginUpdate/EndUpdate bracket of a document.
    class UpdateControl {
    public:
        explicit UpdateControl(FormattedText* text) : m_pText(text) {
            m_pText->BeginUpdate();
            m_bActive = true;
        }
        ~UpdateControl() { Kill(); }
        UpdateControl(const UpdateControl&) = delete;
        UpdateControl& operator=(const UpdateControl&) = delete;
        void Kill() {
            if (m_bActive) m_pText->EndUpdate();
            m_bActive = false;
        }

    private:
        FormattedText* m_pText;
        bool m_bActive = false;
    };

    // An empty document: one empty paragraph, no fonts.  The application,
    // when given, is told of the document (and of its end).
    explicit FormattedText(FormattedTextApplication* application);
    // A document of plain text in one font: font 0, counted once per
    // character; each paragraph a copy of the model's format (null:
    // left-aligned, unnumbered).
    FormattedText(FormattedTextApplication* application, const char* text, Font font, Absatz* model);
    // ---- RTF ----------------------------------------------------------------------
    // The reader (FormattedTextRtfReader.h) and one entry of the font table
    // the writer builds.
    class RTF;
    struct RTFFont {
        BYTE pitchAndFamily = 0;
        char faceName[LF_FACESIZE] = {};
        BYTE charSet = 0;
        bool operator==(const RTFFont& other) const;
    };
    // The empty document, then InitWithRTF.
    FormattedText(FormattedTextApplication* application, const char* rtf, bool ensureLastCR,
                  std::list<WyLink*>* links, bool useListLinks, const char* defaultFontName, int defaultSize);
    // Reads RTF into the document (appending to its last paragraph); a
    // broken text keeps what was read before the fault, which goes to the
    // error channel.  ensureLastCR ends the text with a break and puts the
    // cursor behind a leading bullet.  links, useListLinks, the default font
    // name and size: see FormattedText::RTF.
    void InitWithRTF(const char* rtf, bool ensureLastCR, std::list<WyLink*>* links, bool useListLinks,
                     const char* defaultFontName, int defaultSize);
    // What the writer writes for a character byte ("\\", "\{", "\}",
    // "\'hh" from 128), or null.
    static const char* GetSpecialCharToken(char c) { return sm_aszRTFSonderzeichen[static_cast<unsigned char>(c)]; }
    static const char* const sm_aszRTFSonderzeichen[256];
    // ---- end RTF --------------------------------------------------------------------
    // ---- HTML export ------------------------------------------------------------------
    // The kinds of element the export keeps open while it writes.
    enum HTMLTagType {
        HTMLText = 0,
        HTMLTable = 1,
        HTMLRow = 2,
        HTMLCell = 3,
        HTMLParagraph = 4,
        HTMLFace = 5,
        HTMLSize = 6,
        HTMLColor = 7,
        HTMLBold = 8,
        HTMLItalic = 9,
        HTMLUnderline = 10,
        HTMLLink = 11,
        HTMLFaceSize = 12,
        HTMLFaceColor = 13,
        HTMLSizeColor = 14,
        HTMLFaceSizeColor = 15,
    };
    // The geometry of one layout line as the export compares it.
    struct HTMLLine {
        Alignment alignment = Left;
        int kind = 0;  // 0 ordinary, 1 manually justified, 2 last line of its paragraph
        int left = 0;
        int width = 0;
        std::vector<int> tabs;  // pixel positions of the tab columns
        bool operator==(const HTMLLine& other) const {
            return kind != 1 && other.kind != 1 && left == other.left && width == other.width && tabs == other.tabs;
        }
    };
    // The open elements, outermost (the root) first.
    using HTMLTagList = std::list<HTMLTag>;
    // The span types that may be reordered and merged when they close.
    static bool HTMLIsSwapperTag(HTMLTagType type) { return type >= HTMLFace && type <= HTMLFaceSizeColor; }
    static bool HTMLIsTagOpen(HTMLTagList& list, HTMLTagType type);
    // The same, returning the attribute or the value of the outermost one.
    static bool HTMLIsTagOpen(HTMLTagList& list, HTMLTagType type, WyString& attribute);
    static bool HTMLIsTagOpen(HTMLTagList& list, HTMLTagType type, int& value);
    // Closes from the innermost outward until the outermost element of the
    // type has been rendered into its enclosing element.
    void HTMLCloseUntilTagClosed(HTMLTagList& list, HTMLTagType type);
    // The entity written for a byte, or null.
    static const char* HTMLSpecialChar(char c) { return sm_aszHTMLSonderzeichen[static_cast<unsigned char>(c)]; }
    static const char* const sm_aszHTMLSonderzeichen[256];
    // ---- end HTML export --------------------------------------------------------------
    virtual ~FormattedText();
    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;

    virtual void AddDisplayer(FormattedTextDisplayer* displayer);
    // Removes every entry of the displayer.
    virtual void RemoveDisplayer(FormattedTextDisplayer* displayer);
    // Through the hook's marker operation when a hook is set.
    virtual void SetMarkerWithExit(Marker m, int n);
    virtual void SetMarker(Marker m, int n);
    virtual Marker GetMarker(int n) { return m_markers[n]; }
    virtual Marker* GetMarkerArray() { return m_markers; }
    virtual int GetNumOfMarkers() { return m_nNumOfMarkers; }
    virtual void SetNumOfMarkers(int n);
    virtual void MarkAll();
    // Appends marker 0's range to dest's last paragraph.
    virtual void CopyText(FormattedText& dest);
    // Replace marker 0's range (m receives the range of the inserted text);
    // removed receives the text taken out.
    virtual void ReplaceText(const char* text, Font font, Marker& m, WyString& removed,
                             ReplaceTextExit::Mergeability merge);
    virtual void ReplaceText(const char* text, Font font, Marker& m, FormattedText& removed,
                             ReplaceTextExit::Mergeability merge);
    virtual void ReplaceText(FormattedText* text, Marker& m, FormattedText& removed,
                             ReplaceTextExit::Mergeability merge);
    virtual int GetNumOfPars() { return static_cast<int>(m_paragraphs.size()); }
    // Null when i is not a paragraph index.
    virtual Absatz* GetPar(int i) { return i >= 0 && i < GetNumOfPars() ? m_paragraphs[i] : nullptr; }
    virtual int GetNumOfFonts() { return static_cast<int>(m_fonts.size()); }
    // The effective font of the character at p (inheritance resolved).
    virtual Font GetFont(Position p);
    // Null when i is not a font index.
    virtual Font* GetFont(int i) { return i >= 0 && i < GetNumOfFonts() ? &m_fonts[i] : nullptr; }
    // Marker 0's characters; breaks come out as line feeds, generated
    // characters not at all.
    virtual WyString ExtractPlainText();
    // Marker 0's range as RTF.
    virtual WyString ExtractRTFText();
    // Marker 0's paragraphs as an HTML fragment (FormattedTextHtmlExport.cpp).
    virtual WyString ExtractHTMLText(FormattedTextPicture* picture, int width, WyLink* defaultLink,
                                     bool* hasOwnLinks, bool wordBreak, int maximumLines);
    virtual bool IsRTF() { return m_bRTF; }
    virtual TextAttribute GetTextAttributes();
    virtual void SetTextAttributes(TextAttribute a);
    virtual TextAttribute GetCursor();
    virtual void SetCursor(TextAttribute a);
    virtual bool GetAttributeChanged() { return m_bAttributeChanged; }
    virtual void InhibitNotifyMarkerChanged() { m_bNotify = false; }
    virtual void ResetInhibitNotifyMarkerChanged() { m_bNotify = true; }

    // The replacement itself, on marker 0's range whatever m holds; m and
    // marker 0 then hold the range of the inserted text.
    void doReplaceText(FormattedText* text, Marker& m, FormattedText& removed);

    void SetAlignment(int par, Alignment a);
    // Changes a paragraph's numbering; a bullet is a generated bullet and
    // tab at its front, and m and marker 0 follow them.
    void SetNumbering(int par, Absatz::Numbering n, Marker& m, bool notify, bool adjustIndents);

    // Ends the last paragraph with a break and an empty left-aligned
    // paragraph after it (an empty last paragraph only becomes left-aligned).
    void EnsureLastCR();

    void BeginUpdate();
    void EndUpdate();
    void LinkAttributesChanged();

    void SetReplaceTextExit(ReplaceTextExit* hook) { m_pReplaceTextExit = hook; }
    ReplaceTextExit* GetReplaceTextExit() const { return m_pReplaceTextExit; }
    void BeginDrag(WyString text, IDataObject* data, int n);
    void EndDrag();

    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool GetReadOnly() const { return m_bReadOnly; }
    FormattedTextApplication* GetApplication() const { return m_pApplication; }
    void ClearFormattedTextApplication() { m_pApplication = nullptr; }
    Language GetDefaultLanguage() const { return m_nDefaultLanguage; }
    void SetDefaultLanguage(Language language) { m_nDefaultLanguage = language; }

protected:
    // Derives the cursor attribute from the text at p.
    virtual void SetCursor(Position p);

private:
    friend class FormattedTextTestAccess;
    // ---- RTF ----
    friend class RTF;
    // The characters [m.begin, m.end) as RTF; an inverted range is empty.
    WyString ExtractRTFText(Marker m);
    // The font's number in fonts, appended (with its table entry) when new.
    int GetRTFFontIdx(WyString& fontTable, std::deque<RTFFont>& fonts, RTFFont& font);
    // ---- end RTF ----
    // ---- HTML export ----
    WyString ExtractHTMLText(Marker m, FormattedTextPicture* picture, int width, WyLink* defaultLink,
                             bool* hasOwnLinks, bool wordBreak, int maximumLines);
    // ---- end HTML export ----
    void Register();
    // Tells every displayer; one may leave the list while it is told.
    template <typename Call>
    void Notify(Call call) {
        const std::vector<FormattedTextDisplayer*> displayers(m_displayers.begin(), m_displayers.end());
        for (FormattedTextDisplayer* displayer : displayers) call(displayer);
    }

    // Markers.
    void ExtendMarker(Marker& m);
    WyString ExtractPlainText(const Marker& m);

    // Font table.
    short GetFontIndex(Font& f);
    // z, the character at `at`, rewritten for dest's table and counted there.
    Zeichen CopyZeichen(Zeichen z, Position at, FormattedText& dest, short cache[2]);
    void RemoveZeichenEntry(Marker m);
    // Moves one count from the old entry (when it is one and counted) to
    // the new one (when it is one).
    void MoveCount(short from, short to);

    // Attributes.
    TextAttribute GetTextAttributes(Marker m);
    void SetTextAttributes(Marker m, const TextAttribute& a);

    // Replacement.
    void CopyText(Marker m, FormattedText& dest);
    void DeleteText(Marker& m, bool keepFinalBreak);
    void PasteText(Position pos, FormattedText* src, Marker& m);
    void CutText(Marker& m, FormattedText& dest, bool keepFinalBreak);
    void RemoveParagraph(int par);

    FormattedTextApplication* m_pApplication;
    std::deque<Font> m_fonts;
    std::deque<Absatz*> m_paragraphs;
    std::list<FormattedTextDisplayer*> m_displayers;
    bool m_bNotify = true;
    CursorAttribute m_cursorAttribute;
    Marker m_markers[2];
    int m_nNumOfMarkers = 1;
    int m_nUpdateDepth = 0;
    bool m_bRTF = false;
    bool m_bAttributeChanged = false;
    bool m_bReadOnly = false;
    Language m_nDefaultLanguage = 1033;
    ReplaceTextExit* m_pReplaceTextExit = nullptr;
};
