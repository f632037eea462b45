#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

// Reading a number from text, as the framework's juce::CharacterFunctions::readDoubleValue reads
// it (also behind String::getFloatValue and a text var's conversion to a number), without the
// integer overflow that it runs into on an exponent with many digits.
//
// The framework keeps the exponent in an int, together with counts of the digits it adds to a
// positive exponent (integer digits past the 18th significant one) or, in the MinGW build,
// subtracts from a negative one (fraction digits). An exponent that leaves int's range with
// those is signed overflow, and the number that comes out ("1e4294967297" gives 10) has nothing
// to do with the text. Such a text is read here as the framework would read it with an unbounded
// exponent; every other text goes to the framework's own reader, for a bit-identical result.
namespace NumberText
{
    // For a text whose exponent the framework's reader would overflow on: the number it stands
    // for, with text advanced past it. For every other text: nothing, with text left as it was.
    //
    // All the digits on the exponent's side are counted, a little more than the framework adds
    // or subtracts; any exponent caught that way lies so far outside the double's range (for
    // texts shorter than 2^31 - 310 characters) that the framework, where it does not overflow,
    // comes to the same infinity or zero.
    template <typename CharPointer>
    std::optional<double> readWhereTheFrameworkWouldOverflow (CharPointer& text) noexcept
    {
        auto scan = text.findEndOfWhitespace();
        const bool negative = *scan == '-';
        if (*scan == '-' || *scan == '+')
            ++scan;

        juce::int64 integerDigits = 0, fractionDigits = 0;
        bool pointFound = false, nonZeroDigitFound = false;
        for (;; ++scan)
        {
            if (scan.isDigit())
            {
                ++(pointFound ? fractionDigits : integerDigits);
                nonZeroDigitFound = nonZeroDigitFound || *scan != '0';
            }
            else if (! pointFound && *scan == '.')
            {
                pointFound = true;
            }
            else
            {
                break;
            }
        }

        if (integerDigits + fractionDigits == 0 || (*scan != 'e' && *scan != 'E'))
            return {};

        ++scan;
        const bool negativeExponent = *scan == '-';
        if (*scan == '-' || *scan == '+')
            ++scan;

        constexpr juce::int64 farBeyondInt = (juce::int64) 1 << 40;
        juce::int64 exponent = 0;
        for (; scan.isDigit(); ++scan)
            exponent = juce::jmin (exponent * 10 + (juce::int64) (*scan - '0'), farBeyondInt);

        const auto digitsOnExponentSide = negativeExponent ? fractionDigits : integerDigits;
        if (exponent + digitsOnExponentSide <= std::numeric_limits<int>::max())
            return {};

        text = scan;

       #if JUCE_MINGW
        // This build's reader scales the mantissa's own value, so an all-zero one stays zero.
        const bool infinite = ! negativeExponent && nonZeroDigitFound;
       #else
        const bool infinite = ! negativeExponent;
       #endif
        const auto magnitude = infinite ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    // The number at the start of text, advancing text past it as the framework's reader does.
    template <typename CharPointer>
    double readDouble (CharPointer& text) noexcept
    {
        if (const auto number = readWhereTheFrameworkWouldOverflow (text))
            return *number;

        return juce::CharacterFunctions::readDoubleValue (text);
    }

    // As String::getFloatValue.
    inline float toFloat (const juce::String& text) noexcept
    {
        auto position = text.getCharPointer();
        return (float) readDouble (position);
    }
}
