// Plays a session that the input bytes describe: a sample rate from 8 kHz to 384 kHz, mono or
// stereo, a prepared block size, then a series of parameter changes (normalised, or in real units
// as the editor applies a typed value), transport changes (any tempo, a not-a-number one
// included), re-activations and blocks of any size up to twice the prepared one whose samples come
// straight from the input bytes (not-a-number, infinities and denormals included).
//
// As in the processing sweep, a twin instance plays the same session with every not-a-number
// sample made 0, infinities made the largest finite values and denormals made 0: the output must
// be finite, within full scale, free of denormals and equal to the twin's.

#include "tests/fuzz/FuzzTarget.h"
#include "tests/stress/HostSimulation.h"

#include <juce_events/juce_events.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Reads the input front to back; past its end every read gives 0.
    class ByteReader
    {
    public:
        ByteReader (const uint8_t* dataToRead, size_t sizeInBytes) : data (dataToRead), size (sizeInBytes) {}

        bool exhausted() const noexcept { return position >= size; }
        uint8_t byte() noexcept { return position < size ? data[position++] : 0; }
        uint16_t twoBytes() noexcept { return (uint16_t) (byte() | (byte() << 8)); }
        float unit() noexcept { return (float) twoBytes() / 65535.0f; }

        float anyFloat() noexcept
        {
            const uint32_t bits = (uint32_t) twoBytes() | ((uint32_t) twoBytes() << 16);
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }

    private:
        const uint8_t* data;
        size_t size, position = 0;
    };

    [[noreturn]] void fail (const char* what, float value, int channel, int sample)
    {
        std::fprintf (stderr, "processing fuzzer: %s (%g) at channel %d, sample %d\n", what, (double) value, channel, sample);
        std::abort();
    }

    struct Instance
    {
        Instance (int channels, double sampleRate, int preparedSize)
        {
            HostSimulation::setChannels (processor, channels);
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (sampleRate, preparedSize);
        }

        ~Instance() { processor.setPlayHead (nullptr); }

        HostSimulation::PlayHead playHead;
        TamselAudioProcessor processor;
    };

    void compare (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& twinOutput)
    {
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto x = output.getSample (channel, i);
                if (! std::isfinite (x))
                    fail ("output not finite", x, channel, i);
                if (std::abs (x) > 1.0f)
                    fail ("output beyond full scale", x, channel, i);
                if (std::fpclassify (x) == FP_SUBNORMAL)
                    fail ("denormal output", x, channel, i);
                if (x != twinOutput.getSample (channel, i))
                    fail ("output differs from the twin's with cleaned input", x, channel, i);
            }
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startJuceForTheWholeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ByteReader input (data, size);
    const auto channels = 1 + (input.byte() & 1);
    const auto sampleRate = 8000.0 + (384000.0 - 8000.0) * input.unit();
    const auto prepared = 1 + input.twoBytes() % 4096;

    Instance dirty (channels, sampleRate, prepared), twin (channels, sampleRate, prepared);
    juce::MidiBuffer midi;

    for (int operation = 0; operation < 64 && ! input.exhausted(); ++operation)
    {
        switch (input.byte() % 4)
        {
            case 0:
            {
                const auto& id = HostSimulation::parameterIDs()[input.byte() % 10];
                if (input.byte() & 1)
                {
                    const auto normalised = input.unit();
                    HostSimulation::setNormalisedValue (dirty.processor, id, normalised);
                    HostSimulation::setNormalisedValue (twin.processor, id, normalised);
                }
                else if (const auto value = input.anyFloat(); ! std::isnan (value)) // the editor applies no typed not-a-number
                {
                    HostSimulation::setRealValue (dirty.processor, id, value);
                    HostSimulation::setRealValue (twin.processor, id, value);
                }
                break;
            }

            case 1:
            {
                const auto flags = input.byte();
                const auto tempo = input.anyFloat();
                for (auto* playHead : { &dirty.playHead, &twin.playHead })
                {
                    playHead->hasPosition = (flags & 1) == 0;
                    playHead->playing = (flags & 2) == 0;
                    playHead->bpm = (flags & 4) == 0 ? std::optional<double> (tempo) : std::nullopt;
                }
                break;
            }

            case 2:
            {
                dirty.processor.prepareToPlay (sampleRate, prepared);
                twin.processor.prepareToPlay (sampleRate, prepared);
                break;
            }

            default:
            {
                const auto length = input.twoBytes() % (2 * prepared + 1);
                const auto raw = (input.byte() & 1) != 0;
                juce::AudioBuffer<float> block (channels, length), twinBlock (channels, length);
                juce::Random noise (input.twoBytes());
                for (int channel = 0; channel < channels; ++channel)
                {
                    for (int i = 0; i < length; ++i)
                    {
                        const auto x = raw && ! input.exhausted() ? input.anyFloat() : noise.nextFloat() * 2.0f - 1.0f;
                        block.setSample (channel, i, x);
                        twinBlock.setSample (channel, i, HostSimulation::cleaned (x));
                    }
                }

                dirty.processor.processBlock (block, midi);
                twin.processor.processBlock (twinBlock, midi);
                compare (block, twinBlock);
                break;
            }
        }
    }
    return 0;
}

// Seeds: sessions that reach the interesting set-ups quickly, and random ones.
std::vector<FuzzSeed> makeFuzzSeeds()
{
    std::vector<FuzzSeed> seeds;
    auto add = [&seeds] (const juce::String& name, std::initializer_list<int> bytes)
    {
        juce::MemoryBlock blob;
        for (auto b : bytes)
            blob.append (&b, 1);
        seeds.push_back ({ name, blob });
    };

    // stereo, 44.1 kHz-ish, 512 prepared; play; one block of noise, a tempo change, another block
    add ("stereo-playing", { 1, 0x40, 0x1d, 0x00, 0x02, 1, 0, 0, 0xf0, 0x42, 3, 0x00, 0x02, 0, 0x11, 0x22,
                             1, 0, 0x00, 0x00, 0x7f, 0x7f, 3, 0x00, 0x04, 0, 1, 2 });
    // mono, 8 kHz, 64 prepared; sync off at the shortest free time; not-a-number tempo; raw samples
    add ("mono-raw-samples", { 0, 0, 0, 0x40, 0x00, 0, 3, 0, 0x00, 0x00, 0x00, 0x00, 0, 2, 1, 0x00, 0x00,
                               1, 0, 0x00, 0x00, 0xc0, 0x7f, 3, 0x10, 0x00, 1, 0x00, 0x00, 0xc0, 0x7f,
                               0x00, 0x00, 0x80, 0x7f, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xff });
    // 384 kHz, 4096 prepared; every parameter to its top; a block beyond the prepared size; re-activation
    add ("top-rate-extremes", { 1, 0xff, 0xff, 0xff, 0x0f, 0, 0, 1, 0xff, 0xff, 0, 4, 1, 0xff, 0xff,
                                0, 6, 1, 0xff, 0xff, 1, 0, 0x00, 0x40, 0x1c, 0x46, 3, 0x01, 0x20, 0, 5, 5,
                                2, 3, 0x00, 0x10, 0, 9, 9 });

    juce::Random random (0x5eed);
    for (int i = 0; i < 8; ++i)
    {
        juce::MemoryBlock blob ((size_t) 64 + (size_t) random.nextInt (400));
        for (size_t b = 0; b < blob.getSize(); ++b)
            blob[b] = (char) random.nextInt (256);
        seeds.push_back ({ "random-" + juce::String (i), blob });
    }
    return seeds;
}
