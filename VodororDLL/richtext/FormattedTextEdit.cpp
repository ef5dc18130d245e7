// The formatted-text entry field: construction, accessors, movement over the
// text, typing and the editing commands (case, attributes, splitting).
#include "VodororDLL/richtext/FormattedTextEdit.h"

#include <algorithm>
#include <string>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/richtext/FormattedTextOnButton.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/TextCharClasses.h"
#include "VodororDLL/runtime/pages/Page.h"

using Position = FormattedText::Position;
using Marker = FormattedText::Marker;
using Mergeability = FormattedText::ReplaceTextExit::Mergeability;

// ---- Statics -------------------------------------------------------------------------

UINT FormattedTextEdit::sm_CF_RTF = 0;
UINT FormattedTextEdit::sm_CF_QVRTF = 0;
FormattedTextEdit::InitStatics FormattedTextEdit::sm_IS;

// Runs while the static sm_IS is constructed, so both formats are registered without an explicit
// call. Windows returns the same id for the same name in every program, which is what makes RTF
// exchange through the clipboard work; 0 means that registration failed.
FormattedTextEdit::InitStatics::InitStatics() {
    sm_CF_RTF = RegisterClipboardFormatA("Rich Text Format");
    sm_CF_QVRTF = RegisterClipboardFormatA("WyQVRtfText");
}

// ---- Construction ----------------------------------------------------------------------

FormattedTextEdit::FormattedTextEdit(Page* page, FormattedTextPicture* picture, int x, int y, short zOrder,
                                     bool richPaste)
    : m_pPage(page), m_bRichPaste(richPaste), m_pPicture(picture) {
    // A field without a picture gets no button and has no text. Text() then returns null, and the
    // public editing commands test for that.
    if (picture == nullptr) return;
    picture->SetDisplaysCursors(true);
    // The button is given the last row of the picture: y 100 and a height of 20 make 119.
    m_pButton = new FormattedTextOnButton(page, x, y + picture->GetYSize() - 1, zOrder, picture, this);
    // The page owns and deletes the button; the field hears of it so it never
    // reaches a button that went, and the button never an edit that went.
    m_pButton->SetKillCallback(&FormattedTextEdit::staticButtonKilled, this);
    if (page != nullptr) page->SetOnButton(m_pButton);
}

FormattedTextEdit::~FormattedTextEdit() {
    // Null when there was no picture or when the button went first. Otherwise both directions are
    // cut: the callback, so the button does not report to a deleted field, and the button's own
    // pointer to the field.
    if (m_pButton != nullptr) {
        m_pButton->ClearKillCallback(&FormattedTextEdit::staticButtonKilled, this);
        m_pButton->ForgetEdit();
    }
}

// The cast is right because the constructor registered this very pointer as a FormattedTextEdit.
// The comparison ignores word of a button that is not the current one.
void FormattedTextEdit::staticButtonKilled(void* edit, OnButton* button) {
    auto* self = static_cast<FormattedTextEdit*>(edit);
    if (self->m_pButton == button) self->m_pButton = nullptr;
}

// The field must have been created with new, and the caller may not touch it afterwards.
void FormattedTextEdit::Kill() { delete this; }

// ---- Plain operations --------------------------------------------------------------------

int FormattedTextEdit::DispatchMouseWheelMessage(WPARAM, LPARAM, bool& handled) {
    // Reports the wheel message as not handled, which leaves it to the caller.
    handled = false;
    return 0;
}

CString FormattedTextEdit::GetText() { return m_pPicture != nullptr ? m_pPicture->GetText() : CString(); }

void FormattedTextEdit::SetActive() {
    if (m_pPicture != nullptr) m_pPicture->SetActive();
}

void FormattedTextEdit::SetInactive() {
    if (m_pPicture != nullptr) m_pPicture->SetInactive();
}

void FormattedTextEdit::SetText(const char*) {}

Page* FormattedTextEdit::GetPage() { return m_pPage; }

void FormattedTextEdit::Disable() {
    m_bEnabled = false;
    SetInactive();
}

// Enabling does more than set the flag: it also activates the picture, as Disable deactivates it.
void FormattedTextEdit::Enable() {
    m_bEnabled = true;
    SetActive();
}

