// Replacement in a formatted text: marker 0's range is copied out, deleted
// and replaced by the paragraphs of another document, fonts re-indexed,
// bullets generated again, displayers told paragraph by paragraph.  A hook
// may take every replacement over.
#include <algorithm>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextDisplayer.h"

namespace {

int GeneratedChars(FormattedText::Absatz& paragraph) {
    return static_cast<int>(std::count_if(paragraph.GetChars().begin(), paragraph.GetChars().end(),
                                          [](const FormattedText::Zeichen& z) { return z.HasNoVisibleSelection(); }));
}

bool EndsWithBreak(FormattedText::Absatz& paragraph) {
    return paragraph.GetNumOfChars() > 0 && paragraph.GetChars().back().code == '\n';
}

}  // namespace

// ---- The three forms -----------------------------------------------------------------

void FormattedText::ReplaceText(FormattedText* text, Marker& m, FormattedText& removed,
                                ReplaceTextExit::Mergeability merge) {
    // With an exit set, doReplaceText isn't called from here, so the exit is responsible for the
    // whole exchange, including m and removed. The built-in way takes no account of merge.
    if (m_pReplaceTextExit) {
        m_pReplaceTextExit->ReplaceText(this, text, m, removed, merge);
    } else {
        doReplaceText(text, m, removed);
    }
}

void FormattedText::ReplaceText(const char* text, Font font, Marker& m, FormattedText& removed,
                                ReplaceTextExit::Mergeability merge) {
    // New paragraphs take the format of the one where the range begins.
    FormattedText source(m_pApplication, text, font, GetPar(m_markers[0].begin.par));
    ReplaceText(&source, m, removed, merge);
}

void FormattedText::ReplaceText(const char* text, Font font, Marker& m, WyString& removed,
                                ReplaceTextExit::Mergeability merge) {
    FormattedText receiver(m_pApplication);
    ReplaceText(text, font, m, receiver, merge);
    receiver.MarkAll();
    removed = receiver.ExtractPlainText();
}

void FormattedText::doReplaceText(FormattedText* text, Marker& m, FormattedText& removed) {
    UpdateControl update(this);
    const Marker old = m_markers[0];
    // What the caller passed in m is overwritten: the range comes from marker 0, and m carries the
    // pasted range back out.
    m = m_markers[0];
    if (m_bNotify) Notify([&old](FormattedTextDisplayer* d) { d->MarkerChanged(old, false); });
    const int sourcePars = text->GetNumOfPars();
    // A source whose last paragraph is empty brings its own final break, so the document's may go;
    // otherwise it has to stay. Paragraphs "a\n" and "" give false, a single "a" gives true.
    const bool keepFinalBreak = sourcePars < 2 || text->GetPar(sourcePars - 1)->GetNumOfChars() > 0;
    // The copy must come before the deletion, and the paste uses m.begin as DeleteText left it,
    // which may lie behind a bullet. PasteText takes its position by value, so it can overwrite m
    // while using it.
    CopyText(m, removed);
    DeleteText(m, keepFinalBreak);
    PasteText(m.begin, text, m);
    m_markers[0] = m;
    SetCursor(m_markers[0].begin);
    m_bAttributeChanged = true;
    if (m_bNotify) {
        const Marker now = m_markers[0];
        Notify([&now](FormattedTextDisplayer* d) { d->MarkerChanged(now, true); });
    }
}

// ---- Copy ----------------------------------------------------------------------------------

void FormattedText::CopyText(FormattedText& dest) { CopyText(m_markers[0], dest); }

