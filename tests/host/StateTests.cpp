/*
 * Checks the plugin's saved state end to end through the host wrapper: the byte layout of a save,
 * a restore onto another instance, and that malformed blobs leave every value alone. The helpers
 * read the blob by hand. They take four magic bytes, a little-endian 32-bit text length and the
 * XML text from offset 8, then pull PARAM id/value pairs out with a regex. They also read the
 * controller's normalised values for the ten parameters and bypass. The fixture builds instances
 * prepared at 48 kHz with 256-sample blocks, either at defaults or with every parameter and bypass
 * changed. Each test compares what the controller shows with what a fresh save writes.
 */
#include "HostTestSupport.h"
#include "tests/StateTexts.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // The ten IDs as the XML names them; vst3IdFor maps each to the controller's parameter ID, and
    // controllerValues walks this list.
    const char* const parameterIds[] { "angle", "speedBpm", "speedFree", "speedSync", "vol",
                                       "pitch", "verb", "input", "mix", "output" };

    // Non-default settings for all ten, as normalised values.
    const std::map<std::string, double> changedSettings {
        { "angle", 0.25 }, { "speedBpm", 13.0 / 21.0 }, { "speedFree", std::pow (1732.0 / 9800.0, 0.4) }, { "speedSync", 0.0 },
        { "vol", 0.2 }, { "pitch", 0.8 }, { "verb", 0.1 }, { "input", 0.75 }, { "mix", 0.6 }, { "output", 0.25 },
    };

    // Lowest byte first, so 10 00 00 00 gives 16; the caller must keep offset + 3 inside the
    // vector.
    std::uint32_t littleEndian32 (const Bytes& bytes, std::size_t offset)
    {
        return std::uint32_t (bytes[offset]) | std::uint32_t (bytes[offset + 1]) << 8
             | std::uint32_t (bytes[offset + 2]) << 16 | std::uint32_t (bytes[offset + 3]) << 24;
    }

    std::uint64_t littleEndian64 (const Bytes& bytes, std::size_t offset)
    {
        // Two 32-bit reads, the second shifted into the upper half.
        return std::uint64_t (littleEndian32 (bytes, offset)) | std::uint64_t (littleEndian32 (bytes, offset + 4)) << 32;
    }

    // The XML text of a state blob: its length field, then the text.
    std::string xmlOf (const Bytes& state)
    {
        // A blob too short to hold the header and at least one byte, or with other magic, gives
        // empty text, which valuesOf turns into an empty map.
        if (state.size() < 9 || std::memcmp (state.data(), "VC2!", 4) != 0)
            return {};
        // Clamped to the bytes present, so a truncated blob yields what is there instead of
        // reading past the end; 20 bytes claiming length 100 give 12 characters.
        const auto length = std::min<std::size_t> (littleEndian32 (state, 4), state.size() - 8);
        return std::string (reinterpret_cast<const char*> (state.data() + 8), length);
    }

    // The PARAM children of the XML, in document order, as (id, value text).
    std::vector<std::pair<std::string, std::string>> paramsOf (const std::string& xml)
    {
        // Static so it is compiled once; it matches only the self-closing form with id before
        // value, as the saved XML writes it.
        static const std::regex param (R"re(<PARAM id="([^"]*)" value="([^"]*)"/>)re");
        std::vector<std::pair<std::string, std::string>> result;
        for (std::sregex_iterator it (xml.begin(), xml.end(), param), end; it != end; ++it)
            result.emplace_back ((*it)[1], (*it)[2]);
        return result;
    }

    std::map<std::string, double> valuesOf (const std::string& xml)
    {
        std::map<std::string, double> values;
        for (const auto& [id, value] : paramsOf (xml))
            values[id] = std::stod (value);
        return values;
    }

    // What the controller shows for the ten and the bypass.
    std::map<std::string, double> controllerValues (host::PluginInstance& instance)
    {
        std::map<std::string, double> values;
        for (const auto* id : parameterIds)
            values[id] = instance.controller().getParamNormalized (vst3IdFor (id));
        // Bypass is stored under byps, so every map from this helper holds eleven entries.
        values["byps"] = instance.controller().getParamNormalized (bypassId);
        return values;
    }

    // A state blob kept with the fuzzers' inputs: the XML block alone, without the framework's
    // trailer, which the wrapper hands to the processor whole. Empty when the file cannot be read.
    Bytes regressionState (const std::string& fileName)
    {
        // A missing file leaves the stream failed, so nothing is read and the result is empty.
        std::ifstream file (std::string (TAMSEL_STATE_REGRESSIONS_DIR) + "/" + fileName, std::ios::binary);
        return Bytes (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
    }

    void expectSameValues (const std::map<std::string, double>& actual, const std::map<std::string, double>& expected)
    {
        // Sizes first, so a missing id fails here before at() below could throw.
        ASSERT_EQ (actual.size(), expected.size());
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (actual.at (id), value, 1e-6) << id;
    }

    class State : public ::testing::Test
    {
    protected:
        static std::unique_ptr<host::PluginInstance> preparedInstance()
        {
            auto instance = makeInstance();
            if (instance != nullptr)
            {
                // Only expected, not asserted, so a failed prepare still returns the instance;
                // callers' null checks catch only a failed creation.
                EXPECT_TRUE (instance->prepare (48000.0, 256));
            }
            return instance;
        }

        // An instance with all ten parameters changed by the host, and its bypass on.
        static std::unique_ptr<host::PluginInstance> changedInstance()
        {
            auto instance = preparedInstance();
            if (instance == nullptr)
                return nullptr;

            // These all differ from defaults, which RestoresEveryValueOnAnotherInstance checks
            // before relying on it.
            for (const auto& [id, normalized] : changedSettings)
                setParameter (*instance, vst3IdFor (id), normalized);
            setParameter (*instance, bypassId, 1.0);
            return instance;
        }
    };
}