bool FormattedTextEdit::IsEnabled() { return m_bEnabled; }
CString FormattedTextEdit::GetNextField() { return m_strNextField; }
CString FormattedTextEdit::GetPrevField() { return m_strPrevField; }
void FormattedTextEdit::SetNextField(CString name) { m_strNextField = name; }
void FormattedTextEdit::SetPrevField(CString name) { m_strPrevField = name; }
void FormattedTextEdit::RunNoFocusSequence() {}

bool FormattedTextEdit::SelectAll(bool) {
    if (FormattedText* text = Text()) text->MarkAll();
    return true;
}

FormattedText* FormattedTextEdit::GetFormattedText() const { return Text(); }
// The picture holds the document, so it is asked anew each time instead of keeping a pointer here.
// The position helpers below use the result without a test; whoever calls them must have made sure
// that there is a text.
FormattedText* FormattedTextEdit::Text() const {
    return m_pPicture != nullptr ? m_pPicture->GetFormattedText() : nullptr;
}

// ---- Positions ---------------------------------------------------------------------------

char FormattedTextEdit::CharAt(Position p) {
    FormattedText::Absatz* par = Text()->GetPar(p.par);
    const FormattedText::Zeichen* z = par != nullptr ? par->GetChar(p.index) : nullptr;
    // Character 0 stands for a position without a character, such as the end of the last
    // paragraph.
    return z != nullptr ? z->code : 0;
}

bool FormattedTextEdit::Visible(Position p) {
    FormattedText::Absatz* par = Text()->GetPar(p.par);
    const FormattedText::Zeichen* z = par != nullptr ? par->GetChar(p.index) : nullptr;
    // A position without a character counts as visible, so the steps can stop at the end of the
    // text.
    return z == nullptr || !z->HasNoVisibleSelection();
}

// The last paragraph of a text with two or more is treated as a final one behind the text proper.
// The last real mark is the break before it: for "abc" with its break and an empty final paragraph
// that is paragraph 0, index 3. With a single paragraph it is simply its end.
Position FormattedTextEdit::LastRealMark() {
    const int pars = Text()->GetNumOfPars();
    if (pars < 2) return Position(0, Text()->GetPar(0)->GetNumOfChars());
    return Position(pars - 2, std::max(0, Text()->GetPar(pars - 2)->GetNumOfChars() - 1));
}

Position FormattedTextEdit::FinalStart() { return Position(Text()->GetNumOfPars() - 1, 0); }

bool FormattedTextEdit::InFinal(Position p) {
    const int pars = Text()->GetNumOfPars();
    // A single paragraph is the text itself and never counts as final.
    return pars >= 2 && p.par >= pars - 1;
}

// Goes to the next visible position and returns p itself when there is none, which is how callers
// notice the end. Paragraphs before the last end in a break, so from their last index the step
// leads to the next paragraph; in the last one the cursor may stand behind the last character.
// Unless final is set, the final paragraph is out of reach.
Position FormattedTextEdit::StepRight(Position p, bool final) {
    FormattedText* text = Text();
    const int pars = text->GetNumOfPars();
    Position q = p;
    for (;;) {
        const int chars = text->GetPar(q.par)->GetNumOfChars();
        if (q.par >= pars - 1) {
            if (q.index >= chars) return p;
            ++q.index;
        } else if (q.index >= chars - 1) {
            if (!final && q.par + 1 == pars - 1) return p;
            q = Position(q.par + 1, 0);
        } else {
            ++q.index;
        }
        // Going on from a generated character takes the cursor over a bullet and its tab in one
        // step, from the break before them to index 2.
        if (Visible(q)) return q;
    }
}

// The mirror of StepRight, again with p returned when nothing visible lies to the left. In a first
// paragraph with a bullet, the position right behind the tab is therefore the leftmost.
Position FormattedTextEdit::StepLeft(Position p) {
    FormattedText* text = Text();
    Position q = p;
    for (;;) {
        if (q.index > 0) {
            --q.index;
        } else if (q.par > 0) {
            --q.par;
            q.index = std::max(0, text->GetPar(q.par)->GetNumOfChars() - 1);
        } else {
            return p;
        }
        if (Visible(q)) return q;
    }
}

