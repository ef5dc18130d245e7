#pragma once
// Entry-field declarations that a page can make into fields: a plain field
// named `name` over the page text "<name>Text", which is declared with it,
// and the caret "caret" (the page need not have its picture).  The fields
// are the rich text's plain entry fields.
#include <string>

#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaText.h"

namespace testing_fields {

inline DynaEdit* AddPlainField(DynaPage& script, const char* name) {
    const std::string text = std::string(name) + "Text";
    auto* field = new DynaEdit(name);
    field->SetText(new SimpString(text.c_str()));
    field->SetCaret("caret");
    script.AddEdit(field);
    script.AddText(new DynaText(text.c_str()));
    return field;
}

}  // namespace testing_fields
