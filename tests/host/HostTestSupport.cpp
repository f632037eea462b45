/*
 * Loads the plug-in bundle once per test process, makes instances from its factory and drives
 * audio through them in fixed-size blocks, carrying each block's parameter changes and the
 * transport. It also makes test signals, measures levels and repeats the plug-in's gain and
 * clipping stages, so tests can work out the expected output. The module and the host context are
 * function-local statics that every instance shares. Each instance is made by makeInstance, given
 * a layout and then prepared (as in PreparedInstance::SetUp) before process or setParameter is
 * used on it.
 */
#include "HostTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifndef TAMSEL_BUNDLE_PATH
 #error "TAMSEL_BUNDLE_PATH must name the built Tamsel.vst3 bundle"
#endif

namespace tamsel::hosttest
{
    namespace
    {
        // 2π: the phase that a sine advances over one full period.
        constexpr double twoPi = 6.283185307179586;
    }

    std::string bundlePath()
    {
        // A TAMSEL_VST3_BUNDLE that is set but empty counts as unset, so the bundle from the build
        // is used.
        if (const char* fromEnvironment = std::getenv ("TAMSEL_VST3_BUNDLE"); fromEnvironment != nullptr && *fromEnvironment != 0)
            return fromEnvironment;
        return TAMSEL_BUNDLE_PATH;
    }

    std::string editorReferencePath()
    {
        if (const char* fromEnvironment = std::getenv ("TAMSEL_EDITOR_REFERENCE"); fromEnvironment != nullptr && *fromEnvironment != 0)
            return fromEnvironment;
       #ifdef TAMSEL_EDITOR_REFERENCE_PATH
        return TAMSEL_EDITOR_REFERENCE_PATH;
       #else
        return {};
       #endif
    }

    host::HostApplication& sharedHost()
    {
        // One host context, made on the first call and handed to every instance created in this
        // process.
        static host::HostApplication host;
        return host;
    }

    host::Vst3Module& sharedModule()
    {
        // Deliberately never unloaded: instances made from it may live until the process ends.
        static auto* module = []
        {
            // The load runs once, on the first call. A failed load still leaves this module in
            // place, and makeInstance reports its error on every later call.
            auto* loaded = new host::Vst3Module();
            loaded->load (bundlePath());
            return loaded;
        }();
        return *module;
    }

    std::unique_ptr<host::PluginInstance> makeInstance()
    {
        auto& module = sharedModule();
        if (! module.isLoaded())
        {
            // ADD_FAILURE does not end the test, so callers must check for nullptr themselves, as
            // the fixtures do with ASSERT_NE.
            ADD_FAILURE() << "cannot load " << bundlePath() << ": " << module.error();
            return nullptr;
        }

        std::string error;
        auto instance = host::PluginInstance::create (*module.factory(), sharedHost(), error);
        if (instance == nullptr)
            ADD_FAILURE() << "cannot create an instance: " << error;
        return instance;
    }

    Steinberg::Vst::ParamID vst3IdFor (std::string_view parameterId)
    {
        std::uint32_t hash = 0;
        for (const auto character : parameterId)
            hash = 31u * hash + static_cast<unsigned char> (character);
        // For example, "ab" gives 97·31 + 98 = 3105. The unsigned multiply wraps modulo 2³² before
        // the top bit is masked off.
        return hash & 0x7fffffffu;
    }

    float softClip (float x)
    {
        const auto limited = std::clamp (x, -1.0f, 1.0f);
        const auto wide = static_cast<double> (limited);
        // Worked example: x = 0.5 gives 0.75 − 0.0625 = 0.6875, and x = 1 gives exactly 1.
        const auto bent = static_cast<float> (1.5 * wide - ((0.5 * wide) * wide) * wide);
        return std::clamp (bent, -1.0f, 1.0f);
    }