// Appends to the last paragraph of dest, which must therefore have one, and overwrites that
// paragraph's format. The end is exclusive: (1,3) to (3,2) takes paragraph 1 from character 3, all
// of paragraph 2, and characters 0 and 1 of paragraph 3.
void FormattedText::CopyText(Marker m, FormattedText& dest) {
    if (m.end.par < m.begin.par) return;
    short cache[2] = {-1, -1};
    for (int par = m.begin.par; par <= m.end.par; ++par) {
        Absatz* source = GetPar(par);
        if (!source) break;
        const int target = dest.GetNumOfPars() - 1;
        Absatz* d = dest.GetPar(target);
        d->GetAlignment() = source->GetAlignment();
        d->GetTabs() = source->GetTabs();
        d->GetRightIndent() = source->GetRightIndent();
        const int from = std::max(par == m.begin.par ? m.begin.index : 0, 0);
        const int to = par == m.end.par ? std::min(m.end.index, source->GetNumOfChars()) : source->GetNumOfChars();
        bool endedWithBreak = false;
        for (int i = from; i < to; ++i) {
            const Zeichen& z = *source->GetChar(i);
            // Generated characters are left out because SetNumbering below produces them anew in
            // dest; copying them too would double the bullet.
            if (z.HasNoVisibleSelection()) continue;
            d->GetChars().push_back(CopyZeichen(z, Position(par, i), dest, cache));
            endedWithBreak = z.code == '\n';
        }
        Marker none;
        dest.SetNumbering(target, source->GetNumbering(), none, false, true);
        // The indents are set after SetNumbering, so the source's values stand whatever the
        // numbering did to them.
        d->GetFirstIndent() = source->GetFirstIndent();
        d->GetLeftIndent() = source->GetLeftIndent();
        // A paragraph is opened only after a copied break, so the next round has a target of its
        // own. A range over "a\n" that ends at (1,0) yields "a\n" and an empty paragraph.
        if (endedWithBreak) dest.m_paragraphs.push_back(new Absatz(Left, Absatz::NoNumbering));
    }
}

// ---- Delete ---------------------------------------------------------------------------------

void FormattedText::RemoveParagraph(int par) {
    Absatz* paragraph = GetPar(par);
    // This covers the paragraph's characters, so it runs before they are deleted. The document
    // owns its paragraphs through plain pointers: nothing may read the list between delete and
    // erase.
    RemoveZeichenEntry(Marker(Position(par, 0), Position(par, paragraph->GetNumOfChars()), false));
    delete paragraph;
    m_paragraphs.erase(m_paragraphs.begin() + par);
    Notify([par](FormattedTextDisplayer* d) { d->ParagraphDeleted(par); });
}

