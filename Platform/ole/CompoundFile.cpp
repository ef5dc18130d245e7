// The storage objects over the compound-file format: one document per open
// file or lock bytes, shared by every storage, stream and enumerator opened
// in it, and written out whole (a new file renamed over the old one) when
// an element commits or the last object of the document goes.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"  // CoTaskMemAlloc
#include "Platform/com/ComObject.h"
#include "Platform/fs/NativePath.h"
#include "Platform/fs/IoFaults.h"
#include "Platform/kernel/Random.h"
#include "Platform/ole/CommitSteps.h"
#include "Platform/ole/CompoundFileFormat.h"
#include "Platform/ole/Storage.h"
#include "Platform/text/Cp1252.h"

namespace platform::cfb {
namespace {

// One observer serves the whole process, so steps of documents written on different threads reach
// the same function.
std::atomic<CommitStepObserver> g_commitStepObserver{nullptr};

// Tells the observer (when there is one) that a step of writing a file out
// is done.
void CommitStep(const char* step) {
    // The pointer is loaded once into a local, so an observer removed between the test and the
    // call cannot turn it into a null call.
    if (const CommitStepObserver observer = g_commitStepObserver.load(std::memory_order_acquire)) observer(step);
}

// ---------------------------------------------------------------------------
// Sources and sinks

HRESULT ErrnoToStg(int err, HRESULT otherwise) {
    // Errors without a storage code of their own take the caller's: EIO becomes STG_E_WRITEFAULT
    // while writing a file out, but STG_E_ACCESSDENIED while opening one.
    switch (err) {
        case ENOENT: return STG_E_FILENOTFOUND;
        case ENOTDIR: return STG_E_PATHNOTFOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return STG_E_ACCESSDENIED;
        case EMFILE:
        case ENFILE: return STG_E_TOOMANYOPENFILES;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return STG_E_MEDIUMFULL;
        case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
        case ENAMETOOLONG: return STG_E_INVALIDNAME;
        default: return otherwise;
    }
}

// Reads through a descriptor it does not own: the Document closes it, and must put a new source in
// place whenever its descriptor changes. The size is the one known when the source was made.
class FileSource final : public Source {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t Size() const override { return size_; }
    HRESULT ReadAt(uint64_t offset, void* buffer, std::size_t count) override {
        auto* out = static_cast<uint8_t*>(buffer);
        // Bytes that Inside does not count are zeroed at the end instead of failing the read: with
        // a count of 512 and 232 inside, the last 280 bytes of the buffer become zeros.
        const std::size_t inside = Inside(offset, count);
        std::size_t done = 0;
        while (done < inside) {
            const ssize_t n = pread(fd_, out + done, inside - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            // A zero answer means the file ended before the size noted at opening; taking it as
            // progress would loop forever.
            if (n <= 0) return STG_E_READFAULT;
            done += static_cast<std::size_t>(n);
        }
        std::memset(out + inside, 0, count - inside);
        return S_OK;
    }

private:
    int fd_;
    uint64_t size_;
};

// Holds a whole image in memory. It serves as the empty source of a new tree and as the interim
// source while an image goes out to lock bytes.
class MemorySource final : public Source {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    HRESULT ReadAt(uint64_t offset, void* buffer, std::size_t count) override {
        auto* out = static_cast<uint8_t*>(buffer);
        const std::size_t inside = Inside(offset, count);
        // The guard keeps a read that lies wholly past the end from forming a pointer outside the
        // vector.
        if (inside > 0) std::memcpy(out, bytes_.data() + offset, inside);
        std::memset(out + inside, 0, count - inside);
        return S_OK;
    }

private:
    std::vector<uint8_t> bytes_;
};

// Reads through lock bytes without counting a reference; the Document holds one for as long as
// this source is in use.
class LockBytesSource final : public Source {
public:
    LockBytesSource(ILockBytes* bytes, uint64_t size) : bytes_(bytes), size_(size) {}
    uint64_t Size() const override { return size_; }
    HRESULT ReadAt(uint64_t offset, void* buffer, std::size_t count) override {
        auto* out = static_cast<uint8_t*>(buffer);
        const std::size_t inside = Inside(offset, count);
        std::size_t done = 0;
        while (done < inside) {
            // ReadAt takes a 32-bit count, so a large read goes in pieces of at most 1 GiB.
            const ULONG want = static_cast<ULONG>(std::min<std::size_t>(inside - done, 1u << 30));
            ULONG got = 0;
            ULARGE_INTEGER at;
            at.QuadPart = offset + done;
            const HRESULT hr = bytes_->ReadAt(at, out + done, want, &got);
            if (FAILED(hr)) return hr;
            // No progress would loop forever, and a count above what was asked would make done run
            // past inside and the zero fill start at the wrong place.
            if (got == 0 || got > want) return STG_E_READFAULT;
            done += got;
        }
        std::memset(out + inside, 0, count - inside);
        return S_OK;
    }

private:
    ILockBytes* bytes_;
    uint64_t size_;
};

// Writes the new file from its start, each piece at the place that follows
// the last (the file may be the scratch file, which holds bytes further on).
class FdSink final : public Sink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    HRESULT Write(const void* data, std::size_t count) override {
        const auto* p = static_cast<const uint8_t*>(data);
        // The file layer's fault seam: tests fail writes as a full disk would.
        if (const platform::IoFault fault = platform::CheckIoFault(platform::IoOperation::Write, count);
            fault.error != 0) {
            // The part that the fault lets pass is really written before the error is answered, as
            // on a disk that fills midway: with passed at 100 and a count of 4096, 100 bytes reach
            // the file.
            HRESULT hr = Write(p, std::min(fault.passed, count), false);
            return FAILED(hr) ? hr : ErrnoToStg(fault.error, STG_E_WRITEFAULT);
        }
        const HRESULT hr = Write(p, count, false);
        // The step is reported once for a file, after the first piece that succeeds, whether it
        // came through here or through CopyFrom.
        if (SUCCEEDED(hr) && !reported_) {
            reported_ = true;
            CommitStep("temp-writing");
        }
        return hr;
    }
    // The kernel copies the bytes (a clone where the file system shares
    // blocks).  While tests inject faults, or where the kernel cannot copy
    // between the two files, the caller reads and writes them instead.
    HRESULT CopyFrom(int descriptor, uint64_t offset, std::size_t count) override {
        if (descriptor == fd_) {
            // The file is the scratch file itself: the bytes lie in place.
            if (offset != written_) return E_UNEXPECTED;
            written_ += count;
            return S_OK;
        }
        if (descriptor < 0 || platform::IoFaultPolicyInstalled()) return E_NOTIMPL;
        // E_NOTIMPL asks the caller to write the whole piece itself. Once bytes were copied and
        // written_ has moved, that would write them twice, so later failures are answered as real
        // errors.
        bool copied = false;
        while (count > 0) {
            // Both offsets are passed explicitly, so the file positions of the two descriptors
            // neither matter nor move.
            auto from = static_cast<off_t>(offset);
            auto to = static_cast<off_t>(written_);
            const ssize_t n = ::copy_file_range(descriptor, &from, fd_, &to, count, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && !copied && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                return E_NOTIMPL;
            if (n < 0) return ErrnoToStg(errno, STG_E_WRITEFAULT);
            // The source file ended before the piece did. The new file would lack bytes, so the
            // commit must fail here.
            if (n == 0) return STG_E_READFAULT;
            copied = true;
            offset += static_cast<uint64_t>(n);
            count -= static_cast<std::size_t>(n);
            written_ += static_cast<uint64_t>(n);
        }
        if (!reported_) {
            reported_ = true;
            CommitStep("temp-writing");
        }
        return S_OK;
    }
    // The length of the new file once WriteStructure is through; Flush cuts a longer scratch file
    // to it and gives it to the new FileSource as its size.
    uint64_t Written() const { return written_; }

private:
    HRESULT Write(const uint8_t* p, std::size_t count, bool) {
        while (count > 0) {
            // Writing at written_ instead of at the file position lets the output pass around a
            // stream that already lies in the scratch file.
            const ssize_t n = ::pwrite(fd_, p, count, static_cast<off_t>(written_));
            if (n < 0 && errno == EINTR) continue;
            // A write that takes no bytes and sets no error counts as a full disk, since trying
            // again might never end.
            if (n <= 0) return n < 0 ? ErrnoToStg(errno, STG_E_WRITEFAULT) : STG_E_MEDIUMFULL;
            p += n;
            count -= static_cast<std::size_t>(n);
            written_ += static_cast<uint64_t>(n);
        }
        // Have the kernel start writing what came since the last time, so
        // that the disk works while the rest is written and the sync that
        // follows waits for little.  Only a hint: the sync still follows.
        if (written_ - started_ >= Scratch::kWriteBehind) {
            ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                              SYNC_FILE_RANGE_WRITE);
            started_ = written_;
        }
        return S_OK;
    }

