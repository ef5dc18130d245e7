// Gradation presets: folders, the ".fp2" text in its two versions, the
// automatic Temp names, save, delete and view.
#include "VeviVevade/color/gradationeditor/GradationPresets.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/TreeRemoval.h"
#include "Platform/fs/UserFolders.h"
#include "Platform/help/DesktopOpener.h"
#include "Platform/fs/Io.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/kernel/Random.h"
#include "Platform/mfc/File.h"
#include "Platform/text/Cp1252.h"

// The texts below are Windows-1252; a byte escape is closed by ending the
// literal, so that the letters after it are not read as hex digits.
const char* const kPresetDamagedMessage =
    "Filterparameter-Datei besch\xE4"
    "digt oder\nDatei ist trotz Erweiterung '.fp2' keine Filterparameter-Datei!";

namespace {

constexpr const char* kUserFolderName = "User_Presets_Gradation";
constexpr const char* kFactoryFolderName = "Factory_Presets_Gradation";
constexpr const char* kTempFolderName = "Temp_Presets_Gradation";
constexpr const char* kPictureFolderName = "Bilder_Gradation";
constexpr const char* kExtension = ".fp2";

// The editor's curves hold at most as many nodes as the filter's parameter
// text carries; a preset with more could never be sent to the filters.
constexpr int kMaxPresetNodes = 12;

const char* const kCurveSections[4] = {"Gray", "Red", "Green", "Blue"};

// ---- File errors ----

std::string FileErrorMessage(const CFileException& error, const std::string& path) {
    const std::string name = "'" + path + "'";
    switch (error.m_cause) {
        case CFileException::fileNotFound: return "Die Datei " + name + " wurde nicht gefunden.";
        case CFileException::badPath:
            return "Der Pfad " + name +
                   " ist ung\xFC"
                   "ltig.";
        case CFileException::accessDenied: return "Der Zugriff auf " + name + " wurde verweigert.";
        case CFileException::tooManyOpenFiles:
            return "Zu viele offene Dateien: " + name +
                   " kann nicht ge\xF6"
                   "ffnet werden.";
        case CFileException::diskFull:
            return "Der Datentr\xE4"
                   "ger ist voll: " +
                   name + " kann nicht geschrieben werden.";
        default: return "Fehler beim Zugriff auf die Datei " + name + ".";
    }
}

// ---- Reading ----

// atoi over at most `width` characters from pos: leading white space, a
// sign, then digits.  0 when the field lies past the end or holds no digit;
// a number beyond int is no number either (0), so a field of any width
// reads without overflow.  The preset's fields are 3 characters wide and
// never reach that limit.
int FieldValue(std::string_view text, size_t pos, size_t width) {
    if (pos >= text.size()) return 0;
    const std::string_view field = text.substr(pos, width);
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // Counted as a magnitude up to INT_MAX + 1, the largest a negative int holds.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (field[i] - '0');
        if (magnitude > kLimit) return 0;
    }
    if (negative) return static_cast<int>(-magnitude);
    return magnitude == kLimit ? 0 : static_cast<int>(magnitude);
}

