#pragma once
// The button over a single-line text-entry field (PlainTextEdit): it turns
// presses, drags, releases and double clicks of either mouse button over the
// field into caret placement and text marking, using the table of character
// cells the field keeps up to date.  Its pressed picture is a huge empty
// picture centred on the button, so that a pressed button covers the whole
// screen and keeps the mouse while the user drags a marking.
//
// The field builds its button and tells it the field's rectangle whenever
// its text is redrawn (Reinit); the page owns the button as any other.
#include <cstdint>

#include "Platform/mfc/TypedList.h"
#include "VodororDLL/runtime/buttons/OnButton.h"

class DynaEdit;
class DynaSeq;
class EmptyPicture;
class PlainTextEdit;

// One character cell of the field, in the field's own coordinates.
struct EditTextOnButtonData {
    int32_t m_nX;      // the cell's left edge
    int32_t m_nWidth;  // the cell's width
    int32_t m_nIndex;  // the character's index in the text
    int32_t m_nSpare;  // kept for the field; the button does not read it
};

class EditTextOnButton : public OnButton {
public:
    // How a press marks text: by characters, by words, or everything.
    enum MarkMode : int32_t { Chars = 0, Words = 1, All = 2 };
    using CharData = CList<EditTextOnButtonData*, EditTextOnButtonData*>;

    // A button on the page at (0, 0) with the z-order, covering nothing
    // until Reinit; the matrix moves it with the field.  When either
    // sequence is given, moving the mouse in and out runs the edit
    // declaration's sequences.  The cells stay the field's.
    EditTextOnButton(Page* page, short zOrder, TransformMatrix* matrix, CharData* data, PlainTextEdit* edit,
                     DynaSeq* intoSequence, DynaSeq* outofSequence, DynaEdit* dynaEdit);
    ~EditTextOnButton() override;

    // The button covers the field's rectangle (left, right, bottom, top).
    void Reinit(int left, int right, int bottom, int top);

    void Down() override;
    void RDown() override;
    void Click() override;
    void RClick() override;
    void DoubleClick() override;
    void DoubleRClick() override;
    void CancelClick() override;
    void CancelRClick() override;
    void DownOrDoubleClick() override;
    void RDownOrDoubleRClick() override;
    void SetActive() override;
    void SetRActive() override;

    MarkMode GetMarkMode() const { return m_eMarkMode; }

private:
    EditTextOnButton(Page* page, short zOrder, TransformMatrix* matrix, CharData* data, PlainTextEdit* edit,
                     DynaSeq* intoSequence, DynaSeq* outofSequence, DynaEdit* dynaEdit, EmptyPicture* area,
                     EmptyPicture* capture);

    // A press's first steps: the page takes the focus and the field the
    // keyboard, and a held drag starts counting towards its repeat.
    void TakeFocus();
    // The page's mouse position in the field's coordinates.
    void MousePoint(int& x, int& y) const;
    // The first cell whose right edge is at or right of x; null for none.
    EditTextOnButtonData* CellAt(int x) const;
    EditTextOnButtonData* LastCell() const;
    // The index a left press (drag) points at: after the cell in its right
    // half, after the last cell beside the text.  Only with cells.
    int LeftIndex(bool& pastEnd) const;
    // The same for the right button: 0 without cells.
    int RightIndex(bool& pastEnd) const;
    // Whether a drag step is due as a repeat (and counts the next one).
    bool Repeat();
    // Whether the index lies within the field's marking (ends included).
    bool InMarking(int index);
    // A right drag step: marks to the pointed index outside the marking.
    void RClickInternal();

    MarkMode m_eMarkMode = Chars;
    EmptyPicture* m_pAreaPicture;
    EmptyPicture* m_pCapturePicture;
    CharData* m_pCharData;
    PlainTextEdit* m_pEdit;
    TransformMatrix* m_pMatrix;
    DWORD m_dwRepeatTime = 0xFFFFFFFF;
    bool m_bRightMark = false;
};
