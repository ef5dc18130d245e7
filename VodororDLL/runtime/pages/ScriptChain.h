#pragma once
// The page scripts a page's sequences, key sets and cursors come from: the
// script and its super pages, nearest first.  A chain that comes back to a
// script it passed (a script named as its own super page, directly or
// through others) ends before it, so each script counts once.
#include <algorithm>
#include <vector>

#include "VodororDLL/scripts/pages/DynaPage.h"

namespace page_scripts {

inline std::vector<DynaPage*> ScriptChain(DynaPage* script) {
    std::vector<DynaPage*> chain;
    for (DynaPage* page = script; page != nullptr; page = page->GetSuperPage()) {
        if (std::find(chain.begin(), chain.end(), page) != chain.end()) break;
        chain.push_back(page);
    }
    return chain;
}

}  // namespace page_scripts
