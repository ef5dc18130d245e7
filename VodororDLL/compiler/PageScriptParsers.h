#pragma once
// The parsers of page scripts and string tables (authoring build only):
// pages fill a compiled page script, strings add string tables to the
// project.  The compiler grows the classes; the members here are those the
// pages call to compile script text at run time.
#include "VodororDLL/compiler/Parse.h"

class DynaPage;

class pages : public Parse {
public:
    pages();
    ~pages() override;
    pages(const pages&) = delete;
    pages& operator=(const pages&) = delete;

    // The page script the parse adds to; set before the parse.
    void SetPage(DynaPage* page);
};

class strings : public Parse {
public:
    strings();
    ~strings() override;
    strings(const strings&) = delete;
    strings& operator=(const strings&) = delete;
};
