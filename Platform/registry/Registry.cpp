#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryStores.h"

// Store file format (text, one item per line, "\n" line ends):
//
//   OZMAR-REGISTRY 1
//   [Software]
//   [Software\Ozmar\Viewer]
//   @ sz C:\Data
//   LastUser sz 0002
//   Count dword 42
//   Blob binary %01%02AB
//
// The first line names the format.  "[path]" starts a key, given by its full
// path from the store's root ("[]" is the root itself); every key is listed,
// parents before children.  The lines after it are the key's values: name,
// type, data, separated by one blank.  "@" is the default value (empty name).
// Types are sz, expand_sz, binary, dword (data in decimal; exactly 4 bytes)
// and tN for any other type number N (or a dword of another length).  Names,
// key components and data are bytes in which '%', controls, bytes from 0x7F
// on, and (in names and components) blanks, '@', '[', ']' and '\' are written
// as %XX; data keeps inner blanks.  Anything else makes the store damaged.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/fs/NativeFile.h"
#include "Platform/registry/LockedFile.h"
#include "Platform/text/Cp1252.h"

namespace {

constexpr std::string_view kHeader = "OZMAR-REGISTRY 1";
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// ---------------------------------------------------------------------------
// The key tree

struct Value {
    std::string name;
    DWORD type;
    std::string data;
};

bool FoldedLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(platform::Cp1252ToLower(a[i]));
        const auto y = static_cast<unsigned char>(platform::Cp1252ToLower(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Hashing and equality of names without regard to case, for the look-up
// tables of a key.  Both take any string view, so a look-up copies nothing.
struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
        uint64_t hash = 14695981039346656037u;  // FNV-1a
        for (char c : name) {
            hash ^= static_cast<unsigned char>(platform::Cp1252ToLower(c));
            hash *= 1099511628211u;
        }
        return static_cast<size_t>(hash);
    }
};

struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return platform::Cp1252EqualNoCase(a, b); }
};

template <class T>
using FoldedMap = std::unordered_map<std::string, T, FoldedHash, FoldedEqual>;

// A key with its values and subkeys, each also reachable through a hash table
// by name, so that finding one does not depend on how many there are.
class Key {
public:
    std::string name;

    const std::vector<Value>& values() const { return values_; }
    const std::vector<std::unique_ptr<Key>>& subkeys() const { return subkeys_; }

    Key* Subkey(std::string_view wanted) const {
        const auto it = subkeyNamed_.find(wanted);
        return it != subkeyNamed_.end() ? it->second : nullptr;
    }

    // A new subkey; there must be none of that name yet.
    Key* AddSubkey(std::string_view wanted) {
        auto at =
            std::lower_bound(subkeys_.begin(), subkeys_.end(), wanted,
                             [](const std::unique_ptr<Key>& k, std::string_view n) { return FoldedLess(k->name, n); });
        auto key = std::make_unique<Key>();
        key->name = std::string(wanted);
        Key* added = subkeys_.insert(at, std::move(key))->get();
        subkeyNamed_.emplace(added->name, added);
        return added;
    }

    // A deep copy, to be changed while readers keep the original.
    std::unique_ptr<Key> Clone() const {
        auto copy = std::make_unique<Key>();
        copy->name = name;
        copy->values_ = values_;
        copy->valueAt_ = valueAt_;
        copy->subkeys_.reserve(subkeys_.size());
        for (const std::unique_ptr<Key>& subkey : subkeys_) {
            Key* cloned = copy->subkeys_.emplace_back(subkey->Clone()).get();
            copy->subkeyNamed_.emplace(cloned->name, cloned);
        }
        return copy;
    }

    void RemoveSubkey(Key* doomed) {
        subkeyNamed_.erase(doomed->name);
        std::erase_if(subkeys_, [doomed](const auto& k) { return k.get() == doomed; });
    }

    const Value* FindValue(std::string_view wanted) const {
        const auto it = valueAt_.find(wanted);
        return it != valueAt_.end() ? &values_[it->second] : nullptr;
    }
    Value* FindValue(std::string_view wanted) { return const_cast<Value*>(std::as_const(*this).FindValue(wanted)); }

    // Adds a value after the others; there must be none of that name yet.
    void AddValue(Value value) {
        valueAt_.emplace(value.name, values_.size());
        values_.push_back(std::move(value));
    }

    bool RemoveValue(std::string_view wanted) {
        const auto it = valueAt_.find(wanted);
        if (it == valueAt_.end()) return false;
        const size_t at = it->second;
        valueAt_.erase(it);
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
        for (size_t i = at; i < values_.size(); ++i) valueAt_[values_[i].name] = i;
        return true;
    }

private:
    std::vector<Value> values_;                  // in the order they were first set
    std::vector<std::unique_ptr<Key>> subkeys_;  // in case-insensitive name order
    FoldedMap<size_t> valueAt_;                  // name -> place in values_
    FoldedMap<Key*> subkeyNamed_;
};

