#pragma once
// The launchers' program icon, painted at build time (icon/) and embedded in
// the program.
#include "Platform/win32/WinTypes.h"

// The icon's resource number, the program's icon.
constexpr WORD kLauncherIconId = 128;

// Registers the icon among the program's resources (module null), so that
// LoadIconA(nullptr, MAKEINTRESOURCE(kLauncherIconId)) finds it.
void RegisterLauncherIcon();
