#pragma once
// A page for the input tests: a 640 x 480 screen (ButtonTestPage), buttons
// entered into its map, and access to its pressed buttons, edit focus, text
// map and key-sequence flag.
#include <map>

#include <gtest/gtest.h>

#include "Platform/mfc/String.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/support/RecordingEdit.h"

namespace testing_input {

using testing_buttons::ButtonTestPage;

class InputPage : public ButtonTestPage {
public:
    using ButtonTestPage::ButtonTestPage;
    ~InputPage() override { DestroyWithSubClass(); }
    OnButton* Add(short z, Picture* picture) {
        return SetOnButton(MakeButton(100, 100, picture, nullptr, z).release());
    }
    void Press(LPARAM at) { OnLButtonDown(0, at); }
    POINT Mouse() const {
        POINT point{};
        GetMousePos(&point);
        return point;
    }
    void SetKeySequences(bool has) { m_keys.m_bHasKeySequence = has; }
    void SetActive(Page* page) { m_input.m_pActivePage = page; }
    void SendEnable(LPARAM token) { OnEnable(0, token); }
    void FocusEdit(TextEdit* edit, DynaEdit* declaration) {
        m_edits.m_pCurTextEdit = edit;
        m_edits.m_pCurDynaEdit = declaration;
        m_edits.m_bEditFocus = true;
    }
    const std::map<CString, CString>& Texts() const { return m_content.m_TextMap; }
    void CountBeginDrag(void*) { ++beginDrags; }
    void InitKeys() {
        InitKeySet(m_pDynaPage);
        m_keys.m_bHasKeySequence = HasKeySequence(m_pDynaPage);
    }
    bool HasKeys() const { return m_keys.m_bHasKeySequence; }
    int beginDrags = 0;
};

// The window message parameter of page position (x, y) on a 480-row page.
inline LPARAM At(int x, int y) { return static_cast<LPARAM>(480 - 1 - y) << 16 | x; }

// A fixture that forgets the recording fields' records.
class InputTest : public testing::Test {
protected:
    ~InputTest() override { doubles::EditRecords().clear(); }
};

}  // namespace testing_input
