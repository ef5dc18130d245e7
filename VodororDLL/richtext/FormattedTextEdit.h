#pragma once
// The formatted (rich) text-entry field: makes the formatted text a page shows
// editable from the keyboard and the clipboard.  Every change goes through the
// text's replacement operation, so its displayers redraw and its replace-text
// exit sees every change.  The mouse side is the FormattedTextOnButton the
// field lays over the picture.
//
// The code is split by concern: FormattedTextEdit.cpp (construction, editing
// commands, movement), FormattedTextEditKeys.cpp (keyboard),
// FormattedTextEditClipboard.cpp (clipboard and incoming texts).
#include <memory>

#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/TextEdit.h"

class DynaSeq;
class FormattedTextOnButton;
class OnButton;
class FormattedTextPicture;
struct IDataObject;

class FormattedTextEdit : public TextEdit {
public:
    // Registers the clipboard formats once as the library starts.
    class InitStatics {
    public:
        InitStatics();
    };

    // An editable field over the picture of the page, whose object stands
    // at (x, y) and the z-order; richPaste: Paste takes rich text.  Turns the
    // picture's cursor display on and hands the page a button over the text.
    FormattedTextEdit(Page* page, FormattedTextPicture* picture, int x, int y, short zOrder, bool richPaste);
    ~FormattedTextEdit() override;

    // ---- TextEdit, in slot order ----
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

    // ---- Added slots, in order ----
    // Pastes a plain text at the selection.
    virtual bool Paste(const char* text);
    // Attribute commands on the selection (or the typing attributes);
    // allowed only by the exit's attribute-change answer.
    virtual void SetToBold();
    virtual void SetToItalic();
    virtual void SetToUnderline();
    virtual void SetLanguage(FormattedText::Language language);
    virtual void SetNextField(CString name);
    virtual void SetPrevField(CString name);

    // ---- Declaration calls and accessors ----
    void StartWithInsert() {}
    void SetChangedSequence(DynaSeq* sequence) { m_pChangedSeq = sequence; }
    void SetNofocusSequence(DynaSeq* sequence) { m_pNofocusSeq = sequence; }
    DynaSeq* GetChangedSequence() const { return m_pChangedSeq; }
    DynaSeq* GetNofocusSequence() const { return m_pNofocusSeq; }
    FormattedTextPicture* GetPic() const { return m_pPicture; }
    FormattedTextOnButton* GetOnButton() const { return m_pButton; }
    FormattedText* GetFormattedText() const;
    int GetKeysEntered() const { return m_nKeysEntered; }
    void IncrementKeysEntered() { ++m_nKeysEntered; }
    bool GetRichPaste() const { return m_bRichPaste; }
    bool GetInsertMode() const { return m_bInsertMode; }

    // Typing: the character r times (r below 2: once; c 0 with r 0 deletes
    // the selection) replaces the selection.  Mergeability 10 chooses by the
    // character.
    void InsertChar(char c, unsigned short r, int mergeability);
    // Overwrite mode: the next character is marked first.
    void ReplaceChar(char c, unsigned short r);

    // A text made from incoming data (clipboard or drop), as Paste makes it:
    // own RTF, foreign RTF or plain text; null when none results.  rich
    // false takes the plain text of RTF.
    std::unique_ptr<FormattedText> TextFromRTF(const char* rtf, bool own);
    std::unique_ptr<FormattedText> TextFromPlain(const char* text);
    // The typing attributes' font for inserted text (bold above weight 550).
    FormattedText::Font CursorFont();

    // Character and word movement from marker m, n steps; `final` allows
    // the text's final paragraph.
    FormattedText::Position Left(const FormattedText::Marker& m, int n);
    FormattedText::Position Right(const FormattedText::Marker& m, int n, bool final);
    FormattedText::Position WordLeft(const FormattedText::Marker& m, int n);
    FormattedText::Position WordRight(const FormattedText::Marker& m, int n, bool final);

    // The formats' numbers ("Rich Text Format", "WyQVRtfText").
    static UINT sm_CF_RTF;
    static UINT sm_CF_QVRTF;

private:
    friend class FormattedTextOnButton;
    static InitStatics sm_IS;

    // ---- Helpers (FormattedTextEdit.cpp) ----
    FormattedText* Text() const;
    bool Visible(FormattedText::Position p);
    // The last position of the last real paragraph (its mark), and the
    // start of the final paragraph.
    FormattedText::Position LastRealMark();
    FormattedText::Position FinalStart();
    bool InFinal(FormattedText::Position p);
    FormattedText::Position StepLeft(FormattedText::Position p);
    FormattedText::Position StepRight(FormattedText::Position p, bool final);
    // A target that lands in the final paragraph steps back onto the mark
    // before it; targets move forward past invisible characters.
    FormattedText::Position OutOfFinal(FormattedText::Position p);
    FormattedText::Position SkipInvisible(FormattedText::Position p);
    bool IsWordStart(FormattedText::Position p);
    char CharAt(FormattedText::Position p);
    // Replaces the selection by the text (mergeability) and collapses the
    // cursor behind it.
    void ReplaceSelection(FormattedText* text, int mergeability);
    bool AttributesAllowed();
    // InsertChar after the read-only and swallow checks.
    void InsertUnchecked(char c, unsigned short r, int mergeability);
    // Deletes the selection (typing nothing); the cursor collapses.
    void DeleteSelection(int mergeability) { InsertUnchecked(0, 0, mergeability); }
    // The button went (the page deletes its buttons).
    static void staticButtonKilled(void* edit, OnButton* button);
    // Applies a single-attribute set to the selection or the typing
    // attributes.
    void ApplyAttribute(const FormattedText::TextAttribute& set, int mergeability);
    FormattedText::TextAttribute CurrentAttributes();

    // ---- Keys (FormattedTextEditKeys.cpp) ----
    void KeyDown(unsigned key, int r, bool shift, bool ctrl, bool& handled);
    void CharMessage(unsigned code, int r, bool shift, bool ctrl);
    // Writes a moved marker: moving end to p (Shift extends), x position
    // remembered unless vertical.
    void MoveTo(FormattedText::Position p, bool extend, bool vertical);

    Page* m_pPage;
    bool m_bEnabled = true;
    bool m_bRichPaste;
    bool m_bInsertMode = true;
    int m_nKeysEntered = 0;
    FormattedTextPicture* m_pPicture;
    CString m_strNextField;
    CString m_strPrevField;
    DynaSeq* m_pChangedSeq = nullptr;
    DynaSeq* m_pNofocusSeq = nullptr;
    FormattedTextOnButton* m_pButton = nullptr;
};
