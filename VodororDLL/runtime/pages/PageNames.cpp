/*
 * Sorts page names by plain, case-sensitive comparison against fixed text, without any state.
 */
#include "VodororDLL/runtime/pages/PageNames.h"

#include <cstring>

namespace page_scripts {

bool IsMenuPageName(const char* name) {
    if (name == nullptr) return false;
    static const char* const kMenuPages[] = {"WinToolbarSubMenuPage", "WinToolbarMenuPage", "WinZeroMenuPage",
                                             "WinDynaMenuPage",       "WinIconMenuPage",    "WinMenuPage"};
    for (const char* menu : kMenuPages) {
        if (std::strcmp(name, menu) == 0) return true;
    }
    return false;
}

const char* ScriptNameOf(const char* pageName) {
    if (pageName == nullptr) return nullptr;
    // The length test keeps the step of nine inside the string: "Variante1" gives "", while
    // "Variante" has only 8 characters and is returned whole.
    if (std::strncmp(pageName, "Variante", 8) == 0 && std::strlen(pageName) >= 9) return pageName + 9;
    return pageName;
}

}  // namespace page_scripts
