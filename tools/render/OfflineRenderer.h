#pragma once

#include "WavFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Offline rendering through a VST3 bundle, loaded with our own host: the audio goes through the
// plug-in in blocks, with a transport that plays or follows a play/stop pattern at a tempo.
namespace tamsel::render
{
    // One step of the transport: playing or stopped for a number of seconds.
    struct TransportStep
    {
        bool playing = true;
        double seconds = 0.0;
    };

    // "play" or "stop" for the whole render, or steps like "play:4,stop:1" repeated to the end.
    bool parseTransport (const std::string& text, std::vector<TransportStep>& steps, std::string& error);

    struct RenderSettings
    {
        std::string bundlePath;
        int blockSize = 512;
        double tempo = 120.0;
        std::vector<TransportStep> transport { { true, 0.0 } };

        // Parameter settings: the parameter's ID and its value in its own units, as the host would
        // have it typed (45, -3.5, 1932, "1/4", "Off").
        std::vector<std::pair<std::string, std::string>> parameters;
    };

    struct RenderReport
    {
        AudioData output;

        // Sample ranges [first, last) during which the transport played.
        std::vector<std::pair<int, int>> playingRanges;

        // Where each cycle of the motion starts, and its length; both empty or 0 when the plug-in
        // has no cycle parameters to work them out from.
        std::vector<int> cycleStarts;
        int cycleLength = 0;

        // Each parameter as it was set, in the plug-in's own words ("Angle: 90").
        std::vector<std::string> appliedSettings;
    };

    // The VST3 identifier the plug-in's framework gives a parameter ID (the ID's 32-bit hash,
    // h = 31·h + code point, with the top bit cleared).
    std::uint32_t vst3ParameterId (const std::string& parameterId);

    // The length in quarter-note beats of a tempo division named as the plug-in names them
    // ("1/4", "1/8 T", "1/2 D", "1 BAR", "4 BARS"); 0 for a name it does not know.
    double beatsOfDivision (const std::string& name);

    // Renders the input (one or two channels) through the bundle at the input's sample rate.
    bool renderThroughBundle (const AudioData& input, const RenderSettings& settings,
                              RenderReport& report, std::string& error);

    // Test signals.
    AudioData pinkNoise (int numChannels, int numFrames, double sampleRate, float peakLevel, std::uint32_t seed = 1);
    AudioData sineTone (int numChannels, int numFrames, double sampleRate, double frequency, float level);

    // The level of a channel in dB, one root-mean-square value per window of samples.
    std::vector<float> levelEnvelopeDb (const std::vector<float>& channel, int window);
}
