// The formatted-text document: construction, paragraphs, markers, the
// update protocol and the displayers.
#include "VodororDLL/richtext/FormattedText.h"

#include <algorithm>

#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextDisplayer.h"
#include "VodororDLL/richtext/TextCharClasses.h"

// ---- Absatz --------------------------------------------------------------------

FormattedText::Absatz::Absatz(const Absatz* model)
    : m_alignment(model->m_alignment),
      m_numbering(model->m_numbering),
      m_firstIndent(model->m_firstIndent),
      m_leftIndent(model->m_leftIndent),
      m_rightIndent(model->m_rightIndent),
      m_tabs(model->m_tabs) {}

void FormattedText::Absatz::Init() {
    m_alignment = Left;
    m_numbering = NoNumbering;
    m_firstIndent = m_leftIndent = m_rightIndent = 0;
    m_tabs.clear();
}

FormattedText::Absatz::Tab FormattedText::Absatz::GetTabStop(int x) const {
    for (const Tab& tab : m_tabs) {
        // The list is scanned in its stored order, so the result is the nearest stop only while
        // the tabs are kept sorted by position. A stop exactly at x does not count.
        if (tab.position > x) return tab;
    }
    // Integer division rounds down after a full step is added: x = 50 gives 98 / 48 * 48 = 96, and
    // x = 48 also gives 96, so the tab still advances from a position already on a multiple.
    return Tab(TabLeft, (x + 48) / 48 * 48);
}

// ---- Construction --------------------------------------------------------------

WyString FormattedText::ReplaceTextExit::sm_strButtonName;

void FormattedText::Register() {
    if (m_pApplication) m_pApplication->AddFormattedText(this);
}

FormattedText::FormattedText(FormattedTextApplication* application) : m_pApplication(application) {
    // The application is told before the first paragraph exists; GetPar(0) is still null during
    // AddFormattedText.
    Register();
    m_paragraphs.push_back(new Absatz(Left, Absatz::NoNumbering));
    m_nDefaultLanguage = 1033;
    m_nNumOfMarkers = 1;
    SetCursor(Position(0, 0));
}

FormattedText::FormattedText(FormattedTextApplication* application, const char* text, Font font, Absatz* model)
    : m_pApplication(application) {
    Register();
    const char* bytes = text ? text : "";
    m_fonts.push_back(font);
    // Each byte, breaks included, becomes one character with font index 0, so the byte length is
    // the use count: "ab\nc" counts 4.
    m_fonts[0].Increase(static_cast<int>(std::char_traits<char>::length(bytes)));
    auto newParagraph = [model] { return model ? new Absatz(model) : new Absatz(Left, Absatz::NoNumbering); };
    m_paragraphs.push_back(newParagraph());
    for (const char* c = bytes; *c; ++c) {
        m_paragraphs.back()->GetChars().emplace_back(*c, 0);
        // The break stays in the paragraph it ends: "ab\nc" gives "ab\n" and "c", while "ab\n"
        // leaves an empty last paragraph.
        if (*c == '\n') m_paragraphs.push_back(newParagraph());
    }
    m_nDefaultLanguage = 1033;
    m_nNumOfMarkers = 1;
    SetCursor(m_markers[0].begin);
}

FormattedText::~FormattedText() {
    for (Absatz* paragraph : m_paragraphs) delete paragraph;
    m_paragraphs.clear();
    // The paragraphs are already gone when the application hears of the end. An application that
    // dies first has to call ClearFormattedTextApplication, or this pointer dangles.
    if (m_pApplication) m_pApplication->RemoveFormattedText(this);
}

void FormattedText::EnsureLastCR() {
    Absatz* last = m_paragraphs.back();
    if (last->GetNumOfChars() > 0) {
        const short font = last->GetChars().back().GetFontIdx();
        last->GetChars().emplace_back('\n', font);
        // A last character without a font (-1) yields null here, and its break is then not counted
        // either.
        if (Font* entry = GetFont(font)) entry->Increase(1);
        m_paragraphs.push_back(new Absatz(Left, Absatz::NoNumbering));
    }
    m_paragraphs.back()->GetAlignment() = Left;
}

