#pragma once
// Page scripts that pages treat by name.

namespace page_scripts {

// The menu pages ("WinToolbarSubMenuPage", "WinToolbarMenuPage",
// "WinZeroMenuPage", "WinDynaMenuPage", "WinIconMenuPage", "WinMenuPage"):
// no anchors, no trace lines.  Exact names; null is none.
bool IsMenuPageName(const char* name);

// The script name in a page name: a name of 9 or more characters beginning
// with "Variante" names the script after its ninth character
// ("Variante1WinZeroMenuPage" -> "WinZeroMenuPage"); others name themselves.
const char* ScriptNameOf(const char* pageName);

}  // namespace page_scripts
