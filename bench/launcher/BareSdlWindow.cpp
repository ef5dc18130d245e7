// The launcher benchmark's peer: a bare SDL2 program that opens a 640 x 480
// window, presents one frame of one colour and ends.
#include <SDL.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_SHOWN);
    if (window == nullptr) return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const bool shown = surface != nullptr &&
                       SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) == 0 &&
                       SDL_UpdateWindowSurface(window) == 0;
    SDL_DestroyWindow(window);
    SDL_Quit();
    return shown ? 0 : 1;
}
