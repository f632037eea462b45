// The time one restore takes through our VST3 host (PluginInstance::loadState: the component's
// setState, then the controller's setComponentState) on a prepared instance, against a state that
// the instance saved itself: for each damaged state kept in tests/fuzz/regressions/state, each
// damaged text that once froze a host, took gigabytes or lost values, and the costliest text
// within the restore's limits for each cost that grows faster than the text (tests/StateTexts.h).
// "peak_MB" is how far one restore raised the process's peak resident memory above where it stood.
// TAMSEL_VST3_BUNDLE in the environment names another bundle than the one this build made.

#include "PluginInstance.h"
#include "Vst3Module.h"
#include "tests/StateTexts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

    // A line of /proc/self/status, in kilobytes (0 where there is none).
    long statusKilobytes (const std::string& key)
    {
        std::ifstream status ("/proc/self/status");
        for (std::string line; std::getline (status, line);)
            if (line.compare (0, key.size(), key) == 0)
                return std::stol (line.substr (key.size()));
        return 0;
    }

    // Sets the peak resident memory back to what is resident now (Linux 4.0 and later).
    void resetPeakMemory()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    void registerRestore (const std::string& name, tamsel::host::PluginInstance& instance, Bytes bytes)
    {
        const auto size = bytes.size();
        benchmark::RegisterBenchmark (name.c_str(), [&instance, bytes = std::move (bytes), size] (benchmark::State& state)
        {
            resetPeakMemory();
            const auto residentBefore = statusKilobytes ("VmRSS:");
            instance.loadState (bytes);
            state.counters["peak_MB"] = (double) (statusKilobytes ("VmHWM:") - residentBefore) / 1024.0;

            for (auto _ : state)
                benchmark::DoNotOptimize (instance.loadState (bytes));
            state.SetLabel (std::to_string (size) + " bytes");
        })->Unit (benchmark::kMillisecond);
    }

    Bytes blockOf (const std::string& text)
    {
        const auto block = StateTexts::blockOf (text);
        return Bytes (block.begin(), block.end());
    }

    // A hundred different texts of 60 new names each, one after the other, each restored once: the
    // framework's string pool keeps names for 30 s. "slowest_ms" is the slowest of them.
    void registerDifferentTexts (tamsel::host::PluginInstance& instance)
    {
        constexpr int texts = 100;
        benchmark::RegisterBenchmark ("costliest/hundred-texts-of-new-names", [&instance] (benchmark::State& state)
        {
            std::vector<Bytes> blocks;
            for (int seed = 1; seed <= texts; ++seed)
                blocks.push_back (blockOf (StateTexts::costliestStateTexts (seed).front().text));

            double slowest = 0.0;
            std::size_t next = 0;
            for (auto _ : state)
            {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize (instance.loadState (blocks[next++ % blocks.size()]));
                slowest = std::max (slowest, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            }
            state.counters["slowest_ms"] = slowest;
        })->Iterations (texts)->Unit (benchmark::kMillisecond);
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
        registerRestore ("kept/" + file.stem().string(), *instance, readFile (file));
    for (const auto& damaged : StateTexts::damagedStateTexts())
        registerRestore ("damaged/" + damaged.name, *instance, blockOf (damaged.text));
    for (const auto& costly : StateTexts::costliestStateTexts())
        registerRestore ("costliest/" + costly.name, *instance, blockOf (costly.text));
    registerDifferentTexts (*instance);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
