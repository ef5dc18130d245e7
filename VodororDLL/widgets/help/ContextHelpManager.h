#pragma once
// Context help: opens help for whatever the user is looking at.  A topic is
// a page of the compiled help file, "file:" and a document beside the help
// file, or "http:" and a web address.  The manager holds the help prefix
// (the path of the compiled help file of the current language, which the
// engine's host sets) and an override topic that, while set, replaces every
// topic asked for (an open pop-up sets its own).
//
// Help files by language: "Eng\QVE.chm", "Ger\QVG.chm", "Fre\QVF.chm",
// "Ita\QVI.chm".
#include "Platform/mfc/String.h"

class ContextHelpManager {
public:
    // Opens the topic in force: the override topic when set, else `topic`
    // (null is empty).  Prefixes are told apart with their letter case as
    // written.
    // - empty: the help file itself;
    // - "file:" and a name: that file of the help file's folder, with the
    //   desktop's program for it; a name that leaves the folder (absolute,
    //   with a drive, or with a ".." component) opens nothing;
    // - "http:": the address, unless it holds a blank or a control
    //   character;
    // - anything else: that page of the help file.  A topic starting with
    //   "lang(e):" ("lang(g):") shows the English (German) help file's page
    //   and loses every "lang(e):" ("lang(g):") it holds.
    // Refusals write a line to the debug output; nothing is reported.
    static void ContextHelp(const char* topic);

    static void SetHelpPrefix(const char* prefix);
    static void SetOverrideHelp(const char* topic);
    static void ClearOverrideHelp();
    static CString GetOverrideHelp();

private:
    static CString sm_strHelpPrefix;
    static CString sm_strOverrideHelp;
};
