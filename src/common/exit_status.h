// The program's exit statuses, for main and the desktop layer alike. A normal end is 0.
#pragma once

// The chosen file cannot be loaded; 255 as the shell sees it.
inline constexpr int kExitRomNotLoaded = -1;
// No screen to show on: the window or its renderer, the display, or the framebuffer. Any value but 0
// would do; 1 is the usual failure.
inline constexpr int kExitNoScreen = 1;
// The automation settings cannot be followed: a bad setting at start-up (the console's font that cannot
// be read among them), or a recording that cannot be written during the run.
inline constexpr int kExitAutomation = 2;
