#pragma once
// The picture that shows a formatted text on a page, and at the same time one
// of the text's displayers: it breaks the paragraphs into lines, places every
// character in quarter pixels, re-lays out only what the text reports
// changed, draws the laid-out text with selections and a blinking cursor, and
// tells the screen which rectangles need a redraw.
//
// Coordinates: x in quarter pixels from the layout's left edge (the wrap area
// starts at x = 0), a pixel column is x / 4; rows counted from the bottom of
// the picture (row 0 is its bottom row).  A paragraph's `top` is its distance
// in rows from the top of the picture.
//
// The code is split by concern: FormattedTextPictureLayout.cpp (line breaking,
// placement, incremental re-layout), FormattedTextPictureDrawing.cpp (drawing,
// blinking, change rectangles) and FormattedTextPictureQueries.cpp (hit tests
// and cursor movement).
#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextDisplayer.h"
#include "VodororDLL/widgets/base/ICommonObject.h"

class ActiveObject;
class ComFilterPicture;
class FormattedTextApplication;
class LiveFont;

class FormattedTextPicture : public Picture, public FormattedTextDisplayer {
public:
    // Where the reference point (the hotspot) lies.
    enum Align { AlignTop = 0, AlignBaseline = 1, AlignBottom = 2 };

    // The glyph source of one font of the text; null for a font entry that
    // inherits attributes (its complete font is asked at the character).
    struct Font {
        std::shared_ptr<LiveFont> liveFont;
    };

    // One display line.
    struct LineFull {
        int width = 0;           // quarter pixels to the end of the last word, its trailing white space excluded
        int lineAscent = 0;      // pixels
        int lineDescent = 0;     // pixels
        int top = 0;             // rows from the paragraph's top to the line's top
        int trailingSpaces = 0;  // white-space characters ending the last word
        int first = 0;           // character indexes in the paragraph
        int last = -1;
        // x (quarter pixels) of every character's start, then the x after
        // the last character: last - first + 2 entries.  32-bit: lines of
        // no-wrap text reach far beyond what 16 bits of quarter pixels hold.
        std::vector<int32_t> positions;
        // While the line is built: spaces justification may widen, and the
        // index of the line's last tab (0: none).
        int stretchSpaces = 0;
        int lastTab = 0;

        int Height() const { return lineAscent + lineDescent; }
    };

    // The layout of one paragraph.
    struct Absatz {
        int height = 0;        // rows
        int top = 0;           // rows from the picture's top
        int pendingShift = 0;  // change of top not yet applied
        std::vector<LineFull> lines;
        int minX = 0;  // pixel columns reached by the paragraph
        int maxX = 0;
        bool dirty = false;  // redraw at the next EndUpdate
    };

    // A working record of the line breaker.
    struct Word {
        // 65536ths of a pixel (the fractional advances the line breaker
        // measures with) of the non-space characters and of the white-space
        // characters.
        int64_t visibleWidth = 0;
        int64_t spaceWidth = 0;
        int wordAscent = 0;
        int wordDescent = 0;
        int first = 0;
        int last = -1;
        int spaces = 0;  // white-space characters counted as breaks
    };

    // Code outside the picture that hears of its changes.  Not owned.
    class MarkerChangeListener {
    public:
        virtual void OnMarkerChanged() = 0;
        virtual void OnFormatChanged() = 0;
        virtual void OnTextChanged() = 0;
        virtual void OnBeginUpdate() = 0;
        virtual void OnEndUpdate() = 0;
        virtual void OnSizeChanged() = 0;
        virtual ~MarkerChangeListener() = default;
    };

    // An empty text of the application, owned by the picture; wrap width 100.
    explicit FormattedTextPicture(FormattedTextApplication* application);
    // Shows an existing text, not owned.
    FormattedTextPicture(FormattedText* text, int width, int height, Align align, bool specialCharsAsWordBreaks,
                         int maximumLines);
    ~FormattedTextPicture() override;
    FormattedTextPicture(const FormattedTextPicture&) = delete;
    FormattedTextPicture& operator=(const FormattedTextPicture&) = delete;

