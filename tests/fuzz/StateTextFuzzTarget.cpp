// The state restore's text path alone, fast enough for thousands of runs a second on inputs of a
// saved state's size: the block, the checks that keep damaged texts from the framework's XML
// reader, the reader and the value tree. The sanitizers and libFuzzer's per-run timeout watch the
// reader. On top, whatever tree the reader made of a text, the state that the framework writes for
// it must pass the checks and read back to the very same state: no saved state is ever ignored
// (short of the nesting limit, which a tree with nearly that many elements, or one built from a
// document type's entities, reaches; the restore ignores such documents).
//
// Each input is tried as given and with its length field made to cover the rest of the input.

#include "tests/fuzz/FuzzTarget.h"
#include "processor/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>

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

    void checkTextPath (const void* data, size_t size)
    {
        const auto xml = parseStateBlob (data, (int) size);
        if (xml == nullptr)
            return;

        const auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid() || savedStateWouldOpenTooMany (tree))
            return;

        const auto written = tree.createXml();
        const auto saved = blobOf (*written);
        const auto reread = parseStateBlob (saved.getData(), (int) saved.getSize());
        if (reread == nullptr)
            fail ("a state written by the framework is ignored", saved);
        if (! reread->isEquivalentTo (written.get(), false))
            fail ("a state written by the framework reads back to another", saved);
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
