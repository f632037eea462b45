/*
 * Tests saving and restoring the processor's state as the framework's binary block around one XML
 * text. A save writes the parameter tree as single-line XML; a restore parses the block, screens
 * the text against the shape and limits in XmlTextScreen, and copies the values it takes into the
 * tree and from there into the engine. The helpers build blocks with StateTexts::blockOf, strip
 * them back to text, and count parameterChanged calls through CountingProcessor. Most tests then
 * check that the state a restore would save restores to the same values in a new instance, or that
 * an ignored block left the values, the saved state and the change count as they were.
 */
#include "ProcessorTestSupport.h"
#include "StateTexts.h"
#include "processor/state/StateBlob.h"
#include "processor/state/XmlTextScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace
{
    // Counts the parameter changes that reach the processor.
    struct CountingProcessor : TamselAudioProcessor
    {
        // Counts the change, then forwards it, so the processor still copies the values into its
        // engine.
        void parameterChanged (const juce::String& parameterID, float newValue) override
        {
            ++changes;
            TamselAudioProcessor::parameterChanged (parameterID, newValue);
        }

        // Counts every call since the last reset; tests set it to 0 just before the restore they
        // measure.
        int changes = 0;
    };

    // Runs getStateInformation into a fresh block and returns it.
    juce::MemoryBlock saveState (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    // Passes the whole block; tests that need a shorter size call setStateInformation directly.
    void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // The framework's XML block around a text.
    juce::MemoryBlock blobOf (const std::string& xmlBytes)
    {
        // StateTexts::blockOf lays out the framework's XML block: a magic word, a 32-bit length,
        // the text and a closing zero byte.
        const auto block = StateTexts::blockOf (xmlBytes);
        return { block.data(), block.size() };
    }

    // Both overloads go through std::string, so they give the same bytes as the main one.
    juce::MemoryBlock blobOf (const juce::String& xmlText) { return blobOf (xmlText.toStdString()); }
    juce::MemoryBlock blobOf (const char* xmlText)         { return blobOf (std::string (xmlText)); }

    // Raw values of the ten parameters in layout order, which can be compared as a whole between
    // instances.
    std::vector<float> rawValues (const TamselAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* id : ParameterIDs::inLayoutOrder)
            values.push_back (rawValue (processor, *id));
        return values;
    }

    juce::String xmlTextOf (const juce::MemoryBlock& blob)
    {
        // Skips the 8-byte header and leaves out the closing zero byte, which is why 9 bytes are
        // taken from the size.
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }

    // Comma-separated "id" properties of the tree's children, in tree order.
    juce::String idsOfChildren (const juce::ValueTree& state)
    {
        juce::StringArray ids;
        for (const auto& child : state)
            ids.add (child.getProperty ("id").toString());
        return ids.joinIntoString (",");
    }

    using StateTexts::declaration;
}

// A new instance saves a single line of XML with the PARAM elements sorted by id, each written as
// "<number>.0".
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

    // The size is taken in UTF-8 bytes, which is how the length field counts it.
    const auto textSize = expectedText.getNumBytesAsUTF8();
    // Total size is the 8-byte header, the text and one zero byte.
    ASSERT_EQ (blob.getSize(), textSize + 9);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // The block opens with the four magic characters "VC2!".
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length is stored little-endian; this text is under 65536 bytes, so bytes 6 and 7 are
    // zero.
    EXPECT_EQ (bytes[4], (juce::uint8) (textSize & 0xff));
    EXPECT_EQ (bytes[5], (juce::uint8) ((textSize >> 8) & 0xff));
    EXPECT_EQ (bytes[6], 0);
    EXPECT_EQ (bytes[7], 0);
    EXPECT_EQ (xmlTextOf (blob), expectedText);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The helper's block must match the processor's byte for byte, so the other tests build real
    // save blocks.
    EXPECT_EQ (blob, blobOf (expectedText));
}

// Saving into a block that already holds 5000 zero bytes must replace its contents rather than add
// to them.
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
            // Set by a normalised value, so speedFree lands at 1932, a value off the round numbers
            // that setParameter would give.
            processor.apvts.getParameter (ParameterIDs::speedFree)->setValueNotifyingHost (0.5f);
        }

        const auto blob = saveState (processor);
        // Reset after the changes above, so only calls made by the restore are counted.
        processor.changes = 0;
        restoreState (processor, blob);

        EXPECT_EQ (processor.changes, 0);
        EXPECT_EQ (saveState (processor), blob);
    }
}

