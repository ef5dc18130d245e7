#pragma once
// Paragraph formats (FormattedText::Absatz) of the layout and export tests:
// an alignment, indents in pixels and no numbering.
#include <memory>

#include "VodororDLL/richtext/FormattedText.h"

namespace testing_richtext {

inline std::unique_ptr<FormattedText::Absatz> ParagraphFormat(FormattedText::Alignment alignment, int left = 0,
                                                              int first = 0, int right = 0) {
    auto format = std::make_unique<FormattedText::Absatz>(alignment, FormattedText::Absatz::NoNumbering);
    format->GetLeftIndent() = left;
    format->GetFirstIndent() = first;
    format->GetRightIndent() = right;
    return format;
}

}  // namespace testing_richtext