    int fd_;
    uint64_t written_ = 0;
    uint64_t started_ = 0;  // bytes before this were handed to the kernel to write
    bool reported_ = false;
};

// Gathers the whole image in memory, so that the lock bytes are not touched before WriteStructure
// has succeeded.
class VectorSink final : public Sink {
public:
    HRESULT Write(const void* data, std::size_t count) override {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return S_OK;
    }
    std::vector<uint8_t> bytes;
};

// A FILETIME counts steps of 100 nanoseconds from the start of 1601, and 11644473600 seconds lie
// between that and the Unix epoch. Unix second 0 therefore becomes 116444736000000000 ticks, split
// into a low and a high half.
FILETIME Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const uint64_t ticks =
        (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The permission bits of a new file: 0666 less the process's umask (read
// from the process status, which leaves the umask alone).
mode_t NewFileMode() {
    // Used when the status file cannot be read or has no Umask line; it gives mode 0644.
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

// Takes the open-file lock on the whole file without waiting.
bool LockWhole(int fd, bool exclusive) {
    // Zeroing the structure matters: open-file locks require l_pid to be 0. Such a lock belongs to
    // the open file and not to the process, so two openings of one file in the same process also
    // exclude each other.
    struct flock lock {};
    lock.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Length 0 means up to the end of the file, however far it grows.
    lock.l_len = 0;
    while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        // On failure errno is left for the caller, which tells a lock held by others from another
        // error by it.
        if (errno != EINTR) return false;
    }
    return true;
}

// Makes a rename in the folder durable.  A file system that cannot sync a
// folder (EINVAL) has nothing more to do for it.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    // The answer is 0 or the errno value itself, which Flush turns into its result after it has
    // gone over to the new file.
    while (fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno != EINVAL) err = errno;
        break;
    }
    ::close(fd);
    return err;
}

// The file a name leads to: a commit renames the new file over the file
// itself, so a symbolic link (or a folder reached through one) keeps
// leading to it.  A name that leads nowhere yet stays as it is.
std::string ResolvedPath(const std::string& native) {
    char* real = realpath(native.c_str(), nullptr);
    if (real == nullptr) return native;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// ---------------------------------------------------------------------------
// The document

class Document {
public:
    enum class Kind { File, LockBytes };

    Document(Kind kind, bool writable) : kind_(kind), writable_(writable) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    ~Document() {
        // The last chance to save changes, when the last object sharing the document is gone. The
        // result is lost here, so a caller that must know of a failure has to commit first.
        if (dirty_) Flush();
        if (fd_ >= 0) ::close(fd_);
        if (lockBytes_ != nullptr) lockBytes_->Release();
    }

    bool Writable() const { return writable_; }
    // Null for lock bytes and for files opened for reading; the stream data then gets no scratch
    // file to put its blocks in.
    Scratch* GetScratch() const { return scratch_.get(); }
    // Has to follow each change of the tree or of a stream's bytes: Commit and the destructor
    // write nothing out while dirty_ is false.
    void Touch() { dirty_ = true; }
    const std::shared_ptr<Node>& Root() const { return root_; }
    const Layout& GetLayout() const { return layout_; }
    const std::u16string& Name() const { return name_; }

    // Reads bytes of a stream (loaded or not); [offset, offset + count)
    // lies within its size.
    HRESULT ReadStream(const Node& stream, uint64_t offset, void* buffer, std::size_t count) {
        // Returns before the buffer is looked at, since a read of zero bytes may come with a null
        // pointer.
        if (count == 0) return S_OK;
        if (stream.loaded) return stream.data.Read(offset, buffer, count);
        return ReadStreamBytes(*source_, layout_, stream, offset, buffer, count);
    }

    // Brings a stream's bytes into memory before it changes.
    HRESULT Load(Node& stream) {
        if (stream.loaded) return S_OK;
        try {
            StreamBytes data;
            // Pieces of many blocks, so that whole blocks reach the scratch
            // file several at a time.
            std::vector<uint8_t> chunk(
                static_cast<std::size_t>(std::min<uint64_t>(stream.size, 16 * StreamBytes::kBlock)));
            // An empty stream gives an empty chunk, and the loop does not run at all; the stream
            // then simply counts as loaded with no bytes.
            for (uint64_t at = 0; at < stream.size; at += chunk.size()) {
                const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), stream.size - at));
                HRESULT hr = ReadStreamBytes(*source_, layout_, stream, at, chunk.data(), n);
                if (SUCCEEDED(hr)) hr = data.Write(at, chunk.data(), n, scratch_.get());
                if (FAILED(hr)) {
                    data.Clear();
                    return hr;
                }
            }
            // The stream takes the bytes only when all have been read. After a failure before this
            // it is still unloaded and readable from its old location.
            stream.data = std::move(data);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        stream.loaded = true;
        // The old location no longer counts once the bytes may change, and Flush gives the stream
        // a new one when it has been written.
        stream.location = {};
        return S_OK;
    }

    // Writes the document out when it has changes.
    HRESULT Commit() {
        // Commit on an unchanged document costs nothing and leaves the file untouched,
        // modification time included.
        if (!writable_ || !dirty_) return S_OK;
        return Flush();
    }

    // Opens a file (see StgOpenStorage).
    HRESULT OpenFile(const std::string& native, std::u16string name) {
        name_ = std::move(name);
        // Resolved before anything is opened, so that the lock, the hidden file and the rename all
        // concern the same real file.
        native_ = ResolvedPath(native);
        if (writable_) scratch_ = NewScratch();
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int fd = ::open(native_.c_str(), (writable_ ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) return OpenError(errno);
            struct stat opened {};
            // Opening a folder for reading succeeds on Linux, so the kind of file has to be
            // checked after opening.
            if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                return STG_E_ACCESSDENIED;
            }
            // A writer needs the file for itself, while readers share it. The lock stays for as
            // long as the descriptor is open.
            if (!LockWhole(fd, writable_)) {
                // Saved first, because close may change errno.
                const int err = errno;
                ::close(fd);
                return err == EAGAIN || err == EACCES ? STG_E_SHAREVIOLATION : STG_E_LOCKVIOLATION;
            }
            // The holder before us may have renamed a new file over this
            // one while we waited for the lock: take the file the name has.
            struct stat named {};
            // Device and inode together identify a file. If they differ, the lock is on a file
            // that no longer has the name, and changes made to it would be lost with it.
            if (::stat(native_.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
                named.st_dev != opened.st_dev) {
                ::close(fd);
                continue;
            }
            fd_ = fd;
            source_ = std::make_unique<FileSource>(fd, static_cast<uint64_t>(opened.st_size));
            // If the structure cannot be read, the Document keeps the descriptor and closes it in
            // its destructor; dirty_ is still false, so nothing is written over the file.
            return ReadStructure(*source_, root_, layout_);
        }
        return STG_E_SHAREVIOLATION;
    }

