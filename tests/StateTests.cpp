#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // Counts the parameter changes that reach the processor.
    struct CountingProcessor : TamselAudioProcessor
    {
        void parameterChanged (const juce::String& parameterID, float newValue) override
        {
            ++changes;
            TamselAudioProcessor::parameterChanged (parameterID, newValue);
        }

        int changes = 0;
    };

    juce::MemoryBlock saveState (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // The framework's XML block around a text: magic, little-endian length, the text, a zero byte.
    juce::MemoryBlock blobOf (const std::string& xmlBytes)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.write ("VC2!", 4);
        out.writeInt ((int) xmlBytes.size());
        out.write (xmlBytes.data(), xmlBytes.size());
        out.writeByte (0);
        out.flush();
        return blob;
    }

    juce::MemoryBlock blobOf (const juce::String& xmlText) { return blobOf (xmlText.toStdString()); }
    juce::MemoryBlock blobOf (const char* xmlText)         { return blobOf (std::string (xmlText)); }

    std::vector<float> rawValues (const TamselAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* id : { &ParameterIDs::angle, &ParameterIDs::speedBpm, &ParameterIDs::speedFree, &ParameterIDs::speedSync,
                          &ParameterIDs::vol, &ParameterIDs::pitch, &ParameterIDs::verb, &ParameterIDs::input,
                          &ParameterIDs::mix, &ParameterIDs::output })
            values.push_back (rawValue (processor, *id));
        return values;
    }

    juce::String xmlTextOf (const juce::MemoryBlock& blob)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }

    juce::String idsOfChildren (const juce::ValueTree& state)
    {
        juce::StringArray ids;
        for (const auto& child : state)
            ids.add (child.getProperty ("id").toString());
        return ids.joinIntoString (",");
    }

    const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
}

TEST (State, NewInstanceSavesTheParametersAsOneLineOfXmlInAscendingIdOrder)
{
    TamselAudioProcessor processor;
    const auto blob = saveState (processor);

    const juce::String expectedText = juce::String (declaration)
        + "<PARAMETERS>"
          "<PARAM id=\"angle\" value=\"45.0\"/>"
          "<PARAM id=\"input\" value=\"0.0\"/>"
          "<PARAM id=\"mix\" value=\"100.0\"/>"
          "<PARAM id=\"output\" value=\"0.0\"/>"
          "<PARAM id=\"pitch\" value=\"50.0\"/>"
          "<PARAM id=\"speedBpm\" value=\"16.0\"/>"
          "<PARAM id=\"speedFree\" value=\"1000.0\"/>"
          "<PARAM id=\"speedSync\" value=\"1.0\"/>"
          "<PARAM id=\"verb\" value=\"50.0\"/>"
          "<PARAM id=\"vol\" value=\"50.0\"/>"
          "</PARAMETERS>";

    const auto textSize = expectedText.getNumBytesAsUTF8();
    ASSERT_EQ (blob.getSize(), textSize + 9);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (bytes[4], (juce::uint8) (textSize & 0xff));
    EXPECT_EQ (bytes[5], (juce::uint8) ((textSize >> 8) & 0xff));
    EXPECT_EQ (bytes[6], 0);
    EXPECT_EQ (bytes[7], 0);
    EXPECT_EQ (xmlTextOf (blob), expectedText);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    EXPECT_EQ (blob, blobOf (expectedText));
}

TEST (State, SavingReplacesTheDestination)
{
    TamselAudioProcessor processor;
    juce::MemoryBlock destination (5000, true);
    processor.getStateInformation (destination);
    EXPECT_EQ (destination, saveState (processor));
}

// A blob that this instance has just saved is already its state.
TEST (State, RestoringOwnBlobChangesNothingAndCallsParameterChangedNotOnce)
{
    CountingProcessor processor;
    for (bool changed : { false, true })
    {
        SCOPED_TRACE (changed ? "after changes" : "new instance");
        if (changed)
        {
            setParameter (processor, ParameterIDs::angle, 270.0f);
            setParameter (processor, ParameterIDs::vol, 33.33f);
            setParameter (processor, ParameterIDs::input, -3.21f);
            setParameter (processor, ParameterIDs::speedSync, 0.0f);
            processor.apvts.getParameter (ParameterIDs::speedFree)->setValueNotifyingHost (0.5f);
        }

        const auto blob = saveState (processor);
        processor.changes = 0;
        restoreState (processor, blob);

        EXPECT_EQ (processor.changes, 0);
        EXPECT_EQ (saveState (processor), blob);
    }
}

