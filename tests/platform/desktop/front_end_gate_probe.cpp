// What the front end may not do, for the front end's gate to refuse: a header of the desktop layer's
// implementation, through another of its headers.
#include "platform/desktop/settings.h"
