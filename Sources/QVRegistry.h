#pragma once
// Settings of every deliverable.
//
// A settings object is bound to a product identity (company, product,
// version, short id), normally read from the identification file "Ozmar.inf"
// beside the program.  Machine and user settings are entries of one ini file
// ("Velmoor.ini" in the folder registered as "IniFilePath", else the
// program's folder): a setting (section s, key k) lives in the ini section
// <prefix>_#_<s>; a machine setting under the key k, a user setting under
// User<nnnn>_#_k, where nnnn is the user's number.  The registry keeps only
// bookkeeping: "IniFilePath", the user numbering ("LastUser", "User") and
// numbered lists.  A registry value with the name k is the default value of
// the key Software\<company>\<product>\<version>\k.
//
// Every operation answers 0 or one of the negative status codes below, whose
// texts GetError gives (German, Windows-1252).  Nothing throws.  The
// operations are reached through the interfaces QVIRegistry (and
// QVIRegistryMFC for MFC strings).
#include <string>

#include "Platform/win32/WinTypes.h"
#include "Sources/WyObject.h"
#include "Sources/WyString.h"

// Status codes of the settings operations.
enum : int {
    QVREG_OK = 0,
    QVREG_BUFFER_TOO_SMALL = -1,      // a registry value does not fit the buffer
    QVREG_KEY_NOT_READABLE = -2,
    QVREG_KEY_MISSING = -3,
    QVREG_KEY_NOT_WRITABLE = -4,
    QVREG_KEY_NOT_CREATED = -5,
    QVREG_BAD_ARGUMENTS = -6,
    QVREG_INI_NOT_WRITABLE = -7,
    QVREG_INI_NOT_READABLE = -8,      // also: a setting that is missing or empty
    QVREG_PATH_TOO_LONG = -9,         // a path does not fit the buffer
    QVREG_NOT_INITIALIZED = -10,
    QVREG_CONVERSION = -11,
    QVREG_DEFAULT_TOO_LONG = -12,
    QVREG_KEPT_EXISTING = -13,        // warning: an existing value was kept
};

class QVIRegistry : public virtual IWyObject {
public:
    // Binds the object to a product identity.  A null ini name means the
    // short id.  An ini name containing ".ini" names the settings file and
    // the short id becomes the section prefix; any other ini name is the
    // section prefix.
    virtual int Init(const char* company, const char* product, const char* version,
                     const char* shortId, const char* iniName) = 0;
    // Init with the identity of a section of "Ozmar.inf".
    virtual int InitFromFile(const char* section, const char* iniName) = 0;
    virtual int GetError(int code, WyString& text) = 0;
    virtual int GetError(int code, char* buffer, DWORD size) = 0;
    virtual int FlushIniFile() = 0;

    // Registry values below Software\<base key> of a root key.
    virtual int ReadKeyFromRegistry(HKEY root, const char* key, WyString& value) = 0;
    virtual int ReadKeyFromRegistry(HKEY root, const char* key, char* buffer, DWORD size) = 0;
    virtual int WriteKeyToRegistry(HKEY root, const char* key, const char* value,
                                   bool keepExisting) = 0;

    // Numbered lists: entry n of name m in section s is the value
    // s\m_<nnnn> (n from 0, without gaps).
    virtual int ReadNthKeyFromRegistry(HKEY root, const char* section, const char* name, int n,
                                       WyString& value) = 0;
    virtual int ReadNthKeyFromRegistry(HKEY root, const char* section, const char* name, int n,
                                       char* buffer, DWORD size) = 0;
    virtual int WriteNthKeyToRegistry(HKEY root, const char* section, const char* name,
                                      const char* value) = 0;
    virtual int DeleteNthKeyFromRegistry(HKEY root, const char* section, const char* name,
                                         const char* value) = 0;

    virtual int RegisterPath(const char* path) = 0;
    virtual int QueryRegistered(int* registered) = 0;
    virtual int RemoveAllEntriesFromRegistry() = 0;

    virtual int SetUserKey(const char* section, const char* key, bool value) = 0;
    virtual int SetUserKey(const char* section, const char* key, double value) = 0;
    virtual int SetUserKey(const char* section, const char* key, int value) = 0;
    virtual int SetUserKey(const char* section, const char* key, const char* value) = 0;

    // With a default: the default replaces a value that cannot be read; the
    // answer is 0 (the text form into a buffer: -12 when the default was cut).
    virtual int GetUserKey(const char* section, const char* key, bool defaultValue,
                           bool* value) = 0;
    virtual int GetUserKey(const char* section, const char* key, double defaultValue,
                           double* value) = 0;
    virtual int GetUserKey(const char* section, const char* key, int defaultValue,
                           int* value) = 0;
    virtual int GetUserKey(const char* section, const char* key, const char* defaultValue,
                           WyString& value) = 0;
    virtual int GetUserKey(const char* section, const char* key, const char* defaultValue,
                           char* buffer, DWORD size) = 0;