TEST (State, BlobsThatDoNotMatchAreIgnored)
{
    const auto valid = blobOf (juce::String (declaration) + "<PARAMETERS><PARAM id=\"angle\" value=\"90\"/></PARAMETERS>");
    const auto withLength = [&valid] (juce::uint32 length)
    {
        auto blob = valid;
        static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return blob;
    };
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    struct Case { const char* name; juce::MemoryBlock blob; int size; };
    const Case cases[] {
        { "empty",              valid,                    0 },
        { "8 bytes",            valid,                    8 },
        { "wrong magic",        wrongMagic,               (int) valid.getSize() },
        { "length 0",           withLength (0),           (int) valid.getSize() },
        { "length 2^31",        withLength (0x80000000u), (int) valid.getSize() },
        { "length 2^32 - 1",    withLength (0xffffffffu), (int) valid.getSize() },
        { "not XML",            blobOf ("angle=90"),      -1 },
        { "other root",         blobOf ("<PARAMS><PARAM id=\"angle\" value=\"90\"/></PARAMS>"), -1 },
        { "longer root",        blobOf ("<PARAMETERSX><PARAM id=\"angle\" value=\"90\"/></PARAMETERSX>"), -1 },
    };

    for (const auto& c : cases)
    {
        CountingProcessor processor;
        const auto before = saveState (processor);
        processor.setStateInformation (c.blob.getData(), c.size < 0 ? (int) c.blob.getSize() : c.size);

        EXPECT_EQ (processor.changes, 0) << c.name;
        EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 45.0f) << c.name;
        EXPECT_EQ (saveState (processor), before) << c.name;
    }

    // A length that overshoots the data is cut to the data.
    TamselAudioProcessor processor;
    restoreState (processor, withLength (0x7fffffffu));
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 90.0f);
}

TEST (State, RootTagMatchesInAnyCapitals)
{
    for (const char* root : { "parameters", "Parameters", "PARAMETERS" })
    {
        TamselAudioProcessor processor;
        restoreState (processor, blobOf (juce::String ("<") + root + "><PARAM id=\"angle\" value=\"90\"/></" + root + ">"));
        EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 90.0f) << root;
    }
}

// The parameters a document leaves out keep their values, and a save made afterwards holds them,
// so that restoring it later gives those values back rather than the defaults.
TEST (State, DocumentNamingOnlyAngleLeavesTheOtherNineAsTheyAre)
{
    CountingProcessor processor;
    setParameter (processor, ParameterIDs::vol, 20.0f);
    saveState (processor);

    processor.changes = 0;
    restoreState (processor, blobOf ("<PARAMETERS><PARAM id=\"angle\" value=\"90\"/></PARAMETERS>"));

    EXPECT_EQ (processor.changes, 1);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 90.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::vol), 20.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::speedFree), 1000.0f);
    EXPECT_FLOAT_EQ (processor.engine.angle, 90.0f);
    EXPECT_EQ (idsOfChildren (processor.apvts.state),
               "angle,input,mix,output,pitch,speedBpm,speedFree,speedSync,verb,vol");

    const auto saved = saveState (processor);
    EXPECT_EQ (xmlTextOf (saved), juce::String (declaration)
               + "<PARAMETERS><PARAM id=\"angle\" value=\"90\"/><PARAM id=\"input\" value=\"0.0\"/>"
                 "<PARAM id=\"mix\" value=\"100.0\"/><PARAM id=\"output\" value=\"0.0\"/>"
                 "<PARAM id=\"pitch\" value=\"50.0\"/><PARAM id=\"speedBpm\" value=\"16.0\"/>"
                 "<PARAM id=\"speedFree\" value=\"1000.0\"/><PARAM id=\"speedSync\" value=\"1.0\"/>"
                 "<PARAM id=\"verb\" value=\"50.0\"/><PARAM id=\"vol\" value=\"20.0\"/></PARAMETERS>");

    TamselAudioProcessor later;
    restoreState (later, saved);
    for (auto* parameter : processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        EXPECT_EQ (rawValue (later, id), rawValue (processor, id)) << id;
    }
}