Position FormattedTextEdit::SkipInvisible(Position p) {
    const int chars = Text()->GetPar(p.par)->GetNumOfChars();
    while (!Visible(p) && p.index < chars) ++p.index;
    return p;
}

Position FormattedTextEdit::OutOfFinal(Position p) { return InFinal(p) ? LastRealMark() : p; }

Position FormattedTextEdit::Left(const Marker& m, int n) {
    Position p = m.begin;
    // With a selection the first step just collapses it to its beginning, so n = 1 returns m.begin
    // unmoved, while a bare cursor goes one position left.
    if (!m.IsCursor()) --n;
    for (; n > 0; --n) {
        const Position q = StepLeft(p);
        if (q == p) break;
        p = q;
    }
    return p;
}

Position FormattedTextEdit::Right(const Marker& m, int n, bool final) {
    Position p = m.end;
    if (!m.IsCursor()) --n;
    // Starting inside the final paragraph, the movement is first brought back to the last real
    // mark, and the steps are counted from there.
    if (!final && InFinal(p)) p = LastRealMark();
    for (; n > 0; --n) {
        const Position q = StepRight(p, final);
        if (q == p) break;
        p = q;
    }
    return p;
}

// A word starts at a character that is no space and either opens the paragraph, follows a space,
// or differs from its neighbour in being alphanumeric. "ab-cd" has starts at 0, 2 and 3; a row of
// punctuation marks is one word.
bool FormattedTextEdit::IsWordStart(Position p) {
    FormattedText::Absatz* par = Text()->GetPar(p.par);
    if (par == nullptr || par->GetChar(p.index) == nullptr) return false;
    const auto c = static_cast<unsigned char>(CharAt(p));
    if (text_chars::IsSpace(c)) return false;
    if (p.index == 0) return true;  // after a break or at the text's start
    const auto before = static_cast<unsigned char>(CharAt(Position(p.par, p.index - 1)));
    return text_chars::IsSpace(before) || text_chars::IsAlnum(before) != text_chars::IsAlnum(c);
}

Position FormattedTextEdit::WordLeft(const Marker& m, int n) {
    Position p = m.begin;
    // A selection that already begins at a word or paragraph start uses up one of the n words,
    // much as Left uses up one step.
    if (!m.IsCursor() && (IsWordStart(p) || p.index == 0)) --n;
    while (n > 0) {
        const Position q = StepLeft(p);
        if (q == p) break;
        p = q;
        if (IsWordStart(p)) --n;
    }
    return p;
}

Position FormattedTextEdit::WordRight(const Marker& m, int n, bool final) {
    Position p = m.end;
    if (!final && InFinal(p)) p = LastRealMark();
    while (n > 0) {
        const Position q = StepRight(p, final);
        if (q == p) break;
        p = q;
        // The start of the final paragraph counts as a word although it may hold no character, so
        // that moving by words can reach the end when final is set.
        if (IsWordStart(p) || p == FinalStart()) --n;
    }
    return p;
}

// ---- Typing --------------------------------------------------------------------------------

FormattedText::Font FormattedTextEdit::CursorFont() {
    const FormattedText::TextAttribute a = Text()->GetCursor();
    const char* face = a.fontNameValid ? static_cast<const char*>(a.fontName) : "Arial";
    // The font is built from a yes or no for bold, so weights are split at 550: 400 becomes plain,
    // 600 and 700 bold. The language given here is a placeholder that InsertUnchecked replaces.
    return FormattedText::Font(a.sizeValid ? a.size : 12, face, a.colorValid ? a.color : 0, a.weight > 550, a.italic,
                               a.underline, a.strikeOut, a.linkValid ? a.link.get() : nullptr, WyString(""),
                               WyString(""), 1033, a.marked, a.extraFlag, 0);
}

// The entry for typed characters: the exit may swallow the character, and then nothing is
// inserted. Without an exit the character goes straight in.
void FormattedTextEdit::InsertChar(char c, unsigned short r, int mergeability) {
    FormattedText* text = Text();
    if (text == nullptr || text->GetReadOnly()) return;
    // Deleting (character 0, count 0) types nothing the exit would see.
    const bool typing = c != 0 || r != 0;
    if (typing) {
        if (FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit()) {
            if (exit->SwallowChar(c)) return;
        }
    }
    InsertUnchecked(c, r, mergeability);
}

