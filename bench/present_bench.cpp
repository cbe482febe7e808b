// A full frame, all 2048 cells lit, presented on SDL's headless dummy driver and on a real X server,
// side by side in one run for each of the console's screens, 1280 x 720 and docked 1920 x 1080. The
// program runs itself once for each under a private Xvfb of that size (tests/with-xvfb.sh), and each
// run ends with the ratio of the X server's present to the dummy driver's.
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/presenter.h"
#include "platform/api/runtime.h"
#include "platform/desktop/testing.h"
#include "support/child_process.h"
#include "support/program_window.h"

namespace {

constexpr const char* kScreenSetting = "CHIP8_BENCH_SCREEN"; // WxH, set for the runs under Xvfb
constexpr const char* kScreens[] = {"1280x720", "1920x1080"};

void Present(benchmark::State& state, const char* driver, int width, int height) {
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
        for (auto _ : state) {
            presentScreen(renderer, gfx);
        }
        state.SetItemsProcessed(state.iterations());
    }
    const char* acceleration = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    state.SetLabel(std::string("framebuffer acceleration ") +
                   (acceleration != nullptr ? acceleration : "unset"));
    screen.reset();
    SDL_Quit();
}

// The table as usual, and at the end the X server's median time over the dummy driver's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A run that was skipped with an error has no time.
            if (run.run_type == Run::RT_Iteration && run.real_accumulated_time > 0) {
                times[run.run_name.function_name.substr(0, run.run_name.function_name.find('/'))].push_back(
                    run.GetAdjustedRealTime());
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
    }

private:
    std::map<std::string, std::vector<double>> times;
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
    for (const char* driver : {"dummy", "x11"}) {
        benchmark::RegisterBenchmark((std::string("Present_") + driver + "/" + screen).c_str(), Present,
                                     driver, width, height)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
