// The state restore's text path alone, fast enough for thousands of runs a second on inputs of a
// saved state's size: the block, the screen that keeps texts outside its shape and limits from the
// framework's XML reader, the reader and the value tree. The sanitizers and libFuzzer's per-run
// timeout watch the reader. On top, the round trip: whatever tree the reader made of a text, if
// its saved state is to be taken, the state that the framework writes for it must pass the screen,
// read back to the very same state and be taken again, also once every child that names a
// parameter holds a value text as long as the parameter tree writes.
//
// Each input is tried as given and with its length field made to cover the rest of the input.

#include "tests/fuzz/FuzzTarget.h"
#include "processor/ParameterIDs.h"
#include "processor/state/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
    [[noreturn]] void fail (const char* what, const juce::MemoryBlock& state)
    {
        std::fprintf (stderr, "state text fuzzer: %s: %s\n", what, state.toString().toRawUTF8());
        std::abort();
    }

    juce::MemoryBlock blobOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        return blob;
    }

    // Whether the state saved from the tree restores: the screen takes it, the reader reads it and
    // its own save is taken in turn.
    std::unique_ptr<juce::XmlElement> restoreOfSaved (const juce::XmlElement& written)
    {
        const auto saved = blobOf (written);
        auto reread = parseStateBlob (saved.getData(), (int) saved.getSize());
        if (reread == nullptr)
            fail ("a state written by the framework is ignored", saved);
        if (! savedStateIsTaken (juce::ValueTree::fromXml (*reread)))
            fail ("a state written by the framework does not take its own save", saved);
        return reread;
    }

    // The parameter tree's longest value text: a negative number below 1e-4, with 20 decimals.
    const char* const longValueText = "-0.00009999999747378752";

    void checkTextPath (const void* data, size_t size)
    {
        const auto xml = parseStateBlob (data, (int) size);
        if (xml == nullptr)
            return;

        const auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid() || ! savedStateIsTaken (tree))
            return;

        const auto written = tree.createXml();
        if (! restoreOfSaved (*written)->isEquivalentTo (written.get(), false))
            fail ("a state written by the framework reads back to another", blobOf (*written));

        for (auto* id : ParameterIDs::inLayoutOrder)
            if (auto* child = written->getChildByAttribute ("id", *id))
                child->setAttribute ("value", longValueText);
        restoreOfSaved (*written);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    useNoDisplay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkAsGivenAndWhole (data, size, checkTextPath);
    return 0;
}
