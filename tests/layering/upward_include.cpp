// Deliberately wrong: the toolkit sits below the screens and must not see them. The layering test
// builds this file with the toolkit's include root and passes only when the include is refused.
#include "screens/hub/level_screen.h"
