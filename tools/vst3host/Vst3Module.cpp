/*
 * Loads a VST3 bundle's binary with the platform loader, checks for its entry, exit and factory
 * symbols, calls the entry function and keeps the factory it returns. unload reverses this: it
 * releases the factory, runs the exit function and then closes the library. lastError holds the
 * latest failure message.
 */
#include "Vst3Module.h"

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace tamsel::host
{
    namespace
    {
        using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

       #if defined(_WIN32)
        using EntryFunction = bool (PLUGIN_API*) ();
        constexpr const char* entryName = "InitDll";
        constexpr const char* exitName = "ExitDll";
        constexpr const char* architectureFolder = "x86_64-win";
        constexpr const char* binaryExtension = ".vst3";
       #else
        using EntryFunction = bool (PLUGIN_API*) (void*);
        constexpr const char* entryName = "ModuleEntry";
        constexpr const char* exitName = "ModuleExit";
        constexpr const char* architectureFolder = "x86_64-linux";
        constexpr const char* binaryExtension = ".so";
       #endif
        using ExitFunction = bool (PLUGIN_API*) ();

        std::string withoutTrailingSeparators (std::string path)
        {
            // The size > 1 test keeps a lone "/" intact.
            while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
                path.pop_back();
            return path;
        }

        std::string platformError()
        {
           #if defined(_WIN32)
            return "Windows error " + std::to_string (GetLastError());
           #else
            const char* message = dlerror();
            return message != nullptr ? message : "unknown error";
           #endif
        }
    }

    Vst3Module::~Vst3Module()
    {
        unload();
    }

    std::string Vst3Module::binaryPathInBundle (const std::string& bundlePath)
    {
        const auto bundle = withoutTrailingSeparators (bundlePath);
        // Without a separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
        // string becomes the name.
        auto name = bundle.substr (bundle.find_last_of ("/\\") + 1);
        if (const auto dot = name.rfind (".vst3"); dot != std::string::npos)
            name.erase (dot);

        // For example "/p/Reverb.vst3/" becomes "/p/Reverb.vst3/Contents/x86_64-linux/Reverb.so"
        // on Linux.
        return bundle + "/Contents/" + architectureFolder + "/" + name + binaryExtension;
    }

    bool Vst3Module::load (const std::string& bundlePath)
    {
        // Loading again first unloads any module already held.
        unload();
        lastError.clear();

        const auto binary = binaryPathInBundle (bundlePath);

       #if defined(_WIN32)
        library = reinterpret_cast<void*> (LoadLibraryA (binary.c_str()));
       #else
        library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
       #endif

        if (library == nullptr)
        {
            lastError = "cannot load " + binary + ": " + platformError();
            return false;
        }

        auto entry = reinterpret_cast<EntryFunction> (symbol (entryName));
        auto getFactory = reinterpret_cast<GetFactoryFunction> (symbol ("GetPluginFactory"));

        // The exit symbol is checked here so that unload can rely on finding it. On failure the
        // library is closed with neither the entry nor the exit function called.
        if (entry == nullptr || getFactory == nullptr || symbol (exitName) == nullptr)
        {
            lastError = binary + " lacks the VST3 entry points";
            closeLibrary();
            return false;
        }

       #if defined(_WIN32)
        const auto entered = entry();
       #else
        // Outside Windows the entry function receives the library handle.
        const auto entered = entry (library);
       #endif

        // A failed entry closes the library without calling the exit function.
        if (! entered)
        {
            lastError = std::string (entryName) + " reported failure";
            closeLibrary();
            return false;
        }

        pluginFactory = getFactory();

        if (pluginFactory == nullptr)
        {
            // unload runs the exit function that matches the successful entry. lastError is set
            // afterwards, so this message replaces any message from unload.
            unload();
            lastError = "GetPluginFactory returned no factory";
            return false;
        }

        return true;
    }

    bool Vst3Module::unload()
    {
        if (library == nullptr)
            return true;

        // The factory is released before the exit function runs, while the module's code is still
        // loaded.
        if (pluginFactory != nullptr)
        {
            pluginFactory->release();
            pluginFactory = nullptr;
        }

        bool ok = true;

        if (auto exitModule = reinterpret_cast<ExitFunction> (symbol (exitName)); exitModule != nullptr && ! exitModule())
        {
            lastError = std::string (exitName) + " reported failure";
            ok = false;
        }

        // Closing is attempted even when the exit function failed; a failure in either step makes
        // the result false.
        return closeLibrary() && ok;
    }

    Steinberg::IPluginFactory* Vst3Module::requestFactory() const
    {
        // Calls GetPluginFactory again without touching the stored factory. Returns null when no
        // library is loaded or the symbol is missing.
        auto getFactory = reinterpret_cast<GetFactoryFunction> (symbol ("GetPluginFactory"));
        return getFactory != nullptr ? getFactory() : nullptr;
    }

    void* Vst3Module::symbol (const char* name) const
    {
        if (library == nullptr)
            return nullptr;

       #if defined(_WIN32)
        return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
       #else
        return dlsym (library, name);
       #endif
    }

    // Callers reach this only with a loaded library. library is nulled even when closing fails, so
    // no second close is attempted.
    bool Vst3Module::closeLibrary()
    {
       #if defined(_WIN32)
        const auto closed = FreeLibrary (static_cast<HMODULE> (library)) != 0;
       #else
        const auto closed = dlclose (library) == 0;
       #endif

        library = nullptr;

        if (! closed)
            lastError = "cannot close the library: " + platformError();

        return closed;
    }
}
