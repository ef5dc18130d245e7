#pragma once
// A page of memory that one process writes and others only read: an
// anonymous memory file, sealed against resizing, whose descriptor travels
// to the readers over a Unix-domain socket.  The page holds one 64-bit
// counter, read and written atomically.
#include <cstddef>
#include <cstdint>

namespace platform {

class SharedPage {
public:
    SharedPage() = default;
    ~SharedPage();
    SharedPage(const SharedPage&) = delete;
    SharedPage& operator=(const SharedPage&) = delete;

    // Makes the page, mapped for writing; false when it cannot be made.
    bool Create(const char* name);
    // Maps a received page for reading and takes the descriptor over
    // (closed in every case).  False for a descriptor that is no sealed
    // memory file of at least one counter.
    bool MapReadOnly(int fd);

    bool IsMapped() const { return m_page != nullptr; }
    // The writer's descriptor (-1 for a reader or no page).
    int Descriptor() const { return m_fd; }

    uint64_t Load() const;
    // Sets the counter (the writer only).
    void Store(uint64_t value);

private:
    void Unmap();

    int m_fd = -1;
    void* m_page = nullptr;
    std::size_t m_size = 0;
    bool m_bWritable = false;
};

// Sends bytes with a descriptor attached: the count sent, as SendOnSocket
// does; the descriptor goes with the first byte sent.
std::ptrdiff_t SendOnSocketWithDescriptor(int socket, const void* data, std::size_t size, int fd);
// Receives bytes, as ReceiveFromSocket does, and a descriptor that came
// with them into `fd` (-1 when none did); further descriptors, and every
// descriptor when `fd` is null, are closed.
std::ptrdiff_t ReceiveFromSocketWithDescriptor(int socket, void* data, std::size_t size, int* fd);

}  // namespace platform
