// A full frame, all 2048 cells lit, presented on SDL's headless dummy driver and on a real X server,
// side by side in one run for each of the console's screens, 1280 x 720 and docked 1920 x 1080; and on
// the X server, beside the limit a present is measured against, in turn frame by frame: SDL's cheapest
// present of the same picture, each of its pixels stored once straight into the window's surface, then
// SDL_UpdateWindowSurface. Beside the same limit stands the floor under any present the renderer makes
// of a frame: its clear and its present alone, with no cell drawn. The program runs itself once for each
// size under a private Xvfb of that size (tests/with-xvfb.sh), and each run ends with the ratios of the
// X server's present to the dummy driver's and to the limit's, and of the floor to the limit.
//
// The X11 window is the program's: made after a first call into the desktop layer, full screen on the
// desktop, with the software renderer. The dummy window has the screen's size. The virtual clock keeps
// the wait for the display's refresh out of the times, which are wall times: the X server draws in a
// process of its own.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/screen.h"
#include "frontend/presenter.h"
#include "platform/api/runtime.h"
#include "platform/desktop/testing.h"
#include "support/child_process.h"
#include "support/program_window.h"

namespace {

constexpr const char* kScreenSetting = "CHIP8_BENCH_SCREEN"; // WxH, set for the runs under Xvfb
constexpr const char* kScreens[] = {"1280x720", "1920x1080"};

// The picture the presenter draws of gfx, each pixel stored once straight into the surface, a run of
// one colour at a time: the cells placed as the presenter places them on a screen of a whole number of
// halves of 1280 x 720.
void StorePicture(SDL_Surface* surface, const std::array<std::uint8_t, 64 * 32>& gfx) {
    const std::uint32_t background = SDL_MapRGB(surface->format, 40, 40, 60);
    const std::uint32_t lit = SDL_MapRGB(surface->format, 255, 255, 200);
    const int left = 122 * surface->w / kScreenWidth;
    const int top = 84 * surface->h / kScreenHeight;
    const int cell = 16 * surface->w / kScreenWidth;
    for (int y = 0; y < surface->h; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(
            static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch);
        const int cellRow = (y - top) / cell;
        if (y < top || cellRow >= 32) {
            std::fill_n(row, surface->w, background);
            continue;
        }
        std::uint32_t* next = std::fill_n(row, left, background);
        for (std::size_t x = 0; x < 64; ++x) {
            next = std::fill_n(next, cell,
                               gfx[static_cast<std::size_t>(cellRow) * 64 + x] == 1 ? lit : background);
        }
        std::fill(next, row + surface->w, background);
    }
}

// How a benchmark presents the frame: through the presenter; or through the presenter, or only the
// renderer's clear and present, and as the limit does, in turn, each frame timed apart, so that both
// meet the machine's load of the same moment.
enum class Way { Presenter, BesideLimit, FloorBesideLimit };

// What every present through the renderer costs whatever the cells: the whole target cleared, then
// presented.
void PresentFloor(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 40, 40, 60, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

using Clock = std::chrono::steady_clock;

// One present through the renderer, as `way` says, and one as the limit, in the order asked; adds each
// one's time.
bool PresentBoth(SDL_Renderer* renderer, SDL_Window* window, const std::array<std::uint8_t, 64 * 32>& gfx,
                 Way way, bool limitFirst, Clock::duration& presenter, Clock::duration& limit) {
    for (int turn = 0; turn < 2; ++turn) {
        const auto start = Clock::now();
        if ((turn == 0) == limitFirst) {
            StorePicture(SDL_GetWindowSurface(window), gfx);
            if (SDL_UpdateWindowSurface(window) != 0) {
                return false;
            }
            limit += Clock::now() - start;
        } else {
            if (way == Way::FloorBesideLimit) {
                PresentFloor(renderer);
            } else {
                presentScreen(renderer, gfx);
            }
            presenter += Clock::now() - start;
        }
    }
    return true;
}

void Present(benchmark::State& state, const char* driver, Way way, int width, int height) {
    desktopUseVirtualClock(true);
    appletMainLoop(); // the layer's start, which may set SDL's hints for the program's window
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::optional<ProgramWindow> screen;
    if (SDL_strcmp(driver, "x11") == 0) {
        screen.emplace();
    } else {
        screen.emplace(width, height);
    }
    SDL_Renderer* renderer = screen->renderer;
    int shownWidth = 0;
    int shownHeight = 0;
    if (renderer != nullptr) {
        SDL_GetRendererOutputSize(renderer, &shownWidth, &shownHeight);
    }
    if (shownWidth != width || shownHeight != height) {
        state.SkipWithError(renderer == nullptr ? SDL_GetError() : "the window is not the screen's size");
    } else {
        std::array<std::uint8_t, 64 * 32> gfx{};
        gfx.fill(1);
        presentScreen(renderer, gfx); // the first makes the window's framebuffer, which is not measured
        Clock::duration presenter{};
        Clock::duration limit{};
        bool limitFirst = false;
        for (auto _ : state) {
            if (way == Way::Presenter) {
                presentScreen(renderer, gfx);
            } else if (!PresentBoth(renderer, screen->window, gfx, way, limitFirst = !limitFirst, presenter,
                                    limit)) {
                state.SkipWithError(SDL_GetError());
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
        if (way != Way::Presenter && limit.count() > 0) {
            state.counters["over_limit"] = std::chrono::duration<double>(presenter) / limit;
        }
    }
    const char* acceleration = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    state.SetLabel(std::string("framebuffer acceleration ") +
                   (acceleration != nullptr ? acceleration : "unset"));
    screen.reset();
    SDL_Quit();
}

// The table as usual, and at the end the X server's median time over the dummy driver's, and the
// present's and the floor's over the limit's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A run that was skipped with an error has no time.
            if (run.run_type == Run::RT_Iteration && run.real_accumulated_time > 0) {
                const std::string name =
                    run.run_name.function_name.substr(0, run.run_name.function_name.find('/'));
                const auto ratio = run.counters.find("over_limit");
                if (ratio != run.counters.end()) {
                    overLimit[name] = ratio->second;
                }
                times[name].push_back(run.GetAdjustedRealTime());
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto median = [this](const std::string& name) {
            std::vector<double>& t = times[name];
            std::sort(t.begin(), t.end());
            return t.empty() ? 0.0 : t[t.size() / 2];
        };
        const double dummy = median("Present_dummy");
        const double x11 = median("Present_x11");
        if (dummy > 0 && x11 > 0) {
            std::printf("x11 / dummy: %.2f\n", x11 / dummy);
        }
        for (const auto& [name, label] : {std::pair{"Present_x11_beside_limit", "x11 / limit"},
                                          std::pair{"Present_floor_beside_limit", "floor / limit"}}) {
            if (overLimit[name] > 0) {
                std::printf("%s: %.2f\n", label, overLimit[name]);
            }
        }
    }

private:
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> overLimit;
};

// Runs this program under a private X server of each screen size in turn, with the same arguments.
int runUnderXvfb(char** argv) {
    int status = 0;
    for (const char* screen : kScreens) {
        std::vector<std::string> command = {WITH_XVFB, screen};
        for (char** arg = argv; *arg != nullptr; ++arg) {
            command.emplace_back(*arg);
        }
        ChildOptions options;
        options.passOutput = true;
        const ChildRun run = runChild(command, {std::string(kScreenSetting) + "=" + screen}, {}, options);
        if (!run.exited || run.status != 0) {
            status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const char* screen = std::getenv(kScreenSetting);
    if (screen == nullptr) {
        return runUnderXvfb(argv);
    }
    int width = 0;
    int height = 0;
    if (std::sscanf(screen, "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "%s: %s is not WxH\n", argv[0], kScreenSetting);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    const struct {
        const char* name;
        const char* driver;
        Way way;
    } kinds[] = {{"dummy", "dummy", Way::Presenter},
                 {"x11", "x11", Way::Presenter},
                 {"x11_beside_limit", "x11", Way::BesideLimit},
                 {"floor_beside_limit", "x11", Way::FloorBesideLimit}};
    for (const auto& kind : kinds) {
        benchmark::RegisterBenchmark((std::string("Present_") + kind.name + "/" + screen).c_str(), Present,
                                     kind.driver, kind.way, width, height)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