// ---- Displayers and updates -----------------------------------------------------

void FormattedText::AddDisplayer(FormattedTextDisplayer* displayer) { m_displayers.push_back(displayer); }

void FormattedText::RemoveDisplayer(FormattedTextDisplayer* displayer) { m_displayers.remove(displayer); }

void FormattedText::LinkAttributesChanged() {
    Notify([](FormattedTextDisplayer* d) { d->LinkAttributesChanged(); });
}

void FormattedText::BeginUpdate() {
    // Brackets nest, and only the outermost one reaches the displayers. Notification has to be in
    // the same state at both ends of a bracket, or they receive one half of the pair.
    if (m_nUpdateDepth == 0 && m_bNotify) Notify([](FormattedTextDisplayer* d) { d->BeginUpdate(); });
    ++m_nUpdateDepth;
}

void FormattedText::EndUpdate() {
    // A surplus call is ignored, which keeps the depth from going negative and swallowing the next
    // BeginUpdate.
    if (m_nUpdateDepth <= 0) return;
    if (--m_nUpdateDepth == 0 && m_bNotify) Notify([](FormattedTextDisplayer* d) { d->EndUpdate(); });
}

// ---- Markers ----------------------------------------------------------------------

void FormattedText::SetNumOfMarkers(int n) {
    // Displayers are told first, so GetNumOfMarkers still returns the old count during the call
    // while n carries the new one.
    Notify([n](FormattedTextDisplayer* d) { d->NumOfMarkersChanging(n); });
    m_nNumOfMarkers = n;
}

void FormattedText::SetMarkerWithExit(Marker m, int n) {
    if (m_pReplaceTextExit) {
        // The hook decides whether the marker moves at all. It must use SetMarker for that, since
        // SetMarkerWithExit would lead straight back to it.
        m_pReplaceTextExit->SetMarker(this, m, n);
    } else {
        SetMarker(m, n);
    }
}

void FormattedText::ExtendMarker(Marker& m) {
    if (m.extend == 2) {
        m.begin.index = 0;
        if (Absatz* paragraph = GetPar(m.end.par)) m.end.index = paragraph->GetNumOfChars();
        return;
    }
    if (m.extend != 1) return;

    // Begin: leftwards while the characters belong to the reference's word.
    unsigned char reference = 0;
    if (Absatz* paragraph = GetPar(m.begin.par); paragraph && paragraph->GetChar(m.begin.index)) {
        reference = static_cast<unsigned char>(paragraph->GetChar(m.begin.index)->code);
        // The reference follows the walk. From a space anything to the left is accepted, so spaces
        // lead back into the word before them: in "foo  bar", index 4 moves begin to 0.
        for (int i = m.begin.index - 1; i >= 0; --i) {
            const Zeichen& z = *paragraph->GetChar(i);
            if (z.HasNoVisibleSelection()) continue;
            const auto c = static_cast<unsigned char>(z.code);
            if (!text_chars::IsSpace(reference) &&
                (text_chars::IsSpace(c) || text_chars::IsAlnum(reference) != text_chars::IsAlnum(c)))
                break;
            m.begin.index = i;
            reference = c;
        }
    }

    // End: rightwards from the reference (itself included), spaces after a
    // word taken along, the paragraph break never.
    if (m.end.index == 0 && m.end.par > m.begin.par && GetPar(m.end.par - 1)) {
        --m.end.par;
        m.end.index = GetPar(m.end.par)->GetNumOfChars();
    }
    Absatz* paragraph = GetPar(m.end.par);
    if (!paragraph) return;
    // Begin may have moved by now. A cursor at 4 in "foo bar" kept its begin and starts on the
    // 'b'; one at 1 now has begin 0 and starts on the last covered character, index 0.
    const int start = m.begin == m.end ? m.end.index : m.end.index - 1;
    if (!paragraph->GetChar(start)) return;
    // The last character is a break but in the last paragraph, which has none.
    int stop = paragraph->GetNumOfChars();
    if (paragraph->GetChars().back().code == '\n') --stop;
    reference = static_cast<unsigned char>(paragraph->GetChar(start)->code);
    for (int i = start; i < stop; ++i) {
        const Zeichen& z = *paragraph->GetChar(i);
        if (z.HasNoVisibleSelection()) continue;
        const auto c = static_cast<unsigned char>(z.code);
        if (text_chars::IsSpace(reference) && !text_chars::IsSpace(c)) break;
        if (!text_chars::IsSpace(c) && text_chars::IsAlnum(c) != text_chars::IsAlnum(reference)) break;
        m.end.index = i + 1;
        reference = c;
    }
}