// The position of key at or after `from`, if any.
std::optional<size_t> Find(std::string_view text, std::string_view key, size_t from) {
    const size_t at = text.find(key, std::min(from, text.size()));
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

// Reads one curve section into `curve`, searching from *pos; the keys of the
// count and the selection differ between the versions.  The section is read
// into a copy and taken only when it is whole and sound, so a damaged one
// leaves the curve as it was.  False when damaged.
bool ReadCurveSection(std::string_view text, size_t* pos, std::string_view countKey, std::string_view selectedKey,
                      CGradationCurve& curve) {
    const auto countAt = Find(text, countKey, *pos);
    if (!countAt) return false;
    *pos = *countAt;
    const int count = FieldValue(text, *countAt + countKey.size(), 3);
    if (count < 2 || count > kMaxPresetNodes) return false;

    CGradationCurve read = curve;
    read.SetCount(count);
    if (const auto selectedAt = Find(text, selectedKey, *pos)) {
        *pos = *selectedAt;
        static_cast<void>(read.SetSelected(FieldValue(text, *selectedAt + selectedKey.size(), 3) - 1));
    }
    // A selection that is not read keeps the old one, within the new count.
    if (read.GetSelected() > count - 1) read.SetSelected(count - 1);

    constexpr std::string_view kNodeKey = "(x, y)=";
    for (int i = 0; i < count; ++i) {
        const auto nodeAt = Find(text, kNodeKey, *pos);
        if (!nodeAt) return false;
        const int x = FieldValue(text, *nodeAt + 7, 3);
        const int y = FieldValue(text, *nodeAt + 12, 3);
        if (x < 0 || x > 255 || y < 0 || y > 255) return false;
        if (i > 0 && x <= read.GetX(i - 1)) return false;
        read.SetNode(i, x, y);
        *pos = *nodeAt + 7;
    }
    curve = read;
    return true;
}

// The next character after a key found at or after *pos, which moves to it;
// nullopt when the key is missing.  0 when the text ends right after it.
std::optional<char> FlagAfter(std::string_view text, size_t* pos, std::string_view key) {
    const auto at = Find(text, key, *pos);
    if (!at) return std::nullopt;
    *pos = *at;
    const size_t next = *at + key.size();
    return next < text.size() ? text[next] : '\0';
}

void SortAfterLoad(GradationPresetState& state) {
    for (int channel : {0, 1}) {
        state.curves[channel].Sort(0);
        state.curves[channel].SetConstraintMode(1);
    }
}

bool ReadVersion2(std::string_view text, GradationPresetState& state) {
    size_t pos = 0;
    const auto curve = FlagAfter(text, &pos, "Curve=");
    if (!curve) return false;
    for (CGradationCurve& each : state.curves) each.SetLinear(*curve == '1');
    const auto yiq = FlagAfter(text, &pos, "YIQ=");
    if (!yiq) return false;
    state.luminance = *yiq == '1';
    const auto channel = FlagAfter(text, &pos, "Channel=");
    if (!channel || *channel < '0' || *channel > '3') return false;
    state.activeChannel = *channel - '0';
    const auto percent = FlagAfter(text, &pos, "Percent=");
    if (!percent) return false;
    state.percent = *percent == '1';
    const auto grid = FlagAfter(text, &pos, "Grid=");
    if (!grid) return false;
    state.grid = *grid == '1';
    const auto onlyActive = FlagAfter(text, &pos, "OnlyActive=");
    if (!onlyActive) return false;
    state.onlyActive = *onlyActive == '1';
    for (CGradationCurve& each : state.curves) {
        if (!ReadCurveSection(text, &pos, "Count=", "Selected=", each)) return false;
    }
    return true;
}

bool ReadVersion1(std::string_view text, GradationPresetState& state) {
    if (!text.starts_with("Gradation, Version 1")) return false;
    size_t pos = 0;
    for (CGradationCurve& each : state.curves) {
        if (!ReadCurveSection(text, &pos, "Anzahl=", "Selektierter=", each)) return false;
    }
    return true;
}

// ---- Files ----

struct FileText {
    bool opened = false;
    bool tooLarge = false;
    std::string text;
    std::string error;  // the file-error message when not opened
};

FileText ReadWholeFile(const std::string& path) {
    FileText result;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error)) {
            result.error = FileErrorMessage(error, path);
            return result;
        }
        result.opened = true;
        // One byte more than allowed tells a file that is too large.
        std::string buffer(kMaxPresetFileSize + 1, '\0');
        size_t filled = 0;
        while (filled < buffer.size()) {
            const UINT got = file.Read(buffer.data() + filled, static_cast<UINT>(buffer.size() - filled));
            if (got == 0) break;
            filled += got;
        }
        if (filled > kMaxPresetFileSize) {
            result.tooLarge = true;
            return result;
        }
        buffer.resize(filled);
        result.text = std::move(buffer);
    } catch (const CFileException& error) {
        result.opened = false;
        result.error = FileErrorMessage(error, path);
    }
    return result;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return {};
    return folder + "/" + name;
}

// Creates the native folder and the folders above it that are missing.
void MakeFolders(const std::string& native) {
    for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string part = native.substr(0, slash);
        if (!part.empty()) static_cast<void>(platform::MakeFolder(part, 0777));
        if (slash == std::string::npos) break;
    }
}

// Whether the named file (system text) lies directly in the folder once
// links are resolved; a file that does not exist yet counts by its folder.
// A dangling link is refused: writing through it would create its target.
bool LiesInFolder(const std::string& path, const std::string& folder) {
    const std::string folderCanonical = platform::CanonicalPath(platform::NativePath(folder));
    if (folderCanonical.empty()) return false;
    const std::string native = platform::NativePath(path);
    std::string canonical = platform::CanonicalPath(native);
    if (canonical.empty()) {
        platform::FileStatus status;
        if (platform::LinkStatus(native, status) == 0) return false;
        const size_t slash = native.rfind('/');
        if (slash == std::string::npos) return false;
        return platform::CanonicalPath(native.substr(0, slash == 0 ? 1 : slash)) == folderCanonical;
    }
    const size_t slash = canonical.rfind('/');
    return slash != std::string::npos && canonical.substr(0, slash == 0 ? 1 : slash) == folderCanonical;
}