TEST (State, RestoredValuesLandOnTheGridInsideTheRange)
{
    struct Case { const juce::String& id; const char* value; float expected; };
    const Case cases[] {
        { ParameterIDs::angle,     "400",    360.0f },
        { ParameterIDs::speedBpm,  "16.4",   16.0f },
        { ParameterIDs::speedBpm,  "30",     21.0f },
        { ParameterIDs::vol,       "33.333", 33.33f },
        { ParameterIDs::input,     "12.5",   12.0f },
        { ParameterIDs::output,    "-40",    -12.0f },
        { ParameterIDs::speedFree, "50",     200.0f },
        { ParameterIDs::speedSync, "0.3",    0.0f },
        { ParameterIDs::mix,       "-inf",   0.0f },
    };

    for (const auto& c : cases)
    {
        TamselAudioProcessor processor;
        restoreState (processor, blobOf ("<PARAMETERS><PARAM id=\"" + c.id + "\" value=\"" + c.value + "\"/></PARAMETERS>"));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.expected) << c.id << " = " << c.value;
    }
}

TEST (State, ElementsAndAttributesThatNameNoParameterSurviveRestoreAndSave)
{
    CountingProcessor processor;
    restoreState (processor, blobOf ("<PARAMETERS extra=\"x\">"
                                     "<PARAM id=\"angle\" value=\"45\" note=\"keep\"/>"
                                     "<OTHER a=\"b\"><INNER/></OTHER>"
                                     "<PARAM id=\"unknown\" value=\"nan\"/>"
                                     "</PARAMETERS>"));
    EXPECT_EQ (processor.changes, 0);

    const auto saved = juce::parseXML (xmlTextOf (saveState (processor)));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("extra"), "x");

    auto* angle = saved->getChildByAttribute ("id", "angle");
    ASSERT_NE (angle, nullptr);
    EXPECT_EQ (angle->getStringAttribute ("value"), "45");
    EXPECT_EQ (angle->getStringAttribute ("note"), "keep");

    auto* other = saved->getChildByName ("OTHER");
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getStringAttribute ("a"), "b");
    EXPECT_NE (other->getChildByName ("INNER"), nullptr);

    auto* unknown = saved->getChildByAttribute ("id", "unknown");
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->getStringAttribute ("value"), "nan");

    EXPECT_EQ (saved->getNumChildElements(), 3 + 9);
}

// A "value" that reads as not-a-number would make its parameter, and from there the engine's
// cycle length, not-a-number; the parameter takes its default instead.
TEST (State, NotANumberValueGivesTheDefault)
{
    CountingProcessor processor;
    setParameter (processor, ParameterIDs::speedFree, 3000.0f);
    setParameter (processor, ParameterIDs::angle, 200.0f);
    setParameter (processor, ParameterIDs::mix, 20.0f);

    restoreState (processor, blobOf ("<PARAMETERS>"
                                     "<PARAM id=\"speedFree\" value=\"nan\"/>"
                                     "<PARAM id=\"angle\" value=\"-NaN\"/>"
                                     "<PARAM id=\"mix\" value=\" NAN\" note=\"kept\"/>"
                                     "<PARAM id=\"vol\" value=\"25\"/>"
                                     "</PARAMETERS>"));

    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::speedFree), 1000.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 45.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::mix), 100.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::vol), 25.0f);
    EXPECT_FLOAT_EQ (processor.engine.speedFreeMs, 1000.0f);
    EXPECT_FLOAT_EQ (processor.engine.angle, 45.0f);

    for (auto* parameter : processor.getParameters())
        EXPECT_FALSE (std::isnan (parameter->getValue()));

    const auto saved = juce::parseXML (xmlTextOf (saveState (processor)));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByAttribute ("id", "speedFree")->getDoubleAttribute ("value"), 1000.0);
    EXPECT_EQ (saved->getChildByAttribute ("id", "mix")->getStringAttribute ("note"), "kept");
}

