/*
 * Stores program settings in two places: text values and numbered lists in the registry below a
 * product's base key, and typed settings in an ini file. Init must succeed first, directly or
 * through InitFromFile; it builds the base key and picks the ini file, and the public operations
 * that touch stored data refuse to run before that. The typed wrappers at the end pass through
 * ReadTyped, WriteTyped or the ReadSetting family, where SettingName turns level, section and key
 * into ini names. User-level names carry a per-user number, which UserIdent keeps in the registry.
 */
#include "Sources/QVRegistry.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "Platform/fs/Io.h"
#include "Platform/process/Process.h"
#include "Platform/kernel/Security.h"
#include "Platform/kernel/Sync.h"
#include "Platform/qvimage/RegistryKeys.h"
#include "Platform/registry/Profile.h"
#include "Platform/registry/Registry.h"

namespace {

// InitFromFile looks for this file beside the program first and then in the current folder.
constexpr const char* kIdentityFile = "Ozmar.inf";
// The settings file used when Init is not given a name containing ".ini".
constexpr const char* kSettingsFile = "Velmoor.ini";
// Top of each registry path built here. It has no backslash, which is how RemoveEmptyKeys knows
// where to stop.
constexpr const char* kSoftwareKey = "Software";
// Joins the parts of ini names, as in "Prefix_#_Section" and "User0007_#_Key". Changing it would
// cut the program off from settings already stored.
constexpr const char* kNameSeparator = "_#_";
// Registry key below the base key of HKEY_LOCAL_MACHINE whose default value names the settings
// folder. RegisterPath writes it and SettingsFolder reads it.
constexpr const char* kIniFilePath = "IniFilePath";
// Highest user number handed out on this machine, kept in HKEY_LOCAL_MACHINE.
constexpr const char* kLastUser = "LastUser";
// The number given to the current user, kept in HKEY_CURRENT_USER.
constexpr const char* kUser = "User";
// Serialises the handing out of user numbers between processes.
constexpr const char* kSettingsLock = "QVRegistry_SettingsLock";
// Each identity value is read into a buffer of this size.
constexpr DWORD kIdentityValueSize = 512;
// A settings value is first read into this many characters, then twice as
// many while the value fills the buffer.
constexpr DWORD kFirstReadSize = 128;

// Null and "" are treated alike wherever a name is required.
bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// Both separators count, so a folder that ends in '/' does not get a backslash as well.
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Copies as much of the text as fits, always terminated; false when it was cut.
bool CopyCut(std::string_view text, char* buffer, DWORD size) {
    // The size must be at least 1: with 0 the subtraction would wrap around and no longer limit
    // the copy. The callers rule that out beforehand.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n == text.size();
}

// The folder of a file name, without its trailing separator.
std::string FolderOf(std::string_view file) {
    // "C:\App\Tool.exe" gives "C:\App"; a name without any separator gives an empty folder.
    const std::size_t slash = file.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? std::string_view() : file.substr(0, slash));
}

// The full path of the running program, or an empty text when the system call fails.
std::string ProgramFile() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A result equal to the buffer size means that the path was cut, so only a smaller one is
        // accepted. The needed length is not reported, hence the doubling.
        if (n < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

// The current directory, or an empty text when the system call fails.
std::string CurrentFolder() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return {};
        if (n < buffer.size()) return std::string(buffer.data(), n);
        // Unlike GetModuleFileNameA, this call reports the size it needs, including the
        // terminating zero, so the buffer grows to exactly that. The loop asks again because the
        // directory may have changed in between.
        buffer.resize(n);
    }
}

// Builds the key of one list place relative to the base key: section "Paths", name "Dir" and place
// 3 give "Paths\Dir_0003". Four digits are a minimum width, so place 12345 is written in full.
std::string ListEntryName(const char* section, const char* name, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    return std::string(section) + '\\' + name + '_' + number;
}

// Value texts: int "%d", double "%f" (always with the '.' of the C locale),
// bool "true"/"false".
std::string FormatValue(bool value) { return value ? "true" : "false"; }

// The text has no padding or grouping, so ParseNumber reads it back to the same int.
std::string FormatValue(int value) { return std::to_string(value); }

