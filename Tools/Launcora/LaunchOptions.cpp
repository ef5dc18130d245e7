/*
 * Splits a launcher's option text into blank-separated tokens that respect double quotes, and
 * combines them with machine settings into LaunchOptions. The key is the first token;
 * ReadLaunchSettings looks up its settings and ResolveLaunchOptions merges both, the settings'
 * path winning over an archive named in the text. ParameterProblem and NamedFileProblem then check
 * the same tokens and answer a message, or an empty string to go on. FindForLoad and
 * LookupLaunchOption share one process-wide registry object, which InitLaunchRegistry has to bind
 * before they are used. FinishProjectPath comes last, once the path is final.
 */
#include "Tools/Launcora/LaunchOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/fs/Io.h"
#include "Platform/text/Cp1252.h"
#include "Sources/QVCommandLine.h"
#include "Sources/QVRegistryMFC.h"

namespace {

// The values are positional and follow the field order of LauncherKind. The upper-case extension
// and the lower-case gallery name must keep their case, because they are compared with text
// already folded that way.
constexpr LauncherKind kAuthoring{".car",
                                  ".CAR",
                                  "*.CAR",
                                  "Animation - Files (*.car;*.car) | *.car; *.car | All Files (*.*) | *.*; *.*  ||",
                                  "LastC",
                                  "qvgal.car",
                                  "Launcorix",
                                  "the authoring build"};
constexpr LauncherKind kPlayer{".cas",
                               ".CAS",
                               "*.CAS",
                               "Animation - Files (*.cas;*.cas) | *.cas; *.cas | All Files (*.*) | *.*; *.*  ||",
                               "Last",
                               "qvgal.cas",
                               "Launcora",
                               "the player build"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Folds by code page 1252, so accented letters change too; callers use the result for searching
// and keep the original path.
std::string Lower(std::string text) {
    for (char& c : text) c = platform::Cp1252ToLower(c);
    return text;
}

// Only a to z change, which is enough for comparing with the ASCII extensions.
std::string Upper(std::string text) {
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
}

// Where FirstCommandToken's token of `text` ends (blanks before it skipped
// into `start`).
size_t TokenEnd(std::string_view text, size_t& start) {
    while (start < text.size() && IsBlank(text[start])) ++start;
    bool quoted = false;
    size_t end = start;
    for (; end < text.size(); ++end) {
        // Each quote flips the state, so blanks inside quotes don't end the token, and an unclosed
        // quote carries it to the end of the text. For "a b".car x the token is "a b".car, quotes
        // included.
        if (text[end] == '"') quoted = !quoted;
        if (!quoted && IsBlank(text[end])) break;
    }
    return end;
}

// The tokens of the text one after the other, each as FirstCommandToken
// gives it.
std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    for (size_t at = 0; at < text.size();) {
        size_t start = at;
        const size_t end = TokenEnd(text, start);
        // Trailing blanks leave start at the end of the text; stopping here keeps an empty token
        // out of the list.
        if (start >= text.size()) break;
        tokens.emplace_back(text.substr(start, end - start));
        // The next round starts on the blank that ended this token, and TokenEnd skips it.
        at = end;
    }
    return tokens;
}

// A token in double quotes names what is inside them.
std::string Unquoted(std::string token) {
    // The size test leaves a lone quote as it is, since that one character is both front and back.
    // Only an outer pair goes: "a b".car keeps its quotes.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') return token.substr(1, token.size() - 2);
    return token;
}

// Whether a token is a parameter or a flag: it has a '=' outside double
// quotes.
bool IsParameter(std::string_view token) {
    // Quotes decide: cwd="C:\my shows" is a parameter, while "a=b.cas" in quotes is a file name.
    bool quoted = false;
    for (const char c : token) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '=') return true;
    }
    return false;
}

bool EndsWithNoCase(const std::string& name, const char* upperExtension) {
    const size_t length = std::strlen(upperExtension);
    // The length is tested first, because the unsigned subtraction would wrap round for a name
    // shorter than the extension. upperExtension must already be in upper case.
    return name.size() >= length && Upper(name.substr(name.size() - length)) == upperExtension;
}

std::string CommandLineParameter(const char* name) {
    // The value has to fit 1024 bytes with its terminator; a result of 0 becomes an empty string.
    char value[1024] = "";
    if (QVCommandLine().GetStringParameter(value, sizeof value, name) == 0) return {};
    return value;
}