// Blocks whose header or text does not match are ignored as a whole: no change calls, angle stays
// at its default of 45, and the saved state is unchanged.
TEST (State, BlobsThatDoNotMatchAreIgnored)
{
    const auto valid = blobOf (juce::String (declaration) + "<PARAMETERS><PARAM id=\"angle\" value=\"90\"/></PARAMETERS>");
    // Copies the valid block and writes the given length into its second 32-bit word, swapped on
    // big-endian machines so the stored bytes stay little-endian.
    const auto withLength = [&valid] (juce::uint32 length)
    {
        auto blob = valid;
        static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return blob;
    };
    // Changing the fourth byte breaks only the magic word and leaves the length and text intact.
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    // A size of -1 means the whole block; other sizes cut the data passed in, such as 0 bytes or
    // the 8 header bytes alone.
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
        // Each case gets its own instance, so an earlier case that was wrongly taken cannot carry
        // over.
        processor.setStateInformation (c.blob.getData(), c.size < 0 ? (int) c.blob.getSize() : c.size);

        EXPECT_EQ (processor.changes, 0) << c.name;
        EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 45.0f) << c.name;
        EXPECT_EQ (saveState (processor), before) << c.name;
    }

    // A length that overshoots the data is cut to the data.
    TamselAudioProcessor processor;
    // A length of 0x7fffffff is larger than the data but is cut down to the data, so the text is
    // still read and angle becomes 90.
    restoreState (processor, withLength (0x7fffffffu));
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 90.0f);
}

// The root element is found whatever its capitals; only its spelling matters.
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

    // Exactly one change call: only angle differs from the current values.
    EXPECT_EQ (processor.changes, 1);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 90.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::vol), 20.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::speedFree), 1000.0f);
    EXPECT_FLOAT_EQ (processor.engine.angle, 90.0f);
    // The tree still holds all ten children in ascending id order, not just the one the document
    // named.
    EXPECT_EQ (idsOfChildren (processor.apvts.state),
               "angle,input,mix,output,pitch,speedBpm,speedFree,speedSync,verb,vol");

    const auto saved = saveState (processor);
    // The restored text "90" is saved as it came in, while the untouched values keep the
    // "<number>.0" form; vol is written as "20.0".
    EXPECT_EQ (xmlTextOf (saved), juce::String (declaration)
               + "<PARAMETERS><PARAM id=\"angle\" value=\"90\"/><PARAM id=\"input\" value=\"0.0\"/>"
                 "<PARAM id=\"mix\" value=\"100.0\"/><PARAM id=\"output\" value=\"0.0\"/>"
                 "<PARAM id=\"pitch\" value=\"50.0\"/><PARAM id=\"speedBpm\" value=\"16.0\"/>"
                 "<PARAM id=\"speedFree\" value=\"1000.0\"/><PARAM id=\"speedSync\" value=\"1.0\"/>"
                 "<PARAM id=\"verb\" value=\"50.0\"/><PARAM id=\"vol\" value=\"20.0\"/></PARAMETERS>");

    // A new instance restored from that save gets every value of the first, including vol 20
    // rather than its default.
    TamselAudioProcessor later;
    restoreState (later, saved);
    for (auto* parameter : processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        EXPECT_EQ (rawValue (later, id), rawValue (processor, id)) << id;
    }
}

// Restored values clamp and snap as typed ones do: speedBpm "16.4" gives choice 16 and "30" gives
// the last choice, 21; speedSync "0.3" is off; and mix "-inf" clamps to 0.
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

// Unknown root attributes, extra attributes on a PARAM, unknown elements with their children, and
// a PARAM with an unknown id are kept through a restore and the next save.
TEST (State, ElementsAndAttributesThatNameNoParameterSurviveRestoreAndSave)
{
    CountingProcessor processor;
    restoreState (processor, blobOf ("<PARAMETERS extra=\"x\">"
                                     "<PARAM id=\"angle\" value=\"45\" note=\"keep\"/>"
                                     "<OTHER a=\"b\"><INNER/></OTHER>"
                                     "<PARAM id=\"unknown\" value=\"nan\"/>"
                                     "</PARAMETERS>"));
    // Angle 45 is already the current value, and the unknown id's "nan" names no parameter, so
    // nothing changes.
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

    // The three elements from the document, plus the nine parameters the document left out, which
    // the tree adds back.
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

    // Not-a-number texts in several spellings, including a sign, capitals and a leading space;
    // vol's "25" is valid and is taken.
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

    // No parameter's normalised value may be NaN after the restore, not only the three named ones.
    for (auto* parameter : processor.getParameters())
        EXPECT_FALSE (std::isnan (parameter->getValue()));

    const auto saved = juce::parseXML (xmlTextOf (saveState (processor)));
    ASSERT_NE (saved, nullptr);
    // speedFree's NaN text is saved as the default 1000, while mix's extra "note" attribute stays.
    EXPECT_EQ (saved->getChildByAttribute ("id", "speedFree")->getDoubleAttribute ("value"), 1000.0);
    EXPECT_EQ (saved->getChildByAttribute ("id", "mix")->getStringAttribute ("note"), "kept");
}