// Writes fixed notation with six decimals, so 0.5 becomes "0.500000" and finer digits are rounded
// away. std::to_chars ignores the locale, which keeps the file readable under any regional
// setting.
std::string FormatValue(double value) {
    char text[400];  // the longest double in fixed notation with 6 decimals fits
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

// Accepts exactly the two texts that FormatValue writes. The comparison is case-sensitive, so
// "True" or "1" fails and leaves the value as it was.
bool ParseValue(const std::string& text, bool& value) {
    if (text == "true")
        value = true;
    else if (text == "false")
        value = false;
    else
        return false;
    return true;
}

// Succeeds only when the whole text is one number in range. For an int, "12" passes, while "12 ",
// "+12", "1.5" and an empty text fail. Like the writing side, it does not depend on the locale.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The overloads share one name so that ReadTyped can pick the right parser from its type argument.
bool ParseValue(const std::string& text, int& value) { return ParseNumber(text, value); }

bool ParseValue(const std::string& text, double& value) { return ParseNumber(text, value); }

// A key without subkeys and without any value that has a name or data.
bool IsEmptyKey(HKEY root, const std::string& path) {
    // A key that cannot be opened counts as not empty, which makes RemoveEmptyKeys stop there
    // instead of climbing further.
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD subKeys = 0, values = 0, maxValueName = 0;
    bool empty = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &maxValueName,
                                  nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                 subKeys == 0;
    // The reported maximum leaves out the terminating zero, so one more character is needed. It
    // also keeps the buffer from being empty when the key has no values.
    std::vector<char> name(maxValueName + 1);
    for (DWORD i = 0; empty && i < values; ++i) {
        // Both sizes are set anew in each round because the call overwrites them with the actual
        // lengths.
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = 0;
        // An unnamed value without data is let through. Any named value, any data or a failed call
        // ends the loop with the key counted as in use.
        empty = RegEnumValueA(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, &dataSize) == ERROR_SUCCESS &&
                nameSize == 0 && dataSize == 0;
    }
    RegCloseKey(key);
    return empty;
}

// Deletes the key at `path` and then each key above it while it is empty,
// stopping at the first key that is not; "Software" itself always stays.
void RemoveEmptyKeys(HKEY root, std::string path) {
    for (;;) {
        // For "Software\A\B" the loop tries B, then A, and ends when only "Software" is left,
        // since that has no backslash.
        const std::size_t slash = path.rfind('\\');
        if (slash == std::string::npos) return;
        // Emptiness is checked before each deletion, so keys that hold other products' entries
        // survive. A failed deletion also ends the climb.
        if (!IsEmptyKey(root, path) || RegDeleteKeyA(root, path.c_str()) != ERROR_SUCCESS) return;
        path.erase(slash);
    }
}

// Holds the cross-process settings lock while it lives.
class SettingsLock {
public:
    // Waits without a time limit until the named mutex is free. The caller must check Held()
    // afterwards, because creating the mutex or waiting for it can fail.
    SettingsLock() : m_mutex(CreateMutexA(nullptr, FALSE, kSettingsLock)) {
        if (m_mutex == nullptr) return;
        const DWORD wait = WaitForSingleObject(m_mutex, INFINITE);
        // An abandoned mutex belongs to the waiter as well: its previous owner ended without
        // releasing it. It must therefore be released like a normally acquired one.
        m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~SettingsLock() {
        // Releasing is only allowed to the owner, while the handle is closed even if the wait
        // failed.
        if (m_held) ReleaseMutex(m_mutex);
        if (m_mutex != nullptr) CloseHandle(m_mutex);
    }
    // A copy would release the mutex and close the handle a second time.
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool Held() const { return m_held; }

private:
    HANDLE m_mutex;
    bool m_held = false;
};

}  // namespace

// The result code is dropped here. If the identity cannot be read, the object stays uninitialised
// and later calls answer QVREG_NOT_INITIALIZED.
QVRegistry::QVRegistry(const char* section, const char* iniName) { InitFromFile(section, iniName); }

// ---------------------------------------------------------------------------
// Identity and settings file

int QVRegistry::InitFromFile(const char* section, const char* iniName) {
    // Leaving before Init is reached, here or at a later check, keeps the object's current state
    // unchanged.
    if (IsEmpty(section)) return QVREG_BAD_ARGUMENTS;
    std::string file = FolderOf(ProgramFile()) + '\\' + kIdentityFile;
    // The profile functions get a path of at most MAX_PATH characters including the terminating
    // zero, so one character is kept free.
    if (file.size() > MAX_PATH - 1) return QVREG_PATH_TOO_LONG;
    if (_access(file.c_str(), 0) != 0) {
        // Whether this second file exists is not tested separately: if it is missing, the first
        // value comes back empty and ends the call with QVREG_INI_NOT_READABLE.
        file = CurrentFolder() + '\\' + kIdentityFile;
        if (file.size() > MAX_PATH - 1) return QVREG_INI_NOT_READABLE;
    }

    // The order matches the first four parameters of Init, to which the values are passed by
    // index.
    static constexpr const char* kKeys[] = {"Company", "Product", "Version", "ShortId"};
    std::string values[4];
    for (int i = 0; i < 4; ++i) {
        char buffer[kIdentityValueSize];
        GetPrivateProfileStringA(section, kKeys[i], "", buffer, sizeof buffer, file.c_str());
        // All four values are required here, although Init itself can do without some of the first
        // three.
        if (buffer[0] == '\0') return QVREG_INI_NOT_READABLE;
        values[i] = buffer;
    }
    return Init(values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(), iniName);
}

// Takes over the identity and derives the base key and settings file from it. It may be called
// again: the derived state is cleared first, so a failing call leaves the object uninitialised,
// not half switched to the new identity.
int QVRegistry::Init(const char* company, const char* product, const char* version, const char* shortId,
                     const char* iniName) {
    // Without an ini name the short id becomes the prefix of the ini sections.
    if (iniName == nullptr) iniName = shortId;
    m_pszCompany = company ? company : "";
    m_pszProduct = product ? product : "";
    m_pszVersion = version ? version : "";
    m_pszShortId = shortId ? shortId : "";
    m_pszSectionPrefix = iniName ? iniName : "";
    m_pszIniFile.clear();
    m_pszBaseKey.clear();
    m_bInitialized = false;
    if (shortId == nullptr) return QVREG_BAD_ARGUMENTS;

    // Empty parts are skipped with their backslash: "Acme", "" and "2.0" give "Acme\2.0\". The
    // trailing backslash stays because RegistryKeyPath appends the key name directly.
    for (const std::string* part : {&m_pszCompany, &m_pszProduct, &m_pszVersion}) {
        if (!part->empty()) m_pszBaseKey += *part + '\\';
    }
    // Without any part every key would lie directly under "Software", and
    // RemoveAllEntriesFromRegistry would delete all of it.
    if (m_pszBaseKey.empty()) return QVREG_BAD_ARGUMENTS;

    // Must follow the building of the base key, since the settings folder may be looked up below
    // it. Calling it now also settles the section prefix.
    SettingsFile();
    m_bInitialized = true;
    return QVREG_OK;
}

// Finds the folder for the settings file: the one registered in HKEY_LOCAL_MACHINE if there is a
// non-empty text, otherwise the program's own folder. The result always ends in a separator, so a
// file name can be appended directly.
std::string QVRegistry::SettingsFolder() const {
    std::string folder;
    if (ReadRegistryText(HKEY_LOCAL_MACHINE, kIniFilePath, folder) != QVREG_OK || folder.empty()) {
        folder = FolderOf(ProgramFile());
    }
    if (folder.empty() || !IsPathSeparator(folder.back())) folder += '\\';
    return folder;
}

// Works out the settings file on first use and keeps it until m_pszIniFile is cleared. Any code
// that reads m_pszIniFile or m_pszSectionPrefix directly has to call this first, because both may
// change here.
const std::string& QVRegistry::SettingsFile() {
    if (m_pszIniFile.empty()) {
        // A prefix such as "My.ini" is really a file name: it becomes the settings file, and the
        // short id takes its place as prefix. The search is case-sensitive.
        if (m_pszSectionPrefix.find(".ini") != std::string::npos) {
            m_pszIniFile = m_pszSectionPrefix;
            m_pszSectionPrefix = m_pszShortId;
        } else {
            m_pszIniFile = SettingsFolder() + kSettingsFile;
        }
    }
    return m_pszIniFile;
}

// With three null names the profile function writes out what it has cached for the file instead of
// changing an entry.
int QVRegistry::FlushIniFile() {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    return WritePrivateProfileStringA(nullptr, nullptr, nullptr, SettingsFile().c_str()) ? QVREG_OK
                                                                                         : QVREG_INI_NOT_WRITABLE;
}

// Gives the folder, not the file, and looks it up afresh on each call.
int QVRegistry::GetIniPath(WyString& path) {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    const std::string folder = SettingsFolder();
    path = WyString(folder.data(), static_cast<int>(folder.size()));
    return QVREG_OK;
}

int QVRegistry::GetIniPath(char* buffer, DWORD size) {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    if (buffer == nullptr || size == 0) return QVREG_BAD_ARGUMENTS;
    const std::string folder = SettingsFolder();
    // The folder has to fit together with its terminating zero, so a length equal to the size is
    // already too long. Nothing is copied in that case.
    if (folder.size() >= size) return QVREG_PATH_TOO_LONG;
    CopyCut(folder, buffer, size);
    return QVREG_OK;
}

// ---------------------------------------------------------------------------
// Error texts

namespace {

// Returns static text, so nothing has to be freed. A code outside -1 to -13, including 0, gets the
// text for an invalid code.
const char* ErrorText(int code) {
    switch (code) {
        case -1:
            // The bytes are Windows-1252 characters. The literal is split after \xFC because a hex
            // escape takes in every hex digit that follows, and the "be" of the next word would be
            // read as part of it.
            return "QVRegistry - Fehler: \xFC"
                   "bergebener Puffer zu klein f\xFCr Registry Eintrag";
        case -2: return "QVRegistry - Fehler: Registry-Key nicht lesbar";
        case -3: return "QVRegistry - Fehler: Registry-Key existiert nicht";
        case -4: return "QVRegistry - Fehler: Registry-Key nicht schreibbar";
        case -5: return "QVRegistry - Fehler: Registry-Key konnte nicht erzeugt werden";
        case -6: return "QVRegistry - Fehler: falsche/fehlende Aufrufparameter";
        case -7: return "QVRegistry - Fehler: Ini-Datei nicht schreibbar";
        case -8: return "QVRegistry - Fehler: Ini-Datei nicht lesbar";
        case -9:
            return "QVRegistry - Fehler: \xFC"
                   "bergebener Puffer zu klein f\xFCr Pfad und Name";
        case -10: return "QVRegistry - Fehler: noch nicht initialisiert";
        case -11: return "QVRegistry - Fehler: Datenkonvertierung";
        case -12:
            return "QVRegistry - Fehler: Default l\xE4"
                   "nger als Platz in Ziel";
        case -13:
            return "QVRegistry - Warnung: Existierender Registry-Key wurde nicht \xFC"
                   "berschrieben";
        default: return "QVRegistry - Fehler: kein g\xFCltiger Fehlercode";
    }
}

}  // namespace

// Works without initialisation, so the failure of Init itself can be turned into text.
int QVRegistry::GetError(int code, WyString& text) {
    text = ErrorText(code);
    return QVREG_OK;
}

int QVRegistry::GetError(int code, char* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return QVREG_BAD_ARGUMENTS;
    // A text longer than the buffer is cut without an error being reported.
    CopyCut(ErrorText(code), buffer, size);
    return QVREG_OK;
}

// ---------------------------------------------------------------------------
// Registry values

std::string QVRegistry::RegistryKeyPath(const char* key) const {
    // With base key "Acme\Tool\1.0\" and key "User" this gives "Software\Acme\Tool\1.0\User". An
    // empty key gives the base key with its trailing backslash.
    return std::string(kSoftwareKey) + '\\' + m_pszBaseKey + key;
}

// Allocates and initialises a security descriptor for WriteRegistryText. The caller owns the block
// and must release it with LocalFree.
void* QVRegistry::GetSecurityDescriptorWithNullDacl() {
    void* descriptor = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
    if (descriptor != nullptr && !InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        // LocalFree returns null on success, so one statement both releases the block and makes
        // the result null.
        descriptor = LocalFree(descriptor);
    }
    return descriptor;
}

// The default value of the key as text, up to its first zero byte.
int QVRegistry::ReadRegistryText(HKEY root, const char* key, std::string& text) const {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, RegistryKeyPath(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return QVREG_KEY_MISSING;
    }
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query has no buffer and only gets type and size. A key that exists without a
    // default value fails here and is reported as not readable, not as missing.
    LONG result = RegQueryValueExA(handle, "", nullptr, &type, nullptr, &size);
    std::string data;
    // Only text types are accepted, so a number or binary value is never returned as if it were
    // text.
    if (result == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
        result = ERROR_INVALID_DATA;
    }
    if (result == ERROR_SUCCESS) {
        data.resize(size);
        // If the value has grown since the first query, this call fails and the caller gets
        // QVREG_KEY_NOT_READABLE instead of a cut text.
        result = RegQueryValueExA(handle, "", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    }
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) return QVREG_KEY_NOT_READABLE;
    // Stored text may lack its terminating zero, as WriteRegistryText leaves it out, so the search
    // for one is bounded by the bytes actually read.
    text.assign(data.data(), strnlen(data.data(), std::min<std::size_t>(size, data.size())));
    return QVREG_OK;
}

// Sets the default value of the key, creating the key and the levels above it when they do not
// exist.
int QVRegistry::WriteRegistryText(HKEY root, const char* key, const char* value) {
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), GetSecurityDescriptorWithNullDacl(), FALSE};
    HKEY handle = nullptr;
    DWORD disposition = 0;
    const LONG created = RegCreateKeyExA(root, RegistryKeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_WRITE, &security, &handle, &disposition);
    // Released before the result is checked, so that both the success and the failure path free
    // it.
    LocalFree(security.lpSecurityDescriptor);
    if (created != ERROR_SUCCESS) return QVREG_KEY_NOT_CREATED;
    // Stored without its terminating zero.
    const LONG set = RegSetValueExA(handle, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                    static_cast<DWORD>(std::strlen(value)));
    RegCloseKey(handle);
    return set == ERROR_SUCCESS ? QVREG_OK : QVREG_KEY_NOT_WRITABLE;
}

