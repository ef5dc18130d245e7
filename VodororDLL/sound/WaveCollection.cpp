// The wave collection: opening and closing it, lookups by name in the
// current language, loading its waves, reading their raw data and writing a
// quick loader.
#include "VodororDLL/sound/WaveCollection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/ole/DataObject.h"
#include "Sources/StringFunctions.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "VodororDLL/sound/WaveRecord.h"

namespace soundlib {

COLLECTION m_waveColl;

}  // namespace soundlib

namespace {

using soundlib::kDirectoryEntrySize;
using soundlib::kDirectoryNameSize;
using soundlib::m_waveColl;
using soundlib::WaveDirectoryEntry;

// The language letter of lookups, 0 for none.  Set without the mutex.
std::atomic<char> m_cCurrentLanguage{0};

// Longer names are cut, which cannot cause a false match: a directory name has at most 51
// characters.
constexpr std::size_t kLongestLookupName = 255;

// Opens a file as the system names it; null when it cannot be opened.
std::shared_ptr<platform::File> OpenCollectionFile(const char* path, platform::FileAccess access) {
    // The file is shared because streamed records keep it beside the collection.
    auto file = std::make_shared<platform::File>();
    platform::FileOpenOptions options;
    options.access = access;
    if (file->Open(platform::NativePath(path), options) != 0) return nullptr;
    return file;
}

bool LengthOf(const platform::File& file, std::uint64_t& length) { return file.Length(length) == 0; }

// Whether `count` bytes at `position` lie inside the file.
bool WithinFile(const platform::File& file, std::uint64_t position, std::uint64_t count) {
    // The count is compared with what is left behind the position, so no sum can overflow. In a
    // file of 100 bytes, 11 bytes at 90 fail because only 10 are left.
    std::uint64_t length = 0;
    return LengthOf(file, length) && position <= length && count <= length - position;
}

// Reads exactly `count` bytes at `position`.
bool ReadAt(platform::File& file, std::uint64_t position, void* buffer, std::size_t count) {
    // A short read counts as a failure, so callers never work on a partly filled buffer.
    std::int64_t at = 0;
    std::size_t done = 0;
    return file.Seek(static_cast<std::int64_t>(position), 0, at) == 0 && file.Read(buffer, count, done) == 0 &&
           done == count;
}

bool WriteAt(platform::File& file, std::uint64_t position, const void* data, std::size_t count) {
    std::int64_t at = 0;
    std::size_t done = 0;
    return file.Seek(static_cast<std::int64_t>(position), 0, at) == 0 && file.Write(data, count, done) == 0;
}

// Reads the count and the directory at the start of a collection file: a
// negative count, a directory past the end of the file or a name without its
// terminator fails.  Names are turned to upper case.
bool ReadDirectory(platform::File& file, std::vector<WaveDirectoryEntry>& directory) {
    BYTE head[4];
    if (!ReadAt(file, 0, head, sizeof head)) return false;
    const auto count = static_cast<std::int32_t>(LoadLe32(head));
    // Checked before the buffers are made, so a false count cannot ask for more memory than the
    // file's size justifies. The product is formed in 64 bits; a count of 2 needs 128 bytes from
    // position 4.
    if (count < 0 || !WithinFile(file, 4, static_cast<std::uint64_t>(count) * kDirectoryEntrySize)) return false;
    std::vector<BYTE> bytes(static_cast<std::size_t>(count) * kDirectoryEntrySize);
    if (!bytes.empty() && !ReadAt(file, 4, bytes.data(), bytes.size())) return false;
    std::vector<WaveDirectoryEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BYTE* raw = bytes.data() + i * kDirectoryEntrySize;
        WaveDirectoryEntry& entry = entries[i];
        // The later strcmp and strlen calls on the name rely on this terminator.
        if (std::memchr(raw, 0, kDirectoryNameSize) == nullptr) return false;
        std::memcpy(entry.szName, raw, kDirectoryNameSize);
        // FindWave raises the wanted name with the same function, which makes its plain strcmp
        // ignore case.
        std::transform(entry.szName, entry.szName + kDirectoryNameSize, entry.szName, AsciiToUpper);
        entry.dwPosition = LoadLe32(raw + 52);
        entry.dwPlayTime = LoadLe32(raw + 56);
        entry.cLanguage = static_cast<char>(raw[60]);
        std::memcpy(entry.reserved, raw + 61, sizeof entry.reserved);
    }
    // The caller's directory is replaced only after each entry has passed, so a failure leaves it
    // as it was.
    directory = std::move(entries);
    return true;
}

