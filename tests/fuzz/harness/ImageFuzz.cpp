// Fuzz entry for pictures: the image loader (JPEG, PNG, TIFF, BMP) on the
// input held in memory, then the DIB reader on the input as a file (a BMP
// file or a bare packed DIB).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/fs/NativeFile.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/Dib.h"
#include "tests/fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    {
        std::vector<BYTE> bytes(data, data + size);
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        ImageLoader loader(&file);
        // A reduced decode first (JPEG scales), then the whole picture.
        loader.PreferedLoadingSize(16, 16);
        static_cast<void>(loader.ImageDIB());
        loader.PreferedLoadingSize(0, 0);
        if (loader.ImageDIB() != nullptr) {
            static_cast<void>(loader.MaskDIB());
            static_cast<void>(loader.HasAlphaChannel());
        }
    }
    const std::string path = process.Write("input.bmp", data, size);
    PDIB dib = DibOpenFile(path.c_str());
    if (dib != nullptr) static_cast<void>(DIBFileSize(dib));
    DibFree(dib);
    return 0;
}
