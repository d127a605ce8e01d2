// The yardstick of scripts/bench: SDL alone, doing the least a game frame
// does. Links nothing but SDL.
//
//   bare_sdl --headless W H       start, clear one offscreen frame, exit
//   bare_sdl --window W H FRAMES  open a window with SDL's default renderer
//                                 (SDL_RENDER_DRIVER picks another), clear and
//                                 present FRAMES frames, capped at 60 a second
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bare_sdl --headless W H | --window W H FRAMES\n");
        return 2;
    }
    const bool window = std::strcmp(argv[1], "--window") == 0;
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    if (!window) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
        if (!r) return 1;
        SDL_SetRenderDrawColor(r, 38, 52, 40, 255);
        SDL_RenderClear(r);
        SDL_RenderFlush(r);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
        return 0;
    }
    const int frames = argc > 4 ? std::atoi(argv[4]) : 60;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
            : nullptr;
    if (!r) return 1;
    Uint64 next = SDL_GetPerformanceCounter();
    const Uint64 period = SDL_GetPerformanceFrequency() / 60;
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 38, 52, 40, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        next += period;
        Uint64 now = SDL_GetPerformanceCounter();
        if (next > now)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