void FormattedTextEdit::InsertUnchecked(char c, unsigned short r, int mergeability) {
    FormattedText* text = Text();
    if (text == nullptr || text->GetReadOnly()) return;
    // Count 0 with a real character still types it once, and count 3 types it three times. The
    // empty string for character 0 with count 0 makes the replacement below a pure deletion.
    const std::string insert = c == 0 && r == 0 ? std::string() : std::string(r < 2 ? 1 : r, c);
    const Marker marker = text->GetMarker(0);
    // The selection is exactly the last break, and replacing it by a break would change nothing.
    if (c == '\n' && marker.begin == LastRealMark() && marker.end == FinalStart()) return;

    FormattedText::Font font = CursorFont();
    FormattedText::TextAttribute cursor = text->GetCursor();
    font.language = cursor.languageValid ? cursor.language : text->GetDefaultLanguage();
    if (c == '\n' && m_pPicture != nullptr) {
        // A break takes the font of the end of the display line it ends.
        const Marker line = m_pPicture->GetLineMarker(marker.end);
        FormattedText::Absatz* par = text->GetPar(line.end.par);
        if (par != nullptr && par->GetChar(line.end.index) != nullptr) font = text->GetFont(line.end);
    }
    // The value 10 asks for the choice to be made by the character: a letter or digit gives 1,
    // anything else 2. It must be resolved before the cast below.
    if (mergeability == 10) mergeability = text_chars::IsAlnum(static_cast<unsigned char>(c)) ? 1 : 2;
    Marker range;
    WyString removed;
    text->ReplaceText(insert.c_str(), font, range, removed, static_cast<Mergeability>(mergeability));

    // If the replacement leaves the marker in the final paragraph, the cursor goes back to the
    // last real mark. The horizontal position is entered in the new marker before it is set, so
    // that it is stored with it.
    Position behind = OutOfFinal(text->GetMarker(0).end);
    Marker cursorAt(behind, behind, false);
    if (m_pPicture != nullptr) m_pPicture->SetXPosOfMarker(cursorAt);
    text->SetMarker(cursorAt, 0);
}

// Overtyping: a bare cursor is widened to the next visible character, which the insertion then
// replaces. A selection is replaced as it stands.
void FormattedTextEdit::ReplaceChar(char c, unsigned short r) {
    FormattedText* text = Text();
    if (text == nullptr || text->GetReadOnly()) return;
    // The exit is asked here, and InsertUnchecked is used below, so that it sees each typed
    // character once.
    if (FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit()) {
        if (exit->SwallowChar(c)) return;
    }
    Marker marker = text->GetMarker(0);
    if (marker.IsCursor()) {
        FormattedText::Absatz* par = text->GetPar(marker.begin.par);
        // A break is not overwritten; the character is inserted before it. In "abc" with a break,
        // index 2 replaces the c and index 3 inserts. The last paragraph has no break, so there
        // the limit is its end.
        const bool lastPar = marker.begin.par == text->GetNumOfPars() - 1;
        const bool atMark = lastPar ? marker.begin.index >= par->GetNumOfChars()
                                    : marker.begin.index >= par->GetNumOfChars() - 1;
        if (!atMark) {
            marker.end = StepRight(marker.begin, true);
            text->SetMarker(marker, 0);
        }
    }
    InsertUnchecked(c, r, 10);
}

// ---- Case ------------------------------------------------------------------------------------

