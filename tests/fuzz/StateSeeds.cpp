#include "tests/fuzz/FuzzTarget.h"

#include "processor/PluginProcessor.h"
#include "tests/StateTexts.h"

namespace
{
    juce::MemoryBlock blobOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        return blob;
    }

    juce::MemoryBlock blobOf (const char* xmlText)
    {
        auto xml = juce::parseXML (juce::String (xmlText));
        jassert (xml != nullptr);
        return blobOf (*xml);
    }

    // The framework's block around a text that is not parsed here.
    juce::MemoryBlock blobOfText (const std::string& text)
    {
        const auto block = StateTexts::blockOf (text);
        return { block.data(), block.size() };
    }

    juce::MemoryBlock savedState (TamselAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void setRealValue (TamselAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::MemoryBlock withLengthField (juce::MemoryBlock blob, juce::uint32 length)
    {
        if (blob.getSize() > 8)
            blob.copyFrom (&length, 4, sizeof (length)); // little-endian, as the blob stores it
        return blob;
    }
}

// Saved states of the kinds a host hands back to the plug-in: what a new or a changed instance
// saves, and the variations older versions, hand edits and damaged projects produce.
std::vector<FuzzSeed> makeFuzzSeeds()
{
    std::vector<FuzzSeed> seeds;

    TamselAudioProcessor fresh;
    const auto defaultState = savedState (fresh);
    seeds.push_back ({ "default", defaultState });

    TamselAudioProcessor changed;
    setRealValue (changed, ParameterIDs::angle, 270.0f);
    setRealValue (changed, ParameterIDs::speedBpm, 3.0f);
    setRealValue (changed, ParameterIDs::speedFree, 3333.0f);
    setRealValue (changed, ParameterIDs::speedSync, 0.0f);
    setRealValue (changed, ParameterIDs::vol, 12.34f);
    setRealValue (changed, ParameterIDs::pitch, 99.5f);
    setRealValue (changed, ParameterIDs::verb, 0.0f);
    setRealValue (changed, ParameterIDs::input, -7.25f);
    setRealValue (changed, ParameterIDs::mix, 33.33f);
    setRealValue (changed, ParameterIDs::output, 11.99f);
    const auto changedState = savedState (changed);
    seeds.push_back ({ "changed-values", changedState });

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (changedState.getData(), (int) changedState.getSize()))
    {
        xml->setTagName ("parameters");
        seeds.push_back ({ "lower-case-root", blobOf (*xml) });

        xml->setTagName ("PARAMETERS");
        xml->getChildElement (0)->setAttribute ("automationMode", "latch");
        auto* legacy = xml->createNewChildElement ("PARAM");
        legacy->setAttribute ("id", "legacyDepth");
        legacy->setAttribute ("value", "3.0");
        auto* window = xml->createNewChildElement ("EDITOR");
        window->setAttribute ("width", 800);
        window->createNewChildElement ("PARAM")->setAttribute ("id", "angle");
        seeds.push_back ({ "unknown-children", blobOf (*xml) });
    }

    seeds.push_back ({ "only-angle", blobOf (R"(<PARAMETERS><PARAM id="angle" value="90"/></PARAMETERS>)") });
    seeds.push_back ({ "off-grid-out-of-range", blobOf (
        R"(<PARAMETERS><PARAM id="angle" value="400"/><PARAM id="speedBpm" value="16.4"/>)"
        R"(<PARAM id="speedFree" value="1e9"/><PARAM id="vol" value="-5"/><PARAM id="pitch" value="abc"/>)"
        R"(<PARAM id="verb"/><PARAM id="speedSync" value="0.3"/></PARAMETERS>)") });
    seeds.push_back ({ "not-numbers", blobOf (
        R"(<PARAMETERS><PARAM id="mix" value="nan"/><PARAM id="input" value="inf"/>)"
        R"(<PARAM id="output" value="-inf"/><PARAM id="angle" value="NaN"/></PARAMETERS>)") });
    seeds.push_back ({ "duplicates", blobOf (
        R"(<PARAMETERS><PARAM id="angle" value="10"/><PARAM id="angle" value="20"/><param id="vol" value="1"/></PARAMETERS>)") });

    // Nested far deeper than any stack holds a recursive parse of: 700 KB of a damaged project.
    {
        juce::MemoryOutputStream deep;
        deep << "<PARAMETERS>";
        for (int level = 0; level < 100000; ++level)
            deep << "<a>";
        for (int level = 0; level < 100000; ++level)
            deep << "</a>";
        deep << "</PARAMETERS>";
        seeds.push_back ({ "deeply-nested", blobOfText (deep.toString().toStdString()) });
    }

    // XML's wider grammar, as a tampered project may hold it: a document type with entities,
    // references of every kind, comments, CDATA, another quote and Windows line ends.
    seeds.push_back ({ "document-type", blobOfText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE PARAMETERS [<!ENTITY a \"90\"><!ENTITY c \"<PARAM id='vol' value='9'/>\">]>\r\n"
        "<PARAMETERS><PARAM id=\"angle\" value=\"&a;\"/>&c;</PARAMETERS>") });
    seeds.push_back ({ "references-comments-cdata", blobOfText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n<PARAMETERS>\r\n"
        "  <PARAM id='angle' value=\"&#x39;&#48;\" note=\"&amp;&lt;&gt;&quot;&apos;&#13;&#10;\"/>\r\n"
        "  <![CDATA[<PARAM id=\"vol\"/>]]>text &amp; more&<PARAM id=\"mix\" value=\"5\"/>;\r\n"
        "</PARAMETERS>") });

    // The costliest texts that a restore still takes, one for each limit, to mutate from there.
    for (const auto& costly : StateTexts::costliestStateTexts())
        seeds.push_back ({ "costliest-" + costly.name, blobOfText (costly.text) });

    auto truncated = defaultState;
    truncated.setSize (defaultState.getSize() / 2);
    seeds.push_back ({ "truncated", truncated });
    seeds.push_back ({ "length-zero", withLengthField (defaultState, 0) });
    seeds.push_back ({ "length-2-pow-31", withLengthField (defaultState, 0x80000000u) });

    return seeds;
}