// Whatever a document restores, the state saved from it restores the same values, into the same
// instance and into a new one. Repeated attributes and a malformed byte would otherwise be read
// one way when restored and written another way when saved.
TEST (State, SavedStateRestoresWhatWasRestored)
{
    struct Case { const char* name; std::string document; float expectedAngle; };
    // With a repeated attribute, the first one counts: angle stays 90 both when "value" is
    // repeated and when "id" is. A later element whose second id names angle does not change it.
    // For the malformed byte, an expectedAngle of -1 means the values are not checked, only the
    // round trip.
    const Case cases[] {
        { "repeated value", "<PARAMETERS><PARAM id=\"angle\" value=\"90\" value=\"10\"/></PARAMETERS>", 90.0f },
        { "repeated id",    "<PARAMETERS><PARAM id=\"angle\" id=\"vol\" value=\"90\"/></PARAMETERS>", 90.0f },
        { "repeated id naming a parameter last",
                            "<PARAMETERS><PARAM id=\"angle\" value=\"90\"/><X id=\"x\" id=\"angle\" value=\"10\"/></PARAMETERS>", 90.0f },
        { "malformed byte", "<PARAMETERS><PARAM id=\"vol\" value=\"12.3\xb4\"/><PARAM id=\"angle\" value=\"9\xb4" "0\"/></PARAMETERS>", -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TamselAudioProcessor first;
        restoreState (first, blobOf (c.document));
        const auto restored = rawValues (first);
        // The value checks are skipped for the malformed-byte case, where only the round trip is
        // checked.
        if (c.expectedAngle >= 0.0f)
        {
            EXPECT_FLOAT_EQ (rawValue (first, ParameterIDs::angle), c.expectedAngle);
            EXPECT_FLOAT_EQ (rawValue (first, ParameterIDs::vol), 50.0f);
        }

        const auto saved = saveState (first);
        // Restoring the save into the instance that made it must give the values that instance
        // already holds.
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
    // Texts whose value the tree keeps are saved as they came, even "  90 deg" and "abc", which
    // reads as 0. "nan" is dropped and gives the default 45. Infinities and huge exponents are
    // saved as the clamped end, such as "360.0". "1e0000000000000000000002" reads as 1e2, which is
    // 100. Tiny values read as 0 and keep their text unless the exponent is extreme, as in
    // "-1e-4294967294", which is saved as "-0.0". speedFree's near-zero value clamps to 200.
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
        // An empty savedText means the saved element has no "value" attribute, since
        // getStringAttribute gives an empty string for one that is missing.
        EXPECT_EQ (savedXml->getChildByAttribute ("id", c.id)->getStringAttribute ("value"), juce::String (c.savedText));

        const auto restored = rawValues (first);
        TamselAudioProcessor second;
        restoreState (second, saved);
        EXPECT_EQ (rawValues (second), restored);
        EXPECT_EQ (saveState (second), saved);
    }
}


namespace
{
    using StateTexts::parameterElements;
    using StateTexts::repeated;

    // A document as the plug-in saves it, with the ten parameters (angle 90), and what a case adds
    // inside the root and to the root's attributes.
    std::string documentWith (const std::string& inside, const std::string& rootAttributes = "")
    {
        // StateTexts::parameterElements writes the ten PARAM elements with angle 90; what a case
        // adds comes after them, inside the root.
        return StateTexts::declaration + "<PARAMETERS" + rootAttributes + ">" + parameterElements() + inside + "</PARAMETERS>";
    }

    // The same, filled with whitespace before the root's closing tag to the given bytes.
    std::string documentOfBytes (std::size_t bytes, const std::string& inside = "", const std::string& rootAttributes = "")
    {
        // Built once unpadded to measure its size; bytes must be at least that size, or the
        // subtraction below wraps.
        const auto document = documentWith (inside, rootAttributes);
        // The padding goes inside the root, before its closing tag, so the document keeps its
        // shape while reaching the exact size asked for.
        return documentWith (inside + std::string (bytes - document.size(), ' '), rootAttributes);
    }

    // count copies of the same empty element, which adds elements but only one new name.
    std::string emptyElements (const std::string& name, int count) { return repeated ("<" + name + "/>", (std::size_t) count); }

    // Elements named n0, n1 and so on, each adding one element and one name that no other element
    // uses.
    std::string differentElements (int count)
    {
        std::string elements;
        for (int i = 0; i < count; ++i)
            elements += "<n" + std::to_string (i) + "/>";
        return elements;
    }

    // A root whose base64 blocks, of the given size and one of ten bytes, add up to the text's
    // bytes and as many more as given.
    std::string base64BlocksOfTheTextsBytesAnd (int bytesMore)
    {
        // Two base64 attributes whose sizes come before the '.': a is the given size and b is 10.
        const auto withSize = [] (const std::string& size) { return documentWith ("<X base64:a=\"" + size + ".\" base64:b=\"10.\"/>"); };
        // Measured with a three-character placeholder, so the total below matches the text's bytes
        // when the real size also has three digits.
        const auto bytes = (int) withSize ("000").size();
        // The sizes add up to (bytes - 10) + 10 + bytesMore, which is the text's size plus
        // bytesMore.
        return withSize (std::to_string (bytes - 10 + bytesMore));
    }

    // A named text and whether a restore should take it.
    struct TextCase
    {
        const char* name;
        std::string text;
        bool taken;
    };

    // Restores a state into an instance with changed values: one that is taken sets the angle to
    // 90 and saves a state that restores the same in a new instance, one that is ignored changes
    // nothing.
    void expectTakenOrIgnored (const juce::MemoryBlock& blob, bool taken)
    {
        // Angle 200 and vol 12 differ from both the defaults and the document's angle of 90, so a
        // block that is taken and one that is ignored look different.
        CountingProcessor processor;
        setParameter (processor, ParameterIDs::angle, 200.0f);
        setParameter (processor, ParameterIDs::vol, 12.0f);
        const auto valuesBefore = rawValues (processor);
        const auto stateBefore = saveState (processor);
        processor.changes = 0;

        restoreState (processor, blob);

        // Taken: angle becomes 90, and the state saved afterwards is itself taken by a new
        // instance with the same values.
        if (taken)
        {
            EXPECT_FLOAT_EQ (rawValue (processor, ParameterIDs::angle), 90.0f);
            TamselAudioProcessor another;
            restoreState (another, saveState (processor));
            EXPECT_EQ (rawValues (another), rawValues (processor));
        }
        else
        {
            // Ignored: no change calls, the same raw values and the same saved bytes as before.
            EXPECT_EQ (processor.changes, 0);
            EXPECT_EQ (rawValues (processor), valuesBefore);
            EXPECT_EQ (saveState (processor), stateBefore);
        }
    }

    void expectTakenOrIgnored (const TextCase& c)
    {
        SCOPED_TRACE (c.name);
        expectTakenOrIgnored (blobOf (c.text), c.taken);
    }
}

// A restore takes a text only in the shape that the framework's writer produces and within the
// limits, each shown at the limit and just past it, and only when the state that it would save,
// now or once its parameters have changed, is taken too.
TEST (State, TextsAreTakenOnlyInTheWritersShapeWithinTheLimits)
{
    // The limit and limit + 1 as a pair, unpacked into names such as bytes and bytesPast.
    const auto atAndPast = [] (int limit) { return std::pair { limit, limit + 1 }; };
    const auto [bytes, bytesPast] = atAndPast (XmlTextScreen::maximumTextBytes);
    const auto [depth, depthPast] = atAndPast (XmlTextScreen::maximumDepth);
    const auto [elements, elementsPast] = atAndPast (XmlTextScreen::maximumElements);
    const auto [attributes, attributesPast] = atAndPast (XmlTextScreen::maximumAttributesPerElement);
    const auto [names, namesPast] = atAndPast (XmlTextScreen::maximumDifferentNames);
    const auto [references, referencesPast] = atAndPast (XmlTextScreen::maximumReferences);
    // The parameters alone make 11 elements (the root and ten PARAM) and 4 names (PARAMETERS,
    // PARAM, id and value), which is taken away from the limits so the totals land exactly on
    // them.
    constexpr int elementsOfTheParameters = 11, namesOfTheParameters = 4;

    // The root is the first level, so levels - 1 nested <a> elements inside it make the given
    // depth.
    const auto nested = [] (int levels) { return repeated ("<a>", (std::size_t) levels - 1) + repeated ("</a>", (std::size_t) levels - 1); };
    const auto onlyAngleAnd = [] (const std::string& inside)
    {
        return StateTexts::declaration + "<PARAMETERS><PARAM id=\"angle\" value=\"90\"/>" + inside + "</PARAMETERS>";
    };
    // A state of the given bytes, its size made up by an unknown attribute of the root, whose
    // values but the angle's are written as long as the parameter tree writes any.
    const auto stateOfBytesWithAngle = [] (std::size_t size, const std::string& angle)
    {
        // The unknown pad attribute of the root holds 'x' characters that fill the document to the
        // given size.
        const auto head = StateTexts::declaration + "<PARAMETERS pad=\"";
        // Values other than angle are written at longestValueText characters, so a save cannot
        // make them longer; the angle text is chosen by the case.
        const auto tail = "\">" + parameterElements (angle, (size_t) longestValueText) + "</PARAMETERS>";
        return head + std::string (size - head.size() - tail.size(), 'x') + tail;
    };
    // "90." followed by zeros up to longestValueText characters: angle's text is then already as
    // long as any the tree writes.
    const auto longestAngle = "90." + std::string ((size_t) longestValueText - 3, '0');

    // With "90", a later save may write angle with more characters, pushing a state that sits
    // exactly at the byte limit past it, so that case is ignored.
    const TextCase cases[] {
        // size
        { "16 KiB",                                          documentOfBytes ((size_t) bytes), true },
        { "16 KiB and a byte",                               documentOfBytes ((size_t) bytesPast), false },

        // counts
        { "nested 16 deep",                                  documentWith (nested (depth)), true },
        { "nested 17 deep",                                  documentWith (nested (depthPast)), false },
        { "1,000 elements",                                  documentWith (emptyElements ("b", elements - elementsOfTheParameters)), true },
        { "1,001 elements",                                  documentWith (emptyElements ("b", elementsPast - elementsOfTheParameters)), false },
        { "64 attributes in an element",                     documentWith ("<X" + repeated (" a=''", (size_t) attributes) + "/>"), true },
        { "65 attributes in an element",                     documentWith ("<X" + repeated (" a=''", (size_t) attributesPast) + "/>"), false },
        { "64 different names",                              documentWith (differentElements (names - namesOfTheParameters)), true },
        { "65 different names",                              documentWith (differentElements (namesPast - namesOfTheParameters)), false },
        { "a base64 name counts with and without its prefix, 64",
                                                             documentWith (differentElements (names - namesOfTheParameters - 3) + "<X base64:b=\"1.AA\"/>"), true },
        { "a base64 name counts with and without its prefix, 65",
                                                             documentWith (differentElements (namesPast - namesOfTheParameters - 3) + "<X base64:b=\"1.AA\"/>"), false },
        { "256 references",                                  documentWith (repeated ("&amp;", (size_t) references)), true },
        { "257 references",                                  documentWith (repeated ("&amp;", (size_t) referencesPast)), false },
        { "256 references of every kind, in values",         documentWith ("<X a=\"" + repeated ("&lt;&#65;&#x42;&apos;", (size_t) references / 4) + "\"/>"), true },

        // base64 blocks
        { "base64 blocks as large as the text together",    base64BlocksOfTheTextsBytesAnd (0), true },
        { "base64 blocks a byte larger than the text",       base64BlocksOfTheTextsBytesAnd (1), false },
        { "base64 block of a negative size",                 documentWith ("<X base64:a=\"-1.AA\"/>"), false },
        { "base64 block size that atoi wraps negative",      documentWith ("<X base64:a=\"2147483648.\"/>"), false },
        { "base64 block size that atoi wraps to 1",          documentWith ("<X base64:a=\"4294967297.AA\"/>"), true },
        { "base64 value without a '.' stays text",           documentWith ("<X base64:a=\"99999999999\"/>"), true },

        // shape
        { "without a declaration",                           documentWith ("").substr (StateTexts::declaration.size()), true },
        { "another processing instruction first",            "<?xml-stylesheet href=\"a\"?>" + documentWith ("").substr (StateTexts::declaration.size()), false },
        { "processing instruction after the declaration",    StateTexts::declaration + "<?a b?>" + documentWith ("").substr (StateTexts::declaration.size()), false },
        { "processing instruction inside",                   documentWith ("<?a b?>"), false },
        { "document type",                                   StateTexts::declaration + "<!DOCTYPE PARAMETERS>" + documentWith ("").substr (StateTexts::declaration.size()), false },
        { "comment first",                                   StateTexts::declaration + "<!-- saved -->" + documentWith ("").substr (StateTexts::declaration.size()), false },
        { "comment inside",                                  documentWith ("<!-- saved -->"), false },
        { "CDATA section",                                   documentWith ("<![CDATA[x]]>"), false },
        { "named entity reference in text",                  documentWith ("&e;"), false },
        { "named entity reference in a value",               documentWith ("<X a=\"&e;\"/>"), false },
        { "predefined references in a value and in text",    documentWith ("<X a=\"&amp;&lt;&gt;&quot;&apos;\"/>&amp;&lt;&gt;&quot;&apos;"), true },
        { "predefined reference in capitals",                documentWith ("<X a=\"&AMP;\"/>"), false },
        { "decimal character references",                    StateTexts::declaration + "<PARAMETERS><PARAM id=\"angle\" value=\"&#57;&#48;\"/></PARAMETERS>", true },
        { "hexadecimal character references",                StateTexts::declaration + "<PARAMETERS><PARAM id=\"angle\" value=\"&#x39;&#x30;\"/></PARAMETERS>", true },
        { "12 decimal digits",                               documentWith ("<X a=\"&#000000000057;\"/>"), true },
        { "13 decimal digits",                               documentWith ("<X a=\"&#0000000000057;\"/>"), false },
        { "8 hexadecimal digits",                            documentWith ("<X a=\"&#x00000039;\"/>"), true },
        { "9 hexadecimal digits",                            documentWith ("<X a=\"&#x000000039;\"/>"), false },
        { "capital X in a hexadecimal reference",            documentWith ("<X a=\"&#X39;\"/>"), false },
        { "reference to character zero",                     documentWith ("<X a=\"&#0;\"/>"), false },
        { "reference beyond Unicode",                        documentWith ("<X a=\"&#x110000;\"/>"), false },
        { "reference to a surrogate",                        documentWith ("<X a=\"&#xD800;\"/>"), false },
        { "reference without its ';'",                       documentWith ("<X a=\"&#57 \"/>"), false },
        { "reference that the text ends in",                 documentWith ("") + "&#x4", false },
        { "'<' in a value",                                  documentWith ("<X a=\"<\"/>"), false },
        { "'>' in a value and in text",                      documentWith ("<X a=\">\"/>>"), true },
        { "attributes without whitespace between them",      documentWith ("<X a=\"1\"b=\"2\"/>"), false },
        { "single quotes, whitespace around '=', tabs, CR and LF",
                                                             documentWith ("\r\n\t<X a = '1'\r\n\tb\t=\"2\" />\r\n"), true },
        { "vertical tab between attributes",                 documentWith ("<X a=\"1\"\vb=\"2\"/>"), false },
        { "whitespace after '<'",                            documentWith ("< X/>"), false },
        { "name with a letter beyond ASCII",                 documentWith ("<X\xc3\xa9/>"), false },
        { "text beyond ASCII in a value and in text",        documentWith ("<X a=\"Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80\"/>\xc3\xa9t\xc3\xa9"), true },
        { "surrogate written in three bytes",                documentWith ("<X a=\"\xed\xa0\x80\"/>"), false },
        { "text after the root",                             documentWith ("") + " x", false },
        { "whitespace after the root",                       documentWith ("") + "\r\n", true },

        // round trip: the state that the restore would save must be taken too
        { "256 '>' saved as '&gt;'",                          documentWith ("<X a=\"" + repeated (">", (size_t) references) + "\"/>"), true },
        { "257 '>' saved as '&gt;'",                          documentWith ("<X a=\"" + repeated (">", (size_t) referencesPast) + "\"/>"), false },
        { "256 characters beyond ASCII saved as references", documentWith ("<X a=\"" + repeated ("\xc3\xa9", (size_t) references) + "\"/>"), true },
        { "257 characters beyond ASCII saved as references", documentWith ("<X a=\"" + repeated ("\xc3\xa9", (size_t) referencesPast) + "\"/>"), false },
        { "a value saved with two references, and 254 characters saved as references",
                                                             StateTexts::declaration + "<PARAMETERS>" + parameterElements ("90\t\t")
                                                                 + "<X a=\"" + repeated ("\x01", (size_t) references - 2) + "\"/></PARAMETERS>", true },
        { "a value saved with two references, and 255 characters saved as references",
                                                             StateTexts::declaration + "<PARAMETERS>" + parameterElements ("90\t\t")
                                                                 + "<X a=\"" + repeated ("\x01", (size_t) referencesPast - 2) + "\"/></PARAMETERS>", false },
        { "naming one parameter, saved with all ten in 1,000 elements",
                                                             onlyAngleAnd (emptyElements ("b", elements - elementsOfTheParameters)), true },
        { "naming one parameter, saved with all ten in 1,001 elements",
                                                             onlyAngleAnd (emptyElements ("b", elementsPast - elementsOfTheParameters)), false },
        { "16 KiB, its values as long as the parameter tree writes",
                                                             stateOfBytesWithAngle ((size_t) bytes, longestAngle), true },
        { "16 KiB, a value that the parameter tree may lengthen",
                                                             stateOfBytesWithAngle ((size_t) bytes, "90"), false },
    };

    // Each case gets a new instance and its own trace, through the TextCase overload.
    for (const auto& c : cases)
        expectTakenOrIgnored (c);
}

namespace
{
    // Both null, or equivalent documents.
    bool sameDocument (const juce::XmlElement* a, const juce::XmlElement* b)
    {
        // True when both are null, or both are non-null and equivalent; a null against a document
        // is false.
        return (a == nullptr) == (b == nullptr) && (a == nullptr || a->isEquivalentTo (b, false));
    }

    // A changed instance's state with an unknown child and root attribute holding odd strings,
    // which the writer escapes.
    std::unique_ptr<juce::XmlElement> stateWithOddStrings (TamselAudioProcessor& processor)
    {
        setParameter (processor, ParameterIDs::angle, 270.0f);
        setParameter (processor, ParameterIDs::vol, 12.34f);
        setParameter (processor, ParameterIDs::speedSync, 0.0f);
        setParameter (processor, ParameterIDs::input, -7.25f);

        // copyState gives a copy, so the attribute and child added below exist only in this XML,
        // not in the processor's tree.
        auto xml = processor.apvts.copyState().createXml();
        xml->setAttribute ("note", "Gr\xc3\xbc\xc3\x9f" "e & <tags> \"double\" 'single'\ttab\r\nline \xf0\x9f\x98\x80");
        xml->createNewChildElement ("EXTRA")->setAttribute ("text", "a > b && c < d");
        return xml;
    }
}

// Whatever formatting options the framework's writer is given, the state it writes restores, read
// exactly as the framework reads it.
TEST (State, EveryFormattingOfTheWritersTextRestores)
{
    TamselAudioProcessor source;
    const auto xml = stateWithOddStrings (source);

    using Format = juce::XmlElement::TextFormat;
    // Builds a default format and applies one change to it, for options that have no chained
    // setter.
    const auto with = [] (auto change) { Format format; change (format); return format; };
    const std::pair<const char*, Format> formats[] {
        { "default: declaration, CR LF, indented, wrapped at 60", Format() },
        { "single line",                                          Format().singleLine() },
        { "without declaration",                                  Format().withoutHeader() },
        { "single line without declaration",                      Format().singleLine().withoutHeader() },
        { "LF",                                                   with ([] (Format& f) { f.newLineChars = "\n"; }) },
        { "CR",                                                   with ([] (Format& f) { f.newLineChars = "\r"; }) },
        { "every attribute on its own line",                      with ([] (Format& f) { f.lineWrapLength = 0; }) },
        { "custom encoding",                                      with ([] (Format& f) { f.customEncoding = "utf-8"; }) },
        { "custom header",                                        with ([] (Format& f) { f.customHeader = "<?xml version=\"1.0\"?>"; }) },
    };

    for (const auto& [name, format] : formats)
    {
        SCOPED_TRACE (name);
        const auto text = xml->toString (format);
        const auto blob = blobOf (text);

        // parseStateBlob must return a document for every format in the list.
        const auto parsed = parseStateBlob (blob.getData(), (int) blob.getSize());
        ASSERT_NE (parsed, nullptr);
        // The screened parse must be equivalent to the framework's own parse of the same text.
        EXPECT_TRUE (sameDocument (parsed.get(), juce::parseXML (text).get()));

        TamselAudioProcessor restored;
        restoreState (restored, blob);
        EXPECT_EQ (rawValues (restored), rawValues (source));
        // The note attribute restores with its odd characters intact, which shows the escapes were
        // read back.
        EXPECT_EQ (restored.apvts.state.getProperty ("note"), xml->getStringAttribute ("note"));
    }

    // The writer's document type option puts its text outside the shape.
    Format withDocumentType;
    // A document type is outside the shape the restore accepts, so the writer's dtd option makes
    // the block unreadable.
    withDocumentType.dtd = "<!DOCTYPE PARAMETERS>";
    const auto blob = blobOf (xml->toString (withDocumentType));
    EXPECT_EQ (parseStateBlob (blob.getData(), (int) blob.getSize()), nullptr);
}

// A saved state cut off at any byte, as the plug-in saves it or written in the writer's default
// formatting, is read exactly as the framework reads it, and whatever the framework reads of it
// is restored.
TEST (State, SavedStateCutOffAnywhereReadsAsTheFrameworkReadsIt)
{
    TamselAudioProcessor source;
    setParameter (source, ParameterIDs::angle, 270.0f);
    setParameter (source, ParameterIDs::vol, 12.34f);
    const std::pair<const char*, juce::MemoryBlock> blobs[] {
        { "as saved",              saveState (source) },
        { "in default formatting", blobOf (source.apvts.copyState().createXml()->toString()) },
    };

    for (const auto& [name, blob] : blobs)
    {
        // A size equal to the block's size is the whole block, so the loop runs to <= and includes
        // it.
        for (size_t size = 0; size <= blob.getSize(); ++size)
        {
            SCOPED_TRACE (juce::String (name) + ", " + juce::String ((int) size) + " bytes");
            const auto read = parseStateBlob (blob.getData(), (int) size);
            const auto framework = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) size);
            // Both parses must give no document, or equivalent documents, for each prefix.
            ASSERT_TRUE (sameDocument (read.get(), framework.get()));
            if (read != nullptr)
            {
                // Whatever is read from a cut block must also be taken when it is saved again from
                // a tree.
                EXPECT_TRUE (savedStateIsTaken (juce::ValueTree::fromXml (*read)));
            }
        }
    }
}

