// TamselRenderComparison: the two ends of the check that the Linux and the Windows bundle render
// the same input with the same settings alike.
//   input FILE.wav SECONDS CHANNELS       writes the shared input: pink noise at 48 kHz, 32-bit float
//   compare A.wav B.wav TOLERANCE         prints the largest sample difference; fails above TOLERANCE

#include "OfflineRenderer.h"
#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tamsel::render;

namespace
{
    int writeInput (const std::string& path, double seconds, int channels)
    {
        constexpr double sampleRate = 48000.0;
        // The frame count is truncated: 1.5 s gives 72000 frames.
        const auto input = pinkNoise (channels, static_cast<int> (seconds * sampleRate), sampleRate, 0.5f);

        std::string error;
        // Stored as 32-bit float so both renders start from the same samples. The exit code is 0
        // on success and 1 on a failed write.
        if (! writeWav (path, input, SampleFormat::float32, error))
        {
            std::fprintf (stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        return 0;
    }

    int compare (const std::string& pathA, const std::string& pathB, double tolerance)
    {
        AudioData a, b;
        std::string error;
        // The second file is read only if the first succeeded, so error holds the message from
        // whichever read failed.
        if (! readWav (pathA, a, error) || ! readWav (pathB, b, error))
        {
            std::fprintf (stderr, "cannot read the renders: %s\n", error.c_str());
            return 1;
        }

        // The shapes must agree (channels, frames, sample rate) before any sample is compared,
        // since both are indexed with a's bounds.
        if (a.numChannels() != b.numChannels() || a.numFrames() != b.numFrames() || a.sampleRate != b.sampleRate)
        {
            std::fprintf (stderr, "the renders differ in shape: %d x %d at %g Hz against %d x %d at %g Hz\n",
                          a.numChannels(), a.numFrames(), a.sampleRate, b.numChannels(), b.numFrames(), b.sampleRate);
            return 1;
        }

        double largest = 0.0;
        int largestChannel = 0, largestFrame = 0, framesOver = 0;
        bool allFinite = true;

        // One pass over every sample records the largest absolute difference and where it occurs,
        // and counts samples over the tolerance. Comparisons with NaN are false, so a NaN would
        // never become the largest or count as over; that is why finiteness is tracked separately.
        for (int channel = 0; channel < a.numChannels(); ++channel)
        {
            for (int frame = 0; frame < a.numFrames(); ++frame)
            {
                const double sampleA = a.channels[static_cast<std::size_t> (channel)][static_cast<std::size_t> (frame)];
                const double sampleB = b.channels[static_cast<std::size_t> (channel)][static_cast<std::size_t> (frame)];
                allFinite = allFinite && std::isfinite (sampleA) && std::isfinite (sampleB);

                const auto difference = std::abs (sampleA - sampleB);
                framesOver += difference > tolerance ? 1 : 0;
                if (difference > largest)
                {
                    largest = difference;
                    largestChannel = channel;
                    largestFrame = frame;
                }
            }
        }

        // The time is the frame over the rate: frame 24000 at 48000 Hz prints 0.5000 s.
        std::printf ("largest difference %.3g (channel %d, frame %d, %.4f s); %d samples over %.0e\n",
                     largest, largestChannel, largestFrame, largestFrame / a.sampleRate, framesOver, tolerance);

        if (! allFinite)
            std::fprintf (stderr, "a render holds samples that are not finite\n");
        // The exit code is 0 only if every sample is finite and the largest difference is within
        // the tolerance. Otherwise it is 1; usage errors give 2.
        return allFinite && largest <= tolerance ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    // With no arguments the mode is empty and falls through to usage. atof and atoi give 0 for
    // text they cannot parse.
    const std::string mode = argc > 1 ? argv[1] : "";

    if (mode == "input" && argc == 5)
        return writeInput (argv[2], std::atof (argv[3]), std::atoi (argv[4]));

    if (mode == "compare" && argc == 5)
        return compare (argv[2], argv[3], std::atof (argv[4]));

    std::fprintf (stderr, "usage: %s input FILE.wav SECONDS CHANNELS | compare A.wav B.wav TOLERANCE\n", argv[0]);
    return 2;
}
