/*
 * Moves the keyboard focus from one field to the next or previous enabled one, with a fallback
 * field.
 */
#include "VodororDLL/richtext/TextEdit.h"

#include <set>

#include "VodororDLL/runtime/pages/Page.h"

TextEdit* TextEdit::MoveFocus(Page* page, bool backward, TextEdit* fallback) {
    if (page == nullptr) return nullptr;
    const auto fieldAfter = [backward](TextEdit* field) {
        return backward ? field->GetPrevField() : field->GetNextField();
    };
    TextEdit* last = this;
    std::set<TextEdit*> passed;
    TextEdit* field = page->SearchEdit(fieldAfter(this));
    while (field != nullptr && field != this && !field->IsEnabled()) {
        // A repeated field means the names form a ring of disabled fields, which would loop for
        // ever.
        if (!passed.insert(field).second) return this;
        last = field;
        field = page->SearchEdit(fieldAfter(field));
    }
    if (field == this) return this;
    // The walk may have ended at a name SearchEdit does not find; Edit is still asked for it.
    if (TextEdit* focused = page->Edit(fieldAfter(last))) {
        focused->SelectAll(true);
        return focused;
    }
    if (fallback == nullptr) return nullptr;
    page->Edit(fallback);
    fallback->SelectAll(true);
    return fallback;
}
