// The layer's start at the first use of any of its services, and the stop signals it catches.
#pragma once

// Opens /dev/null on any standard stream that is closed, loads the settings, installs the handlers of
// SIGINT, SIGTERM and SIGHUP and the exit capture; once.
void layerStart();

bool stopSignalled(); // SIGINT, SIGTERM or SIGHUP has arrived