    // ---- Picture ----
    eChanged Changed(int32_t& version, DWORD& maxWait) override;
    void SetChanged() override;
    void SetRects(CRectWithZOrderList& dirty, CRectWithZOrderList* second, CRect2& area, CPoint32 position,
                  short zOrder, const CRect2& clip, eChanged change) override;
    void Clear() override {}
    // The wrap width; the whole text is laid out again.  The height is
    // replaced by the laid-out height.
    void SetOrigSize(int32_t width, int32_t height) override;
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* clip) const override;

    // ---- Virtual operations added here, in slot order ----
    // The whole text, as RTF when it was read from RTF, else plain.
    virtual CString GetText();
    virtual void SetShowSpecial(bool show);
    virtual void SetHollowMarker(bool hollow);
    // x a layout column, y a picture row.
    virtual FormattedText::Position GetPositionFromOffset(int x, int y, bool toLineEnd);
    // The character's left column and its line's bottom row; (-1, -1) when
    // no line holds the position.
    virtual tagPOINT32 GetOffsetFromPosition(FormattedText::Position position);
    virtual void SetActive();
    virtual void SetInactive();
    virtual bool IsActive() { return m_bActive; }
    virtual void SetChanged(CRectWithZOrder rect);

    // ---- FormattedTextDisplayer ----
    void BeginUpdate() override;
    void EndUpdate() override;
    void MarkerChanged(FormattedText::Marker old, bool notify) override;
    void NumOfMarkersChanging(int count) override;
    void FontDeleted(short fontIdx) override;
    void FontInserted(short fontIdx) override;
    void FontModified(short fontIdx) override;
    void ParagraphDeleted(int par) override;
    void ParagraphInserted(int par) override;
    void ParagraphModified(ParagraphModifiedKind kind, int par, int pos, int count) override;
    void ParagraphRedraw(int par) override;
    void LinkAttributesChanged() override;

    // ---- Text ----
    // Replaces the text by a plain text in one font, its paragraphs in the
    // format (null: left-aligned, unnumbered), and lays it out.  The old
    // text is deleted only when the picture owned it.
    void SetText(const char* text, FormattedText::Font font, FormattedText::Absatz* format);
    // The same with a text read from RTF (ensureLastCR as InitWithRTF); the
    // font name and size stand for the RTF that names none.
    void SetText(const char* rtf, bool ensureLastCR, const char* defaultFontName, int defaultSize);
    FormattedText* GetFormattedText() const { return m_pText; }

    // ---- Layout options ----
    void SetAlign(Align align) { m_align = align; }
    Align GetAlign() const { return m_align; }
    void SetNoWrap(bool noWrap) { m_bNoWrap = noWrap; }
    bool GetNoWrap() const { return m_bNoWrap; }
    void SetMaximumLines(int lines) { m_nMaximumLines = lines; }
    void SetMinimumHeight(int height);
    void AllowSpecialCharsAsWordBreaks(bool allow);
    void SetSpecialCharsAsWordBreaks(const char* chars);
    void SetComFilterPicture(ComFilterPicture* picture) { m_pComFilterPicture = picture; }
    // Switching on lays out again (room for the cursor, width for trailing
    // spaces); switching off only stores.
    void SetDisplaysCursors(bool displays);

    // ---- Queries ----
    bool IsWordBreakChar(unsigned char c, bool allowSpecial) const;
    int GetLineIndex(FormattedText::Position position) const;
    // The layout records; paragraphs beyond a line limit have none.
    int GetNumOfParagraphLayouts() const { return static_cast<int>(m_paragraphLayouts.size()); }
    const Absatz* GetParagraphLayout(int par) const {
        return par >= 0 && par < GetNumOfParagraphLayouts() ? m_paragraphLayouts[par].get() : nullptr;
    }
    bool GetDisplaysCursors() const { return m_bDisplaysCursors; }
    bool IsCursorOn() const { return m_bCursorOn; }

    // ---- Listeners ----
    void SetMarkerChangeCallback(MarkerChangeListener* listener) { m_listeners.push_back(listener); }
    void ClearMarkerChangeCallback(MarkerChangeListener* listener) { m_listeners.remove(listener); }

    // ---- Showing object ----
    void SetActiveObject(ActiveObject* object);
    ActiveObject* GetActiveObject() const { return m_pActiveObject; }

    // ---- Geometry for the entry field ----
    FormattedText::Marker GetLineMarker(FormattedText::Position position);
    void SetXPosOfMarker(FormattedText::Marker& marker);
    FormattedText::Position CursorUp(FormattedText::Marker marker);
    FormattedText::Position CursorDown(FormattedText::Marker marker);
    CRectWithZOrder GetCursorRect(FormattedText::Position position);

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {}