// Empties the range in stages: whole paragraphs in between, then a first paragraph selected from
// its start, then either a join of two neighbours or a cut within one. m is adjusted along the
// way; m.begin is where a paste can go on.
void FormattedText::DeleteText(Marker& m, bool keepFinalBreak) {
    UpdateControl update(this);
    if (m.IsCursor()) return;

    // The final break and the empty paragraph after it stay.  A range that
    // ends inside a last paragraph with characters keeps its end, so those
    // characters go as selected.
    const int last = GetNumOfPars() - 1;
    // In "ab\n", "cd\n", "" the range (0,0) to (2,0) is shortened to end at (1,2), just before the
    // last break.
    if (keepFinalBreak && m.end.par == last && m.begin.par < last && m.end.index == 0) {
        m.end = Position(last - 1, GetPar(last - 1)->GetNumOfChars() - 1);
    }
    while (m.end.par - m.begin.par > 1) {
        // The index stays at begin + 1 because the later paragraphs move up: with begin 2 and end
        // 5, old paragraphs 3 and 4 go and end becomes 3.
        RemoveParagraph(m.begin.par + 1);
        --m.end.par;
    }
    // A bullet and its tab are never deleted from the front.
    for (const Zeichen* z = GetPar(m.begin.par)->GetChar(m.begin.index); z && z->HasNoVisibleSelection();
         z = GetPar(m.begin.par)->GetChar(m.begin.index)) {
        ++m.begin.index;
    }
    // A first paragraph selected from its very start goes as a whole, so the end paragraph keeps
    // its own format instead of being joined to it. Begin and end then name the same paragraph,
    // and the last branch removes the rest.
    if (m.begin.par != m.end.par && m.begin.index == 0 && GetPar(m.begin.par)->GetChar(0) &&
        !GetPar(m.begin.par)->GetChar(0)->HasNoVisibleSelection()) {
        RemoveParagraph(m.begin.par);
        --m.end.par;
    }

    if (m.begin.par != m.end.par) {
        // Join the two neighbours B and E.
        const int b = m.begin.par;
        const int e = m.end.par;
        Absatz* first = GetPar(b);
        auto& bChars = first->GetChars();
        const int tail = first->GetNumOfChars() - m.begin.index;
        RemoveZeichenEntry(Marker(m.begin, Position(b, first->GetNumOfChars()), false));
        // Going backwards keeps the indices still to be visited valid after an erase.
        for (int i = first->GetNumOfChars() - 1; i >= m.begin.index; --i) {
            if (!bChars[i].HasNoVisibleSelection()) bChars.erase(bChars.begin() + i);
        }
        const Position begin = m.begin;
        Notify([&](FormattedTextDisplayer* d) {
            d->ParagraphModified(FormattedTextDisplayer::CharsDeleted, b, begin.index, tail);
        });

        Absatz* second = GetPar(e);
        auto& eChars = second->GetChars();
        const int head = std::min(m.end.index, second->GetNumOfChars());
        RemoveZeichenEntry(Marker(Position(e, 0), Position(e, head), false));
        for (int i = head - 1; i >= 0; --i) {
            if (!eChars[i].HasNoVisibleSelection()) eChars.erase(eChars.begin() + i);
        }
        const int removedHead = m.end.index;
        Notify([&](FormattedTextDisplayer* d) {
            d->ParagraphModified(FormattedTextDisplayer::CharsDeleted, e, 0, removedHead);
        });

        // E loses its numbering before the join; otherwise the bullet left at its front would end
        // up in the middle of B.
        SetNumbering(e, Absatz::NoNumbering, m, false, true);
        const int before = first->GetNumOfChars();
        const int appended = second->GetNumOfChars();
        bChars.insert(bChars.end(), eChars.begin(), eChars.end());
        // The characters live on in B, so they are dropped here without RemoveZeichenEntry. Of E's
        // paragraph format B takes the alignment and nothing else.
        eChars.clear();
        first->GetAlignment() = second->GetAlignment();
        Notify([&](FormattedTextDisplayer* d) {
            d->ParagraphModified(FormattedTextDisplayer::CharsInserted, b, before, appended);
        });
        delete second;
        m_paragraphs.erase(m_paragraphs.begin() + e);
        Notify([e](FormattedTextDisplayer* d) { d->ParagraphDeleted(e); });
        m.end = m.begin;
    } else if (m.begin.index < m.end.index) {
        // Skipping a bullet can move begin past end, and then this branch isn't entered: for
        // bullet and tab at 0 and 1 and the range 0 to 1, begin is 2 and nothing is deleted.
        const int par = m.begin.par;
        Absatz* paragraph = GetPar(par);
        auto& chars = paragraph->GetChars();
        const int to = std::min(m.end.index, paragraph->GetNumOfChars());
        RemoveZeichenEntry(Marker(m.begin, Position(par, to), false));
        for (int i = to - 1; i >= m.begin.index; --i) {
            if (!chars[i].HasNoVisibleSelection()) chars.erase(chars.begin() + i);
        }
        const int from = m.begin.index;
        const int count = m.end.index - m.begin.index;
        Notify([&](FormattedTextDisplayer* d) {
            d->ParagraphModified(FormattedTextDisplayer::CharsDeleted, par, from, count);
        });
    }
}

void FormattedText::CutText(Marker& m, FormattedText& dest, bool keepFinalBreak) {
    CopyText(m, dest);
    DeleteText(m, keepFinalBreak);
}