QVRegistry& LaunchRegistry() {
    // Created on the first call and never deleted, so it stays usable while other static objects
    // are destroyed.
    static auto* registry = new QVRegistry;  // the launcher's process-wide settings object
    return *registry;
}

// The named parameters with any value; names compare as QVCommandLine
// compares them.
constexpr const char* kValueParameters[] = {"cwd", "product", "FirstPageName1", "FirstPageParam1"};
// The flags, each accepted only as written here.
constexpr const char* kLaunchFlags[] = {"Server=None", "Wnd=Normal", "Wnd=Maximized"};

// The name of a parameter token: what stands before its first '=' outside
// double quotes, unquoted.
std::string ParameterName(std::string_view token) {
    // Stops at the first '=' outside quotes, so cwd=C:\a=b gives cwd, and "cwd"=x gives cwd as
    // well.
    bool quoted = false;
    size_t at = 0;
    for (; at < token.size(); ++at) {
        if (token[at] == '"') quoted = !quoted;
        if (!quoted && token[at] == '=') break;
    }
    return Unquoted(std::string(token.substr(0, at)));
}

// The errno's text, in the program's code page.
std::string LaunchErrnoText(int error) { return platform::Utf8ToCp1252(std::strerror(error)); }

// Whether the loader would find the name: as given, else after the
// "QuickRead" or the "Data" folder of "Locations" (as VodororLoad looks).
// The path found, empty when none; `error` is the errno of the name as
// given when that one is not there.
std::string FindForLoad(const std::string& name, int& error) {
    error = 0;
    if (_access(name.c_str(), 0) == 0) return name;
    // Saved at once, because the _access calls in the loop below can overwrite errno.
    error = errno;
    QVIRegistry& settings = LaunchRegistry();
    for (const char* key : {"QuickRead", "Data"}) {
        char folder[100] = "";
        settings.GetMachinePath("Locations", key, "", folder, sizeof folder);
        // An empty folder would only repeat the test of the bare name.
        if (folder[0] == '\0') continue;
        const std::string path = folder + name;
        if (_access(path.c_str(), 0) == 0) return path;
    }
    return {};
}

// What is wrong with a named file before its kind is looked at: it does not
// exist, or cannot be read.  Empty when it can be read (or is a folder,
// which NamedFileProblem tells); `found` is where it is.
std::string ExistenceProblem(const std::string& name, std::string& found) {
    int error = 0;
    found = FindForLoad(name, error);
    if (found.empty()) {
        // Both codes mean that nothing stands at that path; other codes are reported with the
        // system's text.
        if (error == ENOENT || error == ENOTDIR) return "\"" + name + "\" does not exist.";
        return "\"" + name + "\" cannot be read: " + LaunchErrnoText(error) + ".";
    }
    // Folders leave before the read test, so that the caller can give them their own message.
    if (GetFileAttributesA(found.c_str()) == FILE_ATTRIBUTE_DIRECTORY) return {};
    // Mode 4 asks for read permission. The message shows the name as the person typed it, not the
    // path where it was found.
    if (_access(found.c_str(), 4) != 0) return "\"" + name + "\" cannot be read: " + LaunchErrnoText(errno) + ".";
    return {};
}

}  // namespace

const LauncherKind& AuthoringLauncherKind() { return kAuthoring; }
const LauncherKind& PlayerLauncherKind() { return kPlayer; }
const LauncherKind& ThisLauncherKind() {
#ifdef VODOROR_PLAYER
    return kPlayer;
#else
    return kAuthoring;
#endif
}

std::string FirstCommandToken(std::string_view text) {
    size_t start = 0;
    // For empty or blank text start and end both equal the text's size, and the result is an empty
    // string.
    const size_t end = TokenEnd(text, start);
    return std::string(text.substr(start, end - start));
}

LaunchSettings ReadLaunchSettings(const std::string& appKey) {
    LaunchSettings settings;
    // Without a key nothing is read, not even DataPath1, although that one lives in the shared
    // Locations section.
    if (appKey.empty()) return settings;
    QVRegistryMFC registry{CString(appKey.c_str())};
    QVIRegistryMFC& machine = registry;
    CString value;
    // A result of 0 means success here; on anything else the field stays empty.
    if (machine.GetMachineKey(CString(appKey.c_str()), CString("AppName"), CString(""), value) == 0) {
        settings.appName = static_cast<LPCSTR>(value);
    }
    value = CString("");
    if (machine.GetMachineKey(CString("Locations"), CString("DataPath1"), CString(""), value) == 0) {
        settings.dataPath = static_cast<LPCSTR>(value);
    }
    value = CString("");
    if (machine.GetMachineKey(CString(appKey.c_str()), CString("Datafile1"), CString(""), value) == 0) {
        settings.dataFile = static_cast<LPCSTR>(value);
    }
    return settings;
}

