// Commits a change to a compound file and stops at a named step of writing
// it out, for the tests that kill a writer there:
//
//   ozmar_test_cfb_writer <path> <step> <content-file>
//
// opens the file for writing, replaces its stream "data" with the bytes of
// <content-file>, destroys the stream "old", creates the stream "new"
// holding "new", and commits.  When the commit reaches <step> (a name of
// Platform/ole/CommitSteps.h) the program prints the step's name on its
// output and waits, without going on, until it is killed.  A commit that
// never reaches the step prints "committed" (or "fail <code>") and ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/ole/CommitSteps.h"
#include "Platform/ole/Storage.h"

namespace {

const char* g_stopAt = nullptr;

void StopAt(const char* step) {
    if (std::strcmp(step, g_stopAt) != 0) return;
    std::printf("%s\n", step);
    std::fflush(stdout);
    for (;;) pause();
}

std::u16string Wide(const char* text) {
    std::u16string wide;
    for (const char* p = text; *p != 0; ++p) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return wide;
}

const OLECHAR* W(const std::u16string& text) { return reinterpret_cast<const OLECHAR*>(text.c_str()); }

HRESULT WriteStream(IStorage* root, const char* name, const std::string& bytes) {
    constexpr DWORD kMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
    IStream* stream = nullptr;
    HRESULT hr = root->CreateStream(W(Wide(name)), kMode, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    stream->Release();
    return FAILED(hr) ? hr : written == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT Change(IStorage* root, const std::string& content) {
    HRESULT hr = WriteStream(root, "data", content);
    if (SUCCEEDED(hr)) hr = root->DestroyElement(W(u"old"));
    if (SUCCEEDED(hr)) hr = WriteStream(root, "new", "new");
    if (SUCCEEDED(hr)) hr = root->Commit(STGC_DEFAULT);
    return hr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <path> <step> <content-file>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the content file\n", argv[3]);
        return 2;
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    g_stopAt = argv[2];
    platform::cfb::SetCommitStepObserver(StopAt);
    IStorage* root = nullptr;
    HRESULT hr = StgOpenStorage(W(Wide(argv[1])), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root);
    if (SUCCEEDED(hr)) hr = Change(root, content);
    if (root != nullptr) root->Release();
    if (FAILED(hr))
        std::printf("fail %08x\n", static_cast<unsigned>(hr));
    else
        std::printf("committed\n");
    return FAILED(hr) ? 1 : 0;
}