// The reverse of the decoding in ReadDirectory; the two must keep the same offsets. Names are
// written in upper case, as they were loaded.
void EntryBytes(const WaveDirectoryEntry& entry, BYTE* raw) {
    std::memcpy(raw, entry.szName, kDirectoryNameSize);
    StoreLe32(raw + 52, entry.dwPosition);
    StoreLe32(raw + 56, entry.dwPlayTime);
    raw[60] = static_cast<BYTE>(entry.cLanguage);
    std::memcpy(raw + 61, entry.reserved, sizeof entry.reserved);
}

// Closes a file that records may still share, and lets it go.
void CloseCollectionFile(std::shared_ptr<platform::File>& file) {
    // Closes the file itself, not just this reference, so records that still share it can no
    // longer read.
    if (file != nullptr) file->Close();
    file.reset();
}

// The index among `directory` as GetWaveIndex finds it.
int FindWave(const std::vector<WaveDirectoryEntry>& directory, const char* name) {
    if (name == nullptr) return -1;
    // The buffer starts zeroed and the loop fills at most 255 of its 256 bytes, so the wanted name
    // is terminated even when cut.
    char wanted[kLongestLookupName + 1] = {};
    for (std::size_t i = 0; i < kLongestLookupName && name[i] != '\0'; ++i) wanted[i] = AsciiToUpper(name[i]);
    // Read once, so a language change during the search cannot mix two languages in one lookup.
    const char language = m_cCurrentLanguage.load();
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const WaveDirectoryEntry& entry = directory[i];
        // The order in the directory decides. With DOOR for D at index 0 and DOOR for all
        // languages at 1, language D finds 0, while E or no language finds 1. Were the general
        // entry first, D would find that one too.
        const bool servesLanguage = entry.cLanguage == 0 || (language != 0 && entry.cLanguage == language);
        if (servesLanguage && std::strcmp(entry.szName, wanted) == 0) return static_cast<int>(i);
    }
    return -1;
}

// The bytes a stored wave's data takes in its file: the data length of
// 16-bit samples, half of it for 8-bit samples.
DWORD StoredDataBytes(DWORD length, bool eightBit) { return eightBit ? length / 2 : length; }

// Copies a text into a buffer of `length` bytes, cut to fit and terminated.
void CopyTerminated(char* buffer, int length, const char* text) {
    // The length must be at least 1, which the callers check, or the subtraction would wrap. A
    // length of 5 turns THUNDER into THUN and its terminator.
    const std::size_t room = static_cast<std::size_t>(length) - 1;
    const std::size_t n = std::min(std::strlen(text), room);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// For records not yet handed out. The handle is cleared before DeleteWaveRecord, which therefore
// never sees a freed one.
void FreeLoaded(LPWAVEHDREX record) {
    if (record->hData != nullptr) GlobalFree(record->hData);
    record->hData = nullptr;
    soundlib::DeleteWaveRecord(record);
}

}  // namespace

int soundlib::GetWaveIndex(const char* name) {
    LockSound lock;
    return FindWave(m_waveColl.directory, name);
}

// Affects lookups from now on; waves already loaded stay as they are. The letter is compared
// exactly, case included, and the answer is the new letter, not the previous one.
char SoundSetLanguage(char letter) {
    m_cCurrentLanguage.store(letter);
    return letter;
}