// On failure the caller's value stays as it was. The key may itself contain backslashes, which is
// how the list functions address their entries.
int QVRegistry::ReadKeyFromRegistry(HKEY root, const char* key, WyString& value) {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    if (IsEmpty(key)) return QVREG_BAD_ARGUMENTS;
    std::string text;
    const int result = ReadRegistryText(root, key, text);
    if (result == QVREG_OK) value = WyString(text.data(), static_cast<int>(text.size()));
    return result;
}

int QVRegistry::ReadKeyFromRegistry(HKEY root, const char* key, char* buffer, DWORD size) {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    if (IsEmpty(key) || buffer == nullptr) return QVREG_BAD_ARGUMENTS;
    std::string text;
    const int result = ReadRegistryText(root, key, text);
    if (result != QVREG_OK) return result;
    // A text of 10 characters needs a size of 11. A size of 0 is turned away here too, before
    // CopyCut could subtract from it.
    if (text.size() >= size) return QVREG_BUFFER_TOO_SMALL;
    CopyCut(text, buffer, size);
    return QVREG_OK;
}

int QVRegistry::WriteKeyToRegistry(HKEY root, const char* key, const char* value, bool keepExisting) {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    if (IsEmpty(key) || value == nullptr) return QVREG_BAD_ARGUMENTS;
    std::string existing;
    // Only a readable text counts as existing, an empty one included. A key without a default
    // value, or with one of another type, is written despite keepExisting.
    if (keepExisting && ReadRegistryText(root, key, existing) == QVREG_OK) {
        return QVREG_KEPT_EXISTING;
    }
    return WriteRegistryText(root, key, value);
}