// Writes the text to a new file beside the preset and renames it over the
// preset only when it is whole and on disk, so a failed write leaves the old
// preset as it was and a crash leaves either the old or the new one.  The
// new file is "<name>.fp2.~<number>", which the list's "*.fp2" never shows;
// it gets the mode of any new file (0666 less the umask), also when it
// replaces a preset.  Answers 0 or the errno value of the step that failed.
int ReplaceWholeFile(const std::string& path, std::string_view text) {
    const std::string native = platform::NativePath(path);
    platform::File file;
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Write;
    options.creation = platform::FileCreation::CreateNew;
    options.noFollow = true;
    std::string temporary;
    int error = EEXIST;
    // A name left behind by a writer that died is only passed over.
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        temporary = native + ".~" + std::to_string(platform::UnpredictableNumber(1000000000u));
        error = file.Open(temporary, options);
    }
    if (error != 0) return error;
    size_t written = 0;
    error = file.Write(text.data(), text.size(), written);
    if (error == 0) error = file.Sync();
    if (const int closed = file.Close(); error == 0) error = closed;
    if (error == 0) error = platform::RenameFile(temporary, native);
    if (error != 0) {
        static_cast<void>(platform::RemoveFile(temporary));
        return error;
    }
    // The preset is in place; a folder that cannot be synced changes nothing
    // that the person could do about it.
    static_cast<void>(platform::SyncFolderOf(native));
    return 0;
}

bool MayRewrite(PresetSource source) { return source == PresetSourceUser || source == PresetSourceTemp; }

}  // namespace

// ---- Folders ----

std::string GetGradationAppFolder() {
    const std::string data = platform::UserDataFolder();
    if (data.empty()) return {};
    return platform::SystemPath(data) + "/";
}

namespace {

std::string AppSubfolder(const char* name) {
    const std::string app = GetGradationAppFolder();
    return app.empty() ? std::string() : app + name;
}

}  // namespace

std::string GetPresetFolder(PresetSource source) {
    switch (source) {
        case PresetSourceFactory: return AppSubfolder(kFactoryFolderName);
        case PresetSourceTemp: return AppSubfolder(kTempFolderName);
        default: return AppSubfolder(kUserFolderName);
    }
}

std::string GetGradationPictureFolder() { return AppSubfolder(kPictureFolderName); }

std::string EnsurePresetFolders() {
    const std::string app = GetGradationAppFolder();
    if (app.empty()) return {};
    MakeFolders(platform::NativePath(app.substr(0, app.size() - 1)));
    struct Folder {
        std::string path;
        const char* line;
    };
    const Folder folders[] = {
        {GetPresetFolder(PresetSourceUser),
         "'User_Presets_Gradation'\t\t(f\xFC"
         "r Anwender-Voreinstellungen)\n"},
        {GetPresetFolder(PresetSourceFactory),
         "'Factory_Presets_Gradation'\t(f\xFC"
         "r von Dorvik mitgelieferte Voreinstellungen)\n"},
        {GetPresetFolder(PresetSourceTemp),
         "'Temp_Presets_Gradation'\t\t(f\xFC"
         "r Entw\xFC"
         "rfe von Anwender-Voreinstellungen)\n"},
        {GetGradationPictureFolder(),
         "'Bilder_Gradation'\t\t(Standardverzeichnis f\xFC"
         "r zu speichernde Bilder)\n"},
    };
    std::string lines;
    for (const Folder& folder : folders) {
        if (_mkdir(folder.path.c_str()) == 0) lines += folder.line;
    }
    if (lines.empty()) return {};
    return "Im Verzeichnis dieser Anwendung wurden zum Speichern von Filter-Voreinstellungen folgende "
           "Unterverzeichnisse angelegt:\n\n" +
           lines;
}

// ---- The list ----

std::vector<std::string> ListPresetsInFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    const std::string pattern = folder + "/*" + kExtension;
    for (const platform::FoundFile& found : platform::FindFiles(pattern.c_str())) {
        // A '\' in a name would be read as a separator when the preset is
        // opened by its path, so such a file cannot be a preset here.
        if (found.isDirectory || found.name.find('\\') != std::string::npos) continue;
        names.push_back(found.name.substr(0, found.name.size() - 4));
    }
    std::sort(names.begin(), names.end());
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(platform::Cp1252ToLower(a[i]));
            const auto y = static_cast<unsigned char>(platform::Cp1252ToLower(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    });
    return names;
}

