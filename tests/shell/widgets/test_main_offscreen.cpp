// The offscreen QApplication for the shell widget tests.
#include "tests/shell/widgets/shelltest.h"

KL_QAPPLICATION_TEST_MAIN("offscreen")
