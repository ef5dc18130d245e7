/*
 * Plays pages from turn functions kept in one shared state: CreatePage looks the name up there,
 * Run calls the function found, and Kill records the page's name. The pages are heap objects that
 * are deleted by Run once they have ended, or by Kill, so a pointer to one is dead after either.
 * Both ways clear the slot handed to CreatePage, which itself only remembers that slot and does
 * not fill it.
 */
#include "tests/VodororDLL/doubles/PageRunDouble.h"

#include <algorithm>

namespace doubles {

PageRunServices& PageRuns() {
    static PageRunServices services;
    return services;
}

void ScriptedPage::End() {
    ended_ = true;
    if (m_ppSlot != nullptr) *m_ppSlot = nullptr;
}

}  // namespace doubles

Page* Page::CreatePage(AniWindow*, Project* project, Page* mother, int, int, short, TransformMatrix*, TransformMatrix*,
                       const char* name, const char* param, Page** slot, Page*) {
    auto& runs = doubles::PageRuns();
    const std::string pageName = name != nullptr ? name : "";
    // Recorded before the lookup, so a request for an unknown page shows up too.
    runs.created.push_back({pageName, param != nullptr ? param : "", project, slot});
    const auto found = runs.pages.find(pageName);
    if (found == runs.pages.end()) return nullptr;
    auto* page = new doubles::ScriptedPage(pageName, found->second);
    page->SetProject(project);
    page->SetMother(mother);
    page->SetPageSlot(slot);
    return page;
}

int Page::Run() {
    auto* page = dynamic_cast<doubles::ScriptedPage*>(this);
    if (page == nullptr || !page->Turn()) return 0;
    const int result = page->Turn()(*page, page->NextTurn());
    // End only marks the page, because the turn function is still using it; the result is already
    // copied when the page goes.
    if (page->Ended()) delete page;
    return result;
}

void Page::Kill() {
    auto* page = dynamic_cast<doubles::ScriptedPage*>(this);
    doubles::PageRuns().killed.push_back(page != nullptr ? page->Name() : std::string{});
    if (m_ppSlot != nullptr) *m_ppSlot = nullptr;
    delete this;
}

Page* Page::FindChildPage(const char*, Page* after) {
    auto* page = dynamic_cast<doubles::ScriptedPage*>(this);
    if (page == nullptr) return nullptr;
    const auto& children = page->Children();
    auto next = children.begin();
    if (after != nullptr) {
        // With children A and B, null gives A, A gives B, and B gives null; a page that is not a
        // child also gives null.
        next = std::find(children.begin(), children.end(), after);
        if (next != children.end()) ++next;
    }
    return next == children.end() ? nullptr : *next;
}

bool Page::IsWinWinPage(int* left, int* bottom, int* right, int* top) {
    auto* page = dynamic_cast<doubles::ScriptedPage*>(this);
    if (page == nullptr || !page->OwnWindow()) return false;
    int* const out[] = {left, bottom, right, top};
    for (int i = 0; i < 4; ++i) {
        if (out[i] != nullptr) *out[i] = page->Margins()[i];
    }
    return true;
}