private:
    static void staticKillCallback(void* picture, ActiveObject* object, bool inMap,
                                   std::map<CString, ActiveObject*>::iterator entry);

    void Construct();
    void AttachText(FormattedText* text, bool owns);
    void DetachText();
    // Puts the text that make builds with the current text's application in
    // place of the current one, owned, and lays it out.
    void ReplaceText(const std::function<FormattedText*(FormattedTextApplication*)>& make);

    // ---- Layout (FormattedTextPictureLayout.cpp) ----
    void Init();
    void AdjustHotspot(int minX);
    std::unique_ptr<Absatz> AbsatzUmbruch(int par, int limit);
    Font MakeFont(int fontIdx);
    // The glyph source of character i of paragraph par.
    std::shared_ptr<LiveFont> GlyphSource(int par, int i, const FormattedText::Zeichen& z);
    bool IsLinkFont(const FormattedText::Zeichen& z);
    bool BreakIsSpecial(unsigned char c, bool afterBreak) const;
    bool BackgroundIsOpaque();
    void RecomputeExtent();
    void WidenExtent(const Absatz& layout);
    void ApplyMinimumHeight();
    void ReportHeightChange();
    void SettleHeight(int ysizeBefore);
    void CommonTail(int ysizeBefore);
    void MoveChangedRects(int dy);
    CRectWithZOrder ParagraphRect(const Absatz& layout, int top) const;
    void MarkParagraph(int par);
    void CallListeners(void (MarkerChangeListener::*call)());

    // ---- Drawing (FormattedTextPictureDrawing.cpp) ----
    ColorRGBA ThroughChain(ColorRGBA colour);
    ColorRGBA Background();
    void MarkMarkerArea(const FormattedText::Marker& marker);
    void FreeChangedRects();

    // ---- Queries (FormattedTextPictureQueries.cpp) ----
    // Paragraph and line of a position (line -1 when none).
    bool Locate(FormattedText::Position position, int& line) const;
    int GlyphCentre(int par, const LineFull& line, int c);

    FormattedText* m_pText = nullptr;
    bool m_bOwnsText = false;
    std::vector<std::unique_ptr<Absatz>> m_paragraphLayouts;
    std::vector<Font> m_liveFonts;
    Align m_align = AlignBottom;
    std::list<MarkerChangeListener*> m_listeners;
    int m_lastVersion = -1;
    CRectWithZOrderList m_changedRects{10};
    bool m_bShowSpecial = false;
    bool m_bRectsReported = false;
    bool m_bActive = false;
    bool m_bCursorOn = false;
    DWORD m_blinkTime = 0;
    ActiveObject* m_pActiveObject = nullptr;
    bool m_bHollowMarker = false;
    bool m_bNoWrap = false;
    bool m_bDisplaysCursors = false;
    int m_nUpdateNesting = 0;
    // The first paragraph that may have a shift or redraw pending (INT_MAX:
    // none), so that EndUpdate looks at those only.
    int m_nPendingFrom = INT_MAX;
    bool m_bSizeChangedInUpdate = false;
    int m_nMinimumHeight = -1;
    int m_nExtraHeight = 0;
    int m_nMaximumLines = 0;
    bool m_bSpecialCharsAsWordBreaks = false;
    char m_szSpecialChars[256] = {};
    ComFilterPicture* m_pComFilterPicture = nullptr;
    // One-entry cache of the colour chain.
    bool m_bChainCached = false;
    ColorRGBA m_chainIn{};
    ColorRGBA m_chainOut{};
};
