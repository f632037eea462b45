// tamsel-render: renders audio offline through the built Tamsel.vst3 bundle, loaded with our own
// VST3 host exactly as a host loads it, and plots the left and right level envelopes with the
// cycle boundaries marked. Run it with --help for the options.

#include "LevelPlot.h"
#include "OfflineRenderer.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#ifndef TAMSEL_DEFAULT_BUNDLE
 // Used when the build defines no bundle path; --plugin replaces whichever path is set.
 #define TAMSEL_DEFAULT_BUNDLE ""
#endif

using namespace tamsel::render;

namespace
{
    const char* const usage = R"(Usage: tamsel-render --output FILE.wav [options]

Renders audio through the Tamsel VST3 plug-in and writes the result and a plot of its left and
right level envelopes, with the start of every cycle of the motion marked.

  --input FILE.wav          mono or stereo WAV (16-, 24- or 32-bit PCM, or 32-bit float)
  --signal pink|sine[:HZ]   a generated test signal instead (default: pink noise)
  --seconds N               length of the generated signal (default 8)
  --channels 1|2            channels of the generated signal (default 2)
  --sample-rate HZ          sample rate of the generated signal (default 48000);
                            a file renders at its own rate
  --set ID=VALUE            a parameter by its ID, in its own units; may be repeated, e.g.
                            --set angle=90 --set speedBpm=1/4 --set speedSync=Off --set input=-3.5
                            (IDs: angle, speedBpm, speedFree, speedSync, vol, pitch, verb,
                            input, mix, output)
  --tempo BPM               the host's tempo (default 120)
  --transport PATTERN       play (default), stop, or steps repeated to the end: play:4,stop:1
  --block-size N            samples per process call (default 512)
  --format FORMAT           float32 (default), pcm24 or pcm16
  --plot FILE.png           where the plot goes (default: the output's name with .png)
  --plugin PATH             the Tamsel.vst3 bundle (default: the one built with this tool)
)";

    // Starts from the defaults the usage text lists; parseArguments overwrites them flag by flag.
    struct Options
    {
        std::string input, output, plot, signal = "pink", transport = "play";
        std::string bundle = TAMSEL_DEFAULT_BUNDLE;
        double seconds = 8.0, sampleRate = 48000.0, tempo = 120.0;
        // Set only by --sample-rate, so makeInput can reject a rate that disagrees with a WAV
        // file's own rate instead of ignoring it.
        bool sampleRateGiven = false;
        int channels = 2, blockSize = 512;
        SampleFormat format = SampleFormat::float32;
        // The --set pairs in the order given, with ID and value kept as text for the renderer.
        std::vector<std::pair<std::string, std::string>> parameters;
    };

    // Returns false so a parser can write return fail (...) in one step; main uses the comma form
    // to return an exit code instead.
    bool fail (const std::string& message)
    {
        std::cerr << "tamsel-render: " << message << "\n";
        return false;
    }

    bool toNumber (const std::string& text, double& value)
    {
        char* end = nullptr;
        value = std::strtod (text.c_str(), &end);
        // Accepts the text only if strtod consumed all of it: "12" passes, while "12x" and ""
        // fail. strtod skips leading whitespace, so " 12" passes too.
        return ! text.empty() && end == text.c_str() + text.size();
    }

    bool parseArguments (int argc, char** argv, Options& options)
    {
        // Every flag except --help takes exactly one value, so each option advances i by two.
        for (int i = 1; i < argc; ++i)
        {
            const std::string flag = argv[i];

            if (flag == "--help" || flag == "-h")
            {
                std::cout << usage;
                std::exit (0);
            }

            // A last flag with no value fails here, whether or not the flag is known.
            if (i + 1 >= argc)
                return fail ("missing value after " + flag + "\n\n" + usage);

            const std::string value = argv[++i];
            double number = 0.0;

            if (flag == "--input") options.input = value;
            else if (flag == "--output") options.output = value;
            else if (flag == "--plot") options.plot = value;
            else if (flag == "--signal") options.signal = value;
            else if (flag == "--transport") options.transport = value;
            else if (flag == "--plugin") options.bundle = value;
            else if (flag == "--set")
            {
                const auto equals = value.find ('=');
                // An ID is required before the '=', but the value may be empty: "vol=" passes and
                // "=3" fails. Only the first '=' splits.
                if (equals == std::string::npos || equals == 0)
                    return fail ("--set takes ID=VALUE, not \"" + value + "\"");
                options.parameters.emplace_back (value.substr (0, equals), value.substr (equals + 1));
            }
            else if (flag == "--format")
            {
                // Any other format name is rejected. After this, each remaining flag needs a
                // number: text that is not a number fails with its own message, while an
                // out-of-range number or an unknown flag falls to the last branch. So --channels
                // 3, --block-size 0 and --sample-rate 4000 are all rejected.
                if (value == "float32") options.format = SampleFormat::float32;
                else if (value == "pcm24") options.format = SampleFormat::pcm24;
                else if (value == "pcm16") options.format = SampleFormat::pcm16;
                else return fail ("--format takes float32, pcm24 or pcm16");
            }
            else if (! toNumber (value, number))
                return fail (flag + " takes a number, not \"" + value + "\"");
            else if (flag == "--seconds" && number > 0.0) options.seconds = number;
            else if (flag == "--sample-rate" && number >= 8000.0) { options.sampleRate = number; options.sampleRateGiven = true; }
            else if (flag == "--tempo" && number > 0.0) options.tempo = number;
            else if (flag == "--channels" && (number == 1.0 || number == 2.0)) options.channels = static_cast<int> (number);
            else if (flag == "--block-size" && number >= 1.0 && number <= 65536.0) options.blockSize = static_cast<int> (number);
            else
                return fail ("unknown option or value out of range: " + flag + " " + value + "\n\n" + usage);
        }

        // Checked after the loop, so --output may come anywhere on the command line.
        if (options.output.empty())
            return fail (std::string ("--output is required\n\n") + usage);

        // For example, out/take.wav gives out/take.png.
        if (options.plot.empty())
            options.plot = std::filesystem::path (options.output).replace_extension (".png").string();

        return true;
    }

