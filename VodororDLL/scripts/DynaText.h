#pragma once
// Text and formatted-text declarations of a page script.  The page scripts
// build the classes; the members here are those the pages call (page
// objects family): each shows a new text on the page.
class Page;

class DynaText {
public:
    void SetText(Page* page, const char* text);
};

class DynaFormattedText {
public:
    void SetText(Page* page, const char* text);
};
