#pragma once

#include "OfflineRenderer.h"

#include <string>

namespace tamsel::render
{
    // Draws the left and right level envelopes of a render over time, with the input's level for
    // reference, the stereo balance beneath, the cycle starts marked and the stopped stretches
    // shaded, and writes the picture as a PNG file.
    bool writeLevelPlot (const std::string& path, const AudioData& input, const RenderReport& report,
                         const std::string& title, std::string& error);
}
