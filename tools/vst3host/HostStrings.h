#pragma once

#include <pluginterfaces/base/ftypes.h>

#include <string>

namespace tamsel::host
{
    // VST3 passes text as zero-terminated UTF-16 (String128 and the like); the host works in UTF-8.
    std::string toUtf8 (const Steinberg::char16* text, std::size_t maxUnits = 128);

    // Writes text as UTF-16 into a zero-terminated buffer of maxUnits units, cutting it if needed.
    void toUtf16 (const std::string& text, Steinberg::char16* destination, std::size_t maxUnits = 128);

    // A fixed-size char array (PFactoryInfo, PClassInfo) as a string, up to its first zero.
    template <std::size_t size>
    std::string fromFixedChars (const char (&chars)[size])
    {
        std::size_t length = 0;
        while (length < size && chars[length] != 0)
            ++length;
        return std::string (chars, length);
    }
}