int SetWaveCollection(const char* dataPath, const char* quickPath) {
    soundlib::LockSound lock;
    // The old collection goes before the new one is tried, so after a failure none is open.
    if (m_waveColl.dataFile != nullptr || m_waveColl.quickLoader != nullptr) CloseWaveCollection();
    m_waveColl.directory.clear();
    if (dataPath == nullptr) return 0;
    std::shared_ptr<platform::File> data = OpenCollectionFile(dataPath, platform::FileAccess::Read);
    if (data == nullptr) return 0;
    std::shared_ptr<platform::File> quick;
    // A quick loader that cannot be opened is no failure; the data file then serves alone. One
    // that opens but has a bad directory does fail the whole call.
    if (quickPath != nullptr && quickPath[0] != '\0')
        quick = OpenCollectionFile(quickPath, platform::FileAccess::ReadWrite);
    // The directory comes from the quick loader when there is one, so its positions belong to that
    // file. LoadCollectedWave picks its record file by the same rule.
    if (!ReadDirectory(quick != nullptr ? *quick : *data, m_waveColl.directory)) {
        CloseCollectionFile(data);
        CloseCollectionFile(quick);
        return 0;
    }
    // Stored only once the directory is read, so a data file that is set comes with a valid
    // directory.
    m_waveColl.dataFile = data;
    m_waveColl.quickLoader = quick;
    return 1;
}

void CloseWaveCollection() {
    soundlib::LockSound lock;
    // Sounds stop before the files close, because streamed waves read their blocks from them.
    StopAllSounds();
    m_waveColl.directory.clear();
    m_waveColl.directory.shrink_to_fit();
    CloseCollectionFile(m_waveColl.dataFile);
    CloseCollectionFile(m_waveColl.quickLoader);
}