    float gainFromDecibels (float decibels)
    {
        // The exponent is dB/20, so −6 dB gives about 0.501 and +20 dB gives 10. Anything at or
        // below −100 dB is treated as silence.
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    Channels sine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude)
    {
        std::vector<float> channel (static_cast<std::size_t> (numSamples));
        for (int i = 0; i < numSamples; ++i)
            channel[static_cast<std::size_t> (i)] = amplitude * static_cast<float> (std::sin (twoPi * frequency * i / sampleRate));
        return Channels (static_cast<std::size_t> (numChannels), channel);
    }

    Channels noise (int numChannels, int numSamples, float amplitude, std::uint32_t seed)
    {
        std::vector<float> channel (static_cast<std::size_t> (numSamples));
        auto state = seed;
        for (auto& sample : channel)
        {
            state = state * 1664525u + 1013904223u;
            // A linear congruential step. state >> 8 keeps 24 bits (0 to 2²⁴−1), dividing by 2²³
            // maps that to [0, 2), and subtracting 1 gives [−1, 1). Equal seeds give equal noise.
            sample = amplitude * (static_cast<float> (state >> 8) / static_cast<float> (1u << 23) - 1.0f);
        }
        return Channels (static_cast<std::size_t> (numChannels), channel);
    }

    Channels process (host::PluginInstance& instance, const Channels& input, int blockSize,
                      host::Transport transport, const Automation& automate)
    {
        // The length is taken from the first input channel, but the number of output channels
        // comes from the instance's layout. Empty input gives no blocks and empty output channels.
        const auto numSamples = input.empty() ? 0 : static_cast<int> (input.front().size());
        Channels output (static_cast<std::size_t> (instance.numOutputChannels()),
                         std::vector<float> (static_cast<std::size_t> (numSamples)));

        host::ParameterChanges changes;
        std::vector<const float*> in (input.size());
        std::vector<float*> out (output.size());

        for (int start = 0, block = 0; start < numSamples; start += blockSize, ++block)
        {
            // Only the last block can be short. For example, 1000 samples in blocks of 512 gives
            // 512 and then 488.
            const auto length = std::min (blockSize, numSamples - start);

            // Changes are cleared before each block, so a change lands only in the block it was
            // added for. Changes made to the transport stay in effect for the later blocks.
            changes.clear();
            if (automate)
                automate (block, start, changes, transport);

            for (std::size_t c = 0; c < in.size(); ++c)
                in[c] = input[c].data() + start;
            for (std::size_t c = 0; c < out.size(); ++c)
                out[c] = output[c].data() + start;

            // A non-fatal check, so a failing block does not stop the remaining blocks from
            // running.
            EXPECT_EQ (instance.process (in.data(), out.data(), length, transport, &changes), Steinberg::kResultTrue);
        }

        return output;
    }

    void setParameter (host::PluginInstance& instance, Steinberg::Vst::ParamID id, double normalized)
    {
        const Channels silence (static_cast<std::size_t> (instance.numInputChannels()), std::vector<float> (1));
        process (instance, silence, 1, {}, [&] (int, int, host::ParameterChanges& changes, host::Transport&)
                 { changes.add (id, 0, normalized); });
        // The processor receives the value through the audio path and the controller is set
        // directly, so value texts and processing both see the new value.
        instance.controller().setParamNormalized (id, normalized);
    }

    double levelDb (const std::vector<float>& channel, int start, int length)
    {
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += static_cast<double> (channel[static_cast<std::size_t> (i)]) * channel[static_cast<std::size_t> (i)];
        // Mean square becomes dB. A constant 0.5 gives 10·log10(0.25) ≈ −6.02 dB. The floor makes
        // digital silence read −200 dB instead of −∞.
        return 10.0 * std::log10 (std::max (sum / length, 1e-20));
    }

    void PreparedInstance::SetUp()
    {
        // The ASSERTs stop SetUp, and so skip the test body, if any step fails. The layout is set
        // before prepare.
        instance = makeInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->setLayout (2, 2));
        ASSERT_TRUE (instance->prepare (sampleRate, blockSize));
    }
}
