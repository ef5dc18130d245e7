// Holds a compound file open for the sharing tests, as another process
// would: `ozmar_test_cfb_holder <path> read|write` opens the file, answers
// "ok" or "fail <code>" on its output, and keeps the file until its input
// ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/ole/Storage.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::u16string path;
    for (const char* p = argv[1]; *p != 0; ++p) path.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    const DWORD mode = (std::strcmp(argv[2], "write") == 0 ? STGM_READWRITE : STGM_READ) | STGM_SHARE_EXCLUSIVE;
    IStorage* root = nullptr;
    const HRESULT hr = StgOpenStorage(reinterpret_cast<const OLECHAR*>(path.c_str()), nullptr, mode, nullptr, 0, &root);
    if (FAILED(hr))
        std::printf("fail %08x\n", static_cast<unsigned>(hr));
    else
        std::printf("ok\n");
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {}
    if (root != nullptr) root->Release();
    return 0;
}
