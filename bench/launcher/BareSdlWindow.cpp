// The launcher benchmark's peer: a bare SDL2 program that opens a 640 x 480
// window, presents one frame of one colour and ends.  Without an argument
// it fills the window's surface; with "texture" it presents the way the
// launcher's SDL windows do: a renderer (accelerated if SDL has one, else
// software), a streaming BGR24 texture of the window's size updated whole,
// copied and presented.
#include <SDL.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool PresentSurface(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface != nullptr && SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) == 0 &&
           SDL_UpdateWindowSurface(window) == 0;
}

bool PresentTexture(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return false;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3, 0);
    const bool shown = texture != nullptr && SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 3) == 0 &&
                       SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0;
    if (shown) SDL_RenderPresent(renderer);
    if (texture != nullptr) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    const bool texture = argc > 1 && std::strcmp(argv[1], "texture") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (window == nullptr) return 1;
    const bool shown = texture ? PresentTexture(window) : PresentSurface(window);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return shown ? 0 : 1;
}