bool FormattedTextEdit::ToggleCase() {
    FormattedText* text = Text();
    if (text == nullptr || text->GetReadOnly()) return false;
    Marker marker = text->GetMarker(0);
    if (marker.IsCursor()) {
        marker.extend = 1;
        // Asks for the bare cursor to be extended, and reads the marker back to see whether a
        // selection came of it. If not, there is nothing to change.
        text->SetMarkerWithExit(marker, 0);
        marker = text->GetMarker(0);
        if (marker.IsCursor()) return false;
    }
    // The letters are changed in a copy and put back by one ReplaceText, so the document sees a
    // single replacement instead of one per letter.
    FormattedText scratch(text->GetApplication());
    text->CopyText(scratch);
    unsigned char before = marker.begin.index > 0 ? CharAt(Position(marker.begin.par, marker.begin.index - 1)) : 0;

    // What the selection holds: upper- and lower-case word starts, upper
    // case inside words.
    bool upperStart = false;
    bool lowerStart = false;
    bool innerUpper = false;
    // Scanning and changing go through the same walk, so both agree on which letters start a word.
    // The character before the selection matters for its first letter: with "ello" of "hello"
    // selected, the e is not a start.
    const auto visit = [&](auto&& apply) {
        for (int p = 0; p < scratch.GetNumOfPars(); ++p) {
            auto& chars = scratch.GetPar(p)->GetChars();
            for (size_t i = 0; i < chars.size(); ++i) {
                const auto c = static_cast<unsigned char>(chars[i].code);
                if (!text_chars::IsAlpha(c)) continue;
                bool start = false;
                if (i == 0) {
                    start = p > 0 || marker.begin.index == 0 || !text_chars::IsAlnum(before);
                } else {
                    start = !text_chars::IsAlnum(static_cast<unsigned char>(chars[i - 1].code));
                }
                apply(chars[i], c, start);
            }
        }
    };
    visit([&](FormattedText::Zeichen&, unsigned char c, bool start) {
        if (start && text_chars::IsUpper(c)) upperStart = true;
        if (start && text_chars::IsLower(c)) lowerStart = true;
        if (!start && text_chars::IsUpper(c)) innerUpper = true;
    });
    const bool anyUpper = upperStart || innerUpper;
    // The case goes round in three steps: "hello world" has no capitals and becomes "Hello World",
    // this has capitals at all starts alone and becomes "HELLO WORLD", and capitals inside words
    // bring it back to "hello world". Mixed starts, as in "Hello world", also go to lower case.
    // For any selection with letters exactly one of the three branches applies.
    const bool toLower = anyUpper && (lowerStart || innerUpper);
    const bool toUpper = upperStart && !lowerStart && !innerUpper;
    visit([&](FormattedText::Zeichen& z, unsigned char c, bool start) {
        unsigned char now = c;
        if (toLower) {
            now = text_chars::ToLower(c);
        } else if (toUpper) {
            now = text_chars::ToUpper(c);
        } else if (!anyUpper) {
            now = start ? text_chars::ToUpper(c) : text_chars::ToLower(c);
        }
        z.code = static_cast<char>(now);
    });
    Marker range;
    FormattedText removed(text->GetApplication());
    text->ReplaceText(&scratch, range, removed, FormattedText::ReplaceTextExit::NoMerge);
    return true;
}

// ---- Attributes --------------------------------------------------------------------------------

bool FormattedTextEdit::AttributesAllowed() {
    FormattedText* text = Text();
    if (text == nullptr || text->GetReadOnly()) return false;
    FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit();
    // Unlike typing, a change of attributes needs an exit that permits it; without one it is
    // refused.
    return exit != nullptr && exit->AllowAttributeChange();
}

FormattedText::TextAttribute FormattedTextEdit::CurrentAttributes() {
    FormattedText* text = Text();
    if (text->GetMarker(0).IsCursor()) return text->GetCursor();
    // The selection is copied and the copy marked as a whole, so the attributes are read from
    // marker 0 of the copy and the document's own marker stays put.
    FormattedText scratch(text->GetApplication());
    text->CopyText(scratch);
    scratch.MarkAll();
    return scratch.GetTextAttributes();
}

// With a bare cursor just the attributes for the next typed character change. A selection is
// copied, changed and put back through ReplaceText, as in ToggleCase, so it takes the same way as
// other edits. The caller must have checked AttributesAllowed.
void FormattedTextEdit::ApplyAttribute(const FormattedText::TextAttribute& set, int mergeability) {
    FormattedText* text = Text();
    if (text->GetMarker(0).IsCursor()) {
        text->SetCursor(set);
        return;
    }
    FormattedText scratch(text->GetApplication());
    text->CopyText(scratch);
    scratch.MarkAll();
    scratch.SetTextAttributes(set);
    Marker range;
    FormattedText removed(text->GetApplication());
    text->ReplaceText(&scratch, range, removed, static_cast<Mergeability>(mergeability));
}

