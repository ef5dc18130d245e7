#pragma once
// What a launcher makes of its option text and its settings: the
// application key, the caption, the project archive, the product and the
// flags.  The two launchers differ only in the archive kind they look for
// (LauncherKind).
#include <string>
#include <string_view>
#include <vector>

// The archive kind of a launcher build: the authoring launcher runs CAR
// archives, the player launcher CAS archives.
struct LauncherKind {
    const char* extension;       // ".car" / ".cas"
    const char* upperExtension;  // ".CAR" / ".CAS"
    const char* dialogExtension;  // "*.CAR" / "*.CAS"
    const char* dialogFilter;
    const char* lastUsedValue;   // "LastC" / "Last"
    const char* galleryProject;  // "qvgal.car" / "qvgal.cas"
    const char* program;         // "Launcorix" / "Launcora"
    const char* engineBuild;     // "the authoring build" / "the player build"
};

// The kind of this build (VODOROR_PLAYER: the player's).
const LauncherKind& ThisLauncherKind();
// Both kinds, for tests that look at either.
const LauncherKind& AuthoringLauncherKind();
const LauncherKind& PlayerLauncherKind();

// The settings a launcher reads for its application key.
struct LaunchSettings {
    std::string appName;   // "AppName" of the application key's section; empty: none
    std::string dataPath;  // "DataPath1" of "Locations"
    std::string dataFile;  // "Datafile1" of the application key's section
};

struct LaunchOptions {
    std::string optionText;
    std::string appKey;
    std::string caption;
    std::string projectPath;  // empty: the file dialog asks for one
    std::string product;
    std::string cwd;  // the "cwd" parameter; empty when not given
    bool wantServers = true;
    bool maximized = false;
};

// The text without leading blanks and tabs, cut at the first blank or tab
// outside double quotes (quotes stay part of the token).
std::string FirstCommandToken(std::string_view text);

// The machine settings of the application key.
LaunchSettings ReadLaunchSettings(const std::string& appKey);

// The options before the file dialog: the key, the caption, the project path
// from the settings or else from a token of the option text ending in the
// kind's extension, "cwd" and "product" from the command line's parameters,
// and the flags "Server=None" and "Wnd=Maximized" (plain, case-sensitive
// searches of the option text).
LaunchOptions ResolveLaunchOptions(const std::string& optionText, const LaunchSettings& settings,
                                   const LauncherKind& kind);

// The usage text of `--help` and `-h`: the application key, then the
// archive, then the named parameters and flags.
std::string LaunchUsage(const LauncherKind& kind);

// The files the option text names: its words (tokens with no '=' outside
// double quotes, unquoted) after the application key, and the application
// key too when it holds a '/', '\' or '.', as the path of a dropped file
// does.
std::vector<std::string> NamedFiles(std::string_view optionText);

// What is wrong with the files the option text names, as the message that
// tells the person; empty when nothing is.  Each name is checked in turn:
// first that it exists (as given, else in the "QuickRead" and "Data" folders
// of the machine settings' "Locations", where the loader looks too) and can
// be read, then its kind: a folder, or a name that ends in neither ".cas"
// nor ".car" (any case), is wrong; so is an archive of the other build when
// it is the only kind named and nothing else gives a project path.  Relative
// names are taken from the current folder.
std::string NamedFileProblem(const LaunchOptions& options, const LauncherKind& kind);

// What is wrong with the named parameters of the option text (the tokens
// after the application key that hold a '=' outside double quotes), as the
// message that tells the person; empty when nothing is.  "cwd", "product",
// "FirstPageName1" and "FirstPageParam1" take any value (their names in any
// letter case, as the command line's reader finds them); "Server" takes only
// "Server=None", "Wnd" only "Wnd=Normal" or "Wnd=Maximized", written so
// (the flags are found by a case-sensitive search).  Any other name is
// unknown.
std::string ParameterProblem(std::string_view optionText);

// The last step on the project path: the gallery project's caption
// "Quorvantel" when the path holds its name in any letter case.  The path
// itself stays as given.
void FinishProjectPath(LaunchOptions& options, const LauncherKind& kind);

// `name` as a command-line parameter, else the machine setting of that name
// in `section` (the default when it is missing), through the launcher's
// process-wide settings object.  Answers the length of what `out` holds.
int LookupLaunchOption(const char* section, const char* name, const char* defaultValue, char* out, int size);
// Binds the process-wide settings object to the application key's section.
void InitLaunchRegistry(const std::string& appKey);
