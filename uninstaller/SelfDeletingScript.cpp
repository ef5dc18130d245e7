/*
 * Builds the clean-up script as plain text, writes it to disk and starts it. The three building
 * methods only append to text_, so they must be called in the order Begin,
 * AppendDeferredFolderRemoval, End; the finished text then goes to WriteScriptFile and the file's
 * path to StartScript.
 */
#include "uninstaller/SelfDeletingScript.h"

#include "Platform/process/DetachedProcess.h"
#include "Platform/fs/NativeFile.h"

std::string ShellQuote(const std::string& native) {
    std::string word = "'";
    for (const char c : native) {
        // A quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
        // added and the word reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

void SelfDeletingScript::Begin(const std::string& waitCopy, int32_t processId, const std::string& uninstallerProgram) {
    text_ += "cd /\n";
    text_ += ShellQuote(waitCopy) + " " + std::to_string(processId) + "\n";
    text_ += "rm -f -- " + ShellQuote(waitCopy) + "\n";
    text_ += "rm -f -- " + ShellQuote(uninstallerProgram) + "\n";
}

void SelfDeletingScript::AppendDeferredFolderRemoval(std::list<std::string>& folders) {
    // The size test keeps a lone "/" from being stripped to nothing; "/opt/x//" becomes "/opt/x".
    for (std::string& folder : folders) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        text_ += "rmdir -- " + ShellQuote(folder) + "\n";
    }
    folders.clear();
}

void SelfDeletingScript::End(const std::string& scriptPath, const std::string& scriptFolder) {
    text_ += "rm -f -- " + ShellQuote(scriptPath) + "\n";
    text_ += "rmdir -- " + ShellQuote(scriptFolder) + "\n";
}

int WriteScriptFile(const std::string& path, const std::string& text) {
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Write;
    options.creation = platform::FileCreation::CreateNew;
    options.noFollow = true;
    options.mode = 0700;
    platform::File file;
    if (const int error = file.Open(path, options); error != 0) return error;
    size_t done = 0;
    int error = file.Write(text.data(), text.size(), done);
    // Closing can report a write error that was delayed, so its result counts as well.
    if (error == 0) error = file.Close();
    if (error != 0) {
        file.Close();
        platform::RemoveFile(path);
    }
    return error;
}

bool StartScript(const std::string& path, int32_t& pid) {
    return platform::SpawnDetached("/bin/sh", {"--", path}, pid);
}
