#include "processor/state/StateBlob.h"
#include "processor/state/XmlTextScreen.h"
#include "processor/ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
    using Characters = std::vector<juce::juce_wchar>;

    // The block's text as the reader reads it, character by character, if the block matches and
    // the text is within the screen's shape and limits. (The text is not handed to the reader in
    // its own bytes: the framework's String::toUTF32 sizes its buffer by one reading of a
    // malformed sequence and fills it by another, and so writes past its end.)
    std::optional<Characters> screenedTextOf (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 xmlBlockMagic = 0x21324356; // "VC2!"

        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlBlockMagic)
            return {};

        const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (textLength <= 0)
            return {};

        const auto textBytes = juce::jmin (sizeInBytes - 8, textLength);
        if (textBytes > XmlTextScreen::maximumTextBytes)
            return {};

        Characters characters;
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, textBytes);
        for (auto reader = text.getCharPointer(); ! reader.isEmpty();)
            characters.push_back (reader.getAndAdvance());

        if (! XmlTextScreen::isWithinLimits (characters, textBytes))
            return {};
        return characters;
    }

    bool namesAParameter (const juce::String& id)
    {
        return std::any_of (ParameterIDs::inLayoutOrder.begin(), ParameterIDs::inLayoutOrder.end(),
                            [&id] (const juce::String* parameterID) { return id == *parameterID; });
    }

    // The bytes that the framework's XML writer writes for an attribute value, escapes included.
    int writtenBytes (const juce::String& value)
    {
        juce::XmlElement probe ("p");
        probe.setAttribute ("v", value);
        const auto emptyProbeBytes = (int) std::strlen ("<p v=\"\"/>");
        return (int) probe.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).getNumBytesAsUTF8() - emptyProbeBytes;
    }
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    auto characters = screenedTextOf (data, sizeInBytes);
    if (! characters)
        return {};

    characters->push_back (0);
    return juce::parseXML (juce::String (juce::CharPointer_UTF32 (characters->data())));
}

bool savedStateIsTaken (const juce::ValueTree& state)
{
    const auto xml = state.createXml();
    if (xml == nullptr)
        return false;

    // Whenever a parameter changes, the parameter tree writes its value into the last child that
    // names it; any of them may be that child. Its value is lengthened to the longest that the
    // tree writes, and keeps its own references, which the tree's would replace.
    for (auto* child : xml->getChildIterator())
    {
        if (! namesAParameter (child->getStringAttribute ("id")))
            continue;

        const auto value = child->getStringAttribute ("value");
        const auto missingBytes = longestValueText - writtenBytes (value);
        if (! child->hasAttribute ("value") || missingBytes > 0)
            child->setAttribute ("value", value + juce::String::repeatedString ("0", juce::jmax (0, missingBytes)));
    }

    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary (*xml, saved);
    return screenedTextOf (saved.getData(), (int) saved.getSize()).has_value();
}
