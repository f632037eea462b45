/*
 * Converts text between the UTF-16 that VST3 interfaces pass and the UTF-8 the host uses. toUtf8
 * joins surrogate pairs into code points and encodes each one with appendUtf8. toUtf16 decodes
 * code points with nextCodePoint and writes each as one or two units, stopping before the buffer
 * would lose its terminator.
 */
#include "HostStrings.h"

#include <cstdint>

namespace tamsel::host
{
    namespace
    {
        void appendUtf8 (std::string& out, std::uint32_t codePoint)
        {
            // The byte count follows the code point's size: below 0x80 one byte, below 0x800 two,
            // below 0x10000 three, otherwise four. For example U+00E9 gives 0xC0|0x03 = 0xC3, then
            // 0x80|0x29 = 0xA9.
            if (codePoint < 0x80)
            {
                out += static_cast<char> (codePoint);
            }
            else if (codePoint < 0x800)
            {
                out += static_cast<char> (0xC0 | (codePoint >> 6));
                out += static_cast<char> (0x80 | (codePoint & 0x3F));
            }
            else if (codePoint < 0x10000)
            {
                out += static_cast<char> (0xE0 | (codePoint >> 12));
                out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
                out += static_cast<char> (0x80 | (codePoint & 0x3F));
            }
            else
            {
                out += static_cast<char> (0xF0 | (codePoint >> 18));
                out += static_cast<char> (0x80 | ((codePoint >> 12) & 0x3F));
                out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
                out += static_cast<char> (0x80 | (codePoint & 0x3F));
            }
        }

        // Decodes one code point from UTF-8 at text[index], moving index past it; malformed bytes
        // come out as U+FFFD.
        std::uint32_t nextCodePoint (const std::string& text, std::size_t& index)
        {
            const auto lead = static_cast<unsigned char> (text[index++]);

            if (lead < 0x80)
                return lead;

            // The lead byte's high bits give the continuation count: 0xC0 to 0xDF one, 0xE0 to
            // 0xEF two, 0xF0 and above three. 0x80 to 0xBF can only be continuations, so they
            // yield U+FFFD.
            const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
            if (extra < 0)
                return 0xFFFD;

            // 0x3F >> extra keeps the lead's payload bits: 0x1F for two-byte forms, 0x0F for three
            // and 0x07 for four.
            std::uint32_t codePoint = lead & (0x3Fu >> extra);

            for (int i = 0; i < extra; ++i)
            {
                // At the end of the text, or at a byte that is not 10xxxxxx, decoding stops with
                // U+FFFD. index stays on that byte, so it is read next as a lead of its own.
                if (index >= text.size() || (static_cast<unsigned char> (text[index]) & 0xC0) != 0x80)
                    return 0xFFFD;
                codePoint = (codePoint << 6) | (static_cast<unsigned char> (text[index++]) & 0x3Fu);
            }

            return codePoint;
        }
    }

    std::string toUtf8 (const Steinberg::char16* text, std::size_t maxUnits)
    {
        std::string out;

        for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i)
        {
            std::uint32_t unit = static_cast<std::uint16_t> (text[i]);

            // A high surrogate is joined only when its low partner lies inside maxUnits.
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < maxUnits)
            {
                const std::uint32_t low = static_cast<std::uint16_t> (text[i + 1]);
                if (low >= 0xDC00 && low < 0xE000)
                {
                    // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }

            appendUtf8 (out, unit);
        }

        return out;
    }

    void toUtf16 (const std::string& text, Steinberg::char16* destination, std::size_t maxUnits)
    {
        if (maxUnits == 0)
            return;

        std::size_t written = 0;
        std::size_t index = 0;

        while (index < text.size())
        {
            const auto codePoint = nextCodePoint (text, index);
            const std::size_t unitsNeeded = codePoint >= 0x10000 ? 2 : 1;

            // Using >= keeps one unit free for the terminator. A pair that would not fit in full
            // is dropped rather than split.
            if (written + unitsNeeded >= maxUnits)
                break;

            if (codePoint >= 0x10000)
            {
                const auto offset = codePoint - 0x10000;
                destination[written++] = static_cast<Steinberg::char16> (0xD800 + (offset >> 10));
                destination[written++] = static_cast<Steinberg::char16> (0xDC00 + (offset & 0x3FF));
            }
            else
            {
                destination[written++] = static_cast<Steinberg::char16> (codePoint);
            }
        }

        destination[written] = 0;
    }
}