using Path = std::vector<std::string>;

Key* Walk(Key* key, const Path& path) {
    for (const std::string& component : path) {
        if (key == nullptr) break;
        key = key->Subkey(component);
    }
    return key;
}

const Key* Walk(const Key* key, const Path& path) { return Walk(const_cast<Key*>(key), path); }

// ---------------------------------------------------------------------------
// The text form

enum class Field { Name, Component, Data };

bool NeedsEscape(unsigned char c, Field field) {
    if (c < 0x20 || c >= 0x7F || c == '%') return true;
    if (field == Field::Data) return false;
    return c == ' ' || c == '@' || c == '[' || c == ']' || c == '\\';
}

void AppendEscaped(std::string& out, std::string_view text, Field field) {
    static const char kHex[] = "0123456789ABCDEF";
    size_t plain = 0;  // where the characters not yet appended start
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A blank at either end of data would not survive an editor.
        const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == text.size());
        if (!NeedsEscape(c, field) && !edgeBlank) continue;
        out.append(text.substr(plain, i - plain));
        const char escaped[] = {'%', kHex[c >> 4], kHex[c & 15]};
        out.append(escaped, sizeof escaped);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

const char* TypeToken(const Value& value) {
    switch (value.type) {
        case REG_SZ: return "sz";
        case REG_EXPAND_SZ: return "expand_sz";
        case REG_BINARY: return "binary";
        case REG_DWORD: return value.data.size() == 4 ? "dword" : nullptr;
        default: return nullptr;
    }
}

void FormatKey(const Key& key, std::string& path, bool isRoot, std::string& out) {
    if (!isRoot || !key.values().empty()) out += "[" + path + "]\n";
    for (const Value& value : key.values()) {
        if (value.name.empty()) {
            out += '@';
        } else {
            AppendEscaped(out, value.name, Field::Name);
        }
        out += ' ';
        const char* token = TypeToken(value);
        if (token == nullptr) {
            out += "t" + std::to_string(value.type);
        } else {
            out += token;
        }
        out += ' ';
        if (value.type == REG_DWORD && token != nullptr) {
            uint32_t number;
            std::memcpy(&number, value.data.data(), 4);  // little-endian, as on Windows
            out += std::to_string(number);
        } else {
            AppendEscaped(out, value.data, Field::Data);
        }
        out += '\n';
    }
    for (const auto& subkey : key.subkeys()) {
        const size_t length = path.size();
        if (!isRoot) path += '\\';
        AppendEscaped(path, subkey->name, Field::Component);
        FormatKey(*subkey, path, false, out);
        path.resize(length);
    }
}

std::string FormatStore(const Key& root) {
    std::string out(kHeader);
    out += '\n';
    std::string path;
    FormatKey(root, path, true, out);
    return out;
}

bool ParseNumber(std::string_view text, uint64_t limit, uint64_t& number) {
    if (text.empty() || text.size() > 20) return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
        if (number > limit) return false;
    }
    return true;
}

bool ParseValueLine(std::string_view line, Key& key) {
    const size_t firstBlank = line.find(' ');
    if (firstBlank == std::string_view::npos) return false;
    const std::string_view nameText = line.substr(0, firstBlank);
    std::string_view rest = line.substr(firstBlank + 1);
    const size_t secondBlank = rest.find(' ');
    const std::string_view token = rest.substr(0, secondBlank);
    const std::string_view dataText =
        secondBlank == std::string_view::npos ? std::string_view() : rest.substr(secondBlank + 1);

    Value value;
    if (nameText != "@" && (!Unescape(nameText, value.name) || value.name.empty())) return false;
    if (key.FindValue(value.name) != nullptr) return false;
    uint64_t number = 0;
    if (token == "sz") {
        value.type = REG_SZ;
    } else if (token == "expand_sz") {
        value.type = REG_EXPAND_SZ;
    } else if (token == "binary") {
        value.type = REG_BINARY;
    } else if (token == "dword") {
        if (!ParseNumber(dataText, 0xFFFFFFFFu, number)) return false;
        const auto dword = static_cast<uint32_t>(number);
        value.type = REG_DWORD;
        value.data.assign(reinterpret_cast<const char*>(&dword), 4);
        key.AddValue(std::move(value));
        return true;
    } else if (token.size() > 1 && token[0] == 't' && ParseNumber(token.substr(1), 0xFFFFFFFFu, number)) {
        value.type = static_cast<DWORD>(number);
    } else {
        return false;
    }
    if (!Unescape(dataText, value.data)) return false;
    key.AddValue(std::move(value));
    return true;
}