LPWAVEHDREX LoadCollectedWave(const char* name) {
    // The lookup runs under the mutex (it may be taken again), so the entry
    // found is one of the directory the files belong to.
    soundlib::LockSound lock;
    // A null name gives -1 here, so the name is known not to be null when it is copied at the end.
    const int index = soundlib::GetWaveIndex(name);
    if (index < 0 || m_waveColl.dataFile == nullptr) return nullptr;
    const WaveDirectoryEntry& entry = m_waveColl.directory[static_cast<std::size_t>(index)];
    const std::shared_ptr<platform::File>& recordFile =
        m_waveColl.quickLoader != nullptr ? m_waveColl.quickLoader : m_waveColl.dataFile;

    BYTE stored[kWaveRecordFileSize];
    if (!ReadAt(*recordFile, entry.dwPosition, stored, sizeof stored)) return nullptr;
    LPWAVEHDREX record = soundlib::NewWaveRecord();
    if (record == nullptr) return nullptr;
    ReadWaveRecord(stored, *record);
    const std::uint64_t behindRecord = std::uint64_t{entry.dwPosition} + kWaveRecordFileSize;
    // A record at position 1000 has its data at 1204. Without this flag the stored start is kept,
    // which is a position in the data file.
    if (record->bDataFollows == 1) record->dwDataStart = static_cast<DWORD>(behindRecord);
    // Positions are kept in 32 bits. A sum beyond that was cut in the assignment above, so the
    // record is dropped before the value is used.
    if (behindRecord > 0xFFFFFFFFu) {
        FreeLoaded(record);
        return nullptr;
    }

    const DWORD total = record->header.dwBufferLength;
    // A wave no longer than one block is loaded whole; a longer one is streamed.
    const DWORD inMemory = std::min<DWORD>(soundlib::m_usBlockLen, total);
    const bool eightBit = record->b8Bit == 1;
    // The data lies behind the record when it follows it, else in the data file.
    const std::shared_ptr<platform::File>& dataFile = record->bDataFollows == 1 ? recordFile : m_waveColl.dataFile;
    // The length counts 16-bit data, so an 8-bit wave of length 4000 needs just 2000 bytes in the
    // file. An empty wave is refused.
    if (total == 0 || !WithinFile(*dataFile, record->dwDataStart, StoredDataBytes(total, eightBit))) {
        FreeLoaded(record);
        return nullptr;
    }
    // Keeps the full length, since the buffer length is cut to the part in memory further down.
    record->dwTotalLength = total;

    if (inMemory == total) {
        record->hData = GlobalAlloc(GHND, inMemory + soundlib::kDataSlack);
        BYTE* data = record->hData != nullptr ? static_cast<BYTE*>(GlobalLock(record->hData)) : nullptr;
        bool read = false;
        if (data != nullptr) {
            if (eightBit) {
                // 8-bit samples are read into scratch memory first and widened from there to twice
                // their size in the record's own data.
                BYTE* narrow = soundlib::SoundTmpMem();
                read = narrow != nullptr && ReadAt(*dataFile, record->dwDataStart, narrow, total / 2);
                if (read) soundlib::Widen8BitSamples(narrow, total / 2, data);
            } else {
                read = ReadAt(*dataFile, record->dwDataStart, data, total);
            }
            GlobalUnlock(record->hData);
        }
        // Covers a failed allocation, lock or scratch memory as well as a failed read.
        if (!read) {
            FreeLoaded(record);
            return nullptr;
        }
        record->nFile = nullptr;
        record->dwFilePos = 0xFFFFFFFFu;
    } else {
        // Streams when started: no data now.
        record->hData = nullptr;
        // A set file marks the record as streamed: CopyWave then copies no samples and
        // PlayMemoryWaveW fetches them block by block.
        record->nFile = dataFile;
        record->dwFilePos = record->dwDataStart;
    }
    record->header.dwBufferLength = inMemory;
    record->header.dwFlags = 1;
    record->header.dwLoops = 0;
    record->header.dwUser = 0;
    record->dwMixed = 0;
    record->hwndNotify = nullptr;
    record->lpfnNotify = nullptr;
    record->dwLoadedLength = inMemory;
    record->bStreamed = 0;
    const DWORD bytesPerSecond = soundlib::m_nBytesSample.load();
    record->dwLengthMs = bytesPerSecond != 0 ? inMemory / bytesPerSecond * 1000 : 0;
    record->dwBytesRead = inMemory;
    // Clearing the field first and copying one byte less than its size keeps the name terminated.
    // It is stored in the caller's spelling, not in upper case.
    std::memset(record->szName, 0, sizeof record->szName);
    std::strncpy(record->szName, name, sizeof record->szName - 1);
    return record;
}

// Answers a new memory block, which is the caller's to free, or null. The samples come as stored,
// without widening 8-bit data.
HGLOBAL GetCollectedWaveData(const char* name, void* header, int size) {
    soundlib::LockSound lock;
    if (m_waveColl.dataFile == nullptr) return nullptr;
    platform::File& file = *m_waveColl.dataFile;
    // The data file's own directory: the positions of the loaded one may be
    // the quick loader's.
    std::vector<WaveDirectoryEntry> directory;
    if (!ReadDirectory(file, directory)) return nullptr;
    // The index is found in the loaded directory but used in the data file's, so both must list
    // the waves in the same order. SaveQuickLoader keeps that order; the bound check covers a
    // shorter directory.
    const int index = soundlib::GetWaveIndex(name);
    if (index < 0 || static_cast<std::size_t>(index) >= directory.size()) return nullptr;

    const DWORD position = directory[static_cast<std::size_t>(index)].dwPosition;
    BYTE stored[kWaveRecordFileSize];
    if (!ReadAt(file, position, stored, sizeof stored)) return nullptr;
    const DWORD length = LoadLe32(stored + kWaveRecordBufferLengthOffset);
    const DWORD bytes = StoredDataBytes(length, LoadLe16(stored + kWaveRecordEightBitOffset) == 1);
    // In the data file the samples stand right behind their record, so the start stored in the
    // record is not needed.
    const std::uint64_t dataStart = std::uint64_t{position} + kWaveRecordFileSize;
    if (length == 0 || !WithinFile(file, dataStart, bytes)) return nullptr;

    // Sized for 16-bit data in either case. An 8-bit wave of length 4000 fills the first 2000
    // bytes and the rest stays zero.
    HGLOBAL data = GlobalAlloc(GHND, std::size_t{length} + soundlib::kDataSlack);
    if (data == nullptr) return nullptr;
    const bool read = ReadAt(file, dataStart, GlobalLock(data), bytes);
    GlobalUnlock(data);
    // GlobalFree answers null on success, so this both frees the block and reports the failure.
    if (!read) return GlobalFree(data);
    // The caller gets the record in its stored byte layout, cut to the size given and at most 204
    // bytes.
    if (header != nullptr && size > 0)
        std::memcpy(header, stored, std::min<std::size_t>(static_cast<std::size_t>(size), kWaveRecordFileSize));
    return data;
}