    // Creates a new file (see StgCreateDocfile).
    HRESULT CreateFile(const std::string& native, std::u16string name, bool replace) {
        name_ = std::move(name);
        native_ = ResolvedPath(native);
        scratch_ = NewScratch();
        NewTree();
        const int fd = ::open(native_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            struct stat opened {};
            if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                return STG_E_ACCESSDENIED;
            }
            if (!replace) {
                ::close(fd);
                return STG_E_FILEALREADYEXISTS;
            }
            // Keeps a file that somebody else has open from being replaced under them.
            if (!LockWhole(fd, true)) {
                ::close(fd);
                return STG_E_SHAREVIOLATION;
            }
            // Kept so that the lock lasts until the new file has the name, and so that Flush can
            // copy the old file's permission bits.
            fd_ = fd;
        } else if (errno != ENOENT) {
            return OpenError(errno);
        } else {
            const HRESULT folder = CheckFolder();
            if (FAILED(folder)) return folder;
        }
        // Without leave to replace, the name was free a moment ago, but another process may have
        // taken it since. Flush then checks again as part of the rename.
        return Flush(!replace);
    }

    HRESULT OpenLockBytes(ILockBytes* bytes) {
        lockBytes_ = bytes;
        // This reference lasts until the destructor. It is taken before anything can fail, so that
        // the Release there matches on each path.
        lockBytes_->AddRef();
        STATSTG stat{};
        HRESULT hr = bytes->Stat(&stat, STATFLAG_NONAME);
        if (FAILED(hr)) return hr;
        // The name was not asked for, but an implementation may give one all the same, and it is
        // the caller's to free.
        if (stat.pwcsName != nullptr) CoTaskMemFree(stat.pwcsName);
        source_ = std::make_unique<LockBytesSource>(bytes, stat.cbSize.QuadPart);
        return ReadStructure(*source_, root_, layout_);
    }

    HRESULT CreateLockBytes(ILockBytes* bytes) {
        lockBytes_ = bytes;
        lockBytes_->AddRef();
        NewTree();
        // The new empty document goes out at once, replacing whatever the lock bytes held.
        return Flush();
    }