Key* ParseKeyLine(std::string_view line, Key& root) {
    const std::string_view inner = line.substr(1, line.size() - 2);
    Key* key = &root;
    if (inner.empty()) return key;
    size_t start = 0;
    for (;;) {
        const size_t end = inner.find('\\', start);
        std::string component;
        if (!Unescape(inner.substr(start, end == std::string_view::npos ? end : end - start), component) ||
            component.empty() || component.size() > kMaxKeyNameLength || component.find('\\') != std::string::npos) {
            return nullptr;
        }
        Key* next = key->Subkey(component);
        key = next != nullptr ? next : key->AddSubkey(component);
        if (end == std::string_view::npos) return key;
        start = end + 1;
    }
}

// False when the text is not a store.  An empty file is an empty store.
bool ParseStore(std::string_view text, Key& root) {
    if (text.empty()) return true;
    Key* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kHeader) return false;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2) return false;
            current = ParseKeyLine(line, root);
            if (current == nullptr) return false;
        } else if (current == nullptr || !ParseValueLine(line, *current)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The stores

// Classes: HKEY_CLASSES_ROOT, a view of "Software\Classes" in both stores.
enum class Hive { Machine, User, Users, Classes };

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string StoreFile(Hive hive) {
    if (hive == Hive::Machine) {
        std::string path = Env("OZMAR_MACHINE_REGISTRY");
        return path.empty() ? "/var/lib/ozmar/registry" : path;
    }
    std::string path = Env("OZMAR_USER_REGISTRY");
    if (!path.empty()) return path;
    const std::string config = Env("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/') return config + "/ozmar/registry";
    return Env("HOME") + "/.config/ozmar/registry";
}

// The machine store is readable by every account; the user's by its owner only.
mode_t StoreMode(Hive hive) { return hive == Hive::Machine ? 0644 : 0600; }
mode_t FolderMode(Hive hive) { return hive == Hive::Machine ? 0755 : 0700; }

std::string UserHiveName() { return std::to_string(geteuid()); }

LONG ErrorFromErrno(int err) {
    switch (err) {
        case 0: return ERROR_SUCCESS;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        default: return ERROR_CANTWRITE;
    }
}

// ---------------------------------------------------------------------------
// Parsed stores, kept between calls
//
// A store is parsed once per change of its file, not at every call.  The
// cache keeps, for each store file, the text last read, the tree parsed from
// it and the identity of the file it came from: device, inode, size, and the
// times of last modification and of last status change in nanoseconds.  Every
// call compares that identity with what stat(2) says of the store's name.
// - Writers replace the file by renaming a new one over it, so every change
//   they make gives the name another inode.  The cache keeps the file it read
//   open, so that its inode number cannot go to a new file meanwhile.
// - A file changed in place (an editor, a script) shows another size or
//   another time.  Two such changes within one tick of the file system's
//   clock can leave every field alike, so while the last change of the file
//   is less than kSettleNanoseconds older than the moment the cache last read
//   it, the file is read again and compared byte for byte.
// When the identity differs the file is read; when its bytes are the ones
// already parsed (the same contents written again, or a change that this
// process wrote) the tree is kept, else the text is parsed again.

// Longer than the tick of any file system's clock (FAT counts in 2 s).
constexpr int64_t kSettleNanoseconds = 2'100'000'000;
constexpr size_t kMaxCachedStores = 8;

std::atomic<unsigned> g_storeParses{0};

// Parses a store's text; the tree, or null when the text is not a store.
std::shared_ptr<Key> ParseCounted(std::string_view text) {
    g_storeParses.fetch_add(1, std::memory_order_relaxed);
    auto root = std::make_shared<Key>();
    if (!ParseStore(text, *root)) return nullptr;
    return root;
}

int64_t Nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;

    static FileStamp Of(const struct stat& status) {
        return {status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
    }
    bool operator==(const FileStamp&) const = default;
};

int64_t RealTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

struct CachedStore {
    std::string text;  // the bytes the tree was parsed from
    bool parsed = false;
    std::shared_ptr<const Key> root;  // null: the text is not a store
    // The file those bytes were read from, while known: its identity, the file
    // itself held open, and whether it had settled when last read.
    bool stamped = false;
    FileStamp stamp;
    platform::File file;
    bool settled = false;
    uint64_t lastUse = 0;
};

struct StoreCache {
    std::mutex mutex;
    std::unordered_map<std::string, CachedStore> stores;  // by store file name
    uint64_t uses = 0;
};

StoreCache& Cache() {
    static auto* cache = new StoreCache;  // outlives static destructors
    return *cache;
}

// The entry of a store file, made room for when new.  Under the cache lock.
CachedStore& CacheEntry(StoreCache& cache, const std::string& file) {
    if (cache.stores.size() >= kMaxCachedStores && cache.stores.find(file) == cache.stores.end()) {
        auto oldest = std::min_element(cache.stores.begin(), cache.stores.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        cache.stores.erase(oldest);
    }
    CachedStore& entry = cache.stores[file];
    entry.lastUse = ++cache.uses;
    return entry;
}

LONG ReadError(int err) {
    if (err == EACCES || err == EPERM) return ERROR_ACCESS_DENIED;
    return ERROR_CANTREAD;
}

const std::shared_ptr<const Key>& EmptyStore() {
    static const auto* empty = new std::shared_ptr<const Key>(std::make_shared<Key>());
    return *empty;
}

// The tree of a store as its file holds it now; a missing file is an empty
// store.  The tree is shared and never changed.
LONG CurrentStore(const std::string& file, std::shared_ptr<const Key>& root) {
    StoreCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    struct stat named {};
    if (stat(file.c_str(), &named) != 0) {
        const int err = errno;
        cache.stores.erase(file);
        if (err != ENOENT && err != ENOTDIR) return ReadError(err);
        root = EmptyStore();
        return ERROR_SUCCESS;
    }
    CachedStore& entry = CacheEntry(cache, file);
    const bool sameFile = entry.stamped && entry.stamp == FileStamp::Of(named);
    if (!sameFile || !entry.settled) {
        const int64_t readAt = RealTimeNow();
        platform::File opened;
        struct stat before {};
        struct stat after {};
        std::string text;
        int err = opened.Open(file, {});
        if (err == 0 && fstat(opened.Descriptor(), &before) != 0) err = errno;
        if (err != 0) {
            cache.stores.erase(file);
            if (err != ENOENT && err != ENOTDIR) return ReadError(err);
            root = EmptyStore();
            return ERROR_SUCCESS;
        }
        if ((err = opened.ReadToEnd(text)) != 0) {
            cache.stores.erase(file);
            return ReadError(err);
        }
        if (!entry.parsed || text != entry.text) {
            entry.text = std::move(text);
            entry.root = ParseCounted(entry.text);
            entry.parsed = true;
        }
        const FileStamp stamp = FileStamp::Of(before);
        // Trust the identity only when the file did not change while it was read.
        entry.stamped = fstat(opened.Descriptor(), &after) == 0 && FileStamp::Of(after) == stamp;
        entry.stamp = stamp;
        entry.file = entry.stamped ? std::move(opened) : platform::File();
        entry.settled = readAt - std::max(stamp.modified, stamp.changed) > kSettleNanoseconds;
    }
    if (entry.root == nullptr) return ERROR_BADDB;
    root = entry.root;
    return ERROR_SUCCESS;
}

// A copy of the cached tree of the store to change, when the cache holds the
// tree of exactly these bytes (most often what this process wrote last), so
// that a series of changes parses the store once; null otherwise.  Always a
// copy: a reader may still walk the cached tree on another thread.
std::shared_ptr<Key> CachedTreeToChange(const std::string& file, const std::string& text) {
    StoreCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.stores.find(file);
    if (found == cache.stores.end() || !found->second.parsed || found->second.root == nullptr ||
        found->second.text != text) {
        return nullptr;
    }
    return found->second.root->Clone();
}

// Takes the tree of a store that this process has just written, with the
// text written, so that the next read need not parse it again.
void RememberWritten(const std::string& file, std::string text, std::shared_ptr<const Key> root) {
    StoreCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    CachedStore& entry = CacheEntry(cache, file);
    entry.text = std::move(text);
    entry.parsed = true;
    entry.root = std::move(root);
    entry.stamped = false;  // the next read checks the file's bytes
    entry.file = platform::File();
    entry.settled = false;
}

// Creates the folders above the store that are missing.
int MakeFolders(const std::string& file, mode_t mode) {
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

// Whether this account may change the store (or create it).
bool StoreWritable(const std::string& file) {
    if (access(file.c_str(), W_OK) == 0) return true;
    if (errno != ENOENT) return false;
    std::string folder = file;
    for (;;) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return access(".", W_OK) == 0;
        folder.resize(slash == 0 ? 1 : slash);
        if (access(folder.c_str(), F_OK) == 0) return access(folder.c_str(), W_OK) == 0;
        if (slash == 0) return false;
    }
}

// A change of a store: reads it under the lock, lets `change` alter the tree
// (answering an error, or success with `changed` set when there is something
// to write) and writes it back.
LONG ModifyStore(Hive hive, const std::string& file, const std::function<LONG(Key& root, bool& changed)>& change) {
    if (const int err = MakeFolders(file, FolderMode(hive))) return ErrorFromErrno(err);
    platform::LockedFile locked;
    if (const int err = locked.Open(file, StoreMode(hive), true)) return ErrorFromErrno(err);
    std::string text;
    if (locked.Read(text) != 0) return ERROR_CANTREAD;
    std::shared_ptr<Key> root = CachedTreeToChange(file, text);
    if (root == nullptr) root = ParseCounted(text);
    if (root == nullptr) return ERROR_BADDB;
    bool changed = false;
    const LONG result = change(*root, changed);
    if (result != ERROR_SUCCESS || !changed) return result;
    text = FormatStore(*root);
    if (const int err = locked.Replace(text)) return ErrorFromErrno(err);
    RememberWritten(file, std::move(text), std::move(root));
    return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Handles

// A key as a handle holds it: its store and its path there.  The store file
// is fixed when the handle is opened.
struct KeyRef {
    Hive hive;
    std::string file;
    Path path;
    REGSAM access;
};

struct OpenKeys {
    std::mutex mutex;
    uintptr_t next = 0x30000;  // key handles are never reused
    std::unordered_map<uintptr_t, KeyRef> keys;
};

OpenKeys& Keys() {
    static auto* keys = new OpenKeys;  // outlives static destructors
    return *keys;
}

bool Resolve(HKEY key, KeyRef& ref) {
    if (key == HKEY_CLASSES_ROOT) {
        ref.hive = Hive::Classes;
        ref.file.clear();
        ref.path.clear();
        ref.access = KEY_ALL_ACCESS;
        return true;
    }
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_USERS) {
        ref.hive = key == HKEY_LOCAL_MACHINE ? Hive::Machine : key == HKEY_CURRENT_USER ? Hive::User : Hive::Users;
        ref.file = ref.hive == Hive::Users ? std::string() : StoreFile(ref.hive);
        ref.path.clear();
        ref.access = KEY_ALL_ACCESS;
        return true;
    }
    OpenKeys& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    auto it = keys.keys.find(reinterpret_cast<uintptr_t>(key));
    if (it == keys.keys.end()) return false;
    ref = it->second;
    return true;
}

HKEY NewHandle(KeyRef ref) {
    OpenKeys& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    const uintptr_t value = keys.next;
    keys.next += 4;
    keys.keys.emplace(value, std::move(ref));
    return reinterpret_cast<HKEY>(value);
}

// Splits "a\b\c" into components; one trailing '\' is allowed.
LONG SplitPath(const char* subKey, Path& path) {
    path.clear();
    if (subKey == nullptr) return ERROR_SUCCESS;
    std::string_view rest = subKey;
    if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
    if (rest.empty()) return subKey[0] == '\0' ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
    for (;;) {
        const size_t end = rest.find('\\');
        const std::string_view component = rest.substr(0, end);
        if (component.empty()) return ERROR_BAD_PATHNAME;
        if (component.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
        path.emplace_back(component);
        if (end == std::string_view::npos) return ERROR_SUCCESS;
        rest.remove_prefix(end + 1);
    }
}

// The key below a handle's key.  HKEY_USERS\<uid> leads into the user store;
// other names below HKEY_USERS do not exist.
LONG Descend(const KeyRef& base, const char* subKey, KeyRef& ref) {
    Path more;
    if (const LONG result = SplitPath(subKey, more)) return result;
    ref = base;
    ref.path.insert(ref.path.end(), more.begin(), more.end());
    if (ref.hive == Hive::Users && !ref.path.empty()) {
        if (ref.path.front() != UserHiveName()) return ERROR_FILE_NOT_FOUND;
        ref.hive = Hive::User;
        ref.file = StoreFile(Hive::User);
        ref.path.erase(ref.path.begin());
    }
    return ERROR_SUCCESS;
}

// HKEY_CLASSES_ROOT: "Software\Classes" of the user store over the machine
// store's.  A key exists when it exists in either; its values are the user
// key's, then those of the machine key that the user key lacks; its subkeys
// are the union of both (each listed once).  Changes go to the machine store
// when this account may write it, else to the user's.
Path ClassesPath(const Path& path) {
    Path full{"Software", "Classes"};
    full.insert(full.end(), path.begin(), path.end());
    return full;
}

Hive ClassesWriteHive() { return StoreWritable(StoreFile(Hive::Machine)) ? Hive::Machine : Hive::User; }

LONG WithClassesKey(const Path& path, LONG missing, const std::function<LONG(const Key&)>& use) {
    const Path full = ClassesPath(path);
    std::shared_ptr<const Key> userRoot;
    std::shared_ptr<const Key> machineRoot;
    if (const LONG result = CurrentStore(StoreFile(Hive::User), userRoot)) return result;
    if (const LONG result = CurrentStore(StoreFile(Hive::Machine), machineRoot)) return result;
    const Key* user = Walk(userRoot.get(), full);
    const Key* machine = Walk(machineRoot.get(), full);
    if (user == nullptr && machine == nullptr) return missing;
    if (user == nullptr || machine == nullptr) return use(user != nullptr ? *user : *machine);
    Key merged;
    merged.name = user->name;
    for (const Value& value : user->values()) merged.AddValue(value);
    for (const Value& value : machine->values())
        if (merged.FindValue(value.name) == nullptr) merged.AddValue(value);
    for (const auto& subkey : user->subkeys()) merged.AddSubkey(subkey->name);
    for (const auto& subkey : machine->subkeys())
        if (merged.Subkey(subkey->name) == nullptr) merged.AddSubkey(subkey->name);
    return use(merged);
}

// Makes the key (and the keys above it) in the classes store that takes
// changes; `change` then alters it.
LONG ChangeClassesKey(const Path& path, bool* created, const std::function<LONG(Key&, bool&)>& change) {
    const Hive hive = ClassesWriteHive();
    return ModifyStore(hive, StoreFile(hive), [&](Key& root, bool& changed) {
        Key* at = &root;
        for (const std::string& component : ClassesPath(path)) {
            Key* next = at->Subkey(component);
            if (next == nullptr) {
                next = at->AddSubkey(component);
                changed = true;
                if (created != nullptr) *created = true;
            }
            at = next;
        }
        return change(*at, changed);
    });
}

// Runs `use` on the key of a handle, read from its store.  `missing` is the
// answer when the key is not there.
LONG WithKey(const KeyRef& ref, LONG missing, const std::function<LONG(const Key&)>& use) {
    if (ref.hive == Hive::Classes) return WithClassesKey(ref.path, missing, use);
    if (ref.hive == Hive::Users) {
        Key users;
        users.AddSubkey(UserHiveName());  // the only hive this account reaches
        return use(users);
    }
    std::shared_ptr<const Key> root;
    if (const LONG result = CurrentStore(ref.file, root)) return result;
    const Key* key = Walk(root.get(), ref.path);
    return key != nullptr ? use(*key) : missing;
}

LONG WithHandle(HKEY handle, REGSAM needed, const std::function<LONG(const KeyRef&)>& use) {
    KeyRef ref;
    if (!Resolve(handle, ref)) return ERROR_INVALID_HANDLE;
    if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
    return use(ref);
}

// Changes the key of a handle in its store.
LONG ChangeKey(const KeyRef& ref, const std::function<LONG(Key&, bool&)>& change) {
    if (ref.hive == Hive::Users) return ERROR_ACCESS_DENIED;
    if (ref.hive == Hive::Classes) {
        const LONG found = WithClassesKey(ref.path, ERROR_KEY_DELETED, [](const Key&) { return ERROR_SUCCESS; });
        if (found != ERROR_SUCCESS) return found;
        return ChangeClassesKey(ref.path, nullptr, change);
    }
    return ModifyStore(ref.hive, ref.file, [&](Key& root, bool& changed) {
        Key* key = Walk(&root, ref.path);
        return key != nullptr ? change(*key, changed) : ERROR_KEY_DELETED;
    });
}

// Whether this account may change the key's store (HKEY_CLASSES_ROOT: either
// store).
bool RefWritable(const KeyRef& ref) {
    if (ref.hive == Hive::Users) return true;
    if (ref.hive == Hive::Classes)
        return StoreWritable(StoreFile(Hive::Machine)) || StoreWritable(StoreFile(Hive::User));
    return StoreWritable(ref.file);
}

bool WantsWrite(REGSAM access) { return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK)) != 0; }

LONG CopyName(std::string_view name, char* buffer, DWORD* size) {
    if (name.size() + 1 > *size) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Hands value data to a caller the Windows way; a null buffer asks for the size.
LONG CopyData(const Value& value, DWORD* type, BYTE* data, DWORD* size) {
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    if (type != nullptr) *type = value.type;
    if (size == nullptr) return ERROR_SUCCESS;
    const auto needed = static_cast<DWORD>(value.data.size());
    if (data != nullptr && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr) std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

void ClearClass(char* keyClass, DWORD* classSize) {
    if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = '\0';
    if (classSize != nullptr) *classSize = 0;
}

// Deletes an empty key of HKEY_CLASSES_ROOT from each store that has it.
LONG DeleteClassesKey(const Path& path) {
    bool hasSubkeys = false;
    const LONG found = WithClassesKey(path, ERROR_FILE_NOT_FOUND, [&](const Key& key) {
        hasSubkeys = !key.subkeys().empty();
        return ERROR_SUCCESS;
    });
    if (found != ERROR_SUCCESS) return found;
    if (hasSubkeys) return ERROR_ACCESS_DENIED;
    const Path full = ClassesPath(path);
    for (const Hive hive : {Hive::Machine, Hive::User}) {
        const std::string file = StoreFile(hive);
        std::shared_ptr<const Key> root;
        if (const LONG result = CurrentStore(file, root)) return result;
        if (Walk(root.get(), full) == nullptr) continue;
        if (!StoreWritable(file)) return ERROR_ACCESS_DENIED;
        const LONG result = ModifyStore(hive, file, [&](Key& store, bool& changed) {
            Key* parent = Walk(&store, Path(full.begin(), full.end() - 1));
            Key* doomed = parent != nullptr ? parent->Subkey(full.back()) : nullptr;
            if (doomed == nullptr) return ERROR_SUCCESS;  // gone meanwhile
            if (!doomed->subkeys().empty()) return ERROR_ACCESS_DENIED;
            parent->RemoveSubkey(doomed);
            changed = true;
            return ERROR_SUCCESS;
        });
        if (result != ERROR_SUCCESS) return result;
    }
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM desired, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyRef base;
    if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
    KeyRef ref;
    if (const LONG error = Descend(base, subKey, ref)) return error;
    ref.access = desired;
    const LONG found = WithKey(ref, ERROR_FILE_NOT_FOUND, [](const Key&) { return ERROR_SUCCESS; });
    if (found != ERROR_SUCCESS) return found;
    if (WantsWrite(desired) && !RefWritable(ref)) {
        return ERROR_ACCESS_DENIED;
    }
    *result = NewHandle(std::move(ref));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM desired, SECURITY_ATTRIBUTES*,
                     HKEY* result, DWORD* disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyRef base;
    if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
    KeyRef ref;
    if (const LONG error = Descend(base, subKey, ref)) {
        // Below HKEY_USERS only the account's own hive can be reached.
        return error == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : error;
    }
    ref.access = desired;
    DWORD outcome = REG_OPENED_EXISTING_KEY;
    LONG error = WithKey(ref, ERROR_FILE_NOT_FOUND, [](const Key&) { return ERROR_SUCCESS; });
    if (error == ERROR_FILE_NOT_FOUND && ref.hive == Hive::Classes) {
        if ((base.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
        bool created = false;
        error = ChangeClassesKey(ref.path, &created, [](Key&, bool&) { return ERROR_SUCCESS; });
        if (created) outcome = REG_CREATED_NEW_KEY;
    } else if (error == ERROR_FILE_NOT_FOUND) {
        if ((base.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
        error = ModifyStore(ref.hive, ref.file, [&](Key& root, bool& changed) {
            if (base.hive == ref.hive && Walk(&root, base.path) == nullptr) {
                return ERROR_KEY_DELETED;  // the handle's own key is gone
            }
            Key* at = &root;
            for (const std::string& component : ref.path) {
                Key* next = at->Subkey(component);
                if (next == nullptr) {
                    next = at->AddSubkey(component);
                    outcome = REG_CREATED_NEW_KEY;
                    changed = true;
                }
                at = next;
            }
            return ERROR_SUCCESS;
        });
    }
    if (error != ERROR_SUCCESS) return error;
    if (WantsWrite(desired) && !RefWritable(ref)) {
        return ERROR_ACCESS_DENIED;
    }
    if (disposition != nullptr) *disposition = outcome;
    *result = NewHandle(std::move(ref));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_USERS || key == HKEY_CLASSES_ROOT) {
        return ERROR_SUCCESS;
    }
    OpenKeys& keys = Keys();
    std::lock_guard<std::mutex> lock(keys.mutex);
    return keys.keys.erase(reinterpret_cast<uintptr_t>(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    return WithHandle(key, KEY_QUERY_VALUE, [&](const KeyRef& ref) {
        return WithKey(ref, ERROR_KEY_DELETED, [&](const Key& found) {
            const Value* value = found.FindValue(valueName != nullptr ? valueName : "");
            if (value == nullptr) return ERROR_FILE_NOT_FOUND;
            return CopyData(*value, type, data, dataSize);
        });
    });
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
    const std::string name = valueName != nullptr ? valueName : "";
    if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
    return WithHandle(key, KEY_SET_VALUE, [&](const KeyRef& ref) {
        return ChangeKey(ref, [&](Key& found, bool& changed) {
            const std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? dataSize : 0);
            // A value set to what it holds leaves the store file alone.
            if (Value* value = found.FindValue(name)) {
                if (value->type == type && value->data == bytes) return ERROR_SUCCESS;
                value->type = type;
                value->data = bytes;
            } else {
                found.AddValue({name, type, bytes});
            }
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
    const std::string name = valueName != nullptr ? valueName : "";
    return WithHandle(key, KEY_SET_VALUE, [&](const KeyRef& ref) {
        if (ref.hive == Hive::Users) return ERROR_FILE_NOT_FOUND;
        return ChangeKey(ref, [&](Key& found, bool& changed) {
            if (!found.RemoveValue(name)) return ERROR_FILE_NOT_FOUND;
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    KeyRef base;
    if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
    KeyRef ref;
    if (const LONG error = Descend(base, subKey, ref)) return error;
    // Roots, and the user's hive below HKEY_USERS, cannot be deleted.
    if (ref.hive == Hive::Users || ref.path.empty()) return ERROR_ACCESS_DENIED;
    if (ref.hive == Hive::Classes) return DeleteClassesKey(ref.path);
    return ModifyStore(ref.hive, ref.file, [&](Key& root, bool& changed) {
        Path parentPath(ref.path.begin(), ref.path.end() - 1);
        Key* parent = Walk(&root, parentPath);
        Key* doomed = parent != nullptr ? parent->Subkey(ref.path.back()) : nullptr;
        if (doomed == nullptr) return ERROR_FILE_NOT_FOUND;
        if (!doomed->subkeys().empty()) return ERROR_ACCESS_DENIED;
        parent->RemoveSubkey(doomed);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* keyClass, DWORD* classSize,
                   FILETIME* lastWriteTime) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    return WithHandle(key, KEY_ENUMERATE_SUB_KEYS, [&](const KeyRef& ref) {
        return WithKey(ref, ERROR_KEY_DELETED, [&](const Key& found) {
            if (index >= found.subkeys().size()) return ERROR_NO_MORE_ITEMS;
            if (const LONG error = CopyName(found.subkeys()[index]->name, name, nameSize)) {
                return error;
            }
            ClearClass(keyClass, classSize);
            if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{0, 0};
            return ERROR_SUCCESS;
        });
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
    if (valueName == nullptr || valueNameSize == nullptr) return ERROR_INVALID_PARAMETER;
    return WithHandle(key, KEY_QUERY_VALUE, [&](const KeyRef& ref) {
        return WithKey(ref, ERROR_KEY_DELETED, [&](const Key& found) {
            if (index >= found.values().size()) return ERROR_NO_MORE_ITEMS;
            const Value& value = found.values()[index];
            if (const LONG error = CopyName(value.name, valueName, valueNameSize)) return error;
            return CopyData(value, type, data, dataSize);
        });
    });
}

LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLength,
                      DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorSize, FILETIME* lastWriteTime) {
    return WithHandle(key, KEY_QUERY_VALUE, [&](const KeyRef& ref) {
        return WithKey(ref, ERROR_KEY_DELETED, [&](const Key& found) {
            size_t longestKey = 0;
            for (const auto& subkey : found.subkeys()) longestKey = std::max(longestKey, subkey->name.size());
            size_t longestName = 0;
            size_t longestData = 0;
            for (const Value& value : found.values()) {
                longestName = std::max(longestName, value.name.size());
                longestData = std::max(longestData, value.data.size());
            }
            ClearClass(keyClass, classSize);
            if (subKeys != nullptr) *subKeys = static_cast<DWORD>(found.subkeys().size());
            if (maxSubKeyLength != nullptr) *maxSubKeyLength = static_cast<DWORD>(longestKey);
            if (maxClassLength != nullptr) *maxClassLength = 0;
            if (values != nullptr) *values = static_cast<DWORD>(found.values().size());
            if (maxValueNameLength != nullptr) *maxValueNameLength = static_cast<DWORD>(longestName);
            if (maxValueLength != nullptr) *maxValueLength = static_cast<DWORD>(longestData);
            if (securityDescriptorSize != nullptr) *securityDescriptorSize = 0;
            if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{0, 0};
            return ERROR_SUCCESS;
        });
    });
}

unsigned platform::RegistryStoreParses() { return g_storeParses.load(std::memory_order_relaxed); }

std::string platform::RegistryStoreFile(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return StoreFile(Hive::Machine);
    if (root == HKEY_CURRENT_USER) return StoreFile(Hive::User);
    return {};
}
