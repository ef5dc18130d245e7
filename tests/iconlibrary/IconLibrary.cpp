// A library with icons for the platform's tests: while it loads it registers
// two icon resources under its own handle, "AppIcon" and number 7, each a
// few bytes of its own data.  It also exports IconLibraryBytes, the address
// of the first icon's data.
#include "Platform/process/LoadLibrary.h"
#include "Platform/ui/Icon.h"

namespace {

const unsigned char kAppIcon[] = {'A', 'P', 'P'};
const unsigned char kNumberedIcon[] = {'N', 'O', '7', '!'};

const bool registered = [] {
    HMODULE self = platform::ModuleOfAddress(kAppIcon);
    platform::RegisterResource(self, RT_GROUP_ICON, "AppIcon", kAppIcon, sizeof kAppIcon);
    platform::RegisterResource(self, RT_GROUP_ICON, MAKEINTRESOURCE(7), kNumberedIcon, sizeof kNumberedIcon);
    return true;
}();

}  // namespace

extern "C" const void* IconLibraryBytes() { return registered ? kAppIcon : nullptr; }