private:
    // Whether the scratch file holds the tree's first large stream (and
    // nothing else) at the place the writer will give it, every block of the
    // stream that is not in memory.
    bool ScratchCanBecomeTheFile() const {
        if (!scratch_) return false;
        const FirstLargeStream first = PlanFirstLargeStream(*root_, layout_.major);
        // A stream that is not loaded has its bytes in the old file, so the scratch file would
        // hold nothing of it to keep.
        if (first.stream == nullptr || !first.stream->loaded) return false;
        const int64_t slots = first.stream->data.SlotsFrom(*scratch_, first.offset);
        return slots > 0 && scratch_->HoldsOnly(first.offset, static_cast<std::size_t>(slots));
    }

    // Gives the unnamed file a hidden name of `pattern`'s form (its last six
    // characters replaced), as mkostemp would make.  False, with no name,
    // where the file system or /proc cannot.
    static bool LinkHidden(int fd, std::string& pattern) {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 32; ++attempt) {
            for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i)
                pattern[i] = kLetters[platform::UnpredictableNumber(sizeof kLetters - 1)];
            // Following the link under /proc gives the open file itself a name, though it had
            // none. EEXIST means that the name drawn is taken, so the next turn draws another.
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            if (errno != EEXIST) return false;
        }
        return false;
    }

    std::unique_ptr<Scratch> NewScratch() {
        // The scratch file goes into the document's own folder, because a file can be linked and
        // renamed only within one file system. The callback reads root_ and layout_ when it is
        // called, not when it is made; both OpenFile and CreateFile make the scratch before there
        // is a tree, so it must not run earlier.
        return std::make_unique<Scratch>(Folder(), [this] {
            const FirstLargeStream first = PlanFirstLargeStream(*root_, layout_.major);
            return ScratchPlace{first.offset,
                                first.stream != nullptr && first.stream->loaded ? &first.stream->data : nullptr};
        });
    }

    void NewTree() {
        root_ = std::make_shared<Node>();
        root_->type = kTypeRoot;
        root_->name = u"Root Entry";
        layout_ = Layout{};
        // An empty source instead of none, since ReadStream, Load and the reader in Flush use
        // source_ without testing it.
        source_ = std::make_unique<MemorySource>(std::vector<uint8_t>{});
    }

    std::string Folder() const {
        const std::size_t slash = native_.rfind('/');
        // For /d/a.doc the folder is /d, for /a.doc it is / and for a plain a.doc it is the
        // current folder.
        return slash == std::string::npos ? "." : slash == 0 ? "/" : native_.substr(0, slash);
    }

    HRESULT CheckFolder() const {
        struct stat st {};
        if (::stat(Folder().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return STG_E_PATHNOTFOUND;
        return S_OK;
    }

    HRESULT OpenError(int err) const {
        // ENOENT does not tell whether the file or its folder is missing, and the two have
        // different storage codes, so the folder is looked at separately.
        if (err == ENOENT) {
            const HRESULT folder = CheckFolder();
            return FAILED(folder) ? folder : STG_E_FILENOTFOUND;
        }
        return ErrnoToStg(err, STG_E_ACCESSDENIED);
    }

    // Makes the written image the home of the streams: their bytes leave memory and are read from
    // the new locations from now on. The caller must put the matching source_ in place before
    // anything is read again.
    void Apply(Layout layout, std::vector<Relocation>& relocations) {
        layout_ = std::move(layout);
        for (Relocation& r : relocations) {
            r.stream->loaded = false;
            r.stream->data.Clear();
            r.stream->location = std::move(r.location);
        }
    }

    HRESULT Flush(bool noReplace = false) {
        // Streams that were not loaded are copied from the old source at their old locations, so
        // source_ and layout_ must stay as they are until WriteStructure is through.
        const auto reader = [this](const Node& n, uint64_t at, void* to, std::size_t count) {
            return ReadStreamBytes(*source_, layout_, n, at, to, count);
        };
        Layout layout;
        // WriteStructure only lists the new locations here. They take effect in Apply, so a failed
        // write leaves the tree as it was, ready for another try.
        std::vector<Relocation> relocations;
        if (kind_ == Kind::LockBytes) {
            VectorSink sink;
            HRESULT hr = WriteStructure(*root_, layout_.major, reader, sink, layout, relocations);
            if (FAILED(hr)) return hr;
            // The document reads from the new image until the lock bytes
            // hold it, so a failed write there leaves it whole.
            const uint64_t size = sink.bytes.size();
            auto image = std::make_unique<MemorySource>(std::move(sink.bytes));
            Apply(std::move(layout), relocations);
            source_ = std::move(image);
            std::vector<uint8_t> chunk(1 << 20);
            for (uint64_t at = 0; at < size; at += chunk.size()) {
                const ULONG n = static_cast<ULONG>(std::min<uint64_t>(chunk.size(), size - at));
                // Reading from memory cannot fail, so the result needs no test.
                source_->ReadAt(at, chunk.data(), n);
                ULARGE_INTEGER offset;
                offset.QuadPart = at;
                ULONG written = 0;
                hr = lockBytes_->WriteAt(offset, chunk.data(), n, &written);
                if (FAILED(hr)) return hr;
                // A short write without an error means that the lock bytes have no more room. The
                // document stays changed and keeps the image in memory, so a later commit can try
                // again.
                if (written != n) return STG_E_MEDIUMFULL;
            }
            ULARGE_INTEGER total;
            total.QuadPart = size;
            // Set after the bytes are in, to cut off what a longer earlier image left behind.
            if (FAILED(hr = lockBytes_->SetSize(total))) return hr;
            if (FAILED(hr = lockBytes_->Flush())) return hr;
            // The bytes are now in the lock bytes, so the copy in memory can go.
            source_ = std::make_unique<LockBytesSource>(lockBytes_, size);
            dirty_ = false;
            return S_OK;
        }

        // A new file beside the old one, written whole and synced, then
        // renamed over it and the folder synced: whenever the writer stops,
        // the name leads to the old file or to the new one, each whole.  The
        // new file is locked before it gets the name, so no other opener
        // finds it unlocked.  A writer that dies before the rename leaves
        // its hidden new file behind, never a damaged file under the name.
        //
        // When the one large stream that changed lies in the scratch file
        // just where the new file wants it, the scratch file becomes the new
        // file (it gets the hidden name, the rest is written around the
        // stream), so that the stream's bytes are written once.  Until the
        // rename the scratch file stays whole as a scratch file: the writes
        // go before and after the stream's slots.
        const std::size_t slash = native_.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : native_.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? native_ : native_.substr(slash + 1);
        // For /d/a.doc the pattern is /d/.a.doc.XXXXXX. The same folder is needed because a rename
        // works only within one file system.
        std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
        const bool inScratch = ScratchCanBecomeTheFile() && LinkHidden(scratch_->Descriptor(), temp);
        const int fd = inScratch ? scratch_->Descriptor() : mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return ErrnoToStg(errno, STG_E_WRITEFAULT);
        // Each failure before the rename ends here, and the name then still leads to the old file.
        // The error code is worked out in the argument, so errno is read before unlink and close
        // can change it. A scratch file loses its hidden name but stays open, since the tree's
        // streams still use it.
        const auto fail = [&](HRESULT hr) {
            ::unlink(temp.c_str());
            if (!inScratch) ::close(fd);
            return hr;
        };
        if (!LockWhole(fd, true)) return fail(STG_E_LOCKVIOLATION);
        CommitStep("temp-created");
        FdSink sink(fd);
        HRESULT hr = WriteStructure(*root_, layout_.major, reader, sink, layout, relocations);
        if (FAILED(hr)) return fail(hr);
        // A scratch file may reach beyond the new file's end.
        if (inScratch && ftruncate(fd, static_cast<off_t>(sink.Written())) != 0)
            return fail(ErrnoToStg(errno, STG_E_WRITEFAULT));
        CommitStep("temp-written");
        struct stat old {};
        // The new file takes over the permission bits of the file it replaces. It needs bits of
        // its own in any case, because mkostemp makes files with mode 0600.
        const mode_t mode = fd_ >= 0 && fstat(fd_, &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
        // The bits are set before the sync so that one fsync covers both. The sync has to come
        // before the rename, or a crash could leave the name leading to a file whose bytes never
        // reached the disk.
        if (fchmod(fd, mode) != 0 || fsync(fd) != 0) return fail(ErrnoToStg(errno, STG_E_WRITEFAULT));
        CommitStep("temp-synced");
        // Stays nonzero when replacing is allowed, so the plain rename below does the work.
        int renamed = -1;
        if (noReplace) {
            renamed = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, native_.c_str(), RENAME_NOREPLACE);
            if (renamed != 0 && errno == EEXIST) return fail(STG_E_FILEALREADYEXISTS);
            // EINVAL and ENOSYS mean that the file system or the kernel does not know the flag;
            // the plain rename then takes over, without the check.
            if (renamed != 0 && errno != EINVAL && errno != ENOSYS) return fail(ErrnoToStg(errno, STG_E_WRITEFAULT));
        }
        if (renamed != 0 && ::rename(temp.c_str(), native_.c_str()) != 0)
            return fail(ErrnoToStg(errno, STG_E_WRITEFAULT));
        CommitStep("renamed");
        // The name has the new file now, whatever the folder's sync says:
        // the document goes over to it.  When the rename could not be made
        // durable the commit fails and the document stays changed, so the
        // next commit (or the last release) writes it again.
        const int folderError = SyncFolder(Folder());
        if (folderError == 0) CommitStep("folder-synced");
        // Closing the old file also gives up its lock. The new file has been locked since before
        // it got the name, so there is no gap.
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        // The document owns the file now (the scratch lets go of it before
        // the streams let go of their slots, which would empty it), and a
        // new scratch file comes when one is needed.
        if (inScratch) scratch_->TakeDescriptor();
        Apply(std::move(layout), relocations);
        if (inScratch) scratch_ = NewScratch();
        // The old source still names the descriptor just closed, so it has to be replaced before
        // any stream is read.
        source_ = std::make_unique<FileSource>(fd, sink.Written());
        dirty_ = folderError != 0;
        if (folderError != 0) return ErrnoToStg(folderError, STG_E_WRITEFAULT);
        CommitStep("done");
        return S_OK;
    }

    Kind kind_;
    bool writable_;
    // True while the tree holds changes that the file or the lock bytes do not have.
    bool dirty_ = false;
    // Before the tree: the tree's streams may hold slots of it.
    std::unique_ptr<Scratch> scratch_;
    // The tree as its users see it, changes included. Storage and stream objects share its nodes
    // and count themselves in each node's opens.
    std::shared_ptr<Node> root_;
    Layout layout_;
    std::unique_ptr<Source> source_;
    std::u16string name_;
    std::string native_;
    // The file that has the name now, with its lock. It is -1 for lock bytes, and for a new file
    // until the first Flush has renamed it.
    int fd_ = -1;
    ILockBytes* lockBytes_ = nullptr;
};

// ---------------------------------------------------------------------------
// Modes

bool CanRead(DWORD mode) { return (mode & 3) != STGM_WRITE; }
// The access modes are the values 0, 1 and 2 of a two-bit field and not separate flags, so the
// field is compared as a whole; STGM_READWRITE answers true to both questions.
bool CanWrite(DWORD mode) { return (mode & 3) == STGM_WRITE || (mode & 3) == STGM_READWRITE; }

// These are refused rather than ignored, so that a caller who asks for transactions, say, does not
// get direct writing instead.
constexpr DWORD kUnsupportedFlags = STGM_TRANSACTED | STGM_SIMPLE | STGM_CONVERT | STGM_DELETEONRELEASE |
                                    STGM_NOSCRATCH | STGM_NOSNAPSHOT | STGM_DIRECT_SWMR;
// The 3 covers the access field and 0x70 the sharing field. Any bit outside this mask makes a mode
// invalid.
constexpr DWORD kKnownFlags = 3 | 0x70 | STGM_PRIORITY | STGM_CREATE | kUnsupportedFlags;

// The mode of an element opened or created inside a storage of mode
// `parent`.
HRESULT CheckElementMode(DWORD mode, DWORD parent, bool create) {
    if ((mode & ~kKnownFlags) != 0 || (mode & kUnsupportedFlags) != 0 || (mode & 3) == 3) return STG_E_INVALIDFLAG;
    // Elements inside a storage have to be opened exclusively; FindElement keeps to this by
    // refusing a node that is open already.
    if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE || (mode & STGM_PRIORITY) != 0) return STG_E_INVALIDFLAG;
    if (!create && (mode & STGM_CREATE) != 0) return STG_E_INVALIDFLAG;
    // An element gets no more access than its parent has: a STGM_READWRITE stream inside a
    // STGM_READ storage is refused, and so is a STGM_READ stream inside a STGM_WRITE one.
    if ((CanWrite(mode) && !CanWrite(parent)) || (CanRead(mode) && !CanRead(parent))) return STG_E_ACCESSDENIED;
    return S_OK;
}

