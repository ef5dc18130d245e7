#pragma once
// The clickable region a formatted-text entry field lays over its picture:
// the mouse places the cursor and selects (single, double and triple clicks,
// Shift and Ctrl clicks, dragging), a press inside the selection drags the
// selected text out, and drops of text and of picked attributes (colour, font,
// hyperlink) come in.  Every change goes through the text's replacement
// operations.
//
// FormattedTextOnButton.cpp holds the mouse and the drag start,
// FormattedTextOnButtonDrops.cpp the drops.
#include <memory>
#include <string>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/runtime/buttons/OnButton.h"

class FormattedTextEdit;
class FormattedTextPicture;

class FormattedTextOnButton : public OnButton {
public:
    FormattedTextOnButton(Page* page, int x, int y, short zOrder, FormattedTextPicture* picture,
                          FormattedTextEdit* edit);
    ~FormattedTextOnButton() override;

    int IsAt(int x, int y) override;
    bool CheckOut(int x, int y) override;
    void Click() override;
    void RClick() override;
    void DownOrDoubleClick() override;
    void SetActive() override;
    int ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    void ExecLeaveDragDropFunc() override;
    int ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // The parameter OnButton passes to its page functions.
    void SetFuncParm(void* parameter) { m_pCallbackData = parameter; }
    // The field went; the button stays with the page and edits nothing.
    void ForgetEdit() { m_pEdit = nullptr; }
    FormattedTextEdit* GetEdit() const { return m_pEdit; }
    int GetClickCount() const { return m_nClickCount; }
    bool IsDraggingText() const { return m_bDragging; }

private:
    // The format records, in their registration order.
    enum FormatIndex { kColour = 0, kFont, kHyperlink, kText, kRTF, kOwnRTF, kFormats };

    // The mouse offset in the picture (x a column, y a picture row).
    void MouseOffset(int& x, int& y);
    // The text position under the mouse; `same` tells the mouse has not
    // moved since the last call.
    FormattedText::Position PositionUnderMouse(int& x, int& y);
    void StartTextDrag(FormattedText::Position p, int x);
    // Moves marker 1 (the parked selection) back into marker 0.
    void RestoreParkedSelection();
    // Deletes the text's marker 0 range (as typing nothing).
    void DeleteMarked();
    // The text the data object offers, as a paste makes it; null for none.
    std::unique_ptr<FormattedText> DroppedText(IDataObject* data);
    bool Offers(IDataObject* data, FormatIndex format);
    bool Fetch(IDataObject* data, FormatIndex format, std::string& text);
    int DropAttributes(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);

    FormattedTextPicture* m_pPicture;
    FormattedTextEdit* m_pEdit;
    FormattedText::Position m_anchor;
    int m_nLastX = -10000;
    int m_nLastY = -10000;
    int m_nClickCount = 0;
    unsigned m_dwLastPress = 0;
    bool m_bDragging = false;
    bool m_bDropMarker = false;
    FORMATETC m_formats[kFormats];
};
