#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

namespace tamsel::host
{
    // The binary of a VST3 bundle, loaded through its module entry points as a host loads it:
    // the platform's entry call, then GetPluginFactory; on unload the factory is released, the
    // exit call made and the library closed.
    class Vst3Module
    {
    public:
        Vst3Module() = default;
        ~Vst3Module();

        Vst3Module (const Vst3Module&) = delete;
        Vst3Module& operator= (const Vst3Module&) = delete;

        // The path of the binary inside a bundle for the platform this host was built for, e.g.
        // "Tamsel.vst3/Contents/x86_64-linux/Tamsel.so".
        static std::string binaryPathInBundle (const std::string& bundlePath);

        // Loads the bundle's binary and asks it for its factory. On failure returns false, leaves
        // the module unloaded and says why in error().
        bool load (const std::string& bundlePath);

        // Releases the factory, calls the exit entry point and closes the library. Returns false
        // (and says why in error()) when the exit call reported failure or the library would not
        // close; the module counts as unloaded either way.
        bool unload();

        bool isLoaded() const noexcept { return library != nullptr; }
        Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory; }
        const std::string& error() const noexcept { return lastError; }

        // Calls GetPluginFactory again; the caller owns the returned reference.
        Steinberg::IPluginFactory* requestFactory() const;

    private:
        void* symbol (const char* name) const;
        bool closeLibrary();

        void* library = nullptr;
        Steinberg::IPluginFactory* pluginFactory = nullptr;
        std::string lastError;
    };
}