// ---------------------------------------------------------------------------
// Numbered lists

int QVRegistry::CheckListArguments(const char* section, const char* name) const {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    return IsEmpty(section) || IsEmpty(name) ? QVREG_BAD_ARGUMENTS : QVREG_OK;
}

int QVRegistry::ReadNthKeyFromRegistry(HKEY root, const char* section, const char* name, int n, WyString& value) {
    if (const int check = CheckListArguments(section, name)) return check;
    // Places count from 0. A negative one would produce a key name that the list functions never
    // write.
    if (n < 0) return QVREG_BAD_ARGUMENTS;
    return ReadKeyFromRegistry(root, ListEntryName(section, name, n).c_str(), value);
}

int QVRegistry::ReadNthKeyFromRegistry(HKEY root, const char* section, const char* name, int n, char* buffer,
                                       DWORD size) {
    if (const int check = CheckListArguments(section, name)) return check;
    if (n < 0) return QVREG_BAD_ARGUMENTS;
    return ReadKeyFromRegistry(root, ListEntryName(section, name, n).c_str(), buffer, size);
}

// Adds a value to a list unless it is already there. The list has no stored length: it ends at the
// first place that cannot be read.
int QVRegistry::WriteNthKeyToRegistry(HKEY root, const char* section, const char* name, const char* value) {
    if (const int check = CheckListArguments(section, name)) return check;
    if (value == nullptr) return QVREG_BAD_ARGUMENTS;
    int n = 0;
    // With places 0 and 1 in use the loop stops at n = 2, and the new value goes to "_0002".
    // Reaching an equal entry counts as success without writing.
    for (std::string entry; ReadRegistryText(root, ListEntryName(section, name, n).c_str(), entry) == QVREG_OK; ++n) {
        if (entry == value) return QVREG_OK;
    }
    return WriteRegistryText(root, ListEntryName(section, name, n).c_str(), value);
}

