/*
 * Tests the offline render tool's pieces and the tool as a whole. WAV files are encoded and parsed
 * again in each sample format, a hand-built extensible 24-bit file is read, and broken files are
 * refused. Transport patterns and division names are parsed, and a tone is rendered through the
 * built bundle to check playing ranges, cycle starts, stereo movement and the stopped path. The
 * two helpers at the top append little-endian integers and four-character tags so that WAV bytes
 * can be assembled by hand.
 */
#include "HostTestSupport.h"

#include "OfflineRenderer.h"
#include "WavFile.h"

#include <cmath>
#include <cstring>

using namespace tamsel;
using namespace tamsel::hosttest;
using render::AudioData;
using render::SampleFormat;

namespace
{
    // Little-endian, lowest byte first, writing count bytes. For example, 0xFFFE with count 2
    // appends FE FF.
    void put (std::vector<unsigned char>& bytes, std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back (static_cast<unsigned char> (value >> (8 * i)));
    }

    void putTag (std::vector<unsigned char>& bytes, const char* tag)
    {
        // Copies exactly four characters and no terminator.
        bytes.insert (bytes.end(), tag, tag + 4);
    }

    // A WAV file in the extensible format, as many recorders write 24-bit audio.
    std::vector<unsigned char> extensible24BitFile (const std::vector<std::int32_t>& interleaved, int channels, std::uint32_t rate)
    {
        std::vector<unsigned char> bytes;
        const auto dataSize = static_cast<std::uint32_t> (interleaved.size() * 3);
        putTag (bytes, "RIFF");
        // The RIFF size adds up the "WAVE" tag (4 bytes), the fmt chunk header (8), its 40-byte
        // body, the data chunk header (8) and the sample bytes.
        put (bytes, 4 + 8 + 40 + 8 + dataSize, 4);
        putTag (bytes, "WAVE");
        putTag (bytes, "fmt ");
        put (bytes, 40, 4);
        // 0xFFFE is the extensible format tag, which is why the fmt body is 40 bytes long instead
        // of 16.
        put (bytes, 0xFFFE, 2);
        put (bytes, static_cast<std::uint32_t> (channels), 2);
        put (bytes, rate, 4);
        // Byte rate is rate × 3 bytes × channels, for example 96000 × 3 × 2 = 576000. The next
        // field, block align, is the size of one frame.
        put (bytes, rate * 3u * static_cast<std::uint32_t> (channels), 4);
        put (bytes, 3u * static_cast<std::uint32_t> (channels), 2);
        put (bytes, 24, 2);
        put (bytes, 22, 2);                     // extension size
        put (bytes, 24, 2);                     // valid bits
        put (bytes, 3, 4);                      // channel mask
        put (bytes, 1, 2);                      // sub-format: PCM ...
        const unsigned char guidRest[14] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
        bytes.insert (bytes.end(), guidRest, guidRest + 14);
        putTag (bytes, "LIST");                 // a chunk the reader skips
        put (bytes, 3, 4);
        // The LIST body is 3 bytes long, so one zero pad byte follows it to keep the next chunk on
        // an even offset.
        bytes.insert (bytes.end(), { 'a', 'b', 'c', 0 }); // odd size, padded
        putTag (bytes, "data");
        put (bytes, dataSize, 4);
        for (const auto sample : interleaved)
            put (bytes, static_cast<std::uint32_t> (sample), 3);
        return bytes;
    }
}

TEST (WavFile, RoundTripsEveryFormat)
{
    AudioData audio;
    audio.sampleRate = 44100.0;
    audio.channels = { { 0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.123456f, 1.5f }, { -0.25f, 0.25f, 0.0f, 0.999f, -0.999f, -0.654321f, -2.0f } };

    const struct
    {
        SampleFormat format;
        float tolerance;
        bool clipsToFullScale;
    } formats[] {
        { SampleFormat::pcm16, 1.0f / 32767.0f, true },
        { SampleFormat::pcm24, 1.0f / 8388607.0f, true },
        { SampleFormat::float32, 0.0f, false },
    };

    for (const auto& f : formats)
    {
        // The enum's numeric value labels which format failed.
        SCOPED_TRACE (static_cast<int> (f.format));
        AudioData read;
        std::string error;
        // The 1.5 and −2.0 samples test clipping. The integer formats store them at full scale,
        // while float32 keeps them unchanged with zero tolerance.
        ASSERT_TRUE (render::parseWav (render::encodeWav (audio, f.format), read, error)) << error;
        EXPECT_EQ (read.sampleRate, 44100.0);
        ASSERT_EQ (read.numChannels(), 2);
        ASSERT_EQ (read.numFrames(), audio.numFrames());

        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < audio.channels[c].size(); ++i)
            {
                const auto original = audio.channels[c][i];
                const auto expected = f.clipsToFullScale ? std::clamp (original, -1.0f, 1.0f) : original;
                EXPECT_NEAR (read.channels[c][i], expected, f.tolerance) << "channel " << c << ", frame " << i;
            }
    }
}

