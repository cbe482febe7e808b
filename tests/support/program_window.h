// The window and renderer that main makes, for the tests and benchmarks that draw as the program does.
#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Window;

// SDL's video must have started. Both are destroyed, renderer first, when it goes.
class ProgramWindow {
public:
    // As main makes them: a resizable full-screen window of the desktop's size and SDL's software
    // renderer.
    ProgramWindow();
    // A plain window of this size instead, for a driver whose one screen has another size, such as the
    // dummy driver's.
    ProgramWindow(int width, int height);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr; // null when either could not be made: SDL_GetError says why

private:
    ProgramWindow(int width, int height, std::uint32_t flags);
};