// Removes a value from a list and closes the gap, because a missing place would hide every entry
// behind it from the other list functions.
int QVRegistry::DeleteNthKeyFromRegistry(HKEY root, const char* section, const char* name, const char* value) {
    if (const int check = CheckListArguments(section, name)) return check;
    if (value == nullptr) return QVREG_BAD_ARGUMENTS;
    // False marks the end of the list. The entry then keeps its previous text, so the result must
    // be tested before the text is used.
    auto read = [&](int n, std::string& entry) {
        return ReadRegistryText(root, ListEntryName(section, name, n).c_str(), entry) == QVREG_OK;
    };

    std::string entry;
    int found = 0;
    while (read(found, entry) && entry != value) ++found;
    // The loop ends either on a match or at the end of the list; reading the place again tells the
    // two apart.
    if (!read(found, entry)) return QVREG_OK;  // not in the list

    // Move every later entry one place down; the last place then goes.
    int last = found;
    // Deleting B from A, B, C finds place 1, copies C from place 2 to place 1 and leaves last at
    // 2, the place to delete. Copying before deleting means that a failed write can leave an entry
    // twice but does not lose a later one.
    while (read(last + 1, entry)) {
        const int moved = WriteRegistryText(root, ListEntryName(section, name, last).c_str(), entry.c_str());
        if (moved != QVREG_OK) return moved;
        ++last;
    }
    const std::string lastKey = RegistryKeyPath(ListEntryName(section, name, last).c_str());
    if (DeleteKeyAndAllSubkeys(root, lastKey.c_str()) != ERROR_SUCCESS) {
        return QVREG_KEY_NOT_WRITABLE;
    }
    // When that was the last entry, the section key goes as well, and so do the keys above it that
    // are now empty.
    RemoveEmptyKeys(root, RegistryKeyPath(section));
    return QVREG_OK;
}

// ---------------------------------------------------------------------------
// Settings folder registration and removal

int QVRegistry::RegisterPath(const char* path) {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    if (IsEmpty(path)) return QVREG_BAD_ARGUMENTS;
    // Drops the cached file name so that the next setting is looked up in the newly registered
    // folder.
    m_pszIniFile.clear();
    return WriteRegistryText(HKEY_LOCAL_MACHINE, kIniFilePath, path);
}

// Tells whether a settings folder is registered, even if the registered text is empty. The answer
// goes to the pointer, while the return value only reports wrong use.
int QVRegistry::QueryRegistered(int* registered) {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    if (registered == nullptr) return QVREG_BAD_ARGUMENTS;
    std::string folder;
    *registered = ReadRegistryText(HKEY_LOCAL_MACHINE, kIniFilePath, folder) == QVREG_OK ? 1 : 0;
    return QVREG_OK;
}

