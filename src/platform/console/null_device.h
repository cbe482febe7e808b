// The C library's null stream device, which it defines (with C linkage, beside devoptab_list) but
// declares in no header.
#pragma once

#include <sys/iosupport.h>

// A const object has internal linkage in C++ unless it is declared extern.
extern "C" const devoptab_t dotab_stdnull;