std::vector<std::string> ListPresets(PresetSource source) { return ListPresetsInFolder(GetPresetFolder(source)); }

std::string EmptyPresetNotice(PresetSource source) {
    const std::string userLines =
        "  Die aktuellen Filter-Einstellungen k\xF6"
        "nnen\n  mittels 'Speichern' in diesem Ordner\n  gespeichert werden.";
    switch (source) {
        case PresetSourceFactory:
            return "** KEINE Dorvik-PRESET-DATEIEN VORHANDEN **\n\n"
                   " In diesem Ordner k\xF6"
                   "nnen Preset-Dateien (*.fp2) nur \n"
                   " durch manuelles Ablegen im Ordner 'Factory_Presets_Gradation'\n"
                   " (mittels Explorer etc.) gespeichert werden. L\xF6"
                   "schen ditto.";
        case PresetSourceTemp: return "** KEINE ENTWURFS-PRESET-DATEIEN VORHANDEN **\n\n" + userLines;
        default: return "** KEINE ANWENDER-PRESET-DATEIEN VORHANDEN **\n\n" + userLines;
    }
}

std::string PresetPath(PresetSource source, const std::string& name) {
    return JoinFolder(GetPresetFolder(source), name + kExtension);
}

// ---- Reading and writing ----

std::string FormatPresetText(const GradationPresetState& state) {
    std::string text = "Gradation, Version 2\n";
    char line[96];
    std::snprintf(line, sizeof line,
                  "\n[General]\nCurve=%1d\nYIQ=%1d\nChannel=%1d\nPercent=%1d\nGrid=%1d\nOnlyActive=%1d\n",
                  state.curves[0].IsLinear() ? 1 : 0, state.luminance ? 1 : 0, state.activeChannel,
                  state.percent ? 1 : 0, state.grid ? 1 : 0, state.onlyActive ? 1 : 0);
    text += line;
    for (int channel = 0; channel < 4; ++channel) {
        const CGradationCurve& curve = state.curves[channel];
        std::snprintf(line, sizeof line, "\n[Nodes %s]\nCount=%3d\nSelected=%3d\n", kCurveSections[channel],
                      curve.GetCount(), curve.GetSelected() + 1);
        text += line;
        for (int i = 0; i < curve.GetCount(); ++i) {
            std::snprintf(line, sizeof line, "#%3d (x, y)=%3d, %3d\n", i + 1, curve.GetX(i), curve.GetY(i));
            text += line;
        }
    }
    return text;
}

