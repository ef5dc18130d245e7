#pragma once
// Icons that a module carries among its resources.  An icon is a resource of
// type RT_GROUP_ICON that the module registered under its own handle while it
// loaded (platform::RegisterResource with platform::ModuleOfAddress; the
// program under null).  Its bytes are the module's; nothing here reads them.
#include "Platform/kernel/Resources.h"
#include "Platform/ui/Window.h"

#define RT_GROUP_ICON MAKEINTRESOURCE(14)

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#endif

// The icon of that name in the module (null: the program): the same handle
// every time for one resource, which, as a shared icon on Windows, is never
// destroyed by its users.  Names are numbers (MAKEINTRESOURCE), "#<number>"
// texts or texts compared without regard to letter case.  Null with
// ERROR_RESOURCE_NAME_NOT_FOUND when the module has no icon of that name,
// also once the module has left the process.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