TEST_F (State, BlobIsTheXmlBlockFollowedByTheFrameworksTrailer)
{
    auto instance = preparedInstance();
    ASSERT_NE (instance, nullptr);
    const auto state = instance->saveState();

    // Header with the text's zero byte (9), eight zero bytes, an 8-byte size field and the
    // 15-character marker, plus at least some text and tree.
    ASSERT_GT (state.size(), 9u + 8u + 8u + 15u);
    EXPECT_EQ (std::memcmp (state.data(), "VC2!", 4), 0);

    const auto textLength = littleEndian32 (state, 4);
    // The text, its zero byte and a trailer must all fit, so 9 + length must stay below the size;
    // this also keeps the index below in range, since the length is not clamped here.
    ASSERT_LT (9u + textLength, state.size());
    const std::string xml (reinterpret_cast<const char*> (state.data() + 8), textLength);
    EXPECT_EQ (state[8 + textLength], 0) << "the XML text ends with a zero byte";

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>";
    EXPECT_EQ (xml.substr (0, declaration.size()), declaration);
    // 13 is the length of the closing root tag.
    EXPECT_EQ (xml.substr (xml.size() - 13), "</PARAMETERS>");
    EXPECT_EQ (xml.find_first_of ("\r\n"), std::string::npos) << "the XML is on one line";

    // A new instance lists its parameters by ascending ID, at their defaults.
    const std::vector<std::pair<std::string, double>> expected {
        { "angle", 45 }, { "input", 0 }, { "mix", 100 }, { "output", 0 }, { "pitch", 50 },
        { "speedBpm", 16 }, { "speedFree", 1000 }, { "speedSync", 1 }, { "verb", 50 }, { "vol", 50 },
    };
    // The list is sorted by ID as strings, so input precedes mix and speedBpm precedes verb; the
    // XML holds plain values, not the 0..1 values the controller holds.
    const auto params = paramsOf (xml);
    ASSERT_EQ (params.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (params[i].first, expected[i].first);
        EXPECT_DOUBLE_EQ (std::stod (params[i].second), expected[i].second) << params[i].first;
    }

    // The trailer: eight zero bytes, the private tree, its size, and the marker at the very end.
    const auto trailerStart = 9u + textLength;
    const std::string marker = "JUCEPrivateData";
    ASSERT_GE (state.size(), trailerStart + 8 + 8 + marker.size());
    EXPECT_EQ (littleEndian64 (state, trailerStart), 0u);

    const auto treeStart = trailerStart + 8;
    // The size field sits just before the marker, so it is found from the end: a 300-byte blob
    // puts it at 300 - 15 - 8 = 277.
    const auto sizeField = state.size() - marker.size() - 8;
    // It holds the tree's length, from just after the zero bytes up to the field itself.
    EXPECT_EQ (littleEndian64 (state, sizeField), sizeField - treeStart);
    EXPECT_EQ (std::string (state.end() - static_cast<std::ptrdiff_t> (marker.size()), state.end()), marker);

    const std::string tree (state.begin() + static_cast<std::ptrdiff_t> (treeStart), state.begin() + static_cast<std::ptrdiff_t> (sizeField));
    // The tree begins with its type name and a zero byte.
    EXPECT_EQ (tree.compare (0, marker.size() + 1, marker + '\0'), 0) << "the private tree is of type JUCEPrivateData";
    EXPECT_NE (tree.find (std::string ("Bypass") + '\0'), std::string::npos) << "it holds the bypass state";
}