// Looks through the whole subtree, because a stream deep inside can still be open after the
// storages above it were released. Replacing, destroying or renaming an element has to ask this
// first.
bool InUse(const Node& node) {
    if (node.opens > 0) return true;
    for (const auto& [key, child] : node.children)
        if (InUse(*child)) return true;
    return false;
}

// The copy comes from the COM task allocator, since the caller of Stat or Next frees it with
// CoTaskMemFree.
LPOLESTR CopyName(const std::u16string& name) {
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (out == nullptr) return nullptr;
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = name[i];
    out[name.size()] = 0;
    return out;
}

HRESULT FillStat(STATSTG* stat, DWORD flag, const std::u16string& name, const Node& node, DWORD mode) {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    if (flag > STATFLAG_NOOPEN) return STG_E_INVALIDFLAG;
    *stat = STATSTG{};
    // An empty name, as the root of a document on lock bytes has, leaves pwcsName null.
    if ((flag & STATFLAG_NONAME) == 0 && !name.empty()) {
        stat->pwcsName = CopyName(name);
        if (stat->pwcsName == nullptr) return STG_E_INSUFFICIENTMEMORY;
    }
    stat->type = node.type == kTypeStream ? STGTY_STREAM : STGTY_STORAGE;
    // Storages report size 0; the size of a node means something to the caller just for streams.
    stat->cbSize.QuadPart = node.type == kTypeStream ? node.size : 0;
    stat->mtime = node.mtime;
    stat->ctime = node.ctime;
    stat->grfMode = mode;
    stat->clsid = node.clsid;
    stat->grfStateBits = node.stateBits;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Enumerator

class Enumerator final : public platform::com::ComObject<IEnumSTATSTG> {
public:
    struct Item {
        std::u16string name;
        std::shared_ptr<Node> node;
    };
    explicit Enumerator(std::vector<Item> items) : items_(std::move(items)) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override {
        if (pceltFetched != nullptr) *pceltFetched = 0;
        // Without a place for the count the caller could not tell how many entries were filled, so
        // it may be left out only when one is asked for.
        if (rgelt == nullptr || (pceltFetched == nullptr && celt != 1)) return STG_E_INVALIDPOINTER;
        ULONG fetched = 0;
        while (fetched < celt && next_ < items_.size()) {
            const Item& item = items_[next_];
            const HRESULT hr = FillStat(&rgelt[fetched], STATFLAG_DEFAULT, item.name, *item.node, 0);
            if (FAILED(hr)) {
                // The caller is told that nothing was fetched and will free nothing, so the names
                // filled in so far must go here.
                for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(rgelt[i].pwcsName);
                return hr;
            }
            ++fetched;
            ++next_;
        }
        if (pceltFetched != nullptr) *pceltFetched = fetched;
        // With five elements, Next(3) answers three and S_OK; the following Next(3) answers two
        // and S_FALSE.
        return fetched == celt ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
        const std::size_t left = items_.size() - next_;
        // Held to what is left, so next_ stays at most the number of items and the subtraction
        // above cannot wrap.
        next_ += std::min<std::size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumSTATSTG** ppenum) override {
        if (ppenum == nullptr) return STG_E_INVALIDPOINTER;
        auto* copy = new (std::nothrow) Enumerator(items_);
        *ppenum = copy;
        if (copy == nullptr) return STG_E_INSUFFICIENTMEMORY;
        // The copy goes on from the same place and then moves by itself.
        copy->next_ = next_;
        copy->AddRef();
        return S_OK;
    }

private:
    std::vector<Item> items_;
    std::size_t next_ = 0;
};

// ---------------------------------------------------------------------------
// Streams

class StreamObject final : public platform::com::ComObject<IStream> {
public:
    StreamObject(std::shared_ptr<Document> doc, std::shared_ptr<Node> node, DWORD mode)
        : doc_(std::move(doc)), node_(std::move(node)), mode_(mode) {
        ++node_->opens;
    }
    ~StreamObject() override { --node_->opens; }

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead != nullptr) *pcbRead = 0;
        if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
        if (!CanRead(mode_)) return STG_E_ACCESSDENIED;
        const uint64_t size = node_->size;
        // A read at or past the end succeeds with zero bytes. With size 100 and position 90,
        // asking for 20 bytes gives 10.
        const ULONG n = position_ >= size ? 0 : static_cast<ULONG>(std::min<uint64_t>(cb, size - position_));
        const HRESULT hr = doc_->ReadStream(*node_, position_, pv, n);
        if (FAILED(hr)) return hr;
        position_ += n;
        if (pcbRead != nullptr) *pcbRead = n;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten != nullptr) *pcbWritten = 0;
        if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        if (cb == 0) return S_OK;
        // This sum cannot wrap: Seek keeps the position below 2^63, and cb has 32 bits.
        const uint64_t end = position_ + cb;
        // The old bytes have to be in the node's data first, because a write changes just part of
        // them and the commit takes the whole stream from there.
        HRESULT hr = doc_->Load(*node_);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = CheckLimit(end))) return hr;
        try {
            // The stream counts at the size this write gives it while the
            // write runs, so that a scratch file made meanwhile places its
            // slots where the commit will want this stream.
            node_->size = std::max<uint64_t>(node_->size, end);
            hr = node_->data.Write(position_, pv, cb, doc_->GetScratch());
        } catch (const std::bad_alloc&) {
            hr = STG_E_INSUFFICIENTMEMORY;
        }
        // After a failed write the size is taken from what the data really holds, so that reads do
        // not reach past it.
        node_->size = node_->data.Size();
        // Touched before the result is looked at, because a failed write may already have changed
        // part of the stream.
        doc_->Touch();
        if (FAILED(hr)) return hr;
        // The position moves only when the write has succeeded, so the caller can try the same
        // write again.
        position_ = end;
        doc_->Touch();
        if (pcbWritten != nullptr) *pcbWritten = cb;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
        int64_t base = 0;
        switch (dwOrigin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
            case STREAM_SEEK_END: base = static_cast<int64_t>(node_->size); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        int64_t target = 0;
        // From position 10 a move by -20 is refused and leaves the position alone. A target past
        // the end is allowed; the stream does not grow by it.
        if (__builtin_add_overflow(base, dlibMove.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<uint64_t>(target);
        if (plibNewPosition != nullptr) plibNewPosition->QuadPart = position_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) override {
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        // Setting the size it has already neither loads the stream nor marks the document as
        // changed.
        if (libNewSize.QuadPart == node_->size) return S_OK;
        HRESULT hr = doc_->Load(*node_);
        if (FAILED(hr)) return hr;
        if (libNewSize.QuadPart > node_->size) {
            hr = Grow(libNewSize.QuadPart);
            if (FAILED(hr)) return hr;
        } else {
            // The position is left alone even if it now lies past the end, where Read finds no
            // bytes.
            hr = node_->data.Resize(libNewSize.QuadPart);
            if (FAILED(hr)) return hr;
            node_->size = libNewSize.QuadPart;
        }
        doc_->Touch();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override {
        if (pcbRead != nullptr) pcbRead->QuadPart = 0;
        if (pcbWritten != nullptr) pcbWritten->QuadPart = 0;
        if (pstm == nullptr) return STG_E_INVALIDPOINTER;
        std::vector<uint8_t> chunk(1 << 16);
        uint64_t left = cb.QuadPart, read = 0, written = 0;
        HRESULT hr = S_OK;
        while (left > 0) {
            ULONG got = 0;
            hr = Read(chunk.data(), static_cast<ULONG>(std::min<uint64_t>(left, chunk.size())), &got);
            // Reaching the end before cb bytes is no error, so a caller may pass a very large cb
            // to copy all that is left.
            if (FAILED(hr) || got == 0) break;
            read += got;
            left -= got;
            ULONG put = 0;
            hr = pstm->Write(chunk.data(), got, &put);
            written += put;
            if (FAILED(hr)) break;
        }
        // The counts are given after a failure too, so the caller learns how far the copy came.
        if (pcbRead != nullptr) pcbRead->QuadPart = read;
        if (pcbWritten != nullptr) pcbWritten->QuadPart = written;
        return FAILED(hr) ? hr : S_OK;
    }

    // Writes out the whole document, so changes made through its other open storages and streams
    // reach the file too.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return doc_->Commit(); }
    // There is nothing to take back: transacted mode is refused at opening, and changes go
    // straight into the shared tree.
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
        return FillStat(pstatstg, grfStatFlag, node_->name, *node_, mode_);
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override {
        if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
        auto* copy = new (std::nothrow) StreamObject(doc_, node_, mode_);
        *ppstm = copy;
        if (copy == nullptr) return STG_E_INSUFFICIENTMEMORY;
        // The clone starts at this position and shares the bytes. Its constructor has counted it
        // in opens as well.
        copy->position_ = position_;
        copy->AddRef();
        return S_OK;
    }

private:
    // Streams of version 3 files are below 4 GiB.
    HRESULT CheckLimit(uint64_t end) const {
        // Version 3 allows up to 0xFFFFFFFF bytes, one less than 4 GiB; other versions are held to
        // 2^40 here. The test against size_t matters where that type is smaller than the limit.
        const uint64_t limit = doc_->GetLayout().major == 3 ? 0xFFFFFFFFull : (uint64_t{1} << 40);
        return end > limit || end > std::numeric_limits<std::size_t>::max() ? STG_E_MEDIUMFULL : S_OK;
    }

    // Makes the stream at least `end` bytes long, in memory.
    HRESULT Grow(uint64_t end) {
        HRESULT hr = doc_->Load(*node_);
        if (FAILED(hr)) return hr;
        if (end <= node_->size) return S_OK;
        // Checked before Resize, so a size that is too large leaves the stream as it was.
        if (FAILED(hr = CheckLimit(end))) return hr;
        try {
            hr = node_->data.Resize(end);
        } catch (const std::bad_alloc&) {
            hr = STG_E_INSUFFICIENTMEMORY;
        }
        if (FAILED(hr)) return hr;
        node_->size = end;
        return S_OK;
    }

    std::shared_ptr<Document> doc_;
    std::shared_ptr<Node> node_;
    DWORD mode_;
    uint64_t position_ = 0;
};

// ---------------------------------------------------------------------------
// Storages

HRESULT CopyChildren(Document& doc, const Node& from, IStorage* to, SNB exclude);

// A view of a storage node with an access mode. Creating, renaming and destroying change the
// shared tree in memory; the file follows at a commit or when the last object of the document
// goes. The children map is keyed by FoldName, so each lookup has to fold the name first.
class StorageObject final : public platform::com::ComObject<IStorage> {
public:
    StorageObject(std::shared_ptr<Document> doc, std::shared_ptr<Node> node, DWORD mode, std::u16string name)
        : doc_(std::move(doc)), node_(std::move(node)), mode_(mode), name_(std::move(name)) {
        ++node_->opens;
    }
    ~StorageObject() override { --node_->opens; }

    const std::shared_ptr<Node>& GetNode() const { return node_; }
    const std::shared_ptr<Document>& GetDocument() const { return doc_; }

    HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD,
                                           IStream** ppstm) override {
        if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        std::shared_ptr<Node> node;
        const HRESULT hr = MakeElement(pwcsName, grfMode, kTypeStream, node);
        if (FAILED(hr)) return hr;
        // STGM_CREATE concerns just the act of creating, so it is taken out of the mode that Stat
        // reports later.
        return Hand(new (std::nothrow) StreamObject(doc_, node, grfMode & ~STGM_CREATE), ppstm);
    }

    HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                                         IStream** ppstm) override {
        if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        // Reserved arguments that are set are refused instead of being passed over.
        if (reserved1 != nullptr || reserved2 != 0) return STG_E_INVALIDPARAMETER;
        std::shared_ptr<Node> node;
        const HRESULT hr = FindElement(pwcsName, grfMode, kTypeStream, node);
        if (FAILED(hr)) return hr;
        return Hand(new (std::nothrow) StreamObject(doc_, node, grfMode), ppstm);
    }

    HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD,
                                            IStorage** ppstg) override {
        if (ppstg == nullptr) return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        std::shared_ptr<Node> node;
        const HRESULT hr = MakeElement(pwcsName, grfMode, kTypeStorage, node);
        if (FAILED(hr)) return hr;
        return Hand(new (std::nothrow) StorageObject(doc_, node, grfMode & ~STGM_CREATE, node->name), ppstg);
    }

    HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                          SNB snbExclude, DWORD reserved, IStorage** ppstg) override {
        if (ppstg == nullptr) return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        if (pstgPriority != nullptr || snbExclude != nullptr || reserved != 0) return STG_E_INVALIDPARAMETER;
        std::shared_ptr<Node> node;
        const HRESULT hr = FindElement(pwcsName, grfMode, kTypeStorage, node);
        if (FAILED(hr)) return hr;
        return Hand(new (std::nothrow) StorageObject(doc_, node, grfMode, node->name), ppstg);
    }

    HRESULT STDMETHODCALLTYPE CopyTo(DWORD, const IID*, SNB snbExclude, IStorage* pstgDest) override {
        if (pstgDest == nullptr) return STG_E_INVALIDPOINTER;
        if (!CanRead(mode_)) return STG_E_ACCESSDENIED;
        // Copying into itself or into one of its own storages never ends.
        if (auto* dest = dynamic_cast<StorageObject*>(pstgDest); dest != nullptr && dest->doc_ == doc_) {
            // Only a destination in the same document can lie inside this storage, which is why
            // the cast and the comparison of documents come first.
            if (Contains(*node_, *dest->node_)) return STG_E_ACCESSDENIED;
        }
        HRESULT hr = CopyChildren(*doc_, *node_, pstgDest, snbExclude);
        if (FAILED(hr)) return hr;
        // The class goes over last, after all children have been copied.
        return pstgDest->SetClass(node_->clsid);
    }

    HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return doc_->Commit(); }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }

    HRESULT STDMETHODCALLTYPE EnumElements(DWORD, void* reserved2, DWORD, IEnumSTATSTG** ppenum) override {
        if (ppenum == nullptr) return STG_E_INVALIDPOINTER;
        *ppenum = nullptr;
        if (reserved2 != nullptr) return STG_E_INVALIDPARAMETER;
        std::vector<Enumerator::Item> items;
        try {
            items.reserve(node_->children.size());
            // The list shares the nodes, so an element destroyed later stays readable for the
            // enumerator.
            for (const auto& [key, child] : node_->children) items.push_back({child->name, child});
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return Hand(new (std::nothrow) Enumerator(std::move(items)), ppenum);
    }

    HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* pwcsName) override {
        std::u16string name;
        HRESULT hr = CheckName(pwcsName, name);
        if (FAILED(hr)) return hr;
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        const auto it = node_->children.find(FoldName(name));
        if (it == node_->children.end()) return STG_E_FILENOTFOUND;
        // An open object inside the element would go on writing into nodes that no longer belong
        // to the tree, and its changes would be lost.
        if (InUse(*it->second)) return STG_E_ACCESSDENIED;
        node_->children.erase(it);
        Changed();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) override {
        std::u16string oldName, newName;
        HRESULT hr = CheckName(pwcsOldName, oldName);
        if (SUCCEEDED(hr)) hr = CheckName(pwcsNewName, newName);
        if (FAILED(hr)) return hr;
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        const std::u16string oldKey = FoldName(oldName), newKey = FoldName(newName);
        const auto it = node_->children.find(oldKey);
        if (it == node_->children.end()) return STG_E_FILENOTFOUND;
        // A new name that folds to the same key as the old one is the same element, so changing
        // just the spelling is allowed.
        if (newKey != oldKey && node_->children.count(newKey) != 0) return STG_E_FILEALREADYEXISTS;
        if (InUse(*it->second)) return STG_E_ACCESSDENIED;
        // Held here, because erasing the entry would otherwise let go of the node.
        std::shared_ptr<Node> node = it->second;
        node_->children.erase(it);
        node->name = newName;
        node_->children.emplace(newKey, node);
        Changed();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME*,
                                              const FILETIME* pmtime) override {
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        // A null name means this storage itself. The access time is not kept.
        Node* node = node_.get();
        if (pwcsName != nullptr) {
            std::u16string name;
            const HRESULT hr = CheckName(pwcsName, name);
            if (FAILED(hr)) return hr;
            const auto it = node_->children.find(FoldName(name));
            if (it == node_->children.end()) return STG_E_FILENOTFOUND;
            node = it->second.get();
        }
        if (pctime != nullptr) node->ctime = *pctime;
        if (pmtime != nullptr) node->mtime = *pmtime;
        doc_->Touch();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetClass(REFCLSID clsid) override {
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        node_->clsid = clsid;
        doc_->Touch();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetStateBits(DWORD grfStateBits, DWORD grfMask) override {
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        // Bits outside the mask stay as they are: 0xFF with new bits 0x01 and mask 0x0F becomes
        // 0xF1.
        node_->stateBits = (node_->stateBits & ~grfMask) | (grfStateBits & grfMask);
        doc_->Touch();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
        // Uses the name given at opening: for the root of a file that is the path the caller
        // passed, not the root node's own name.
        return FillStat(pstatstg, grfStatFlag, name_, *node_, mode_);
    }

private:
    // Ends each create and open method: it checks the allocation and takes the one reference that
    // the caller gets.
    template <class Object, class Interface>
    static HRESULT Hand(Object* object, Interface** out) {
        if (object == nullptr) return STG_E_INSUFFICIENTMEMORY;
        object->AddRef();
        *out = object;
        return S_OK;
    }

    static bool Contains(const Node& tree, const Node& node) {
        if (&tree == &node) return true;
        for (const auto& [key, child] : tree.children)
            if (Contains(*child, node)) return true;
        return false;
    }

    void Changed() {
        // The root is not stamped with a time; its times change just through SetElementTimes.
        if (node_->type == kTypeStorage) node_->mtime = Now();
        doc_->Touch();
    }

    HRESULT FindElement(const OLECHAR* pwcsName, DWORD grfMode, uint8_t type, std::shared_ptr<Node>& out) {
        std::u16string name;
        HRESULT hr = CheckName(pwcsName, name);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = CheckElementMode(grfMode, mode_, false))) return hr;
        const auto it = node_->children.find(FoldName(name));
        // An element of the other type counts as not found, so a stream's name given to
        // OpenStorage does not reveal it.
        if (it == node_->children.end() || it->second->type != type) return STG_E_FILENOTFOUND;
        // Asks about the node itself and not its children: a storage may be opened again while a
        // stream inside it is still open.
        if (it->second->opens > 0) return STG_E_ACCESSDENIED;
        out = it->second;
        return S_OK;
    }

    HRESULT MakeElement(const OLECHAR* pwcsName, DWORD grfMode, uint8_t type, std::shared_ptr<Node>& out) {
        std::u16string name;
        HRESULT hr = CheckName(pwcsName, name);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = CheckElementMode(grfMode, mode_, true))) return hr;
        // Needed besides the mode check: creating with a read-only mode passes that check in a
        // read-only storage, yet it would change the tree.
        if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
        const std::u16string key = FoldName(name);
        const auto it = node_->children.find(key);
        if (it != node_->children.end()) {
            if ((grfMode & STGM_CREATE) == 0) return STG_E_FILEALREADYEXISTS;
            if (InUse(*it->second)) return STG_E_ACCESSDENIED;
        }
        try {
            // A replaced element gets a new node instead of an emptied old one, so nothing of its
            // bytes, children, class or state bits is carried over.
            auto node = std::make_shared<Node>();
            node->name = name;
            node->type = type;
            if (type == kTypeStorage) node->ctime = node->mtime = Now();
            if (it != node_->children.end())
                it->second = node;
            else
                node_->children.emplace(key, node);
            out = std::move(node);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        // Done once the tree holds the new node, so a failed attempt neither stamps the storage
        // nor makes the document write itself out.
        Changed();
        return S_OK;
    }

    std::shared_ptr<Document> doc_;
    std::shared_ptr<Node> node_;
    DWORD mode_;
    std::u16string name_;
};

