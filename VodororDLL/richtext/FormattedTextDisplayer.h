#pragma once
// An observer of a formatted-text document.  The document calls it
// synchronously, in registration order, with what changed; layouts re-break
// only the paragraphs named.
#include "VodororDLL/richtext/FormattedText.h"

class FormattedTextDisplayer {
public:
    enum ParagraphModifiedKind {
        CharsInserted = 0,  // count characters now stand at pos
        CharsDeleted = 1,   // count characters were removed at pos
        FormatChanged = 3,  // alignment or numbering; pos and count are -1
    };

    // The update depth went from 0 to 1, and from 1 to 0.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Marker 0 moved; notify asks the displayer to tell its own listeners.
    virtual void MarkerChanged(FormattedText::Marker marker, bool notify) = 0;
    // Before the number of markers changes.
    virtual void NumOfMarkersChanging(int count) = 0;
    virtual void FontDeleted(short fontIdx) = 0;
    // A font was appended to the table.
    virtual void FontInserted(short fontIdx) = 0;
    // An unused entry was overwritten by a new font.
    virtual void FontModified(short fontIdx) = 0;
    // par: the index before the removal.
    virtual void ParagraphDeleted(int par) = 0;
    virtual void ParagraphInserted(int par) = 0;
    virtual void ParagraphModified(ParagraphModifiedKind kind, int par, int pos, int count) = 0;
    // The fonts of a paragraph's characters changed.
    virtual void ParagraphRedraw(int par) = 0;
    virtual void LinkAttributesChanged() = 0;

    virtual ~FormattedTextDisplayer() = default;
};
