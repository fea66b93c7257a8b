// Deliberately wrong: the still frame is the engine's own business, not part of its public face.
// The layering test builds this file with the screens' include roots and passes only when the
// include is refused.
#include "engine/render/still_frame.h"