int GetSoundFile(int n, char* buffer, int length) {
    soundlib::LockSound lock;
    const auto& directory = m_waveColl.directory;
    if (n < 0 || static_cast<std::size_t>(n) >= directory.size() || buffer == nullptr || length <= 0) return 0;
    const char language = m_cCurrentLanguage.load();
    // Without a language, n is a plain directory index, and entries with a language letter are
    // listed too.
    if (language == 0) {
        CopyTerminated(buffer, length, directory[static_cast<std::size_t>(n)].szName);
        return 1;
    }
    int seen = 0;
    for (const WaveDirectoryEntry& entry : directory) {
        if (entry.cLanguage != 0 && entry.cLanguage != language) continue;
        // Counts only the entries that serve the language. With the letters 0, E, D, 0 and
        // language D, n = 1 gives the third entry. An n past the last match gives 0.
        if (seen++ == n) {
            CopyTerminated(buffer, length, entry.szName);
            return 1;
        }
    }
    return 0;
}

// Counts the whole directory whatever the language, which suits the indexes of QuerySoundName but
// can exceed what GetSoundFile lists with a language set.
WORD QueryFilesInCollection() {
    soundlib::LockSound lock;
    return static_cast<WORD>(m_waveColl.directory.size());
}

WORD QuerySoundName(int index, char* buffer, int length) {
    soundlib::LockSound lock;
    const auto& directory = m_waveColl.directory;
    if (index < 0 || static_cast<std::size_t>(index) >= directory.size() || buffer == nullptr || length <= 0) return 0;
    const char* name = directory[static_cast<std::size_t>(index)].szName;
    CopyTerminated(buffer, length, name);
    // The full length of the name, even when the buffer held less, so a caller can tell that it
    // was cut.
    return static_cast<WORD>(std::strlen(name));
}

// Despite its name this answers the play time in milliseconds, not a size in bytes; 0 when the
// name is not found.
DWORD QueryCollectedWaveSize(const char* name) {
    soundlib::LockSound lock;
    const int index = soundlib::GetWaveIndex(name);
    return index < 0 ? 0 : m_waveColl.directory[static_cast<std::size_t>(index)].dwPlayTime;
}

