/*
 * Checks that a fresh instance lists its ten parameters in layout order followed by the host's
 * bypass switch, with the expected titles, identifiers, step counts, flags and defaults. It also
 * checks that normalized values turn into the expected texts and typed texts turn back into
 * normalized values on each parameter's grid and within its range. Every test works only against
 * the controller of a new, unprepared instance.
 */
#include "HostTestSupport.h"

#include "HostStrings.h"

#include <cmath>

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* title;
        // For speedFree the normalized value is ((ms − 200) / 9800)^0.4, so the default of 1000 ms
        // gives (800/9800)^0.4.
        double defaultNormalized;
        const char* defaultText;
        // 0 means a continuous parameter. 21 steps give speedBpm its 22 choices, and 1 makes
        // speedSync a switch.
        int32 stepCount;
    };

    // The ten in the order the host lists them. The float ranges are linear but for speedFree
    // (200 to 10000 ms, skew 0.4); speedBpm chooses among 22 divisions.
    const ExpectedParameter expectedParameters[] {
        { "angle", "Angle", 45.0 / 360.0, "45", 0 },
        { "speedBpm", "Speed BPM", 16.0 / 21.0, "1/2", 21 },
        { "speedFree", "Speed Free", std::pow (800.0 / 9800.0, 0.4), "1000", 0 },
        { "speedSync", "Speed Sync", 1.0, "On", 1 },
        { "vol", "Vol", 0.5, "50.00", 0 },
        { "pitch", "Pitch", 0.5, "50.00", 0 },
        { "verb", "Verb", 0.5, "50.00", 0 },
        { "input", "Input", 0.5, "0.00", 0 },
        { "mix", "Mix", 1.0, "100.00", 0 },
        { "output", "Output", 0.5, "0.00", 0 },
    };

    // The instance is neither given a layout nor prepared here, because these tests only ask the
    // controller.
    class Parameters : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            instance = makeInstance();
            ASSERT_NE (instance, nullptr);
        }

        std::unique_ptr<host::PluginInstance> instance;
    };
}

TEST (ParameterIds, HashOfTheIdWithTheTopBitCleared)
{
    // Worked by hand: "vol" = (118·31 + 111)·31 + 108.
    EXPECT_EQ (vst3IdFor ("vol"), 116947u);
    // "output" hashes to 0xC4111901, whose top bit goes.
    EXPECT_EQ (vst3IdFor ("output"), 0x44111901u);
    EXPECT_EQ (bypassId, 1652125811u);
}

TEST_F (Parameters, TheTenInLayoutOrderThenBypass)
{
    // The ten expected parameters plus the bypass switch.
    ASSERT_EQ (instance->parameterCount(), 11);

    for (int index = 0; index < 10; ++index)
    {
        const auto& want = expectedParameters[index];
        SCOPED_TRACE (want.id);

        const auto info = instance->parameterInfo (index);
        ASSERT_TRUE (info.has_value());
        EXPECT_EQ (host::toUtf8 (info->title), want.title);
        EXPECT_EQ (info->id, vst3IdFor (want.id));
        EXPECT_EQ (host::toUtf8 (info->units), "");
        EXPECT_EQ (info->stepCount, want.stepCount);
        EXPECT_NEAR (info->defaultNormalizedValue, want.defaultNormalized, 1e-6);
        // The flags must equal kCanAutomate exactly, so any extra flag on one of the ten fails the
        // test.
        EXPECT_EQ (info->flags, Vst::ParameterInfo::kCanAutomate);
    }

    const auto bypass = instance->parameterInfo (10);
    ASSERT_TRUE (bypass.has_value());
    EXPECT_EQ (host::toUtf8 (bypass->title), "Bypass");
    EXPECT_EQ (bypass->id, bypassId);
    EXPECT_EQ (bypass->stepCount, 1);
    EXPECT_EQ (bypass->defaultNormalizedValue, 0.0);
    EXPECT_EQ (bypass->flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass);
}

TEST_F (Parameters, StartAtTheirDefaultsWithTheFrameworksValueTexts)
{
    for (const auto& want : expectedParameters)
    {
        SCOPED_TRACE (want.id);
        const auto id = vst3IdFor (want.id);
        const auto value = instance->controller().getParamNormalized (id);

        EXPECT_NEAR (value, want.defaultNormalized, 1e-6);
        EXPECT_EQ (instance->valueText (id, value), want.defaultText);
    }

    // Bypass starts off, and its value text at 0 is "Off".
    EXPECT_EQ (instance->controller().getParamNormalized (bypassId), 0.0);
    EXPECT_EQ (instance->valueText (bypassId, 0.0), "Off");
}

TEST_F (Parameters, ValueTextsFollowTheRanges)
{
    const struct
    {
        const char* id;
        double normalized;
        // speedFree at 0.5: 0.5^(1/0.4) ≈ 0.1768, times 9800 is about 1732.4, plus 200 is about
        // 1932.4, shown as 1932. speedBpm at 0.76: 0.76·21 = 15.96, which rounds to choice 16.
        // output at 8.5/24: −12 + 8.5 = −3.50 dB.
        const char* text;
    } cases[] {
        { "speedFree", 0.5, "1932" },     // the skewed middle, moved to the 1 ms grid
        { "speedBpm", 0.76, "1/2" },      // nearest of the 22 choices
        { "speedBpm", 0.0, "1/64 T" },
        { "speedBpm", 1.0, "8 BARS" },
        { "angle", 1.0, "360" },
        { "input", 0.0, "-12.00" },
        { "output", 0.3541666666, "-3.50" },
        { "speedSync", 0.0, "Off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (c.normalized));
        EXPECT_EQ (instance->valueText (vst3IdFor (c.id), c.normalized), c.text);
    }
}

TEST_F (Parameters, TypedValuesLandOnTheGridInsideTheRange)
{
    const struct
    {
        const char* id;
        const char* text;
        // Typed values are rounded to the grid and limited to the range. "45.4" rounds to 45°,
        // "33.333" becomes 0.3333, and "12.5" dB is held at the +12 maximum, which is 1.0. "off"
        // is accepted in lower case.
        double normalized;
    } cases[] {
        { "angle", "45.4", 45.0 / 360.0 },
        { "vol", "33.333", 0.3333 },
        { "input", "12.5", 1.0 },
        { "output", "-3.5", 8.5 / 24.0 },
        { "speedFree", "1932", std::pow (1732.0 / 9800.0, 0.4) },
        { "speedBpm", "1/4", 13.0 / 21.0 },
        { "speedBpm", "2 BARS", 19.0 / 21.0 },
        { "speedSync", "off", 0.0 },
        { "speedSync", "On", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " typed as " + c.text);
        const auto value = instance->valueFromText (vst3IdFor (c.id), c.text);
        ASSERT_TRUE (value.has_value());
        EXPECT_NEAR (*value, c.normalized, 1e-6);
    }
}
