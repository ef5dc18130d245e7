// Context help: the topic in force, its kind, and the safe forms of file and
// web topics.
#include "VodororDLL/widgets/help/ContextHelpManager.h"

#include <cstring>

#include "Platform/help/HtmlHelp.h"
#include "Platform/help/ShellExecute.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"

CString ContextHelpManager::sm_strHelpPrefix;
CString ContextHelpManager::sm_strOverrideHelp;

namespace {

constexpr const char* kHelpChannel = "CommonObjectPrimitives";
constexpr const char* kStore = "mk:@MSITStore:";

bool StartsWith(const CString& text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsHelpPathSeparator(char c) { return c == '\\' || c == '/'; }

// A name below the help folder: relative, without drive and without ".."
// components.  One leading separator joins it to the folder.
bool StaysInFolder(const CString& name) {
    if (name.IsEmpty() || IsHelpPathSeparator(name[0]) || name.Find(':') >= 0) return false;
    int start = 0;
    while (start <= name.GetLength()) {
        int end = start;
        while (end < name.GetLength() && !IsHelpPathSeparator(name[end])) ++end;
        if (name.Mid(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// A document beside the help file, with the desktop's program for it.
void OpenHelpDocument(const CString& prefix, CString name) {
    int folderEnd = -1;
    for (int i = 0; i < prefix.GetLength(); ++i) {
        if (IsHelpPathSeparator(prefix[i])) folderEnd = i;
    }
    if (!name.IsEmpty() && IsHelpPathSeparator(name[0])) name = name.Mid(1);
    if (folderEnd < 0 || !StaysInFolder(name)) {
        QVDebugMonitor(kHelpChannel, "ContextHelp: file topic \"%s\" refused", static_cast<const char*>(name));
        return;
    }
    const CString path = prefix.Left(folderEnd) + "\\" + name;
    ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOW);
}

// A web address, handed on as one argument: blanks and control characters
// would let it be read as more than one.
void OpenAddress(const CString& address) {
    for (int i = 0; i < address.GetLength(); ++i) {
        const auto byte = static_cast<unsigned char>(address[i]);
        if (byte <= 0x20 || byte == 0x7F) {
            QVDebugMonitor(kHelpChannel, "ContextHelp: address \"%s\" refused", static_cast<const char*>(address));
            return;
        }
    }
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

void ShowHelp(const CString& location) { HtmlHelpA(nullptr, kStore + location, HH_DISPLAY_TOPIC, 0); }

}  // namespace

void ContextHelpManager::ContextHelp(const char* topic) {
    const CString inForce = !sm_strOverrideHelp.IsEmpty() ? sm_strOverrideHelp : CString(topic);
    if (inForce.IsEmpty()) {
        ShowHelp(sm_strHelpPrefix);
        return;
    }
    if (StartsWith(inForce, "file:")) {
        OpenHelpDocument(sm_strHelpPrefix, inForce.Mid(5));
        return;
    }
    if (StartsWith(inForce, "http:")) {
        OpenAddress(inForce);
        return;
    }
    CString location = sm_strHelpPrefix + "::/" + inForce;
    if (StartsWith(inForce, "lang(e):")) {
        location.Replace("Fre\\QVF.chm", "Eng\\QVE.chm");
        location.Replace("Ita\\QVI.chm", "Eng\\QVE.chm");
        location.Replace("Ger\\QVG.chm", "Eng\\QVE.chm");
        location.Replace("lang(e):", "");
    } else if (StartsWith(inForce, "lang(g):")) {
        location.Replace("Fre\\QVF.chm", "Ger\\QVG.chm");
        location.Replace("Ita\\QVI.chm", "Ger\\QVG.chm");
        location.Replace("Eng\\QVE.chm", "Ger\\QVG.chm");
        location.Replace("lang(g):", "");
    }
    ShowHelp(location);
}

void ContextHelpManager::SetHelpPrefix(const char* prefix) { sm_strHelpPrefix = prefix; }

void ContextHelpManager::SetOverrideHelp(const char* topic) { sm_strOverrideHelp = topic; }

void ContextHelpManager::ClearOverrideHelp() { sm_strOverrideHelp.Empty(); }

CString ContextHelpManager::GetOverrideHelp() { return sm_strOverrideHelp; }
