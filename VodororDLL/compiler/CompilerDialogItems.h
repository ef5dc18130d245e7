#pragma once
// Controls of the compiler's dialog templates: each one visible, a child of
// the dialog.
#include "Platform/ui/DialogTemplate.h"

namespace compiler_dialogs {

// Adds a control to the template; the new control, valid until the next one
// is added.
inline platform::ui::DialogItem& AddItem(platform::ui::DialogTemplate& dialog, const char* className, WORD classOrdinal,
                                         const char* text, WORD id, DWORD style, short x, short y, short cx, short cy) {
    platform::ui::DialogItem control;
    control.className = className;
    control.classOrdinal = classOrdinal;
    control.text = text;
    control.id = id;
    control.style = WS_CHILD | WS_VISIBLE | style;
    control.x = x;
    control.y = y;
    control.cx = cx;
    control.cy = cy;
    dialog.items.push_back(control);
    return dialog.items.back();
}

}  // namespace compiler_dialogs