// The texts that once froze a host, took gigabytes or lost values are ignored; the costliest
// texts within the limits, which the restore benchmarks time, restore.
TEST (State, DamagedTextsAreIgnoredAndTheCostliestWithinTheLimitsRestore)
{
    // The name's C string stays valid only while damaged lives, which covers the call.
    for (const auto& damaged : StateTexts::damagedStateTexts())
        expectTakenOrIgnored ({ damaged.name.c_str(), damaged.text, false });

    for (const auto& costly : StateTexts::costliestStateTexts())
        expectTakenOrIgnored ({ costly.name.c_str(), costly.text, true });
}

// The damaged states kept with the fuzzers' inputs: each shows a rule of the shape or a limit, or
// a damaged state that still restores.
TEST (State, DamagedStatesKeptWithTheFuzzersInputsAreIgnoredOrRestore)
{
    // The two names make the table read as "ignored" or "restored" instead of false or true.
    constexpr bool ignored = false, restored = true;
    struct Case { const char* file; bool taken; };
    const Case cases[] {
        // references cut short, which the reader would follow past the end of its text
        { "hex-reference-at-end.state",                     ignored },
        { "hex-reference-with-eight-digits-at-end.state",   ignored },
        { "hex-reference-in-value-cut-off.state",           ignored },
        { "hex-reference-in-name-read-again.state",         ignored },
        { "references-without-semicolon.state",             ignored },
        { "references-before-one-semicolon.state",          ignored },
        { "name-read-again.state",                          ignored },
        { "name-read-again-with-references.state",          ignored },
        { "hex-reference-closed-in-value.state",            restored },

        // document types, comments and processing instructions
        { "hex-reference-in-entity-text.state",             ignored },
        { "entity-referring-to-entities-loops.state",       ignored },
        { "parameter-entities-in-document-type.state",      ignored },
        { "entity-referenced-many-times.state",             ignored },
        { "entity-expanding-to-many-elements.state",        ignored },
        { "document-type-with-entity.state",                ignored },
        { "document-type-with-unused-looping-entity.state", ignored },
        { "unclosed-comments-at-every-level.state",         ignored },
        { "processing-instruction-before-text.state",       ignored },

        // nesting, elements, references and base64 blocks past the limits
        { "deep-nesting.state",                             ignored },
        { "deep-nesting-cut-off.state",                     ignored },
        { "nesting-of-some-depth.state",                    ignored },
        { "unclosed-tag-under-nesting-near-the-end.state",  ignored },
        { "save-would-open-too-many-elements.state",        ignored },
        { "slowest-kept-by-the-fuzzers.state",              ignored },
        { "save-opening-almost-too-many-elements.state",    restored },
        { "escapes-in-unknown-attribute.state",             ignored },
        { "base64-block-of-negative-size.state",            ignored },
        { "base64-block-of-mangled-size.state",             ignored },
        { "base64-block-size-overflowing-int.state",        ignored },
        { "base64-block-size-with-plus-beyond-int.state",   ignored },
        { "base64-block-size-beyond-int.state",             ignored },
        { "base64-block-beyond-the-text.state",             ignored },
        { "base64-block-repeated-with-negative-size.state", ignored },
        { "base64-block-as-written.state",                  restored },

        // a parameter's value whose references the save keeps, and with them past the limit (found
        // by the state text fuzzer)
        { "value-references-kept-in-the-save.state",        ignored },

        // cut off in the closing tag, read as the framework reads it
        { "cut-off-in-closing-tag.state",                   restored },
    };

    // The folder comes from TAMSEL_STATE_REGRESSIONS_DIR, defined at build time.
    const juce::File folder (TAMSEL_STATE_REGRESSIONS_DIR);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        juce::MemoryBlock blob;
        // A missing or unreadable file stops this test here rather than giving an empty block.
        ASSERT_TRUE (folder.getChildFile (c.file).loadFileAsData (blob));
        expectTakenOrIgnored (blob, c.taken);
    }
}

// The restore keeps room in the state it would save for every parameter's value to take the
// longest text that the parameter tree writes: no value, wherever its parameter stands, is longer.
TEST (State, EveryValueTextThatTheParameterTreeWritesFitsTheRoomKeptForIt)
{
    TamselAudioProcessor processor;
    // Positions that give long decimals (very small, repeating, or just under 1), followed by 1001
    // even steps from 0 to 1.
    std::vector<float> positions { 1.0e-7f, 0.0123456789f, 0.3333333f, 0.9999999f };
    for (int step = 0; step <= 1000; ++step)
        positions.push_back ((float) step / 1000.0f);

    for (const auto position : positions)
    {
        // Set through the host interface, so each value passes through the parameter's own
        // snapping before it is saved.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (position);

        const auto saved = juce::parseXML (xmlTextOf (saveState (processor)));
        ASSERT_NE (saved, nullptr);
        // The saved document's children are the ten PARAM elements, since nothing else was
        // restored into this instance.
        for (auto* child : saved->getChildIterator())
            EXPECT_LE (child->getStringAttribute ("value").length(), longestValueText)
                << child->getStringAttribute ("id") << " at " << position << ": " << child->getStringAttribute ("value");
    }
}
