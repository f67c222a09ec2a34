// End to end against the router stand-in (written below).
#include "knl_relaypings_fixture.h"