LaunchOptions ResolveLaunchOptions(const std::string& optionText, const LaunchSettings& settings,
                                   const LauncherKind& kind) {
    LaunchOptions options;
    options.optionText = optionText;
    options.appKey = FirstCommandToken(optionText);
    // The application key stands in when the settings give no name; either is cut to 260
    // characters.
    options.caption = (settings.appName.empty() ? options.appKey : settings.appName).substr(0, 260);
    options.projectPath = settings.dataPath + settings.dataFile;
    options.cwd = CommandLineParameter("cwd");
    options.product = CommandLineParameter("product");
    options.wantServers = optionText.find("Server=None") == std::string::npos;
    options.maximized = optionText.find("Wnd=Maximized") != std::string::npos;

    // The path stays as given (folders and files differ by letter case);
    // its extension is found in any case.
    std::string& path = options.projectPath;
    const std::string lower = Lower(path);
    // Either extension, anywhere in the path, counts as present, so a path from the settings that
    // names the other build's archive isn't given a second extension.
    if (!path.empty() && lower.find(".car") == std::string::npos && lower.find(".cas") == std::string::npos) {
        path += kind.extension;
    }
    // Reached only when the settings gave no path. Searching the whole text first avoids splitting
    // it when the extension doesn't occur.
    if (path.empty() && Upper(optionText).find(kind.upperExtension) != std::string::npos) {
        for (const std::string& token : Tokens(optionText)) {
            const std::string name = Unquoted(token);
            // The first match wins. In KEY "my show.CAS" b.cas the path becomes my show.CAS,
            // without its quotes.
            if (EndsWithNoCase(name, kind.upperExtension)) {
                path = name;
                break;
            }
        }
    }
    return options;
}

std::string LaunchUsage(const LauncherKind& kind) {
    const std::string program = kind.program;
    const std::string archive = std::string("ARCHIVE") + kind.extension;
    // The archive name is padded to 15 characters, the width of APPLICATION-KEY, so the
    // descriptions line up: ARCHIVE.car has 11 and gets 4 blanks. A longer name would still get
    // one.
    return "Usage: " + program + " [APPLICATION-KEY] [" + archive + "] [NAME=VALUE ...]\n" +
           program + " plays a presentation archive of " + kind.engineBuild + " (\"" + kind.extension +
           "\").\n"
           "\n"
           "  APPLICATION-KEY  the settings section of the installation (\"AppName\",\n"
           "                   \"Datafile1\"; \"DataPath1\" of \"Locations\")\n"
           "  " + archive + std::string(archive.size() < 15 ? 15 - archive.size() : 1, ' ') +
           "  the archive to play when the settings name none; with neither,\n"
           "                   a file dialog asks for one\n"
           "  cwd=FOLDER       the folder to start in\n"
           "  product=NAME     the splash picture NAME.png beside the archive\n"
           "  FirstPageName1=PAGE, FirstPageParam1=TEXT\n"
           "                   the first page and its parameter\n"
           "  Wnd=Normal, Wnd=Maximized\n"
           "                   the window's size at the start\n"
           "  Server=None      no storage or database server mutexes\n"
           "  -h, --help       print this text and exit\n"
           "\n"
           "Any other named parameter, or another value of Wnd or Server, is refused.\n";
}

std::vector<std::string> NamedFiles(std::string_view optionText) {
    std::vector<std::string> files;
    const std::vector<std::string> tokens = Tokens(optionText);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (IsParameter(tokens[i])) continue;
        // A first token such as SHOW is skipped, but C:\a.cas in that place is listed as a file.
        if (i == 0 && tokens[i].find_first_of("/\\.") == std::string::npos) continue;  // the application key
        files.push_back(Unquoted(tokens[i]));
    }
    return files;
}