TEST (WavFile, ReadsTheExtensibleFormatAndSkipsOtherChunks)
{
    // Interleaved as left/right pairs. Dividing by 2²³ gives left 0, −0.5, −1 and right 0.5,
    // 8388607/8388608, and 1/8388608. The second right sample falls just short of 1, hence the
    // tolerance.
    const std::vector<std::int32_t> interleaved { 0, 4194304, -4194304, 8388607, -8388608, 1 };
    AudioData read;
    std::string error;
    ASSERT_TRUE (render::parseWav (extensible24BitFile (interleaved, 2, 96000), read, error)) << error;

    EXPECT_EQ (read.sampleRate, 96000.0);
    ASSERT_EQ (read.numChannels(), 2);
    // 18 data bytes, divided by 6 bytes per stereo frame, give 3 frames.
    ASSERT_EQ (read.numFrames(), 3);
    EXPECT_EQ (read.channels[0], (std::vector<float> { 0.0f, -0.5f, -1.0f }));
    EXPECT_EQ (read.channels[1][0], 0.5f);
    EXPECT_NEAR (read.channels[1][1], 1.0f, 1e-6f);
}

TEST (WavFile, RefusesWhatItCannotRead)
{
    auto eightBit = render::encodeWav ({ 48000.0, { { 0.0f, 0.5f } } }, SampleFormat::pcm16);
    // In a header laid out as RIFF, then a 16-byte fmt chunk, then data, byte 34 is bits per
    // sample and bytes 36 to 39 are the data chunk's tag.
    eightBit[34] = 8; // bits per sample

    auto noData = render::encodeWav ({ 48000.0, { { 0.0f } } }, SampleFormat::pcm16);
    std::memcpy (noData.data() + 36, "junk", 4);

    const std::vector<std::pair<const char*, std::vector<unsigned char>>> files {
        { "empty", {} },
        { "not RIFF", { 'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E' } },
        { "8-bit PCM", eightBit },
        { "no data chunk", noData },
    };

    for (const auto& [name, bytes] : files)
    {
        AudioData read;
        std::string error;
        EXPECT_FALSE (render::parseWav (bytes, read, error)) << name;
        EXPECT_FALSE (error.empty()) << name;
    }

    // A file cut short keeps the whole frames that it still has.
    auto cut = render::encodeWav ({ 48000.0, { { 0.1f, 0.2f, 0.3f }, { 0.4f, 0.5f, 0.6f } } }, SampleFormat::pcm16);
    // A 16-bit stereo frame is 4 bytes. Removing 3 of the 12 data bytes leaves 9, so only 2 whole
    // frames remain.
    cut.resize (cut.size() - 3);
    AudioData read;
    std::string error;
    ASSERT_TRUE (render::parseWav (cut, read, error)) << error;
    EXPECT_EQ (read.numFrames(), 2);
}

TEST (RenderTool, ReadsTransportPatternsAndDivisionNames)
{
    std::vector<render::TransportStep> steps;
    std::string error;

    ASSERT_TRUE (render::parseTransport ("play:4,stop:0.5", steps, error)) << error;
    ASSERT_EQ (steps.size(), 2u);
    EXPECT_TRUE (steps[0].playing);
    EXPECT_EQ (steps[0].seconds, 4.0);
    EXPECT_FALSE (steps[1].playing);
    EXPECT_EQ (steps[1].seconds, 0.5);

    ASSERT_TRUE (render::parseTransport ("stop", steps, error));
    ASSERT_EQ (steps.size(), 1u);
    EXPECT_FALSE (steps[0].playing);

    // Refused: an empty pattern, an unknown word, and missing, zero, negative or non-numeric
    // seconds.
    for (const char* bad : { "", "pause", "play:", "play:0", "play:-1", "play:2,halt:1", "play:abc" })
        EXPECT_FALSE (render::parseTransport (bad, steps, error)) << bad;

    // Lengths are in beats. T multiplies by 2/3, so 1/64 T is 1/16 × 2/3 = 1/24. D multiplies by
    // 1.5, so 1/2 D is 2 × 1.5 = 3. A BAR is 4 beats. Unknown names give 0.
    const std::pair<const char*, double> divisions[] {
        { "1/4", 1.0 }, { "1/64 T", 1.0 / 24.0 }, { "1/8 T", 1.0 / 3.0 }, { "1/2 D", 3.0 },
        { "1/16 D", 0.375 }, { "1 BAR", 4.0 }, { "8 BARS", 32.0 }, { "fast", 0.0 }, { "1/4 X", 0.0 },
    };
    for (const auto& [name, beats] : divisions)
        EXPECT_DOUBLE_EQ (render::beatsOfDivision (name), beats) << name;

    // The tool derives a parameter's identifier the same way these tests do.
    EXPECT_EQ (render::vst3ParameterId ("vol"), vst3IdFor ("vol"));
}

