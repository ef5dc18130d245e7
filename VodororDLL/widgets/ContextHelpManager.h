#pragma once
// The widgets' help display.  The widget toolkit builds the class; the member
// here is the one the pages call (page input family).
class ContextHelpManager {
public:
    // Shows a help topic: "file:" opens that document, "http:" the address,
    // anything else a topic of the help file; "" does nothing.
    static void ContextHelp(const char* topic);
};
