#include "processor/StateBlob.h"
#include "processor/XmlTextScreen.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    // The text as the parser reads it, character by character, written anew as well-formed UTF-8.
    // (The framework's own conversion, String::toUTF32, sizes its buffer by one reading of a
    // malformed sequence and fills it by another, and so writes past its end.)
    juce::String decodedOnce (const juce::String& text)
    {
        std::vector<juce::juce_wchar> characters;
        for (auto reader = text.getCharPointer(); ! reader.isEmpty();)
            characters.push_back (reader.getAndAdvance());
        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }

    // The sum of the elements' depths: the framework's value tree tells an element's whole subtree
    // of each new parent as it builds the tree, and again as it takes it down, so that a chain of
    // nested elements costs the square of its length. A saved state sums to ten.
    std::int64_t depthsOf (const juce::XmlElement& element, std::int64_t depth = 0)
    {
        auto sum = depth;
        for (auto* child : element.getChildIterator())
            if (! child->isTextElement())
                sum += depthsOf (*child, depth + 1);
        return sum;
    }

    // Whether the size that the framework's value tree reads from an attribute value
    // "<size>.<base64>" (one whose name starts with "base64:"), allocating that many bytes, is at
    // most the whole text. The framework reads it with the C library's atoi: a negative size asks
    // for all of memory, and one beyond an int is undefined. Read here with strtoll, which agrees
    // with atoi wherever the size is accepted; the framework writes the size of what follows.
    bool namesABlockTheTextCouldFill (const juce::String& value, int textBytes)
    {
        const auto dot = value.indexOfChar ('.');
        if (dot < 0)
            return true; // not decoded: the attribute stays text

        const auto size = std::strtoll (value.substring (0, dot).toRawUTF8(), nullptr, 10);
        return size >= 0 && size <= textBytes;
    }

    // Whether each base64 attribute of the element and its descendants names a block that the text
    // could fill. Takes the attributes off the front of each element's list (the framework finds
    // an attribute by index only by walking the list to it), so it works on a copy.
    bool hasOnlyBlocksTheTextCouldFill (juce::XmlElement& element, int textBytes)
    {
        for (auto name = element.getAttributeName (0); name.isNotEmpty(); name = element.getAttributeName (0))
        {
            if (name.startsWith ("base64:") && ! namesABlockTheTextCouldFill (element.getAttributeValue (0), textBytes))
                return false;
            element.removeAttribute (name);
        }

        for (auto* child : element.getChildIterator())
            if (! child->isTextElement() && ! hasOnlyBlocksTheTextCouldFill (*child, textBytes))
                return false;
        return true;
    }

    int elementsIn (const juce::ValueTree& tree)
    {
        int elements = 1;
        for (const auto& child : tree)
            elements += elementsIn (child);
        return elements;
    }
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 xmlBlockMagic = 0x21324356; // "VC2!"

    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlBlockMagic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    const auto text = decodedOnce (juce::String::fromUTF8 (static_cast<const char*> (data) + 8,
                                                           juce::jmin (sizeInBytes - 8, textLength)));
    if (XmlTextScreen::isBeyondTheReader (text))
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return {};

    // About 60 steps of the screen's budget for each level of each element's depth.
    constexpr std::int64_t stepsPerDepth = 64;
    if (depthsOf (*xml) > XmlTextScreen::workBudget / stepsPerDepth)
        return {};

    if (text.contains ("base64:"))
    {
        juce::XmlElement copy (*xml);
        if (! hasOnlyBlocksTheTextCouldFill (copy, (int) text.getNumBytesAsUTF8()))
            return {};
    }

    return xml;
}

bool savedStateWouldOpenTooMany (const juce::ValueTree& state)
{
    return 1 + elementsIn (state) > XmlTextScreen::maximumOpenings;
}
