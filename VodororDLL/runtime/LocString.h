#pragma once
// Localised strings of a project.  The runtime grows the class; the member
// here is the one the foundation library calls.
class LocString {
public:
    // The engine's string language; 2 is German.
    static int GetLanguage();
};
