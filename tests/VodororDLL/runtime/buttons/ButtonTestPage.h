#pragma once
// A page for button tests: it has a drawing screen of the size asked for,
// a mother page and a page script when a test gives them, records the
// callbacks its buttons make ("Down", "Click"...) in order, and makes
// buttons whose eleven callbacks all go to it.
#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include "Platform/time/Time.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace testing_buttons {

class ButtonTestPage : public Page {
public:
    explicit ButtonTestPage(long width = 640, long height = 480, ButtonTestPage* mother = nullptr,
                            DynaPage* script = nullptr)
        : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
          m_Screen(width, height, this) {
        m_pScreen = &m_Screen;
        m_pMotherPage = mother;
        m_pDynaPage = script;
        Live().push_back(this);
    }
    ~ButtonTestPage() override {
        Live().erase(std::find(Live().begin(), Live().end(), this));
        m_pScreen = nullptr;
        m_pMotherPage = nullptr;
        m_pDynaPage = nullptr;
    }

    void OnDown(void*) { calls.push_back("Down"); }
    void OnRDown(void*) { calls.push_back("RDown"); }
    void OnClick(void*) { calls.push_back("Click"); }
    void OnRClick(void*) { calls.push_back("RClick"); }
    void OnDoubleClick(void*) { calls.push_back("DoubleClick"); }
    void OnDoubleRClick(void*) { calls.push_back("DoubleRClick"); }
    void OnCancelClick(void*) { calls.push_back("CancelClick"); }
    void OnCancelRClick(void*) { calls.push_back("CancelRClick"); }
    void OnInto(void*) { calls.push_back("Into"); }
    void OnOutof(void*) { calls.push_back("Outof"); }
    void OnCancelDrag(void*) { calls.push_back("CancelDrag"); }

    // The calls, joined with blanks; Take also forgets them.
    std::string Calls() const {
        std::string joined;
        for (const std::string& call : calls) joined += (joined.empty() ? "" : " ") + call;
        return joined;
    }
    std::string Take() {
        std::string joined = Calls();
        calls.clear();
        return joined;
    }

    // A button on this page at (x, y) with an inactive picture and a mask,
    // all eleven callbacks set.
    std::unique_ptr<OnButton> MakeButton(int x, int y, Picture* inactive, Picture* mask = nullptr, short z = 0) {
        using CB = OnButton::PageCallback;
        return std::make_unique<OnButton>(
            this, x, y, z, nullptr, nullptr, nullptr, nullptr, inactive, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, mask, nullptr, static_cast<CB>(&ButtonTestPage::OnDown),
            static_cast<CB>(&ButtonTestPage::OnRDown), static_cast<CB>(&ButtonTestPage::OnClick),
            static_cast<CB>(&ButtonTestPage::OnRClick), static_cast<CB>(&ButtonTestPage::OnDoubleClick),
            static_cast<CB>(&ButtonTestPage::OnDoubleRClick), static_cast<CB>(&ButtonTestPage::OnCancelClick),
            static_cast<CB>(&ButtonTestPage::OnCancelRClick), static_cast<CB>(&ButtonTestPage::OnInto),
            static_cast<CB>(&ButtonTestPage::OnOutof), static_cast<CB>(&ButtonTestPage::OnCancelDrag), false);
    }

    // Draws the screen once, so that objects know their pictures and areas.
    void Cycle() { m_Screen.AnimationCycle(nullptr, ++m_nTime); }

    // Sets the mouse position of every live test page.
    static void MouseAt(int x, int y) {
        for (ButtonTestPage* page : Live()) {
            page->m_input.m_nMouseX = static_cast<short>(x);
            page->m_input.m_nMouseY = static_cast<short>(y);
        }
    }

    // What the page does after pressing a button: it records the press.
    void RecordPress(OnButton* button, bool right, DWORD time) {
        (right ? m_input.m_pLastRButton : m_input.m_pLastLButton) = button;
        (right ? m_input.m_nLastRX : m_input.m_nLastLX) = m_input.m_nMouseX;
        (right ? m_input.m_nLastRY : m_input.m_nLastLY) = m_input.m_nMouseY;
        (right ? m_input.m_dwLastRTime : m_input.m_dwLastLTime) = time;
    }
    // Whether the page's button map holds the button.
    bool HasButton(const OnButton* button) const {
        for (const auto& [z, entry] : m_buttons.m_Buttons) {
            if (entry == button) return true;
        }
        return false;
    }

    std::vector<std::string> calls;

private:
    class Screen : public LiveScreen16M {
    public:
        Screen(long width, long height, Page* page) : LiveScreen16M(nullptr, width, height, page) { AllocateBitmap(); }
    };

    static std::vector<ButtonTestPage*>& Live() {
        static std::vector<ButtonTestPage*> pages;
        return pages;
    }

    Screen m_Screen;
    DWORD m_nTime = 0;
};

}  // namespace testing_buttons
