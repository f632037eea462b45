// Writes a fuzz target's seeds, one file per seed, into the folder given as the argument.

#include "tests/fuzz/FuzzTarget.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }

    useNoDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    for (const auto& seed : makeFuzzSeeds())
        if (! folder.getChildFile (seed.name).replaceWithData (seed.blob.getData(), seed.blob.getSize()))
            return 1;

    return 0;
}