// At 120 bpm the default "1/2" cycle is two beats, which is 1 s or 48000 samples. The 1.5 s
// pattern repeats across the 3 s input: play 0 to 60000, stop until 72000, play until 132000, then
// stop until 144000. Cycles restart at each return to play, which gives starts at 0, 48000, 72000
// and 120000.
TEST (RenderTool, RendersThroughTheBundleWithCyclesMarkedWhereTheyStart)
{
    // Played for 1.25 s, stopped for 0.25 s, played again: one-second cycles from the start of
    // each stretch of play.
    const auto input = render::sineTone (2, 3 * 48000, 48000.0, 1000.0, 0.5f);
    render::RenderSettings settings;
    settings.bundlePath = bundlePath();
    settings.tempo = 120.0;
    settings.parameters = { { "verb", "0" }, { "angle", "45.4" } };

    std::string error;
    ASSERT_TRUE (render::parseTransport ("play:1.25,stop:0.25", settings.transport, error)) << error;

    render::RenderReport report;
    ASSERT_TRUE (render::renderThroughBundle (input, settings, report, error)) << error;

    // Settings are reported as the plug-in shows them, so the typed "45.4" comes back as "Angle:
    // 45".
    EXPECT_EQ (report.appliedSettings, (std::vector<std::string> { "Verb: 0.00", "Angle: 45" }));
    ASSERT_EQ (report.output.numFrames(), input.numFrames());
    EXPECT_EQ (report.playingRanges, (std::vector<std::pair<int, int>> { { 0, 60000 }, { 72000, 132000 } }));
    EXPECT_EQ (report.cycleLength, 48000);
    EXPECT_EQ (report.cycleStarts, (std::vector<int> { 0, 48000, 72000, 120000 }));

    const auto& out = report.output.channels;
    for (const auto start : report.cycleStarts)
    {
        // Each cycle begins from silence.
        EXPECT_EQ (out[0][static_cast<std::size_t> (start)], 0.0f) << "cycle at " << start;
        EXPECT_EQ (out[1][static_cast<std::size_t> (start)], 0.0f) << "cycle at " << start;
    }

    // In the two whole cycles the source comes in on the left and leaves on the right.
    for (const auto start : { 0, 72000 })
    {
        const auto balanceAt = [&] (double position)
        {
            const auto centre = start + static_cast<int> (position * 48000);
            // Compares right against left in a 2400-sample window, one twentieth of a cycle,
            // centred at the given position within the cycle.
            return levelDb (out[1], centre - 1200, 2400) - levelDb (out[0], centre - 1200, 2400);
        };
        EXPECT_LT (balanceAt (0.25), -1.0) << "cycle at " << start;
        EXPECT_GT (balanceAt (0.75), 1.0) << "cycle at " << start;
    }

    // While stopped, only the input and output stages.
    for (std::size_t i = 132000; i < 144000; ++i)
        ASSERT_NEAR (out[0][i], softClip (softClip (input.channels[0][i])), 1e-6f) << "sample " << i;
}

TEST (RenderTool, RefusesSettingsThePluginCannotTake)
{
    const auto input = render::sineTone (1, 4800, 48000.0, 440.0, 0.5f);

    const std::pair<const char*, const char*> settings[] {
        { "loudness", "3" },      // no such parameter
        { "speedBpm", "1/3" },    // no such division
        { "speedSync", "maybe" }, // a switch takes On or Off
        { "angle", "left" },      // a number is wanted
    };

    for (const auto& [id, value] : settings)
    {
        render::RenderSettings renderSettings;
        renderSettings.bundlePath = bundlePath();
        renderSettings.parameters = { { id, value } };

        render::RenderReport report;
        std::string error;
        EXPECT_FALSE (render::renderThroughBundle (input, renderSettings, report, error)) << id << "=" << value;
        // The error message must name the rejected parameter's identifier.
        EXPECT_NE (error.find (id), std::string::npos) << error;
    }
}
