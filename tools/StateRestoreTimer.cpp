// Times the restore of every state file in the folders (or files) given, as a host restores a
// project: setStateInformation on a processor, repeated, and prints the slowest files with the
// time of one restore (the median of the repeats) and whether it changed the state that the
// processor saves (one that is ignored leaves it as it was). Used on what the state fuzzers keep,
// built without sanitizers, to find the costliest input that they reached. Like the fuzzers, it
// tries each file as given and with its length field made to cover the rest of the file.
//   TamselStateRestoreTimer [--repeats N] [--top N] <folder or file>...

#include "processor/PluginProcessor.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

    Timing timeRestore (const juce::File& file, const void* data, size_t size, int repeats)
    {
        std::vector<double> times;
        bool changed = false;
        for (int i = 0; i < repeats; ++i)
        {
            TamselAudioProcessor processor;
            const auto before = savedState (processor);
            const auto start = std::chrono::steady_clock::now();
            processor.setStateInformation (data, (int) size);
            times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            changed = savedState (processor) != before;
        }
        std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t) times.size() / 2, times.end());
        return { file, size, times[times.size() / 2], changed };
    }
}

int main (int argc, char** argv)
{
    useNoDisplay();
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
        std::optional<Timing> slowest;
        checkAsGivenAndWhole (static_cast<const uint8_t*> (blob.getData()), blob.getSize(), [&] (const uint8_t* data, size_t size)
        {
            if (auto timing = timeRestore (file, data, size, repeats); ! slowest || timing.milliseconds > slowest->milliseconds)
                slowest = timing;
        });
        if (slowest)
            timings.push_back (*slowest);
    }

    std::sort (timings.begin(), timings.end(), [] (const Timing& a, const Timing& b) { return a.milliseconds > b.milliseconds; });
    std::printf ("%d state files, %d restores each; the slowest:\n", (int) timings.size(), repeats);
    for (size_t i = 0; i < timings.size() && i < (size_t) top; ++i)
        std::printf ("%9.3f ms  %6d bytes  %-8s %s\n", timings[i].milliseconds, (int) timings[i].bytes,
                     timings[i].changed ? "changed" : "same", timings[i].file.getFullPathName().toRawUTF8());
    return 0;
}