PresetOutcome WritePresetFile(const std::string& path, const GradationPresetState& state) {
    PresetOutcome outcome;
    const int error = ReplaceWholeFile(path, FormatPresetText(state));
    if (error != 0) {
        const CFileException exception(CFileException::ErrnoToException(error), error);
        outcome.messages.push_back(FileErrorMessage(exception, path));
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

PresetTextRead ReadPresetText(std::string_view text, GradationPresetState& state) {
    constexpr std::string_view kHeader = "Gradation, Version";
    if (!text.starts_with(kHeader)) return PresetTextRead::Damaged;
    const int version = FieldValue(text, kHeader.size(), 3);
    if (version == 1) {
        if (!ReadVersion1(text, state)) return PresetTextRead::Damaged;
        SortAfterLoad(state);
        return PresetTextRead::Version1;
    }
    if (version != 2 || !ReadVersion2(text, state)) return PresetTextRead::Damaged;
    SortAfterLoad(state);
    return PresetTextRead::Version2;
}

PresetOutcome ReadPresetFile(const std::string& path, GradationPresetState& state, bool rewriteVersion1) {
    PresetOutcome outcome;
    const FileText file = ReadWholeFile(path);
    if (!file.opened) {
        outcome.messages.push_back(file.error);
        outcome.messages.push_back(kPresetDamagedMessage);
        return outcome;
    }
    const PresetTextRead read = file.tooLarge ? PresetTextRead::Damaged : ReadPresetText(file.text, state);
    if (read == PresetTextRead::Damaged) {
        outcome.messages.push_back(kPresetDamagedMessage);
        return outcome;
    }
    outcome.ok = true;
    if (read == PresetTextRead::Version1 && rewriteVersion1) {
        PresetOutcome written = WritePresetFile(path, state);
        for (std::string& message : written.messages) outcome.messages.push_back(std::move(message));
    }
    return outcome;
}

PresetOutcome LoadPreset(PresetSource source, const std::string& name, GradationPresetState& state) {
    return ReadPresetFile(PresetPath(source, name), state, MayRewrite(source));
}

// ---- Save ----

bool IsValidPresetName(const std::string& name) { return name.find_first_of("/\\") == std::string::npos; }

std::string InvalidPresetNameMessage(const std::string& name) {
    return "Der Dateiname '" + name +
           "' darf weder '/' noch '\\' enthalten.\n"
           "Die Preset-Datei wurde nicht gespeichert.";
}

PresetOutcome SaveUserPreset(const std::string& name, const GradationPresetState& state) {
    if (!IsValidPresetName(name)) return {false, {InvalidPresetNameMessage(name)}};
    const std::string folder = GetPresetFolder(PresetSourceUser);
    if (!folder.empty()) MakeFolders(platform::NativePath(folder));
    const std::string path = PresetPath(PresetSourceUser, name);
    if (!LiesInFolder(path, folder)) {
        return {false,
                {"Die Datei '" + path + "' liegt nicht im Ordner '" + folder +
                 "'.\nDie Preset-Datei wurde nicht gespeichert."}};
    }
    return WritePresetFile(path, state);
}

std::string NextTempPresetName(const std::vector<std::string>& sortedNames) {
    int n = 1;
    std::set<int> present;
    for (const std::string& name : sortedNames) {
        if (name.size() < 3) continue;
        // The number after "Nr_" as the walk reads it (0 for none).
        const int number = FieldValue(name, 3, name.size());
        if (name.starts_with("Nr_") && number == n) ++n;
        // File names match without regard to letter case, so "nr_003" holds
        // the file of "Nr_003" as well.
        if (platform::Cp1252ToLower(name[0]) == 'n' && platform::Cp1252ToLower(name[1]) == 'r' && name[2] == '_')
            present.insert(number);
    }
    // The walk can land on a number that a later name holds in another
    // spelling ("Nr_2" after "Nr_003", "nr_003"): such a name is a draft that
    // is never overwritten, so the next free number is taken.
    while (present.count(n) != 0) ++n;
    char text[32];
    std::snprintf(text, sizeof text, "Nr_%03d", n);
    return text;
}

PresetOutcome SaveTempPreset(const GradationPresetState& state, std::string* savedName) {
    const std::string folder = GetPresetFolder(PresetSourceTemp);
    if (!folder.empty()) MakeFolders(platform::NativePath(folder));
    const std::string name = NextTempPresetName(ListPresetsInFolder(folder));
    if (savedName != nullptr) *savedName = name;
    const std::string path = PresetPath(PresetSourceTemp, name);
    if (!LiesInFolder(path, folder)) {
        return {false,
                {"Die Datei '" + path + "' liegt nicht im Ordner '" + folder +
                 "'.\nDie Preset-Datei wurde nicht gespeichert."}};
    }
    return WritePresetFile(path, state);
}

// ---- Delete ----

std::string DeletePresetQuestion(const std::string& name) {
    const std::string fileName = name + kExtension;
    return "Wollen Sie die Filterparameter-Datei  '" + fileName +
           "'\n wirklich l\xF6"
           "schen?\n\n ( " +
           PresetPath(PresetSourceUser, name) + " )";
}

bool DeletePreset(PresetSource source, const std::string& name) {
    if (!MayRewrite(source) || !IsValidPresetName(name)) return false;
    const std::string path = PresetPath(source, name);
    if (path.empty()) return false;
    // Removes the entry itself: a link is removed as a link.
    static_cast<void>(DeleteFileA(path.c_str()));
    return true;
}

int SelectionAfterDelete(int deletedIndex, int newCount) {
    if (newCount <= 0) return -1;
    return std::clamp(deletedIndex, 0, newCount - 1);
}

// ---- View ----

PresetOutcome ViewPreset(PresetSource source, const std::string& name) {
    const std::string folder = GetPresetFolder(source);
    const std::string path = PresetPath(source, name);
    if (!IsValidPresetName(name) || path.empty())
        return {false, {"Die Datei '" + path + "' kann nicht gezeigt werden."}};
    const std::string canonical = platform::CanonicalPath(platform::NativePath(path));
    if (canonical.empty()) return {false, {"Die Datei '" + path + "' wurde nicht gefunden."}};
    if (!LiesInFolder(path, folder)) {
        return {false,
                {"Die Datei '" + path + "' liegt nicht im Ordner '" + folder +
                 "' und wird nicht ge\xF6"
                 "ffnet."}};
    }
    if (!platform::CurrentDesktopOpener().Open(canonical)) {
        return {false,
                {"Die Datei '" + path +
                 "' konnte nicht ge\xF6"
                 "ffnet werden: kein Programm zum Anzeigen gefunden."}};
    }
    return {true, {}};
}