// Whatever a document restores, the state saved from it restores the same values, into the same
// instance and into a new one. Repeated attributes and a malformed byte would otherwise be read
// one way when restored and written another way when saved.
TEST (State, SavedStateRestoresWhatWasRestored)
{
    struct Case { const char* name; std::string document; float expectedAngle; };
    const Case cases[] {
        { "repeated value", "<PARAMETERS><PARAM id=\"angle\" value=\"90\" value=\"10\"/></PARAMETERS>", 90.0f },
        { "repeated id",    "<PARAMETERS><PARAM id=\"angle\" id=\"vol\" value=\"90\"/></PARAMETERS>", 90.0f },
        { "malformed byte", "<PARAMETERS><PARAM id=\"vol\" value=\"12.3\xb4\"/><PARAM id=\"angle\" value=\"9\xb4" "0\"/></PARAMETERS>", -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TamselAudioProcessor first;
        restoreState (first, blobOf (c.document));
        const auto restored = rawValues (first);
        if (c.expectedAngle >= 0.0f)
        {
            EXPECT_FLOAT_EQ (rawValue (first, ParameterIDs::angle), c.expectedAngle);
            EXPECT_FLOAT_EQ (rawValue (first, ParameterIDs::vol), 50.0f);
        }

        const auto saved = saveState (first);
        restoreState (first, saved);
        EXPECT_EQ (rawValues (first), restored);

        TamselAudioProcessor second;
        restoreState (second, saved);
        EXPECT_EQ (rawValues (second), restored);
    }
}

// A restored "value" text reads as the framework's number reader reads it, and one whose exponent
// that reader would overflow on as it would read it with an unbounded exponent: an infinity or a
// zero, which the range clamps. The state saved afterwards holds no such text, keeps every other
// text whose value the tree did not change (a not-a-number is dropped), and restores to itself.
TEST (State, ValueTextsRestoreAsNumbersAndSaveAStateThatRestoresToItself)
{
    struct Case { const juce::String& id; const char* text; float expected; const char* savedText; };
    const Case cases[] {
        { ParameterIDs::angle,     "90",                              90.0f,    "90" },
        { ParameterIDs::angle,     "+90",                             90.0f,    "+90" },
        { ParameterIDs::input,     "-6.5",                            -6.5f,    "-6.5" },
        { ParameterIDs::angle,     "  90 deg",                        90.0f,    "  90 deg" },
        { ParameterIDs::angle,     "abc",                             0.0f,     "abc" },
        { ParameterIDs::angle,     "nan",                             45.0f,    "" },
        { ParameterIDs::angle,     "inf",                             360.0f,   "360.0" },
        { ParameterIDs::input,     "-inf",                            -12.0f,   "-12.0" },
        { ParameterIDs::angle,     "1.7976931348623157e308",          360.0f,   "360.0" },
        { ParameterIDs::angle,     "1e309",                           360.0f,   "360.0" },
        { ParameterIDs::input,     "-2.5e-308",                       0.0f,     "-2.5e-308" },
        { ParameterIDs::input,     "1e-309",                          0.0f,     "1e-309" },
        { ParameterIDs::angle,     "1e0000000000000000000002",        100.0f,   "1e0000000000000000000002" },
        { ParameterIDs::angle,     "1e2147483647",                    360.0f,   "360.0" },
        { ParameterIDs::angle,     "1e4294967297",                    360.0f,   "360.0" },
        { ParameterIDs::angle,     "12345678901234567890e2147483647", 360.0f,   "360.0" },
        { ParameterIDs::input,     "-1e4294967297",                   -12.0f,   "-12.0" },
        { ParameterIDs::input,     "1e-4294967294",                   0.0f,     "0.0" },
        { ParameterIDs::input,     "-1e-4294967294",                  0.0f,     "-0.0" },
        { ParameterIDs::speedFree, "5e-4294967294 ms",                200.0f,   "200.0" },
        { ParameterIDs::speedBpm,  "1e4294967297",                    21.0f,    "21.0" },
        { ParameterIDs::speedSync, "1e-4294967294",                   0.0f,     "0.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + " = \"" + c.text + "\"");
        TamselAudioProcessor first;
        restoreState (first, blobOf ("<PARAMETERS><PARAM id=\"" + c.id + "\" value=\"" + c.text + "\"/></PARAMETERS>"));
        EXPECT_FLOAT_EQ (rawValue (first, c.id), c.expected);

        const auto saved = saveState (first);
        const auto savedXml = juce::parseXML (xmlTextOf (saved));
        ASSERT_NE (savedXml, nullptr);
        EXPECT_EQ (savedXml->getChildByAttribute ("id", c.id)->getStringAttribute ("value"), juce::String (c.savedText));

        const auto restored = rawValues (first);
        TamselAudioProcessor second;
        restoreState (second, saved);
        EXPECT_EQ (rawValues (second), restored);
        EXPECT_EQ (saveState (second), saved);
    }
}

// Damaged texts that the framework's XML reader would read past the end of, or spend far more than
// a few milliseconds on, are ignored like any other blob that does not match; so are documents
// that the value tree cannot be made of quickly and safely, and one whose saved state a restore
// would not take.
// Their milder relatives restore as the reader reads them, and the state saved afterwards restores
// the same. Each is a state blob kept with the fuzzers' inputs.
TEST (State, TextsBeyondTheXmlReaderAreIgnoredAndTheirMilderRelativesRestore)
{
    constexpr float ignored = -1.0f;
    struct Case { const char* file; float angle; };
    const Case cases[] {
        // the reader would follow a hexadecimal character reference past the end of its text
        { "hex-reference-at-end.state",                     ignored },
        { "hex-reference-with-eight-digits-at-end.state",   ignored },
        { "hex-reference-in-value-cut-off.state",           ignored },
        { "hex-reference-in-entity-text.state",             ignored },
        { "hex-reference-in-name-read-again.state",         ignored },
        { "hex-reference-closed-in-value.state",            90.0f },
        { "name-read-again.state",                          90.0f },

        // its work would grow much faster than the text, or without end
        { "entity-referring-to-entities-loops.state",       ignored },
        { "parameter-entities-in-document-type.state",      ignored },
        { "entity-referenced-many-times.state",             ignored },
        { "document-type-with-entity.state",                90.0f },
        { "document-type-with-unused-looping-entity.state", 90.0f },
        { "references-without-semicolon.state",             ignored },
        { "name-read-again-with-references.state",          ignored },
        { "references-before-one-semicolon.state",          90.0f },
        { "unclosed-tag-under-deep-nesting.state",          ignored },
        { "unclosed-comments-at-every-level.state",         ignored },
        { "unclosed-tag-under-nesting-near-the-end.state",  90.0f },
        { "cut-off-in-closing-tag.state",                   90.0f },
        { "attribute-value-with-many-references.state",     ignored },
        { "escapes-in-unknown-attribute.state",             90.0f },
        { "many-different-attribute-names.state",           ignored },
        { "repeated-attribute-among-many.state",            90.0f },

        // the state saved from it would open more elements than a restore takes
        { "save-would-open-too-many-elements.state",        ignored },
        { "entity-expanding-to-many-elements.state",        ignored },
        { "save-opening-almost-too-many-elements.state",    90.0f },

        // making a value tree of it would take far more than a few milliseconds
        { "deep-nesting.state",                             ignored },
        { "deep-nesting-cut-off.state",                     ignored },
        { "nesting-of-some-depth.state",                    90.0f },

        // a base64 attribute would have the value tree allocate all of memory, or more than the text holds
        { "base64-block-of-negative-size.state",            ignored },
        { "base64-block-of-mangled-size.state",             ignored },
        { "base64-block-size-overflowing-int.state",        ignored },
        { "base64-block-size-with-plus-beyond-int.state",   ignored },
        { "base64-block-size-beyond-int.state",             ignored },
        { "base64-block-beyond-the-text.state",             ignored },
        { "base64-block-repeated-with-negative-size.state", ignored },
        { "base64-block-as-written.state",                  90.0f },
    };

    const juce::File folder (TAMSEL_STATE_REGRESSIONS_DIR);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        juce::MemoryBlock blob;
        ASSERT_TRUE (folder.getChildFile (c.file).loadFileAsData (blob));

        CountingProcessor processor;
        setParameter (processor, ParameterIDs::angle, 200.0f);
        setParameter (processor, ParameterIDs::vol, 12.0f);
        const auto valuesBefore = rawValues (processor);
        const auto stateBefore = saveState (processor);
        processor.changes = 0;

        restoreState (processor, blob);

        if (c.angle == ignored)
        {
            EXPECT_EQ (processor.changes, 0);
            EXPECT_EQ (rawValues (processor), valuesBefore);
            EXPECT_EQ (saveState (processor), stateBefore);
        }
        else
        {
            EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), c.angle);
            EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::vol), 12.0f);

            TamselAudioProcessor another;
            restoreState (another, saveState (processor));
            EXPECT_EQ (rawValues (another), rawValues (processor));
        }
    }
}
