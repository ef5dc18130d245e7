#pragma once
// The single-line text-entry field: a line of text drawn by a text object,
// a caret object, an optional edit mark over the selection and an edit-text
// button that takes the mouse.  Typed characters pass an input mask or a
// numeric range (PlainTextEditMask.cpp); keys are in PlainTextEditKeys.cpp.
#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/EditTextOnButton.h"
#include "VodororDLL/runtime/pages/Page.h"

class ActiveObject;
class DynaEdit;
class DynaSeq;
class TextObject;

class PlainTextEdit : public TextEdit {
public:
    // A field drawn through the text object at (x, y), width pixels wide (a
    // negative width scrolls the text sideways), with the caret object (null:
    // none) placed at (caretX, caretY) from the text, showing the initial
    // text; the mouse-in and mouse-out sequences and the declaration go to
    // its edit-text button.
    PlainTextEdit(TextObject* text, int x, int y, int width, ActiveObject* caret, int caretX, int caretY,
                  const char* initialText, DynaSeq* inSequence, DynaSeq* outSequence, DynaEdit* declaration);
    ~PlainTextEdit() override;

    void Kill() override;
    int DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM lParam, bool& handled) override;
    int DispatchMouseWheelMessage(WPARAM wParam, LPARAM lParam, bool& handled) override;
    CString GetText() override;
    void SetActive() override;
    void SetInactive() override;
    void SetText(const char* text) override;
    Page* GetPage() override;
    void Disable() override;
    void Enable() override;
    bool IsEnabled() override;
    CString GetNextField() override;
    CString GetPrevField() override;
    bool Cut() override;
    bool Copy() override;
    bool Paste() override;
    bool SelectAll(bool select) override;
    bool Split() override;
    bool ToggleCase() override;
    void RunNoFocusSequence() override;
    // The bounds of a numeric field's value.
    void SetRange(int minimum, int maximum, bool on) override;
    bool IsPlainTextEdit() override { return true; }

    // Entry-field declarations: the members they call.  With next flow the
    // right-arrow key at the text's end moves the focus to the next field,
    // with previous flow the left-arrow or backspace key at its start to the
    // previous one.
    void SetFlow(bool nextFlow, bool prevFlow);
    // Typing starts in insert mode.
    void StartWithInsert();
    void SetNextField(CString name);
    void SetPrevField(CString name);
    void SetEditmarkAO(ActiveObject* mark);
    void SetChangedSequence(DynaSeq* sequence);
    void SetNofocusSequence(DynaSeq* sequence);
    void SetMaxChars(int count);

    void SetMask(const char* mask);
    CString GetMask() const { return m_Mask.c_str(); }
    // The text as typed and shown (GetText answers the range-corrected
    // value).
    CString GetTypedText() const { return m_Typed.c_str(); }
    bool IsInsertMode() const { return m_bInsertMode; }
    bool IsActive() const { return m_bActive; }
    ActiveObject* GetCaretObject() const { return m_pCaret; }
    ActiveObject* GetEditmarkObject() const { return m_pEditmark; }
    EditTextOnButton* GetButton() const { return m_pButton; }
    const EditTextOnButton::CharData& GetCharData() const { return m_CharData; }

    // Hooks for the right click, cut and copy; the text handed to Cut and
    // Copy is what goes to the clipboard, so a hook may change it.
    class PlainTextEditCallback {
    public:
        virtual ~PlainTextEditCallback() = default;
        virtual void RClick(PlainTextEdit*) {}
        virtual void Cut(PlainTextEdit*, CString& /*text*/, int /*from*/, int /*to*/) {}
        virtual void Copy(PlainTextEdit*, CString& /*text*/, int /*from*/, int /*to*/) {}
    };
    // A field's own hooks (null: the default ones again).
    void SetCallback(PlainTextEditCallback* callback);
    static void SetDefaultCallback(PlainTextEditCallback* callback);

    // Types the text in from outside: line feeds after carriage returns are
    // dropped, control codes become blanks, each character passes the mask.
    void ExternalPaste(const char* text, bool noRedraw);
    // ToggleCase, then redraws and runs the changed sequence on a change.
    void ExternalToggleCase();
    void InternalSelectAll();
    // Lays the text out, scrolls it, rebuilds the character cells and places
    // caret, edit mark and button; applies the numeric range first.
    void TextOutA(bool recompute);

    // Edit-text buttons: the members they call (edit-text button family).
    // The two ends of the current marking (caret and focus character).
    std::pair<int, int> GetFocus();
    // Mode Chars: an index >= 0 puts the caret there with nothing marked, a
    // negative index ~i moves the focus end of the marking to character i;
    // Words and All mark by whole words or by the field's widest unit.  The
    // flag goes to the field's text output.
    void SetCaretAtIndex(int index, bool flag, EditTextOnButton::MarkMode mode);
    // The field's right-click action (its context menu).
    void RClick();

