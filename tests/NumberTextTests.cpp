#include "processor/NumberText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    struct Reading
    {
        juce::uint64 bits;  // the double's bits: signs of zeros and infinities count
        juce::String rest;  // the text after the number
    };

    Reading readingOf (double number, const juce::String& rest)
    {
        juce::uint64 bits;
        std::memcpy (&bits, &number, sizeof (bits));
        return { bits, rest };
    }

    Reading ourReading (const juce::String& text)
    {
        auto position = text.getCharPointer();
        const auto number = NumberText::readDouble (position);
        return readingOf (number, juce::String (position));
    }

    Reading frameworksReading (const juce::String& text)
    {
        auto position = text.getCharPointer();
        const auto number = juce::CharacterFunctions::readDoubleValue (position);
        return readingOf (number, juce::String (position));
    }

    void expectSame (const Reading& actual, const Reading& expected, const juce::String& text)
    {
        EXPECT_EQ (actual.bits, expected.bits) << text;
        EXPECT_EQ (actual.rest, expected.rest) << text;
    }
}

// Texts that the framework's reader reads without overflow read exactly as it reads them, the
// number and where it ends; among them exponents at the edge of int's range, which the reader
// takes over itself.
TEST (NumberText, ReadsWhatTheFrameworkReadsSafelyAsTheFrameworkDoes)
{
    const char* const texts[] {
        "45", "+90", "-90", "  12.5 dB", "1,5", "abc", "", "-", ".", ".e5", "e5", "1e", "1e+ s", "0.e5",
        "nan", "-NaN", "inf", "-inf", "infinity", "1.5s",
        "1.7976931348623157e308", "1.8e308", "1e309", "-1e310", "0e400", "1e-307", "1e-308", "1e-309",
        "4.9e-324", "-2.5e-330", "12345678901234567890123", "0.0000000000000000000001",
        "1e0000000000000000000002", "1e-0000000000000000000002",
        "1e2147483647", "-1e2147483647", "1e-2147483647",
        "123456789012345678e2147483647", "1234567890123456789e2147483646", "1.5e-2147483647 ms",
    };

    for (const juce::String text : texts)
        expectSame (ourReading (text), frameworksReading (text), text);
}

// Texts whose exponent the framework would overflow on read as the same text with an exponent
// that is merely outside the double's range would: an unbounded exponent.
TEST (NumberText, ReadsAnExponentBeyondIntAsTheFrameworkReadsOneBeyondTheDoubleRange)
{
    struct Case { const char* text; const char* readsAs; const char* rest; };
    const Case cases[] {
        { "1e4294967297",                    "1e400",     "" },
        { "1e2147483648",                    "1e400",     "" },
        { "-1E+99999999999999999999 deg",    "-1e400",    " deg" },
        { "1e-2147483648",                   "1e-400",    "" },
        { "-1e-4294967297",                  "-1e-400",   "" },
        { "12345678901234567890e2147483647", "1e400",     "" },
        { "  +0.5e4294967296s",              "0.5e400",   "s" },
        { "0e4294967297",                    "0e400",     "" },
        { "-0.0e4294967297",                 "-0.0e400",  "" },
        { "1.25e-2147483648",                "1.25e-400", "" },
    };

    for (const auto& c : cases)
    {
        const auto expected = frameworksReading (c.readsAs);
        expectSame (ourReading (c.text), { expected.bits, c.rest }, c.text);
        EXPECT_EQ (NumberText::toFloat (c.text), (float) juce::String (c.readsAs).getDoubleValue()) << c.text;
    }
}