    virtual int GetUserKey(const char* section, const char* key, bool* value) = 0;
    virtual int GetUserKey(const char* section, const char* key, double* value) = 0;
    virtual int GetUserKey(const char* section, const char* key, int* value) = 0;
    virtual int GetUserKey(const char* section, const char* key, WyString& value) = 0;
    virtual int GetUserKey(const char* section, const char* key, char* buffer, DWORD size) = 0;

    // A text setting that ends with a path separator when it is not empty.
    virtual int GetUserPath(const char* section, const char* key, const char* defaultValue,
                            WyString& value) = 0;
    virtual int GetUserPath(const char* section, const char* key, const char* defaultValue,
                            char* buffer, DWORD size) = 0;
    virtual int GetUserPath(const char* section, const char* key, WyString& value) = 0;
    virtual int GetUserPath(const char* section, const char* key, char* buffer, DWORD size) = 0;

    // A null text value deletes the machine setting.
    virtual int SetMachineKey(const char* section, const char* key, bool value) = 0;
    virtual int SetMachineKey(const char* section, const char* key, double value) = 0;
    virtual int SetMachineKey(const char* section, const char* key, int value) = 0;
    virtual int SetMachineKey(const char* section, const char* key, const char* value) = 0;

    virtual int GetMachineKey(const char* section, const char* key, bool defaultValue,
                              bool* value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, double defaultValue,
                              double* value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, int defaultValue,
                              int* value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, const char* defaultValue,
                              WyString& value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size) = 0;

    virtual int GetMachineKey(const char* section, const char* key, bool* value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, double* value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, int* value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, WyString& value) = 0;
    virtual int GetMachineKey(const char* section, const char* key, char* buffer,
                              DWORD size) = 0;

    virtual int GetMachinePath(const char* section, const char* key, const char* defaultValue,
                               WyString& value) = 0;
    virtual int GetMachinePath(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size) = 0;
    virtual int GetMachinePath(const char* section, const char* key, WyString& value) = 0;
    virtual int GetMachinePath(const char* section, const char* key, char* buffer,
                               DWORD size) = 0;
};

class QVRegistry : public virtual QVIRegistry {
public:
    QVRegistry() = default;
    // Runs InitFromFile(section, iniName); the object stays uninitialised
    // when that fails.
    QVRegistry(const char* section, const char* iniName);
    ~QVRegistry() override = default;

    QVRegistry(const QVRegistry&) = default;
    QVRegistry& operator=(const QVRegistry&) = default;

    void* GetThisObject() override { return this; }
    const char* GetWyClassName() const override { return "QVRegistry"; }

    // The settings folder ("IniFilePath", else the program's folder) with a
    // trailing separator.  -10 before Init; -6 for a null buffer; -9 when the
    // folder does not fit the buffer.
    int GetIniPath(char* buffer, DWORD size);
    int GetIniPath(WyString& path);

    // A new owner-only security descriptor for registry keys, to be freed
    // with LocalFree; null when it cannot be made.
    static void* GetSecurityDescriptorWithNullDacl();

protected:
    int Init(const char* company, const char* product, const char* version, const char* shortId,
             const char* iniName) override;
    int InitFromFile(const char* section, const char* iniName) override;
    int GetError(int code, WyString& text) override;
    int GetError(int code, char* buffer, DWORD size) override;
    int FlushIniFile() override;

    int ReadKeyFromRegistry(HKEY root, const char* key, WyString& value) override;
    int ReadKeyFromRegistry(HKEY root, const char* key, char* buffer, DWORD size) override;
    int WriteKeyToRegistry(HKEY root, const char* key, const char* value,
                           bool keepExisting) override;

    int ReadNthKeyFromRegistry(HKEY root, const char* section, const char* name, int n,
                               WyString& value) override;
    int ReadNthKeyFromRegistry(HKEY root, const char* section, const char* name, int n,
                               char* buffer, DWORD size) override;
    int WriteNthKeyToRegistry(HKEY root, const char* section, const char* name,
                              const char* value) override;
    int DeleteNthKeyFromRegistry(HKEY root, const char* section, const char* name,
                                 const char* value) override;

    int RegisterPath(const char* path) override;
    int QueryRegistered(int* registered) override;
    int RemoveAllEntriesFromRegistry() override;

    int SetUserKey(const char* section, const char* key, bool value) override;
    int SetUserKey(const char* section, const char* key, double value) override;
    int SetUserKey(const char* section, const char* key, int value) override;
    int SetUserKey(const char* section, const char* key, const char* value) override;