// An SNB is an array of string pointers that ends with a null pointer. Names are compared folded,
// just as the children map finds them.
bool Excluded(SNB exclude, const std::u16string& name) {
    if (exclude == nullptr) return false;
    const std::u16string key = FoldName(name);
    for (OLECHAR** p = exclude; *p != nullptr; ++p) {
        std::u16string other;
        for (const OLECHAR* c = *p; *c != 0; ++c) other.push_back(static_cast<char16_t>(*c));
        if (FoldName(other) == key) return true;
    }
    return false;
}

HRESULT CopyChildren(Document& doc, const Node& from, IStorage* to, SNB exclude) {
    constexpr DWORD kMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    // The walk runs over a list of its own that keeps the nodes alive, so it does not depend on
    // the map while calls go out to the destination.
    std::vector<std::shared_ptr<Node>> children;
    for (const auto& [key, child] : from.children) children.push_back(child);
    std::vector<uint8_t> chunk;
    for (const std::shared_ptr<Node>& child : children) {
        if (Excluded(exclude, child->name)) continue;
        std::vector<OLECHAR> name(child->name.begin(), child->name.end());
        name.push_back(0);
        HRESULT hr = S_OK;
        if (child->type == kTypeStream) {
            IStream* stream = nullptr;
            // STGM_CREATE replaces an element that has this name in the destination, whereas
            // storages are merged into existing ones below.
            hr = to->CreateStream(name.data(), kMode | STGM_CREATE, 0, 0, &stream);
            if (FAILED(hr)) return hr;
            chunk.resize(1 << 20);
            // Goes through the document and not through a stream object, so the source is readable
            // even while someone has it open. A failure ends the loop, and the stream is still
            // released.
            for (uint64_t at = 0; at < child->size && SUCCEEDED(hr); at += chunk.size()) {
                const ULONG n = static_cast<ULONG>(std::min<uint64_t>(chunk.size(), child->size - at));
                hr = doc.ReadStream(*child, at, chunk.data(), n);
                ULONG written = 0;
                if (SUCCEEDED(hr)) hr = stream->Write(chunk.data(), n, &written);
            }
            stream->Release();
        } else {
            IStorage* storage = nullptr;
            hr = to->OpenStorage(name.data(), nullptr, kMode, nullptr, 0, &storage);
            // When there is no storage to open, one is made, and a stream that has the name is
            // replaced by it.
            if (FAILED(hr)) hr = to->CreateStorage(name.data(), kMode | STGM_CREATE, 0, 0, &storage);
            if (FAILED(hr)) return hr;
            // The exclusion list holds for the top level only; below it everything is copied.
            hr = CopyChildren(doc, *child, storage, nullptr);
            if (SUCCEEDED(hr)) hr = storage->SetClass(child->clsid);
            // The mask of all ones sets each state bit, clearing those that the source does not
            // have.
            if (SUCCEEDED(hr)) hr = storage->SetStateBits(child->stateBits, 0xFFFFFFFFu);
            storage->Release();
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Entry points

HRESULT CheckRootMode(DWORD mode, bool create) {
    if ((mode & ~kKnownFlags) != 0 || (mode & kUnsupportedFlags) != 0 || (mode & 3) == 3) return STG_E_INVALIDFLAG;
    // Values of the sharing field above STGM_SHARE_DENY_NONE have no meaning. The sharing asked
    // for goes no further than this check: the lock on the file depends on write access alone.
    if ((mode & 0x70) > STGM_SHARE_DENY_NONE) return STG_E_INVALIDFLAG;
    // Priority mode makes sense just for reading an existing file.
    if ((mode & STGM_PRIORITY) != 0 && (create || (mode & 3) != STGM_READ)) return STG_E_INVALIDFLAG;
    if (create && !CanWrite(mode)) return STG_E_INVALIDFLAG;
    if (!create && (mode & STGM_CREATE) != 0) return STG_E_INVALIDFLAG;
    return S_OK;
}

HRESULT PathOf(const OLECHAR* name, std::u16string& wide, std::string& native) {
    if (name == nullptr) return STG_E_INVALIDNAME;
    wide.clear();
    for (const OLECHAR* p = name; *p != 0; ++p) {
        // Leaves room for the terminator within MAX_PATH characters.
        if (wide.size() >= MAX_PATH - 1) return STG_E_INVALIDNAME;
        wide.push_back(static_cast<char16_t>(*p));
    }
    if (wide.empty()) return STG_E_INVALIDNAME;
    // The name goes through Windows-1252 on its way to a native path, while the wide text is kept
    // as given for Stat.
    native = platform::NativePath(platform::Utf16ToCp1252(name));
    return S_OK;
}

HRESULT HandRoot(const std::shared_ptr<Document>& doc, DWORD mode, std::u16string name, IStorage** out) {
    // Makes the first object on the document. From here on the storage and stream objects keep it
    // alive, and the last one to go writes out what has changed.
    auto* storage = new (std::nothrow) StorageObject(doc, doc->Root(), mode & ~STGM_CREATE, std::move(name));
    if (storage == nullptr) return STG_E_INSUFFICIENTMEMORY;
    storage->AddRef();
    *out = storage;
    return S_OK;
}

}  // namespace

CommitStepObserver SetCommitStepObserver(CommitStepObserver observer) {
    // Swapped in one step, so a test can put back exactly the observer that was there before.
    return g_commitStepObserver.exchange(observer);
}

}  // namespace platform::cfb

using platform::cfb::Document;

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen) {
    if (ppstgOpen == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (pstgPriority != nullptr || snbExclude != nullptr || reserved != 0) return STG_E_INVALIDPARAMETER;
    // The mode and the name are checked before the document is made, so a wrong call does not
    // touch the file system.
    HRESULT hr = platform::cfb::CheckRootMode(grfMode, false);
    if (FAILED(hr)) return hr;
    std::u16string wide;
    std::string native;
    if (FAILED(hr = platform::cfb::PathOf(pwcsName, wide, native))) return hr;
    try {
        auto doc = std::make_shared<Document>(Document::Kind::File, platform::cfb::CanWrite(grfMode));
        // On failure the document goes with its last pointer here, which closes the file and gives
        // up its lock without writing.
        if (FAILED(hr = doc->OpenFile(native, wide))) return hr;
        return platform::cfb::HandRoot(doc, grfMode, wide, ppstgOpen);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a result code, since callers of this interface expect an
        // HRESULT and not an exception.
        return STG_E_INSUFFICIENTMEMORY;
    }
}

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
    if (ppstgOpen == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved != 0) return STG_E_INVALIDPARAMETER;
    HRESULT hr = platform::cfb::CheckRootMode(grfMode, true);
    if (FAILED(hr)) return hr;
    std::u16string wide;
    std::string native;
    if (FAILED(hr = platform::cfb::PathOf(pwcsName, wide, native))) return hr;
    try {
        auto doc = std::make_shared<Document>(Document::Kind::File, true);
        // Without STGM_CREATE an existing file makes this fail with STG_E_FILEALREADYEXISTS. On
        // success the new file is on disk before the caller gets the storage.
        if (FAILED(hr = doc->CreateFile(native, wide, (grfMode & STGM_CREATE) != 0))) return hr;
        return platform::cfb::HandRoot(doc, grfMode, wide, ppstgOpen);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen) {
    if (ppstgOpen == nullptr || plkbyt == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (pstgPriority != nullptr || snbExclude != nullptr || reserved != 0) return STG_E_INVALIDPARAMETER;
    HRESULT hr = platform::cfb::CheckRootMode(grfMode, false);
    if (FAILED(hr)) return hr;
    try {
        auto doc = std::make_shared<Document>(Document::Kind::LockBytes, platform::cfb::CanWrite(grfMode));
        if (FAILED(hr = doc->OpenLockBytes(plkbyt))) return hr;
        // Lock bytes have no name, so the root gets an empty one and Stat leaves its name null.
        return platform::cfb::HandRoot(doc, grfMode, {}, ppstgOpen);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
    if (ppstgOpen == nullptr || plkbyt == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved != 0) return STG_E_INVALIDPARAMETER;
    HRESULT hr = platform::cfb::CheckRootMode(grfMode, true);
    if (FAILED(hr)) return hr;
    try {
        auto doc = std::make_shared<Document>(Document::Kind::LockBytes, true);
        // STGM_CREATE makes no difference here: lock bytes that hold something already are
        // overwritten either way.
        if (FAILED(hr = doc->CreateLockBytes(plkbyt))) return hr;
        return platform::cfb::HandRoot(doc, grfMode, {}, ppstgOpen);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}
