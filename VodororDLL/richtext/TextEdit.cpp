#include "VodororDLL/richtext/TextEdit.h"

#include <set>

#include "VodororDLL/runtime/pages/Page.h"

void TextEdit::MoveFocus(Page* page, bool backward, TextEdit* fallback) {
    if (page == nullptr) return;
    const auto fieldAfter = [backward](TextEdit* field) {
        return backward ? field->GetPrevField() : field->GetNextField();
    };
    TextEdit* last = this;
    std::set<TextEdit*> passed;
    TextEdit* field = page->SearchEdit(fieldAfter(this));
    while (field != nullptr && field != this && !field->IsEnabled()) {
        if (!passed.insert(field).second) return;
        last = field;
        field = page->SearchEdit(fieldAfter(field));
    }
    if (field == this) return;
    if (TextEdit* focused = page->Edit(fieldAfter(last))) {
        focused->SelectAll(true);
        return;
    }
    if (fallback != nullptr) {
        page->Edit(fallback);
        fallback->SelectAll(true);
    }
}