    int GetUserKey(const char* section, const char* key, bool defaultValue, bool* value) override;
    int GetUserKey(const char* section, const char* key, double defaultValue,
                   double* value) override;
    int GetUserKey(const char* section, const char* key, int defaultValue, int* value) override;
    int GetUserKey(const char* section, const char* key, const char* defaultValue,
                   WyString& value) override;
    int GetUserKey(const char* section, const char* key, const char* defaultValue, char* buffer,
                   DWORD size) override;

    int GetUserKey(const char* section, const char* key, bool* value) override;
    int GetUserKey(const char* section, const char* key, double* value) override;
    int GetUserKey(const char* section, const char* key, int* value) override;
    int GetUserKey(const char* section, const char* key, WyString& value) override;
    int GetUserKey(const char* section, const char* key, char* buffer, DWORD size) override;

    int GetUserPath(const char* section, const char* key, const char* defaultValue,
                    WyString& value) override;
    int GetUserPath(const char* section, const char* key, const char* defaultValue, char* buffer,
                    DWORD size) override;
    int GetUserPath(const char* section, const char* key, WyString& value) override;
    int GetUserPath(const char* section, const char* key, char* buffer, DWORD size) override;

    int SetMachineKey(const char* section, const char* key, bool value) override;
    int SetMachineKey(const char* section, const char* key, double value) override;
    int SetMachineKey(const char* section, const char* key, int value) override;
    int SetMachineKey(const char* section, const char* key, const char* value) override;

    int GetMachineKey(const char* section, const char* key, bool defaultValue,
                      bool* value) override;
    int GetMachineKey(const char* section, const char* key, double defaultValue,
                      double* value) override;
    int GetMachineKey(const char* section, const char* key, int defaultValue,
                      int* value) override;
    int GetMachineKey(const char* section, const char* key, const char* defaultValue,
                      WyString& value) override;
    int GetMachineKey(const char* section, const char* key, const char* defaultValue,
                      char* buffer, DWORD size) override;

    int GetMachineKey(const char* section, const char* key, bool* value) override;
    int GetMachineKey(const char* section, const char* key, double* value) override;
    int GetMachineKey(const char* section, const char* key, int* value) override;
    int GetMachineKey(const char* section, const char* key, WyString& value) override;
    int GetMachineKey(const char* section, const char* key, char* buffer, DWORD size) override;

    int GetMachinePath(const char* section, const char* key, const char* defaultValue,
                       WyString& value) override;
    int GetMachinePath(const char* section, const char* key, const char* defaultValue,
                       char* buffer, DWORD size) override;
    int GetMachinePath(const char* section, const char* key, WyString& value) override;
    int GetMachinePath(const char* section, const char* key, char* buffer, DWORD size) override;

private:
    // Machine settings use the key as given; user settings prefix it with the
    // user ident.
    enum class Level { Machine, User };

    int CheckNames(const char* section, const char* key) const;
    int CheckListArguments(const char* section, const char* name) const;
    std::string RegistryKeyPath(const char* key) const;
    int ReadRegistryText(HKEY root, const char* key, std::string& text) const;
    int WriteRegistryText(HKEY root, const char* key, const char* value);
    std::string SettingsFolder() const;
    const std::string& SettingsFile();
    int UserIdent(std::string& ident);
    int SettingName(Level level, const char* section, const char* key, std::string& iniSection,
                    std::string& iniKey);

    int WriteSetting(Level level, const char* section, const char* key, const char* value);
    int ReadSetting(Level level, const char* section, const char* key, std::string& text);
    int ReadSetting(Level level, const char* section, const char* key, WyString& value);
    int ReadSetting(Level level, const char* section, const char* key, char* buffer, DWORD size);
    int ReadSettingOr(Level level, const char* section, const char* key,
                      const char* defaultValue, WyString& value);
    int ReadSettingOr(Level level, const char* section, const char* key,
                      const char* defaultValue, char* buffer, DWORD size);
    int ReadPath(Level level, const char* section, const char* key, WyString& value);
    int ReadPath(Level level, const char* section, const char* key, char* buffer, DWORD size);
    int ReadPathOr(Level level, const char* section, const char* key, const char* defaultValue,
                   WyString& value);
    int ReadPathOr(Level level, const char* section, const char* key, const char* defaultValue,
                   char* buffer, DWORD size);

    template <class T>
    int WriteTyped(Level level, const char* section, const char* key, T value);
    template <class T>
    int ReadTyped(Level level, const char* section, const char* key, T* value);
    template <class T>
    int ReadTypedOr(Level level, const char* section, const char* key, T defaultValue, T* value);

    std::string m_pszCompany;
    std::string m_pszProduct;
    std::string m_pszVersion;
    std::string m_pszShortId;
    std::string m_pszSectionPrefix;
    std::string m_pszIniFile;
    std::string m_pszBaseKey;
    bool m_bInitialized = false;
};
