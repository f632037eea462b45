#pragma once

#include "PluginInstance.h"
#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the host-level tests share: the freshly built bundle, loaded once per test process as a
// host loads it, instances made from its factory, and helpers to drive audio through them.
namespace tamsel::hosttest
{
    using Channels = std::vector<std::vector<float>>;

    // The bundle under test: TAMSEL_VST3_BUNDLE from the environment, else the one this build made.
    std::string bundlePath();

    // The editor painted in-process at the parameters' defaults, as a binary PPM file
    // (TamselEditorSnapshot): TAMSEL_EDITOR_REFERENCE from the environment, else the one this build
    // made; empty when there is neither.
    std::string editorReferencePath();

    // The bundle's module, loaded on first use and kept for the rest of the process.
    host::Vst3Module& sharedModule();
    host::HostApplication& sharedHost();

    // A new instance from the shared module's factory; fails the current test if there is none.
    std::unique_ptr<host::PluginInstance> makeInstance();

    // The VST3 parameter identifier that the plug-in's framework derives from a parameter ID: the
    // 32-bit hash h = 31·h + code point, from 0, with the top bit cleared.
    Steinberg::Vst::ParamID vst3IdFor (std::string_view parameterId);

    // The host's bypass switch: the characters "byps" read as a big-endian 32-bit number.
    constexpr Steinberg::Vst::ParamID bypassId = 0x62797073;

    // The plug-in's input and output stages: limit to ±1, bend by 1.5x − 0.5x³ (in double
    // precision), limit again.
    float softClip (float x);
    float gainFromDecibels (float decibels);

    // Test signals of the given length, the same on every channel.
    Channels sine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude);
    Channels noise (int numChannels, int numSamples, float amplitude, std::uint32_t seed = 1);

    // Runs the input through the instance in blocks of blockSize. Before each block, automate (if
    // given) may fill that block's parameter changes and change the transport.
    using Automation = std::function<void (int blockIndex, int blockStart, host::ParameterChanges&, host::Transport&)>;
    Channels process (host::PluginInstance& instance, const Channels& input, int blockSize,
                      host::Transport transport, const Automation& automate = {});

    // Sends one parameter change at the start of a block of silence, while stopped.
    void setParameter (host::PluginInstance& instance, Steinberg::Vst::ParamID id, double normalized);

    // Root-mean-square level in dB of samples [start, start + length) of a channel.
    double levelDb (const std::vector<float>& channel, int start, int length);

    // An instance prepared for stereo processing at 48 kHz in blocks of 512 samples.
    class PreparedInstance : public ::testing::Test
    {
    protected:
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 512;

        void SetUp() override;
        void TearDown() override { instance.reset(); }

        std::unique_ptr<host::PluginInstance> instance;
    };
}