TEST_F (State, RestoresEveryValueOnAnotherInstance)
{
    auto changed = changedInstance();
    auto untouched = preparedInstance();
    ASSERT_NE (changed, nullptr);
    ASSERT_NE (untouched, nullptr);

    const auto changedValues = controllerValues (*changed);
    const auto defaultValues = controllerValues (*untouched);
    // Guards the test itself: a value left at its default would let a restore pass without doing
    // anything.
    for (const auto& [id, value] : changedValues)
        EXPECT_GT (std::abs (value - defaultValues.at (id)), 0.01) << id << " was not changed";

    // Both directions are tried, so loading defaults must also reset changed values, not only
    // apply non-default ones.
    const struct
    {
        const char* name;
        std::unique_ptr<host::PluginInstance> source, target;
        std::map<std::string, double> expected;
    } cases[] {
        { "changed onto new", std::move (changed), preparedInstance(), changedValues },
        { "new onto changed", std::move (untouched), changedInstance(), defaultValues },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.target, nullptr);

        const auto state = c.source->saveState();
        EXPECT_EQ (c.target->loadState (state), kResultTrue);

        expectSameValues (controllerValues (*c.target), c.expected);
        // The values must also come back out in the target's own save, not only in the controller.
        expectSameValues (valuesOf (xmlOf (c.target->saveState())), valuesOf (xmlOf (state)));
    }
}

TEST_F (State, GarbageAndTruncatedStatesChangeNothing)
{
    auto target = changedInstance();
    auto fresh = preparedInstance();
    ASSERT_NE (target, nullptr);
    ASSERT_NE (fresh, nullptr);

    const auto valuesBefore = controllerValues (*target);
    const auto xmlBefore = valuesOf (xmlOf (target->saveState()));

    // Magic followed by the length one byte per shift, so 0x80000000 gives 00 00 00 80.
    const auto header = [] (const char* magic, std::uint32_t length)
    {
        Bytes bytes (magic, magic + 4);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<std::uint8_t> (length >> shift));
        return bytes;
    };
    // Text and a zero byte, as in a real blob, but with no trailer.
    const auto withText = [] (Bytes bytes, const std::string& text)
    {
        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.push_back (0);
        return bytes;
    };

    const auto freshState = fresh->saveState();
    const auto freshXml = xmlOf (freshState);
    // The same document under another root tag, so only the root name is wrong.
    const auto wrongRoot = std::regex_replace (freshXml, std::regex ("PARAMETERS"), "SETTINGS");
    const auto length = static_cast<std::uint32_t> (freshXml.size());

    std::vector<std::pair<std::string, Bytes>> states {
        { "empty", {} },
        { "magic alone", Bytes { 'V', 'C', '2', '!' } },
        { "header alone", header ("VC2!", length) },
        { "length 0", withText (header ("VC2!", 0), freshXml) },
        { "length with the top bit set", withText (header ("VC2!", 0x80000000u), freshXml) },
        { "other magic", withText (header ("VC1!", length), freshXml) },
        { "not XML", withText (header ("VC2!", 5), "hello") },
        { "other root tag", withText (header ("VC2!", static_cast<std::uint32_t> (wrongRoot.size())), wrongRoot) },
    };

    Bytes random (1000);
    std::uint32_t seed = 12345;
    for (auto& byte : random)
        byte = static_cast<std::uint8_t> ((seed = seed * 1664525u + 1013904223u) >> 24);
    states.emplace_back ("random bytes", random);

    // Cut anywhere before the root's closing tag, the state no longer parses. (Without only its
    // very last characters the framework's lenient parser still reads the whole document.)
    const auto closingTag = 8 + freshXml.rfind ("</PARAMETERS>");
    // Steps of 37 sample cut points from inside the header through the text without trying every
    // length.
    for (std::size_t cut = 1; cut < closingTag; cut += 37)
        states.emplace_back ("first " + std::to_string (cut) + " bytes", Bytes (freshState.begin(), freshState.begin() + static_cast<std::ptrdiff_t> (cut)));
    states.emplace_back ("up to the closing tag", Bytes (freshState.begin(), freshState.begin() + static_cast<std::ptrdiff_t> (closingTag)));

    for (const auto& [name, bytes] : states)
    {
        SCOPED_TRACE (name);
        // The result is ignored; only the effect on the values is checked.
        target->loadState (bytes);

        expectSameValues (controllerValues (*target), valuesBefore);
        expectSameValues (valuesOf (xmlOf (target->saveState())), xmlBefore);
    }

    // The instance still works.
    const auto output = process (*target, sine (2, 1024, 440.0, 48000.0, 0.5f), 256, { true, 120.0 });
    EXPECT_EQ (output.size(), 2u);
}