void FormattedTextEdit::SetToBold() {
    if (!AttributesAllowed()) return;
    const FormattedText::TextAttribute now = CurrentAttributes();
    FormattedText::TextAttribute set(false);
    set.boldValid = true;
    // Weight 400 becomes 700 and any other uniform weight 400. A selection of mixed weights
    // becomes bold throughout, so a second call then makes it plain.
    set.weight = now.boldValid ? (now.weight == 400 ? 700 : 400) : 700;
    ApplyAttribute(set, FormattedText::ReplaceTextExit::NoMerge);
}

void FormattedTextEdit::SetToItalic() {
    if (!AttributesAllowed()) return;
    const FormattedText::TextAttribute now = CurrentAttributes();
    FormattedText::TextAttribute set(false);
    set.italicValid = true;
    // Turns italic off only if the whole selection has it; a mixed one becomes italic throughout.
    set.italic = !(now.italicValid && now.italic);
    ApplyAttribute(set, FormattedText::ReplaceTextExit::NoMerge);
}

void FormattedTextEdit::SetToUnderline() {
    if (!AttributesAllowed()) return;
    const FormattedText::TextAttribute now = CurrentAttributes();
    FormattedText::TextAttribute set(false);
    set.underlineValid = true;
    set.underline = !(now.underlineValid && now.underline);
    ApplyAttribute(set, FormattedText::ReplaceTextExit::NoMerge);
}

void FormattedTextEdit::SetLanguage(FormattedText::Language language) {
    if (!AttributesAllowed()) return;
    const FormattedText::TextAttribute now = CurrentAttributes();
    // Skipped only when the whole selection has the language already; a mixed one is set even if
    // it begins with it.
    if (now.languageValid && now.language == language) return;
    FormattedText::TextAttribute set(false);
    set.languageValid = true;
    set.language = language;
    ApplyAttribute(set, FormattedText::ReplaceTextExit::OtherEdit);
}

// ---- Split ---------------------------------------------------------------------------------------

bool FormattedTextEdit::Split() {
    FormattedText* text = Text();
    if (text == nullptr) return false;
    FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit();
    if (exit == nullptr || !exit->AllowSplit()) return false;
    const Marker marker = text->GetMarker(0);
    // False means that splitting is not possible here. With a selection, or at the very start or
    // end, the call returns true but changes nothing.
    if (!marker.IsCursor() || marker.begin == Position(0, 0) || marker.begin == LastRealMark()) return true;

    Position from = marker.begin;
    // A cursor on a break starts the tail with the next paragraph, so the tail does not begin with
    // an empty line: from paragraph 0, index 2 of "ab" the tail starts at paragraph 1, index 0.
    if (CharAt(from) == '\n' && !InFinal(from)) from = Position(from.par + 1, 0);
    // The tail's range is set only to extract it: the displayers need not
    // show it.  The deletion itself is told to them as any change is.
    text->InhibitNotifyMarkerChanged();
    text->SetMarker(Marker(from, FinalStart(), false), 0);
    // The tail must be extracted before the deletion below, which removes it from the document.
    const WyString rtf = text->ExtractRTFText();
    text->ResetInhibitNotifyMarkerChanged();

    Position deleteFrom = from;
    // With the cursor at the start of a paragraph, the deletion also takes the break before it.
    // For "ab" followed by "cd" and the cursor at paragraph 1, index 0, it begins at paragraph 0,
    // index 2.
    if (marker.begin.index == 0 && marker.begin.par > 0) {
        deleteFrom = Position(marker.begin.par - 1, std::max(0, text->GetPar(marker.begin.par - 1)->GetNumOfChars() - 1));
    }
    text->SetMarker(Marker(deleteFrom, FinalStart(), false), 0);
    DeleteSelection(FormattedText::ReplaceTextExit::Split);
    // The exit gets the tail once the document has been shortened, so it finds the text in its new
    // state.
    exit->Splitted(rtf);
    ++m_nKeysEntered;
    return true;
}
