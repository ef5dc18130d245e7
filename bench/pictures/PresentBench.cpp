// Presenting a 1024 x 768 true-colour back buffer to a window: a full-frame
// BitBlt through a window DC, headless and through SDL's dummy video driver;
// and the back-buffer classes' own full-frame copy (the true-colour one, and
// the one that halftones into 8 bits on the way), headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Platform/gdi/Gdi.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Times one full-frame copy per iteration from a memory DC to the window's DC; the DIB is built
// and filled once, before the loop.
void Present(benchmark::State& state, const char* backend) {
    // The final 0 keeps a driver already set in the environment; the variable has to be in place
    // before SDL's video starts, since SDL reads it then.
    if (std::string(backend) == "sdl") setenv("SDL_VIDEODRIVER", "dummy", 0);
    platform::ScopedWindowBackend selected(backend);
    HWND window = platform::CreateWindowRecord(nullptr, kWidth, kHeight);
    // A window that came up on another backend ends the run with an error, so its times never
    // appear under the wrong name.
    if (platform::WindowBackendName(window) != backend) {
        state.SkipWithError("SDL video is not available");
        DestroyWindow(window);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    HDC memory = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    auto* pixels = static_cast<BYTE*>(bits);
    // A row takes 1024 * 3 = 3072 bytes, already a multiple of 4, so the DIB has no row padding
    // and one flat index reaches exactly its pixels.
    for (size_t i = 0; i < size_t{kWidth} * kHeight * 3; ++i) pixels[i] = static_cast<BYTE>(i * 7);

    for (auto _ : state) {
        // Getting and releasing the DC is part of the measured time.
        HDC dc = GetDC(window);
        BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        ReleaseDC(window, dc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);

    // The bitmap must leave the DC before DeleteObject, which fails on a bitmap still selected.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DestroyWindow(window);
}

void BM_PresentHeadless(benchmark::State& state) { Present(state, "headless"); }
void BM_PresentSdlDummy(benchmark::State& state) { Present(state, "sdl"); }

template <typename Buffer>
void BM_PresentBackBuffer(benchmark::State& state) {
    platform::ScopedWindowBackend headless("headless");
    HWND window = platform::CreateWindowRecord(nullptr, kWidth, kHeight);
    Buffer buffer(kWidth, kHeight, false);
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = buffer.GetDataRow(y);
        // Adding y makes neighbouring rows differ: row 0 starts with 0, 7, 14, row 1 with 1, 8,
        // 15.
        for (int i = 0; i < kWidth * 3; ++i) row[i] = static_cast<unsigned char>(i * 7 + y);
    }
    for (auto _ : state) {
        buffer.Lock(window);
        buffer.Blit(nullptr, 0, 0, nullptr);
        buffer.Unlock();
    }
    // Counts the 24-bit source, 2,359,296 bytes a frame, for the 8-bit variant too, so both rates
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
    DestroyWindow(window);
}

BENCHMARK(BM_PresentHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentSdlDummy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentBackBuffer<WinGPicture16M>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentBackBuffer<WinGPicture16Mon256>)->Unit(benchmark::kMicrosecond);

}  // namespace