namespace {

// Whether `path` names one of the files (the same file under any name).
bool NamesOpenFile(const char* path, std::initializer_list<const platform::File*> files) {
    platform::File probe;
    // A path that cannot be opened is taken to name none of the files.
    if (probe.Open(platform::NativePath(path), platform::FileOpenOptions{}) != 0) return false;
    platform::FileStatus named;
    if (probe.Status(named) != 0) return false;
    for (const platform::File* file : files) {
        // Device and file number identify the file itself, so another spelling of the path or a
        // link is recognised too.
        platform::FileStatus status;
        if (file != nullptr && file->IsOpen() && file->Status(status) == 0 && status.device == named.device &&
            status.fileNumber == named.fileNumber)
            return true;
    }
    return false;
}

// Writes the quick loader's records, data copies and directory.
bool WriteQuickLoader(platform::File& data, platform::File& out) {
    // Works on a copy, because the positions are rewritten for the new file while the open
    // collection still needs its own.
    std::vector<WaveDirectoryEntry> directory = m_waveColl.directory;
    BYTE head[4];
    StoreLe32(head, static_cast<DWORD>(directory.size()));
    if (!WriteAt(out, 0, head, sizeof head)) return false;
    // Records start behind the space left for the directory: with 2 entries at 4 + 128 = 132.
    std::uint64_t at = 4 + directory.size() * kDirectoryEntrySize;
    std::vector<BYTE> copy;
    for (WaveDirectoryEntry& entry : directory) {
        BYTE stored[kWaveRecordFileSize];
        if (!ReadAt(data, entry.dwPosition, stored, sizeof stored)) return false;
        const std::uint64_t dataStart = std::uint64_t{entry.dwPosition} + kWaveRecordFileSize;
        if (at > 0xFFFFFFFFu || dataStart > 0xFFFFFFFFu) return false;
        // The copied record carries its data-file start, so a wave whose data is not marked as
        // following it can still be read from the data file.
        StoreLe32(stored + kWaveRecordDataStartOffset, static_cast<DWORD>(dataStart));
        // Changed only after the record was read through the old position.
        entry.dwPosition = static_cast<DWORD>(at);
        if (!WriteAt(out, at, stored, sizeof stored)) return false;
        at += kWaveRecordFileSize;
        // The copy holds what the loaders read behind a record: its data
        // length (dwBufferLength) of 16-bit bytes, half of it for 8-bit data.
        const DWORD length = LoadLe32(stored + kWaveRecordBufferLengthOffset);
        if (length < soundlib::m_usBlockLen || LoadLe16(stored + kWaveRecordDataFollowsOffset) == 1) {
            const DWORD bytes = StoredDataBytes(length, LoadLe16(stored + kWaveRecordEightBitOffset) == 1);
            if (!WithinFile(data, dataStart, bytes)) return false;
            copy.resize(bytes);
            if (bytes != 0 && (!ReadAt(data, dataStart, copy.data(), bytes) || !WriteAt(out, at, copy.data(), bytes)))
                return false;
            // An 8-bit wave of length 4000 copied at 132 takes 204 + 2000 bytes, so the next
            // record stands at 2336.
            at += bytes;
        }
    }
    std::vector<BYTE> entries(directory.size() * kDirectoryEntrySize);
    for (std::size_t i = 0; i < directory.size(); ++i)
        EntryBytes(directory[i], entries.data() + i * kDirectoryEntrySize);
    // Written last, since the positions are known only after the records are placed. An empty
    // collection is complete with its count alone.
    return entries.empty() || WriteAt(out, 4, entries.data(), entries.size());
}

}  // namespace

int SaveQuickLoader(const char* path) {
    soundlib::LockSound lock;
    // The directory's positions must be data-file positions: a collection
    // opened with a quick loader has the quick loader's.
    if (path == nullptr || m_waveColl.dataFile == nullptr || m_waveColl.quickLoader != nullptr) return 0;
    // Must come before the open below, which empties an existing file: saving over the data file
    // would destroy the collection being read.
    if (NamesOpenFile(path, {m_waveColl.dataFile.get(), m_waveColl.quickLoader.get()})) return 0;
    const std::string native = platform::NativePath(path);
    platform::File out;
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::ReadWrite;
    options.creation = platform::FileCreation::CreateAlways;
    if (out.Open(native, options) != 0) return 0;
    const bool written = WriteQuickLoader(*m_waveColl.dataFile, out);
    // Close comes first in the condition so that it runs even after a failed write, and the file
    // is closed before it is removed. A failed close counts as a failed save, so no partial loader
    // is left to be opened later.
    if (out.Close() != 0 || !written) {
        platform::RemoveFile(native);
        return 0;
    }
    return 1;
}
