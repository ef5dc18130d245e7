#pragma once
// The repair progress window's template and dialog procedure.  Dialog 202
// (186 x 58 units, "MS Sans Serif" 8 point, no button) holds one static
// text, the status line 201; the bar is made at run time beside it by the
// engine (CADOEngine::CreateProgressBar).  The window places itself centred
// by its template's size, then takes its size of 370 x 90 pixels, topmost;
// it has no close: the run that opened it destroys it.
//
// The template lives among the program's resources, registered at the
// first RepairProgressModule call.  Server thread only.
#include "Platform/ui/Dialog.h"

enum : int {
    IDD_REPAIR_PROGRESS = 202,
    IDC_REPAIR_STATUS = 201,
};

// Registers dialog 202 (once) and answers the module it belongs to.
HINSTANCE RepairProgressModule();

// The dialog procedure of dialog 202: TRUE for WM_INITDIALOG, FALSE (the
// default handling) for everything else, so the system menu's Close does
// nothing.
INT_PTR ProgressDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
