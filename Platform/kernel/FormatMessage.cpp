/*
 * Gives the text for a Windows error or storage result code from a fixed table, ended by a line
 * break, in the caller's buffer or in a block allocated for the caller. The flags are checked
 * first, then the text is looked up, and only then is room found for it. Each failure sets the
 * last error and returns 0; success leaves the last error alone.
 */
#include "Platform/kernel/FormatMessage.h"

#include <cstring>

#include "Platform/kernel/Error.h"
#include "Platform/kernel/Security.h"

namespace {

constexpr DWORD kErrorMessageNotFound = 317;  // ERROR_MR_MID_NOT_FOUND

// The id is compared as a whole 32-bit value, so 5 and 0x80030005 are separate rows with texts of
// their own.
struct MessageText {
    DWORD id;
    const char* text;
};

// Windows errors and the result codes of the storage layer.
constexpr MessageText kMessages[] = {
    {0, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "The function is not valid here."},
    {ERROR_FILE_NOT_FOUND, "The file could not be found."},
    {ERROR_PATH_NOT_FOUND, "The path could not be found."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this operation."},
    {ERROR_SHARING_VIOLATION, "The file is in use by another process."},
    {ERROR_LOCK_VIOLATION, "A part of the file is locked by another process."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_ALREADY_EXISTS, "The file already exists."},
    // The rest of the codes that errno values map to, so that no failure
    // of a file step is left without words.
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_CANTOPEN, "The file cannot be opened."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {0x80030001u, "The function is not valid for this storage object."},
    {0x80030002u, "The storage file could not be found."},
    {0x80030003u, "The path of the storage file could not be found."},
    {0x80030004u, "Too many storage files are open."},
    {0x80030005u, "Access to the storage object is denied."},
    {0x80030006u, "The storage handle is not valid."},
    {0x80030008u, "There is not enough memory for the storage operation."},
    {0x80030009u, "A pointer given to the storage operation is not valid."},
    {0x80030012u, "There are no more storage entries."},
    {0x80030013u, "The disk of the storage file is write-protected."},
    {0x80030019u, "An error occurred while seeking in the storage file."},
    {0x8003001Du, "An error occurred while writing the storage file."},
    {0x8003001Eu, "An error occurred while reading the storage file."},
    {0x80030020u, "The storage file is in use by another process (share violation)."},
    {0x80030021u, "The storage file is locked by another process (lock violation)."},
    {0x80030050u, "The file already exists or is not a storage file."},
    {0x80030057u, "A parameter of the storage operation is not valid."},
    {0x80030070u, "There is not enough space for the storage file."},
    {0x800300FAu, "The storage operation ended abnormally."},
    {0x800300FBu, "The header of the storage file is not valid."},
    {0x800300FCu, "The name of the storage element is not valid."},
    {0x800300FDu, "An unexpected storage error occurred."},
    {0x800300FEu, "The storage function is not implemented."},
    {0x800300FFu, "The mode flags of the storage operation are not valid."},
    {0x80030100u, "The storage object is in use."},
    {0x80030101u, "The storage object has been changed since it was opened."},
    {0x80030102u, "The storage object has been reverted."},
    {0x80030103u, "The storage object cannot be saved."},
    {0x80030104u, "The storage file has an old format."},
    {0x80030106u, "The storage operation needs a share mode."},
    {0x80030107u, "The storage object is not based on a file."},
    {0x80030109u, "The storage file is damaged."},
    {0x80004001u, "The function is not implemented."},
    {0x80004005u, "The operation failed."},
    {0x8007000Eu, "There is not enough memory to complete the operation."},
    {0x80070057u, "A parameter is not valid."},
};

// Goes through the table from the top, so the first row with the id would win over a later
// duplicate. The result points to a string literal and is never to be freed. An id without a row,
// such as ERROR_HANDLE_EOF, gives null.
const char* Lookup(DWORD id) {
    for (const MessageText& m : kMessages)
        if (m.id == id) return m.text;
    return nullptr;
}

}  // namespace

// Source, language and arguments are ignored: the text comes from the table alone and no inserts
// are filled in. The return value is the number of characters without the terminator, which is at
// least 2 on success because of the line break, so 0 can only mean failure.
DWORD FormatMessageA(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPSTR buffer, DWORD size,
                     va_list* /*arguments*/) {
    // The system flag is required, and asking for a string or module source as well is refused,
    // since neither can be served. Other flags pass without notice. The buffer is needed in both
    // modes, because the allocating one stores its pointer there.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
        (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) != 0 || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = Lookup(messageId);
    if (text == nullptr) {
        SetLastError(kErrorMessageNotFound);
        return 0;
    }
    // "Access is denied." has 17 characters, so length is 19 and the buffer must hold 20 with the
    // terminator.
    const std::size_t length = std::strlen(text) + 2;  // with "\r\n"
    char* target = buffer;
    // In this mode `buffer` is really the address of a char pointer, which receives the new block,
    // and `size` is not looked at. The block then belongs to the caller, who releases it with
    // LocalFree. The pointer is left untouched when the allocation fails.
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        target = static_cast<char*>(LocalAlloc(LMEM_FIXED, length + 1));
        if (target == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *reinterpret_cast<char**>(buffer) = target;
    } else if (size < length + 1) {
        // The text is not cut to fit: a size of 19 for the 20 bytes above fails with nothing
        // written.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(target, text, length - 2);
    // The three bytes are the line break and the literal's own terminator, which ends the string
    // at target[length].
    std::memcpy(target + length - 2, "\r\n", 3);
    return static_cast<DWORD>(length);
}
