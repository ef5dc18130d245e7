#pragma once
// The formatted (rich) text-entry field laid over a formatted-text picture.
// The rich text builds the class; the members here are those the entry-field
// declarations call (not built yet; fixtures/runtime/FormattedTextEditStandIn.cpp
// stands in).
#include "Platform/mfc/String.h"
#include "VodororDLL/richtext/TextEdit.h"

class DynaSeq;
class FormattedTextPicture;

class FormattedTextEdit : public TextEdit {
public:
    // An editable field over the picture of the page, whose object stands
    // at (x, y) and the z-order; rtf: its text is RTF.  Turns the picture's
    // cursor display on.
    FormattedTextEdit(Page* page, FormattedTextPicture* picture, int x, int y, short zOrder, bool rtf);
    ~FormattedTextEdit() override;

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

    // Entry-field declarations: the members they call.
    void StartWithInsert();
    void SetNextField(CString name);
    void SetPrevField(CString name);
    void SetChangedSequence(DynaSeq* sequence);
    void SetNofocusSequence(DynaSeq* sequence);
};