    bool makeInput (const Options& options, AudioData& input, std::string& description)
    {
        std::string error;

        if (! options.input.empty())
        {
            if (! readWav (options.input, input, error))
                return fail (error);
            // A WAV file renders at its own rate, so a --sample-rate that differs is an error
            // rather than a request to resample.
            if (options.sampleRateGiven && input.sampleRate != options.sampleRate)
                return fail (options.input + " is at " + std::to_string (static_cast<int> (input.sampleRate))
                             + " Hz; the tool does not resample: leave out --sample-rate");
            description = std::filesystem::path (options.input).filename().string();
            return true;
        }

        // Truncated to whole frames: 8 s at 48000 Hz gives 384000 frames.
        const auto frames = static_cast<int> (options.seconds * options.sampleRate);

        if (options.signal == "pink")
        {
            input = pinkNoise (options.channels, frames, options.sampleRate, 0.5f);
            description = "pink noise";
            return true;
        }

        if (options.signal.rfind ("sine", 0) == 0)
        {
            double frequency = 440.0;
            // The rfind at 0 tests for the "sine" prefix. Plain "sine" keeps 440 Hz and
            // "sine:1000" gives 1000, while "sines", "sine:" and "sine:-5" fail.
            if (options.signal.size() > 4 && (options.signal[4] != ':' || ! toNumber (options.signal.substr (5), frequency) || frequency <= 0.0))
                return fail ("--signal takes pink, sine or sine:HZ");
            input = sineTone (options.channels, frames, options.sampleRate, frequency, 0.5f);
            description = "sine " + std::to_string (static_cast<int> (frequency)) + " Hz";
            return true;
        }

        return fail ("--signal takes pink, sine or sine:HZ");
    }
}

int main (int argc, char** argv)
{
    Options options;
    if (! parseArguments (argc, argv, options))
        return 2;

    RenderSettings settings;
    settings.bundlePath = options.bundle;
    settings.blockSize = options.blockSize;
    settings.tempo = options.tempo;
    settings.parameters = options.parameters;

    std::string error;
    // The transport pattern is parsed before any audio is made, so a bad pattern fails without
    // rendering. Argument errors exit with 2 and failures while running exit with 1.
    if (! parseTransport (options.transport, settings.transport, error))
        return fail (error), 2;

    AudioData input;
    std::string description;
    if (! makeInput (options, input, description))
        return 1;

    RenderReport report;
    if (! renderThroughBundle (input, settings, report, error))
        return fail (error), 1;

    // The WAV is written before the plot, so a failure while plotting still leaves the audio on
    // disk.
    if (! writeWav (options.output, report.output, options.format, error))
        return fail (error), 1;

    // The plot draws with JUCE's graphics (in this program, not the plug-in's).
    juce::ScopedJuceInitialiser_GUI juce;
    char tempoText[32];
    // %g keeps a whole tempo short: 120 prints "120 bpm" and 92.5 prints "92.5 bpm".
    std::snprintf (tempoText, sizeof (tempoText), "%g bpm", options.tempo);
    const auto title = "Tamsel: " + description + ", " + tempoText + ", transport " + options.transport;
    if (! writeLevelPlot (options.plot, input, report, title, error))
        return fail (error), 1;

    std::printf ("Rendered %.2f s of %s (%s, %d Hz) through %s\n", input.numFrames() / input.sampleRate,
                 description.c_str(), input.numChannels() == 1 ? "mono" : "stereo",
                 static_cast<int> (input.sampleRate), options.bundle.c_str());
    std::printf ("  tempo %s, transport %s, blocks of %d samples\n", tempoText, options.transport.c_str(), options.blockSize);
    for (const auto& setting : report.appliedSettings)
        std::printf ("  %s\n", setting.c_str());
    // cycleLength is in frames and is divided by the input's rate to give seconds.
    if (report.cycleLength > 0)
        std::printf ("  cycle length %.3f s, %zu cycle starts marked\n", report.cycleLength / input.sampleRate, report.cycleStarts.size());
    std::printf ("WAV: %s\nPNG: %s\n", options.output.c_str(), options.plot.c_str());
    return 0;
}