// ---- Paste ------------------------------------------------------------------------------------

void FormattedText::PasteText(Position pos, FormattedText* src, Marker& m) {
    UpdateControl update(this);
    // begin stays while end moves behind each piece, so m finally spans what was pasted.
    m.begin = m.end = pos;
    short cache[2] = {-1, -1};
    for (int s = 0; s < src->GetNumOfPars(); ++s) {
        Absatz* source = src->GetPar(s);
        const int par = m.end.par;
        Absatz* paragraph = GetPar(par);
        const int inserted = source->GetNumOfChars() - GeneratedChars(*source);
        auto copyInto = [&](std::deque<Zeichen>& chars, std::deque<Zeichen>::iterator at) {
            std::deque<Zeichen> copies;
            for (int i = 0; i < source->GetNumOfChars(); ++i) {
                const Zeichen& z = *source->GetChar(i);
                if (!z.HasNoVisibleSelection()) copies.push_back(src->CopyZeichen(z, Position(s, i), *this, cache));
            }
            chars.insert(at, copies.begin(), copies.end());
        };

        // Pasting "x\n", "y" at index 2 of "abcd\n": the split gives "abx\n" and "cd\n" with end
        // (1,0), then "y" goes in front and makes "ycd\n" with end (1,1).
        if (EndsWithBreak(*source) && m.end.index > 0) {
            // Split the paragraph at the end position.
            auto* next = new Absatz(paragraph);
            m_paragraphs.insert(m_paragraphs.begin() + par + 1, next);
            auto& chars = paragraph->GetChars();
            const int split = std::min(m.end.index, paragraph->GetNumOfChars());
            next->GetChars().assign(chars.begin() + split, chars.end());
            chars.erase(chars.begin() + split, chars.end());
            copyInto(chars, chars.end());
            paragraph->GetAlignment() = source->GetAlignment();
            const int at = m.end.index;
            Notify([&](FormattedTextDisplayer* d) {
                d->ParagraphModified(FormattedTextDisplayer::CharsInserted, par, at, inserted);
            });
            m.end = Position(par + 1, 0);
            const Absatz::Numbering numbering = next->GetNumbering();
            // Numbering and indents are cleared before SetNumbering, so that it starts from a
            // plain paragraph and generates the bullet for the split-off part.
            next->GetNumbering() = Absatz::NoNumbering;
            next->GetFirstIndent() = next->GetLeftIndent() = 0;
            SetNumbering(par + 1, numbering, m, false, true);
            Notify([par](FormattedTextDisplayer* d) { d->ParagraphInserted(par + 1); });
        } else if (EndsWithBreak(*source)) {
            // A whole paragraph before the one at the end position.
            auto* whole = new Absatz(source);
            m_paragraphs.insert(m_paragraphs.begin() + par, whole);
            copyInto(whole->GetChars(), whole->GetChars().end());
            whole->GetNumbering() = Absatz::NoNumbering;
            whole->GetFirstIndent() = whole->GetLeftIndent() = 0;
            SetNumbering(par, source->GetNumbering(), m, false, true);
            Notify([par](FormattedTextDisplayer* d) { d->ParagraphInserted(par); });
            // The insertion pushed the paragraph at the end position down by one; end follows it.
            m.end = Position(par + 1, 0);
        } else if (source->GetNumOfChars() > 0) {
            auto& chars = paragraph->GetChars();
            const int at = std::min(m.end.index, paragraph->GetNumOfChars());
            copyInto(chars, chars.begin() + at);
            // at is held to the paragraph's length, so end is counted from where the characters
            // really went in: at 2, three characters give 5.
            m.end.index = at + inserted;
            const int end = m.end.index;
            Notify([&](FormattedTextDisplayer* d) {
                d->ParagraphModified(FormattedTextDisplayer::CharsInserted, par, end, inserted);
            });
        }
    }
}
