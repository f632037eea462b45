#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

// What each fuzz target defines: libFuzzer's two entry points (FuzzReplay.cpp calls the second
// without libFuzzer) and its starting inputs.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// A fuzz target's starting inputs. Each target's seed source defines makeFuzzSeeds: for the state
// target, saved states of the kinds a host hands back (StateSeeds.cpp); for the processing target,
// sessions of set-ups, parameter changes and blocks (ProcessFuzzTarget.cpp).
struct FuzzSeed
{
    juce::String name;
    juce::MemoryBlock blob;
};

std::vector<FuzzSeed> makeFuzzSeeds();

// How the state targets try an input: as given and, where it has a header, once more with its
// length field made to cover the rest of the input, so that mutated documents are parsed whole
// instead of being cut at the old length. An input beyond a blob's int size is passed over.
template <typename Check>
void checkAsGivenAndWhole (const uint8_t* data, size_t size, Check&& check)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return;

    check (data, size);

    if (size > 8)
    {
        std::vector<uint8_t> whole (data, data + size);
        const auto length = (juce::uint32) (size - 8);
        std::memcpy (whole.data() + 4, &length, sizeof (length)); // little-endian, as the blob stores it
        check (whole.data(), whole.size());
    }
}

// The fuzz programs draw nothing. Without DISPLAY, JUCE would try ":0.0", where an Xvfb of a test
// running in parallel may answer and, when it goes, take this process with it.
inline void useNoDisplay()
{
    setenv ("DISPLAY", ":-1", 1);
}

// Processors need JUCE's message manager and timer thread; the fuzzing thread acts as the host's
// message thread. libFuzzer ends the process through exit(), which destroys JUCE's own statics in
// an order that a shutdown from a static destructor could not survive, so JUCE stays up until the
// process ends.
inline void startJuceForTheWholeProcess()
{
    useNoDisplay();
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}
