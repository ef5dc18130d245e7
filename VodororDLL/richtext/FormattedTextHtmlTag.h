#pragma once
// One open element of the HTML export: its kind, its attribute text and
// values, and the finished HTML written inside it so far.  Closing an element
// renders it and appends the rendering to the element that encloses it; the
// face, size and colour spans can merge into one span whose id names a
// combined style class of the application.
#include "Platform/mfc/String.h"
#include "VodororDLL/richtext/FormattedText.h"

class FormattedText::HTMLTag {
public:
    HTMLTag(HTMLTagType type, CString attribute) : type(type), attribute(std::move(attribute)) {}
    HTMLTag(HTMLTagType type, int value) : type(type), value(value) {}
    HTMLTag(HTMLTagType type, CString attribute, int value)
        : type(type), attribute(std::move(attribute)), value(value) {}

    // The element with its content; spans and inline elements without
    // content render as nothing.  A null application stands for a default
    // one made for the call.
    CString GetString(FormattedTextApplication* application) const;
    // Merges the inner span into this one when this one is still empty and
    // the two combine; the inner one's content becomes this one's.
    bool TryToMergeWith(HTMLTag* inner);

    HTMLTagType type;
    CString content;
    CString attribute;
    int value = -1;
    int secondValue = 0;
};