std::string NamedFileProblem(const LaunchOptions& options, const LauncherKind& kind) {
    // Kinds are told apart by the extension's text, so a copy of a LauncherKind works as well as
    // the constants.
    const LauncherKind& other = std::strcmp(kind.extension, kAuthoring.extension) == 0 ? kPlayer : kAuthoring;
    std::string otherArchive;
    for (const std::string& name : NamedFiles(options.optionText)) {
        std::string found;
        if (std::string problem = ExistenceProblem(name, found); !problem.empty()) return problem;
        // Tested before the extension, so a folder called x.cas is still reported as a folder.
        if (GetFileAttributesA(found.c_str()) == FILE_ATTRIBUTE_DIRECTORY) {
            return "\"" + name + "\" is a folder, not a presentation archive.";
        }
        if (EndsWithNoCase(name, other.upperExtension)) {
            // Only remembered for now: a later name may still be missing or of no known kind, and
            // that is reported first. The first such archive is the one named in the message.
            if (otherArchive.empty()) otherArchive = name;
        } else if (!EndsWithNoCase(name, kind.upperExtension)) {
            return "\"" + name + "\" is not a presentation archive: its name ends in neither \".cas\" nor \".car\".";
        }
    }
    // A path from the settings or from a matching token makes the other build's archive harmless,
    // so it is refused only when projectPath is empty. The check therefore belongs before the file
    // dialog fills that in.
    if (options.projectPath.empty() && !otherArchive.empty()) {
        return "\"" + otherArchive + "\" is an archive of " + other.engineBuild + ": " + kind.program + " plays \"" +
               kind.extension + "\" archives, " + other.program + " plays \"" + other.extension + "\" archives.";
    }
    return {};
}

std::string ParameterProblem(std::string_view optionText) {
    const std::vector<std::string> tokens = Tokens(optionText);
    // The first token is the application key, whatever it holds.
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (!IsParameter(token)) continue;
        const std::string name = ParameterName(token);
        // Ignores letter case, so CWD=x passes as cwd.
        const auto named = [&](const char* known) { return platform::Cp1252EqualNoCase(name, known); };
        if (std::any_of(std::begin(kValueParameters), std::end(kValueParameters), named)) continue;
        // The whole token is compared exactly, value and case included, to agree with the
        // case-sensitive searches in ResolveLaunchOptions.
        if (std::any_of(std::begin(kLaunchFlags), std::end(kLaunchFlags),
                        [&](const char* flag) { return token == flag; })) {
            continue;
        }
        // Also reached by server=none: the name is known, but the spelling isn't the accepted one.
        if (named("Server")) return "Unknown value in \"" + token + "\": the only one is \"Server=None\".";
        if (named("Wnd")) {
            return "Unknown value in \"" + token + "\": the accepted ones are \"Wnd=Normal\" and \"Wnd=Maximized\".";
        }
        return "Unknown parameter \"" + name + "\" in \"" + token +
               "\": the named parameters are cwd, product, FirstPageName1, FirstPageParam1, Server=None, "
               "Wnd=Normal and Wnd=Maximized (see --help).";
    }
    return {};
}

// Changes the caption only, replacing the one from the settings; it runs after the dialog because
// the path may come from there.
void FinishProjectPath(LaunchOptions& options, const LauncherKind& kind) {
    // The gallery project is recognised in any letter case; the path opened
    // and shown stays as given.
    if (Lower(options.projectPath).find(kind.galleryProject) != std::string::npos) options.caption = "Quorvantel";
}

void InitLaunchRegistry(const std::string& appKey) {
    QVIRegistry& registry = LaunchRegistry();
    // With an empty key the object is left unbound.
    if (!appKey.empty()) registry.InitFromFile(appKey.c_str(), nullptr);
}

int LookupLaunchOption(const char* section, const char* name, const char* defaultValue, char* out, int size) {
    // Bad arguments answer 0 and leave out untouched; otherwise it holds a terminated string from
    // here on.
    if (out == nullptr || size <= 0 || name == nullptr) return 0;
    out[0] = '\0';
    // A parameter on the command line wins over the machine setting.
    if (QVCommandLine().GetStringParameter(out, size, name) != 0) return static_cast<int>(std::strlen(out));
    QVIRegistry& registry = LaunchRegistry();
    // A null section goes straight to the default without asking the registry, and a null default
    // counts as empty text.
    if (section == nullptr || registry.GetMachineKey(section, name, defaultValue != nullptr ? defaultValue : "", out,
                                                     static_cast<DWORD>(size)) != 0) {
        // Cuts the default to fit with its terminator: for size 4, hello becomes hel and the
        // answer is 3.
        std::snprintf(out, static_cast<size_t>(size), "%s", defaultValue != nullptr ? defaultValue : "");
    }
    return static_cast<int>(std::strlen(out));
}
