#pragma once
// The compile command's message boxes: the compiler shows its reports in
// boxes when it runs with its progress dialog, and a command has nobody at a
// screen.  Each box becomes a line on standard error (UTF-8) and is answered
// with its default button, as the headless boxes are.
#include "Platform/ui/MessageBox.h"

class StandardErrorMessageBoxes : public platform::MessageBoxBackend {
public:
    int Show(HWND owner, const char* text, const char* caption, UINT type) override;
};
