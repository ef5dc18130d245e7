#pragma once
// The text arguments the page's component object receives from a component.

namespace anim_page_args {

// A null text counts as an empty one.
inline bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace anim_page_args
