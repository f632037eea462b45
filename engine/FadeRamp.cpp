// FadeRamp is defined in its header, so that the engine's calls, several per channel and sample,
// inline. This file keeps the header compiled on its own.
#include "engine/FadeRamp.h"