protected:
    // Moves the caret object by a pixel offset, or to the caret base plus the
    // offset, restarting its picture sequence.
    void MoveCursor(int dx);
    void MoveCursorAbsolute(int dx);

private:
    // Keys and editing.
    bool HasSelection() const { return m_nFocusChar != m_nOtherEnd; }
    int SelLow() const { return std::min(m_nFocusChar, m_nOtherEnd); }
    int SelHigh() const { return std::max(m_nFocusChar, m_nOtherEnd); }
    int Length() const { return static_cast<int>(m_Typed.size()); }
    bool StartsWord(int index) const;
    int WordLeft(int index) const;
    int WordRight(int index) const;
    void ReplaceSelection(const std::string& with);
    void InsertChar(char c, int repeat);
    void ReplaceChar(char c, int repeat);
    void DeletePrevChar(int repeat);
    void DeleteNextChar(int repeat);
    void KeyDown(unsigned key, int repeat, bool shift, bool ctrl, bool& handled, bool& escape);
    void CopyToClipboard(bool cut);
    void PasteFromClipboard();
    // The arrow-key and Backspace focus walk: true when it left the field
    // to another or came back to it.
    void FlowFocus(bool backward);
    void RunChanged();

    // Masks, ranges and display.
    bool RangeSet() const { return m_nMinimum != INT_MIN || m_nMaximum != INT_MAX; }
    bool IsValidCharInMask(char& c);
    int LengthLimit() const;
    std::string FormatOutputToMask(const std::string& text) const;
    int GetCursorOffset() const;
    void ApplyRange();
    void ArmRangeTimer();
    void CancelRangeTimer();
    void TextOutTimer();
    static void staticTextOutTimer(DWORD token);
    static void staticTextOutCancelled(DWORD token);
    static void ButtonKilled(void* data, OnButton* button);
    void ClearCharData();
    void HideEditmark();
    void HideCaret();
    void ShowCaret();

    static PlainTextEditCallback* sm_pPTECallback;
    static bool sm_bInNoFocusSequence;

    PlainTextEditCallback* m_pCallback;
    std::string m_Typed;
    std::string m_Committed;
    std::string m_Mask;
    std::string m_Placeholders;
    CString m_NextField;
    CString m_PrevField;
    bool m_bInsertMode = true;
    bool m_bActive = true;
    bool m_bEnabled = true;
    TextObject* m_pTextObject;
    Page* m_pPage;
    int m_nX;
    int m_nY;
    int m_nWidth;
    ActiveObject* m_pCaret;
    int m_nCaretBaseX;
    int m_nCaretY;
    int m_nCaretX;
    int m_nScrolledPixels = 0;
    int m_nFirstVisible = 0;
    int m_nFocusChar = 0;
    int m_nOtherEnd = 0;
    int m_nWordAnchor = 0;
    EditTextOnButton::CharData m_CharData;
    EditTextOnButton* m_pButton = nullptr;
    ActiveObject* m_pEditmark = nullptr;
    Page::TimerCallback* m_pRangeTimer = nullptr;
    DWORD m_dwToken;
    std::string m_Value;
    int m_nMinimum = INT_MIN;
    int m_nMaximum = INT_MAX;
    bool m_bZeroBelow = true;
    bool m_bCompleted = false;
    bool m_bFlowForward = false;
    bool m_bFlowBackward = false;
    DynaSeq* m_pChangedSeq = nullptr;
    DynaSeq* m_pNofocusSeq = nullptr;
    int m_nMaxChars = 0;
};