// Damaged states change nothing through the host, the state saved right after restores the same
// values in another instance, and the instance still restores a saved state afterwards: the texts
// that once froze a host, took gigabytes or lost values, at the sizes that did, and the damaged
// states kept with the fuzzers' inputs, of which three milder ones restore.
TEST_F (State, DamagedStatesChangeNothingAndLeaveTheInstanceRestoring)
{
    auto other = preparedInstance();
    ASSERT_NE (other, nullptr);
    const auto otherState = other->saveState();
    const auto otherValues = controllerValues (*other);

    struct Case
    {
        std::string name;
        Bytes state;
        bool restores;
    };
    std::vector<Case> cases;
    for (const auto& damaged : StateTexts::damagedStateTexts())
    {
        const auto block = StateTexts::blockOf (damaged.text);
        // None of the damaged texts restores; blockOf reduces each to its XML block.
        cases.push_back ({ damaged.name, Bytes (block.begin(), block.end()), false });
    }
    for (const auto* file : { "hex-reference-at-end.state", "hex-reference-in-name-read-again.state",
                              "entity-referring-to-entities-loops.state", "parameter-entities-in-document-type.state",
                              "unclosed-comments-at-every-level.state", "deep-nesting.state", "base64-block-of-negative-size.state" })
        cases.push_back ({ file, regressionState (file), false });
    // Milder damage that still parses, so these change the angle.
    for (const auto* file : { "hex-reference-closed-in-value.state", "base64-block-as-written.state", "cut-off-in-closing-tag.state" })
        cases.push_back ({ file, regressionState (file), true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A missing regression file comes back empty and would otherwise pass as a rejected state.
        ASSERT_FALSE (c.state.empty());

        // The files set the angle to 90 and name no other parameter, as do the damaged texts
        // (which name all ten, the others at their defaults); the changed settings have that
        // angle already, so the target's is moved to 180 for a restore to show.
        auto target = changedInstance();
        ASSERT_NE (target, nullptr);
        // 0.5 is the 180 of the comment above, against the 0.25 (90) in changedSettings.
        setParameter (*target, vst3IdFor ("angle"), 0.5);

        auto expectedValues = controllerValues (*target);
        auto expectedXml = valuesOf (xmlOf (target->saveState()));
        // Restoring cases change only the angle, to 0.25 normalised and 90 in the XML; every other
        // value keeps the changed setting.
        if (c.restores)
        {
            expectedValues["angle"] = 0.25;
            expectedXml["angle"] = 90.0;
        }

        target->loadState (c.state);
        expectSameValues (controllerValues (*target), expectedValues);
        const auto savedRightAfter = target->saveState();
        expectSameValues (valuesOf (xmlOf (savedRightAfter)), expectedXml);

        // A save made after a damaged load must itself be a state that another instance fully
        // restores.
        auto restoredElsewhere = preparedInstance();
        ASSERT_NE (restoredElsewhere, nullptr);
        EXPECT_EQ (restoredElsewhere->loadState (savedRightAfter), kResultTrue);
        expectSameValues (controllerValues (*restoredElsewhere), expectedValues);

        // A good state must still load afterwards, so a rejected load leaves no lasting harm.
        EXPECT_EQ (target->loadState (otherState), kResultTrue);
        expectSameValues (controllerValues (*target), otherValues);
        expectSameValues (valuesOf (xmlOf (target->saveState())), valuesOf (xmlOf (otherState)));
    }
}
