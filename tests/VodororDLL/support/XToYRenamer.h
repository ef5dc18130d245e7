#pragma once
// A clone handler that renames by replacing every "X" with "Y".
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"

namespace testing_clones {

struct XToYRenamer : DynaCloneHandler {
    DynaButton* GetDynaButton() override { return nullptr; }
    CString StringReplace(CString text) override {
        text.Replace("X", "Y");
        return text;
    }
};

}  // namespace testing_clones
