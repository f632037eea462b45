// The time one restore takes through our VST3 host (PluginInstance::loadState: the component's
// setState, then the controller's setComponentState) on a prepared instance, for each damaged state
// kept in tests/fuzz/regressions/state, against a state that the instance saved itself.
// TAMSEL_VST3_BUNDLE in the environment names another bundle than the one this build made.

#include "PluginInstance.h"
#include "Vst3Module.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    std::string bundlePath()
    {
        if (const char* fromEnvironment = std::getenv ("TAMSEL_VST3_BUNDLE"); fromEnvironment != nullptr && *fromEnvironment != 0)
            return fromEnvironment;
        return TAMSEL_BUNDLE_PATH;
    }

    Bytes readFile (const std::filesystem::path& path)
    {
        std::ifstream file (path, std::ios::binary);
        return Bytes (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
    }

    std::vector<std::filesystem::path> stateFiles()
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator (TAMSEL_STATE_REGRESSIONS_DIR))
            if (entry.is_regular_file() && entry.path().extension() == ".state")
                files.push_back (entry.path());
        std::sort (files.begin(), files.end());
        return files;
    }

    void registerRestore (const std::string& name, tamsel::host::PluginInstance& instance, Bytes bytes)
    {
        const auto size = bytes.size();
        benchmark::RegisterBenchmark (name.c_str(), [&instance, bytes = std::move (bytes), size] (benchmark::State& state)
        {
            for (auto _ : state)
                benchmark::DoNotOptimize (instance.loadState (bytes));
            state.SetLabel (std::to_string (size) + " bytes");
        })->Unit (benchmark::kMillisecond);
    }
}

int main (int argc, char** argv)
{
   #if defined(__linux__)
    // No X display: the plug-in's framework would otherwise try ":0.0".
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":-1", 1);
   #endif

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Declared in this order so that the instance goes first and the host object last: unloading
    // the module releases the factory, which releases the host object it was given.
    tamsel::host::HostApplication host ("Tamsel host bench");
    tamsel::host::Vst3Module module;
    if (! module.load (bundlePath()))
    {
        std::cerr << "cannot load " << bundlePath() << ": " << module.error() << "\n";
        return 1;
    }

    std::string error;
    auto instance = tamsel::host::PluginInstance::create (*module.factory(), host, error);
    if (instance == nullptr || ! instance->prepare (48000.0, 256))
    {
        std::cerr << "cannot make a prepared instance: " << error << "\n";
        return 1;
    }

    registerRestore ("saved-by-the-instance", *instance, instance->saveState());
    for (const auto& file : stateFiles())
        registerRestore (file.stem().string(), *instance, readFile (file));

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