// Deletes the product's keys for the machine and for each loaded user profile, including
// "LastUser" and "User", so user numbering starts afresh. Single deletions may fail, for instance
// because a key does not exist, without affecting the result. The ini file is not touched.
int QVRegistry::RemoveAllEntriesFromRegistry() {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    std::string base = RegistryKeyPath("");
    base.pop_back();  // the base key's trailing backslash

    DeleteKeyAndAllSubkeys(HKEY_LOCAL_MACHINE, base.c_str());
    // Starts at the parent, since the base key itself has just been deleted. With a single-part
    // base key the parent is "Software", where RemoveEmptyKeys returns at once.
    RemoveEmptyKeys(HKEY_LOCAL_MACHINE, base.substr(0, base.rfind('\\')));

    char hive[256];
    for (DWORD i = 0;; ++i) {
        // The call replaces the size with the length of the name, so it has to be reset in each
        // round.
        DWORD size = sizeof hive;
        if (RegEnumKeyExA(HKEY_USERS, i, hive, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        // HKEY_USERS holds one subkey per loaded profile, and the base path is repeated below
        // each. Deleting inside a profile does not shift the enumeration, which runs over the
        // profiles themselves.
        DeleteKeyAndAllSubkeys(HKEY_USERS, (std::string(hive) + '\\' + base).c_str());
    }
    return QVREG_OK;
}

// ---------------------------------------------------------------------------
// Settings in the ini file

int QVRegistry::CheckNames(const char* section, const char* key) const {
    if (!m_bInitialized) return QVREG_NOT_INITIALIZED;
    return IsEmpty(section) || IsEmpty(key) ? QVREG_BAD_ARGUMENTS : QVREG_OK;
}

// Returns the current user's prefix for ini keys, such as "User0007", and assigns a number at
// first use. Even reading a user setting can therefore write to the registry, and fail if that is
// not permitted.
int QVRegistry::UserIdent(std::string& ident) {
    // A number read from the registry; 0 when there is none, -1 when it is
    // beyond the numbers an int holds.
    auto readNumber = [this](HKEY root, const char* key) {
        std::string text;
        if (ReadRegistryText(root, key, text) != QVREG_OK) return 0;
        int number = 0;
        const char* end = text.data() + text.size();
        const auto parsed = std::from_chars(text.data(), end, number);
        // An out-of-range parse leaves the number at 0, so this case must be caught before the
        // general error test. A value too far below zero is treated as no number.
        if (parsed.ec == std::errc::result_out_of_range && parsed.ptr == end && text[0] != '-') return -1;
        if (parsed.ec != std::errc() || parsed.ptr != end) return 0;
        return number > 0 ? number : 0;
    };

    int number = readNumber(HKEY_CURRENT_USER, kUser);
    if (number <= 0) {
        // Read, count up and write "LastUser" as one step, so that no two
        // processes hand out the same number; look at "User" again inside,
        // since another process of this user may just have been given one.
        SettingsLock lock;
        // Without the lock no number is handed out, since another process could be taking the same
        // one.
        if (!lock.Held()) return QVREG_KEY_NOT_WRITABLE;
        number = readNumber(HKEY_CURRENT_USER, kUser);
        if (number <= 0) {
            // Every number up to the largest int has been handed out: there
            // is no next one, and starting again at 1 would share numbers.
            const int last = readNumber(HKEY_LOCAL_MACHINE, kLastUser);
            if (last < 0 || last == std::numeric_limits<int>::max()) return QVREG_CONVERSION;
            number = last + 1;
            char text[16];
            std::snprintf(text, sizeof text, "%.4d", number);
            // The counter is written before the user's own number. If the second write fails, a
            // number is skipped; in the reverse order it could be given to another user.
            int result = WriteRegistryText(HKEY_LOCAL_MACHINE, kLastUser, text);
            if (result == QVREG_OK) result = WriteRegistryText(HKEY_CURRENT_USER, kUser, text);
            if (result != QVREG_OK) return result;
        }
    }
    char text[32];
    // Pads to at least four digits, so 7 gives "User0007" and 12345 gives "User12345".
    std::snprintf(text, sizeof text, "User%.4d", number);
    ident = text;
    return QVREG_OK;
}

// Turns a section and key into the names used in the ini file. At machine level they become
// "Prefix_#_Section" and the plain key; at user level the key is preceded by the user's ident, so
// all users share one section. Success also means that m_pszIniFile is filled, which the callers
// rely on.
int QVRegistry::SettingName(Level level, const char* section, const char* key, std::string& iniSection,
                            std::string& iniKey) {
    SettingsFile();  // may change the section prefix
    iniSection = m_pszSectionPrefix + kNameSeparator + section;
    iniKey = key;
    if (level == Level::User) {
        std::string ident;
        if (const int result = UserIdent(ident)) return result;
        iniKey = ident + kNameSeparator + key;
    }
    return QVREG_OK;
}

int QVRegistry::WriteSetting(Level level, const char* section, const char* key, const char* value) {
    if (const int check = CheckNames(section, key)) return check;
    // An empty user setting could not be told from a missing one when read, and a null would
    // delete the entry. At machine level both are passed on, so a null value removes the key
    // there.
    if (level == Level::User && IsEmpty(value)) return QVREG_BAD_ARGUMENTS;
    std::string iniSection, iniKey;
    if (const int result = SettingName(level, section, key, iniSection, iniKey)) return result;
    return WritePrivateProfileStringA(iniSection.c_str(), iniKey.c_str(), value, m_pszIniFile.c_str())
               ? QVREG_OK
               : QVREG_INI_NOT_WRITABLE;
}

// Reads the complete text whatever its length. A missing entry and an empty one give the same
// result, QVREG_INI_NOT_READABLE.
int QVRegistry::ReadSetting(Level level, const char* section, const char* key, std::string& text) {
    if (const int check = CheckNames(section, key)) return check;
    std::string iniSection, iniKey;
    if (const int result = SettingName(level, section, key, iniSection, iniKey)) return result;
    std::vector<char> buffer(kFirstReadSize);
    DWORD length = 0;
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        length =
            GetPrivateProfileStringA(iniSection.c_str(), iniKey.c_str(), "", buffer.data(), size, m_pszIniFile.c_str());
        // A cut value returns size - 1, so that length is never trusted: 126 characters are
        // accepted from the first buffer of 128, while 127 lead to a second read with 256.
        if (length < size - 1) break;
        buffer.resize(buffer.size() * 2);
    }
    text.assign(buffer.data(), length);
    return text.empty() ? QVREG_INI_NOT_READABLE : QVREG_OK;
}

int QVRegistry::ReadSetting(Level level, const char* section, const char* key, WyString& value) {
    std::string text;
    const int result = ReadSetting(level, section, key, text);
    // A missing setting empties the value, while any other error leaves it unchanged.
    if (result == QVREG_OK || result == QVREG_INI_NOT_READABLE) {
        value = WyString(text.data(), static_cast<int>(text.size()));
    }
    return result;
}

// Reads straight into the caller's buffer. A value that does not fit is cut and still reported as
// QVREG_OK; the WyString overload returns it whole.
int QVRegistry::ReadSetting(Level level, const char* section, const char* key, char* buffer, DWORD size) {
    if (const int check = CheckNames(section, key)) return check;
    if (buffer == nullptr || size == 0) return QVREG_BAD_ARGUMENTS;
    std::string iniSection, iniKey;
    if (const int result = SettingName(level, section, key, iniSection, iniKey)) return result;
    GetPrivateProfileStringA(iniSection.c_str(), iniKey.c_str(), "", buffer, size, m_pszIniFile.c_str());
    return buffer[0] == '\0' ? QVREG_INI_NOT_READABLE : QVREG_OK;
}

// Any failure, a missing initialisation included, yields the default, so the result is always
// QVREG_OK.
int QVRegistry::ReadSettingOr(Level level, const char* section, const char* key, const char* defaultValue,
                              WyString& value) {
    if (ReadSetting(level, section, key, value) != QVREG_OK) value = defaultValue ? defaultValue : "";
    return QVREG_OK;
}

int QVRegistry::ReadSettingOr(Level level, const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size) {
    if (buffer == nullptr || size == 0) return QVREG_BAD_ARGUMENTS;
    if (ReadSetting(level, section, key, buffer, size) == QVREG_OK) return QVREG_OK;
    // Reached for any read failure. A default that does not fit is still copied as far as
    // possible, but is reported as QVREG_DEFAULT_TOO_LONG.
    return CopyCut(defaultValue ? defaultValue : "", buffer, size) ? QVREG_OK : QVREG_DEFAULT_TOO_LONG;
}

// The type argument selects the FormatValue overload. The member templates can be defined here
// because the wrappers below instantiate them for bool, int and double.
template <class T>
int QVRegistry::WriteTyped(Level level, const char* section, const char* key, T value) {
    return WriteSetting(level, section, key, FormatValue(value).c_str());
}

template <class T>
int QVRegistry::ReadTyped(Level level, const char* section, const char* key, T* value) {
    // Checked before the pointer so that an uninitialised object is reported as such even when the
    // pointer is null as well.
    if (const int check = CheckNames(section, key)) return check;
    if (value == nullptr) return QVREG_BAD_ARGUMENTS;
    std::string text;
    if (const int result = ReadSetting(level, section, key, text)) return result;
    // Parsing goes into a local, so the caller's variable changes only on success. Reading "1.5"
    // as an int ends in QVREG_CONVERSION.
    T parsed{};
    if (!ParseValue(text, parsed)) return QVREG_CONVERSION;
    *value = parsed;
    return QVREG_OK;
}

// A null pointer is the only error; a missing or malformed setting silently becomes the default.
template <class T>
int QVRegistry::ReadTypedOr(Level level, const char* section, const char* key, T defaultValue, T* value) {
    if (value == nullptr) return QVREG_BAD_ARGUMENTS;
    if (ReadTyped(level, section, key, value) != QVREG_OK) *value = defaultValue;
    return QVREG_OK;
}

// ---------------------------------------------------------------------------
// Paths: a text setting that is not empty ends with a separator.

namespace {

// An empty path stays empty, since a lone backslash would name the root of the drive.
void EndWithSeparator(WyString& path) {
    if (!path.IsEmpty() && !IsPathSeparator(path[path.GetLength() - 1])) path += '\\';
}

int EndWithSeparator(char* buffer, DWORD size) {
    const std::size_t length = std::strlen(buffer);
    if (length == 0 || IsPathSeparator(buffer[length - 1])) return QVREG_OK;
    // Room is needed for the separator and the terminating zero: "C:\Data" has 7 characters and
    // needs a size of 9. If it does not fit, the text stays as it is, without a separator.
    if (length + 2 > size) return QVREG_PATH_TOO_LONG;
    buffer[length] = '\\';
    buffer[length + 1] = '\0';
    return QVREG_OK;
}

}  // namespace

int QVRegistry::ReadPath(Level level, const char* section, const char* key, WyString& value) {
    const int result = ReadSetting(level, section, key, value);
    if (result == QVREG_OK) EndWithSeparator(value);
    return result;
}

// A path that ReadSetting had to cut fills the buffer, so it is reported as QVREG_PATH_TOO_LONG
// here unless the cut happens to fall behind a separator.
int QVRegistry::ReadPath(Level level, const char* section, const char* key, char* buffer, DWORD size) {
    const int result = ReadSetting(level, section, key, buffer, size);
    return result == QVREG_OK ? EndWithSeparator(buffer, size) : result;
}

int QVRegistry::ReadPathOr(Level level, const char* section, const char* key, const char* defaultValue,
                           WyString& value) {
    const int result = ReadSettingOr(level, section, key, defaultValue, value);
    // The default goes through this as well, so "C:\Data" comes back as "C:\Data\".
    EndWithSeparator(value);
    return result;
}

int QVRegistry::ReadPathOr(Level level, const char* section, const char* key, const char* defaultValue, char* buffer,
                           DWORD size) {
    const int result = ReadSettingOr(level, section, key, defaultValue, buffer, size);
    // In this case the buffer may be null or have no room, so it must not be searched for its end.
    // After any other result it holds a terminated text.
    if (result == QVREG_BAD_ARGUMENTS) return result;
    const int separator = EndWithSeparator(buffer, size);
    // A missing separator outweighs a cut default. QVREG_DEFAULT_TOO_LONG gets through only when
    // the cut text already ends in a separator.
    return separator != QVREG_OK ? separator : result;
}

// ---------------------------------------------------------------------------
// The interface operations of both levels

int QVRegistry::SetUserKey(const char* s, const char* k, bool v) { return WriteTyped(Level::User, s, k, v); }
int QVRegistry::SetUserKey(const char* s, const char* k, double v) { return WriteTyped(Level::User, s, k, v); }
int QVRegistry::SetUserKey(const char* s, const char* k, int v) { return WriteTyped(Level::User, s, k, v); }
// Text is stored unformatted. A null or empty text is refused at this level.
int QVRegistry::SetUserKey(const char* s, const char* k, const char* v) { return WriteSetting(Level::User, s, k, v); }

// The forms with a default accept a null pointer as their only error. For a bool, any stored text
// other than "true" or "false" gives the default.
int QVRegistry::GetUserKey(const char* s, const char* k, bool d, bool* v) {
    return ReadTypedOr(Level::User, s, k, d, v);
}
int QVRegistry::GetUserKey(const char* s, const char* k, double d, double* v) {
    return ReadTypedOr(Level::User, s, k, d, v);
}
int QVRegistry::GetUserKey(const char* s, const char* k, int d, int* v) { return ReadTypedOr(Level::User, s, k, d, v); }
int QVRegistry::GetUserKey(const char* s, const char* k, const char* d, WyString& v) {
    return ReadSettingOr(Level::User, s, k, d, v);
}
int QVRegistry::GetUserKey(const char* s, const char* k, const char* d, char* b, DWORD n) {
    return ReadSettingOr(Level::User, s, k, d, b, n);
}

// The forms without a default tell a missing setting (QVREG_INI_NOT_READABLE) from a malformed one
// (QVREG_CONVERSION) and leave the output unchanged in both cases.
int QVRegistry::GetUserKey(const char* s, const char* k, bool* v) { return ReadTyped(Level::User, s, k, v); }
int QVRegistry::GetUserKey(const char* s, const char* k, double* v) { return ReadTyped(Level::User, s, k, v); }
int QVRegistry::GetUserKey(const char* s, const char* k, int* v) { return ReadTyped(Level::User, s, k, v); }
int QVRegistry::GetUserKey(const char* s, const char* k, WyString& v) { return ReadSetting(Level::User, s, k, v); }
int QVRegistry::GetUserKey(const char* s, const char* k, char* b, DWORD n) {
    return ReadSetting(Level::User, s, k, b, n);
}

int QVRegistry::GetUserPath(const char* s, const char* k, const char* d, WyString& v) {
    return ReadPathOr(Level::User, s, k, d, v);
}
int QVRegistry::GetUserPath(const char* s, const char* k, const char* d, char* b, DWORD n) {
    return ReadPathOr(Level::User, s, k, d, b, n);
}
int QVRegistry::GetUserPath(const char* s, const char* k, WyString& v) { return ReadPath(Level::User, s, k, v); }
int QVRegistry::GetUserPath(const char* s, const char* k, char* b, DWORD n) {
    return ReadPath(Level::User, s, k, b, n);
}

int QVRegistry::SetMachineKey(const char* s, const char* k, bool v) { return WriteTyped(Level::Machine, s, k, v); }
int QVRegistry::SetMachineKey(const char* s, const char* k, double v) { return WriteTyped(Level::Machine, s, k, v); }
int QVRegistry::SetMachineKey(const char* s, const char* k, int v) { return WriteTyped(Level::Machine, s, k, v); }
// Unlike the user-level form, this one accepts null, which deletes the entry, and an empty text,
// which later reads as missing.
int QVRegistry::SetMachineKey(const char* s, const char* k, const char* v) {
    return WriteSetting(Level::Machine, s, k, v);
}

// Machine-level reads need no user number, so they do not touch "User" or "LastUser" in the
// registry.
int QVRegistry::GetMachineKey(const char* s, const char* k, bool d, bool* v) {
    return ReadTypedOr(Level::Machine, s, k, d, v);
}
int QVRegistry::GetMachineKey(const char* s, const char* k, double d, double* v) {
    return ReadTypedOr(Level::Machine, s, k, d, v);
}
int QVRegistry::GetMachineKey(const char* s, const char* k, int d, int* v) {
    return ReadTypedOr(Level::Machine, s, k, d, v);
}
int QVRegistry::GetMachineKey(const char* s, const char* k, const char* d, WyString& v) {
    return ReadSettingOr(Level::Machine, s, k, d, v);
}
int QVRegistry::GetMachineKey(const char* s, const char* k, const char* d, char* b, DWORD n) {
    return ReadSettingOr(Level::Machine, s, k, d, b, n);
}

int QVRegistry::GetMachineKey(const char* s, const char* k, bool* v) { return ReadTyped(Level::Machine, s, k, v); }
int QVRegistry::GetMachineKey(const char* s, const char* k, double* v) { return ReadTyped(Level::Machine, s, k, v); }
int QVRegistry::GetMachineKey(const char* s, const char* k, int* v) { return ReadTyped(Level::Machine, s, k, v); }
int QVRegistry::GetMachineKey(const char* s, const char* k, WyString& v) {
    return ReadSetting(Level::Machine, s, k, v);
}
int QVRegistry::GetMachineKey(const char* s, const char* k, char* b, DWORD n) {
    return ReadSetting(Level::Machine, s, k, b, n);
}

// The path forms differ from GetMachineKey only in the separator added to a non-empty result; the
// stored text itself is not changed.
int QVRegistry::GetMachinePath(const char* s, const char* k, const char* d, WyString& v) {
    return ReadPathOr(Level::Machine, s, k, d, v);
}
int QVRegistry::GetMachinePath(const char* s, const char* k, const char* d, char* b, DWORD n) {
    return ReadPathOr(Level::Machine, s, k, d, b, n);
}
int QVRegistry::GetMachinePath(const char* s, const char* k, WyString& v) { return ReadPath(Level::Machine, s, k, v); }
int QVRegistry::GetMachinePath(const char* s, const char* k, char* b, DWORD n) {
    return ReadPath(Level::Machine, s, k, b, n);
}
