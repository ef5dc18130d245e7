#pragma once
// The registry: a tree of keys with named, typed values, kept in files.
//
// HKEY_LOCAL_MACHINE is the machine store, the file named by the environment
// variable OZMAR_MACHINE_REGISTRY (default /var/lib/ozmar/registry);
// HKEY_CURRENT_USER is the user store, OZMAR_USER_REGISTRY (default
// $XDG_CONFIG_HOME/ozmar/registry, else ~/.config/ozmar/registry).  The
// variables are read whenever a key is opened.  HKEY_USERS has one subkey per
// user hive this account can reach, which is only its own: named by the
// account's numeric uid ("1000"), it is the user store.
//
// Key names are case-insensitive and keep the case they were created with;
// the default value of a key has the empty name.  Subkeys enumerate in
// case-insensitive name order, values in the order they were first set.
// Several processes share a store: every change is a read-modify-write under
// a lock, written to a temporary file that replaces the store, so readers
// always see a whole store.  A process parses a store once per change of its
// file and answers from the parsed tree until the file changes again, by
// whatever process.  The machine store is created with mode 0644 and
// the user store with 0600; a security descriptor never widens that.  A store
// that cannot be parsed is left as it is and every operation on it answers
// ERROR_BADDB.
#include "Platform/kernel/Error.h"
#include "Platform/kernel/Handle.h"
#include "Platform/time/Time.h"
#include "Platform/win32/WinTypes.h"

typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;

// HKEY_CLASSES_ROOT is a view of both stores: the user store's
// "Software\Classes" over the machine store's.  A key is there when it is in
// either; values come from the user's key first; subkeys are listed once.
// Changes go to the machine store when it can be written, else to the
// user's; a deleted key goes from both.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000000u))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000001u))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000002u))))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000003u))))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0x0000u
#define REG_OPTION_VOLATILE 0x0001u
#define REG_CREATED_NEW_KEY 0x0001u
#define REG_OPENED_EXISTING_KEY 0x0002u

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u

// Every function answers ERROR_SUCCESS or a Windows error: ERROR_FILE_NOT_FOUND
// (no such key or value), ERROR_ACCESS_DENIED (the handle lacks the access,
// the store cannot be written, or the key has subkeys), ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER, ERROR_BAD_PATHNAME (an empty component in a path),
// ERROR_MORE_DATA (a buffer is too small; the size needed is given back),
// ERROR_NO_MORE_ITEMS (enumeration past the end), ERROR_KEY_DELETED (the
// handle's key was deleted) or ERROR_BADDB (a damaged store).

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result);

// A volatile key is kept like a non-volatile one.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM desired,
                     SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);

LONG RegCloseKey(HKEY key);

// Data is given back exactly as it was set (a string value holds its
// terminating zero only when the writer included it).  A null data pointer
// with a size pointer asks for the size only.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);

LONG RegDeleteValueA(HKEY key, const char* valueName);

// Deletes an empty key (ERROR_ACCESS_DENIED while it has subkeys); an empty
// subKey deletes the key of the handle itself.
LONG RegDeleteKeyA(HKEY key, const char* subKey);

// nameSize: in, the buffer's size in characters with the terminator; out, the
// name's length without it.  Last-write times are reported as zero.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* keyClass,
                   DWORD* classSize, FILETIME* lastWriteTime);

LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* dataSize);

// Keys have no class (empty) and no security descriptor (size 0).
LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                      DWORD* maxValueLength, DWORD* securityDescriptorSize, FILETIME* lastWriteTime);

namespace platform {

// How many times this process has parsed the text of a store, for
// diagnostics: once per change of a store file, not once per call.
unsigned RegistryStoreParses();

}  // namespace platform