void FormattedText::SetMarker(Marker m, int n) {
    ExtendMarker(m);
    Marker& stored = m_markers[n];
    // An unchanged range opens no bracket, leaves the cursor attribute alone and tells no
    // displayer.
    if (m.begin == stored.begin && m.end == stored.end) {
        stored.xPos = m.xPos;
        return;
    }
    UpdateControl update(this);
    const Marker old = stored;
    stored = m;
    // The extension is already applied; clearing it keeps a marker read with GetMarker and set
    // again from growing a second time.
    stored.extend = 0;
    const int lastPar = GetNumOfPars() - 1;
    for (Position* p : {&stored.begin, &stored.end}) {
        // The paragraph is clamped first because the index limit depends on it: with two
        // paragraphs, the last of 3 characters, (9, 5) becomes (1, 3).
        p->par = std::clamp(p->par, 0, lastPar);
        p->index = std::clamp(p->index, 0, GetPar(p->par)->GetNumOfChars());
    }
    SetCursor(stored.begin);
    // Only marker 0 is announced, with its former range. The bracket closes on return, so
    // displayers get MarkerChanged before the matching EndUpdate.
    if (n == 0 && m_bNotify) Notify([&old](FormattedTextDisplayer* d) { d->MarkerChanged(old, true); });
}

void FormattedText::MarkAll() {
    const int last = GetNumOfPars() - 1;
    SetMarker(Marker(Position(0, 0), Position(last, GetPar(last)->GetNumOfChars()), false), 0);
}

// ---- Plain text --------------------------------------------------------------------

WyString FormattedText::ExtractPlainText() { return ExtractPlainText(m_markers[0]); }

WyString FormattedText::ExtractPlainText(const Marker& m) {
    WyString text;
    for (int par = m.begin.par; par <= m.end.par; ++par) {
        Absatz* paragraph = GetPar(par);
        if (!paragraph) break;
        int from = 0, to = 0;
        // Paragraphs between the two ends are taken whole, with their breaks: over "ab\n" and
        // "cd", the range (0, 1) to (1, 1) gives "b\nc". An inverted range within one paragraph
        // gives nothing.
        m.CharsOf(par, paragraph->GetNumOfChars(), from, to);
        for (int i = from; i < to; ++i) {
            const Zeichen& z = *paragraph->GetChar(i);
            if (!z.HasNoVisibleSelection()) text += z.code;
        }
    }
    return text;
}

// ---- Hook ----------------------------------------------------------------------------

void FormattedText::BeginDrag(WyString text, IDataObject* data, int n) {
    // Drags are only passed on to the hook; without one, nothing happens and the document itself
    // keeps no drag state.
    if (m_pReplaceTextExit) m_pReplaceTextExit->BeginDrag(text, data, n);
}

void FormattedText::EndDrag() {
    if (m_pReplaceTextExit) m_pReplaceTextExit->EndDrag();
}
