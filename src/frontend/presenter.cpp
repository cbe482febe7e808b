#include "presenter.h"
