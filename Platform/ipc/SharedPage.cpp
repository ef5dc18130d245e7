/*
 * Shares one atomic counter between processes through a sealed memory file, and passes descriptors
 * over Unix sockets. The writer calls Create and sends Descriptor() with
 * SendOnSocketWithDescriptor; a reader obtains it from ReceiveFromSocketWithDescriptor and gives
 * it to MapReadOnly. From then on Store and Load work directly on the shared mapping, with no
 * further messages. A SharedPage holds one mapping at a time, and making or mapping another
 * releases the former one first.
 */
#include "Platform/ipc/SharedPage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kPageSize = 4096;
// The size is fixed, and the last seal stops anyone adding more, such as one against writing.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

std::atomic<uint64_t>* Counter(void* page) { return static_cast<std::atomic<uint64_t>*>(page); }

}  // namespace

SharedPage::~SharedPage() { Unmap(); }

// Resets the members too, so it can run again on an object that holds nothing.
void SharedPage::Unmap() {
    if (m_page != nullptr) munmap(m_page, m_size);
    if (m_fd >= 0) close(m_fd);
    m_page = nullptr;
    m_fd = -1;
    m_size = 0;
}

bool SharedPage::Create(const char* name) {
    Unmap();
    const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return false;
    // The size has to be set before the seals, since the grow seal would refuse to enlarge the
    // empty file.
    if (ftruncate(fd, kPageSize) != 0 || fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
        close(fd);
        return false;
    }
    void* page = mmap(nullptr, kPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED) {
        close(fd);
        return false;
    }
    // The members are set only once every step has succeeded; a failed Create leaves the object
    // unmapped.
    m_fd = fd;
    m_page = page;
    m_size = kPageSize;
    m_bWritable = true;
    new (page) std::atomic<uint64_t>(0);
    return true;
}

bool SharedPage::MapReadOnly(int fd) {
    Unmap();
    if (fd < 0) return false;
    struct stat status {};
    // Only a memory file that can no longer shrink is safe to read from.
    const int seals = fcntl(fd, F_GET_SEALS);
    // Descriptors that do not support seals make F_GET_SEALS fail and are refused here. Without
    // the shrink seal the sender could cut the file after this check, and a later Load would die
    // with SIGBUS.
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size < static_cast<off_t>(sizeof(uint64_t))) {
        close(fd);
        return false;
    }
    // A file of 100 bytes is mapped with 100, one of 10000 with 4096.
    const std::size_t size = static_cast<std::size_t>(status.st_size) < kPageSize
                                 ? static_cast<std::size_t>(status.st_size)
                                 : kPageSize;
    void* page = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    // The mapping outlives its descriptor, so m_fd stays -1 for a reader.
    close(fd);
    if (page == MAP_FAILED) return false;
    m_page = page;
    m_size = size;
    m_bWritable = false;
    return true;
}

uint64_t SharedPage::Load() const {
    // Acquire pairs with the release in Store: a reader that sees a value also sees what the
    // writer put in shared memory before it. With no page the answer is 0, the same as a new
    // counter.
    return m_page != nullptr ? Counter(m_page)->load(std::memory_order_acquire) : 0;
}

void SharedPage::Store(uint64_t value) {
    // A reader's mapping is PROT_READ, where a store would fault.
    if (m_page != nullptr && m_bWritable) Counter(m_page)->store(value, std::memory_order_release);
}

std::ptrdiff_t SendOnSocketWithDescriptor(int socket, const void* data, std::size_t size, int fd) {
    // On a stream socket a descriptor travels only with at least one byte of data.
    if (size == 0) return 0;
    iovec part{const_cast<void*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    for (;;) {
        // A single sendmsg may take only part of the bytes. The descriptor has gone with them, so
        // the rest is to be sent without it.
        const ssize_t n = sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            errno = EAGAIN;
            // Nothing was sent, the descriptor included, so the whole call can be repeated.
            return 0;
        }
        return -1;
    }
}

std::ptrdiff_t ReceiveFromSocketWithDescriptor(int socket, void* data, std::size_t size, int* fd) {
    if (fd != nullptr) *fd = -1;
    iovec part{data, size};
    // Room for four, so that extra descriptors can arrive and be closed below.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        // The length includes the header: two descriptors add 8 bytes to CMSG_LEN(0), and 8 / 4
        // gives 2.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            // Received descriptors already belong to this process, so those not handed to the
            // caller would leak unless closed.
            if (fd != nullptr && *fd < 0)
                *fd = received;
            else
                close(received);
        }
    }
    return n;
}

}  // namespace platform
