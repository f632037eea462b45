// Runs a fuzz target's checks without libFuzzer, so every build and every test run exercises them:
// over the files and folders given as arguments (inputs that libFuzzer reported, kept in
// regressions/), over the target's seeds and over a fixed series of random mutations of each.

#include "tests/fuzz/FuzzTarget.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>

namespace
{
    constexpr int mutationsPerSeed = 150;

    // Pieces of the saved state's text; to the processing target they are bytes like any other.
    const char* const tokens[] = { "PARAMETERS", "PARAM", " id=\"", " value=\"", "angle", "speedBpm",
                                   "speedSync", "nan", "-inf", "1e39", "<", "/>", "\"", "VC2!" };

    // One to eight random edits: a bit flip, an overwritten byte, an inserted token, an erased or a
    // repeated range.
    juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
    {
        juce::MemoryBlock blob (seed);
        for (int edits = 1 + random.nextInt (8); --edits >= 0;)
        {
            const auto size = (int) blob.getSize();
            const auto at = size > 0 ? random.nextInt (size) : 0;
            switch (random.nextInt (5))
            {
                case 0: if (size > 0) blob[at] = (char) (blob[at] ^ (1 << random.nextInt (8))); break;
                case 1: if (size > 0) blob[at] = (char) random.nextInt (256); break;
                case 2: { const juce::String token (tokens[random.nextInt ((int) std::size (tokens))]);
                          blob.insert (token.toRawUTF8(), token.getNumBytesAsUTF8(), (size_t) at); break; }
                case 3: blob.removeSection ((size_t) at, (size_t) random.nextInt (32)); break;
                default: { const auto length = juce::jmin (size - at, random.nextInt (64));
                           const juce::MemoryBlock range (blob.begin() + at, (size_t) length);
                           blob.insert (range.getData(), range.getSize(), (size_t) at); break; }
            }
        }
        return blob;
    }

    void run (const juce::MemoryBlock& blob)
    {
        LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (blob.getData()), blob.getSize());
    }
}

int main (int argc, char** argv)
{
    useNoDisplay();
    juce::ScopedJuceInitialiser_GUI juce;

    int inputs = 0;
    for (int i = 1; i < argc; ++i)
    {
        const auto given = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        auto files = given.isDirectory() ? given.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false)
                                         : juce::Array<juce::File> { given };
        files.sort();
        for (const auto& file : files)
        {
            juce::MemoryBlock blob;
            if (! file.loadFileAsData (blob))
                return 1;
            run (blob);
            ++inputs;
        }
    }

    juce::Random random (0x7a5e1);
    for (const auto& seed : makeFuzzSeeds())
    {
        run (seed.blob);
        for (int i = 0; i < mutationsPerSeed; ++i)
            run (mutate (seed.blob, random));
        inputs += 1 + mutationsPerSeed;
    }

    std::printf ("fuzz replay: %d inputs checked\n", inputs);
    return 0;
}
