// Times the restore of every state file in the folders (or files) given, as a host restores a
// project: setStateInformation on a processor, repeated, and prints the slowest files with the
// time of one restore (the median of the repeats) and whether it changed the state that the
// processor saves (one that is ignored leaves it as it was). Used on what the state fuzzers keep,
// built without sanitizers, to find the costliest input that they reached. Like the fuzzers, it
// tries each file as given and with its length field made to cover the rest of the file.
//   TamselStateRestoreTimer [--repeats N] [--top N] <folder or file>...

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    struct Timing
    {
        juce::File file;
        size_t bytes;
        double milliseconds;
        bool changed;
    };

    juce::MemoryBlock savedState (TamselAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    Timing timeRestore (const juce::File& file, const juce::MemoryBlock& blob, int repeats)
    {
        std::vector<double> times;
        bool changed = false;
        for (int i = 0; i < repeats; ++i)
        {
            TamselAudioProcessor processor;
            const auto before = savedState (processor);
            const auto start = std::chrono::steady_clock::now();
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            changed = savedState (processor) != before;
        }
        std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t) times.size() / 2, times.end());
        return { file, blob.getSize(), times[times.size() / 2], changed };
    }
}

int main (int argc, char** argv)
{
    setenv ("DISPLAY", ":-1", 1); // nothing is drawn
    juce::ScopedJuceInitialiser_GUI juce;

    int repeats = 5, top = 10;
    juce::Array<juce::File> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if ((argument == "--repeats" || argument == "--top") && i + 1 < argc)
        {
            (argument == "--repeats" ? repeats : top) = std::max (1, std::atoi (argv[++i]));
            continue;
        }

        const auto given = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
        if (given.isDirectory())
            files.addArray (given.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false));
        else
            files.add (given);
    }

    if (files.isEmpty())
    {
        std::fprintf (stderr, "usage: TamselStateRestoreTimer [--repeats N] [--top N] <folder or file>...\n");
        return 2;
    }

    std::vector<Timing> timings;
    for (const auto& file : files)
    {
        juce::MemoryBlock blob;
        if (! file.loadFileAsData (blob))
        {
            std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        auto timing = timeRestore (file, blob, repeats);
        if (blob.getSize() > 8)
        {
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (blob.getSize() - 8));
            blob.copyFrom (&length, 4, sizeof (length));
            if (auto whole = timeRestore (file, blob, repeats); whole.milliseconds > timing.milliseconds)
                timing = whole;
        }
        timings.push_back (timing);
    }

    std::sort (timings.begin(), timings.end(), [] (const Timing& a, const Timing& b) { return a.milliseconds > b.milliseconds; });
    std::printf ("%d state files, %d restores each; the slowest:\n", (int) timings.size(), repeats);
    for (size_t i = 0; i < timings.size() && i < (size_t) top; ++i)
        std::printf ("%9.3f ms  %6d bytes  %-8s %s\n", timings[i].milliseconds, (int) timings[i].bytes,
                     timings[i].changed ? "changed" : "same", timings[i].file.getFullPathName().toRawUTF8());
    return 0;
}
