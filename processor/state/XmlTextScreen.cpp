#include "processor/state/XmlTextScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// What the limits bound. Within the shape the reader reads each character a fixed number of times
// but in three places, and the value tree, the writer and the restore add three costs that grow
// faster than the text. S is the text's size; each bound is a product of the limits in the header:
// - Every tag and attribute name is looked up in the framework's global string pool, a sorted
//   array: a binary search, then an insertion that moves the array for a new name. The pool keeps
//   names for 30 s, so a text adds at most maximumDifferentNames to what the next texts move.
// - An attribute value is a string that is copied whole on every append, and the reader appends
//   at every reference: at most maximumReferences copies of at most S bytes.
// - A closing tag that the text ends in is searched to its end once for each open level: at most
//   maximumDepth searches over its name.
// - The value tree tells every element's subtree of each new parent as it builds the tree, and
//   again as it takes it down: at most maximumElements × maximumDepth calls each time.
// - Writing a tree's attributes as XML, and the restore's rebuild of a parameter's element with a
//   repeated attribute, look every attribute up among the element's: at most
//   maximumAttributesPerElement steps per attribute.
// - The value tree allocates each base64 block: together at most S bytes.
// The scan itself is one pass: a name costs at most seven comparisons with names found before it
// (a binary search among at most 64), and each new name's insertion moves at most 64.
namespace XmlTextScreen
{
namespace
{
    using Character = juce::juce_wchar;

    bool isWhitespace (Character c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool isNameCharacter (Character c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Zero is not one: a text ends at its first zero.
    bool isScalarValue (std::int64_t c) noexcept
    {
        return c > 0 && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
    }

    // What a step of the scan found: the text goes on in the shape, ends where it still has the
    // shape, or leaves the shape (or a limit).
    enum class Step { goOn, textEnds, outside };

    class Scan
    {
    public:
        Scan (const std::vector<Character>& textToScan, int bytes)
            : text (textToScan), textBytes (bytes)
        {
            names.reserve ((size_t) maximumDifferentNames);
        }

        bool isWithinLimits()
        {
            if (textBytes > maximumTextBytes)
                return false;

            skipWhitespace();
            if (startsWith (position, "<?"))
            {
                if (const auto step = declaration(); step != Step::goOn)
                    return step == Step::textEnds;
                skipWhitespace();
            }

            if (atEnd())
                return true;
            if (at() != '<')
                return false;

            if (const auto step = rootElement(); step != Step::goOn)
                return step == Step::textEnds;

            skipWhitespace();
            return atEnd();
        }

    private:
        Character at (size_t offset = 0) const noexcept
        {
            return position + offset < text.size() ? text[position + offset] : 0;
        }

        bool atEnd() const noexcept { return position >= text.size(); }

        bool startsWith (size_t from, const char* ascii) const noexcept
        {
            for (; *ascii != 0; ++from, ++ascii)
                if (from >= text.size() || text[from] != (Character) *ascii)
                    return false;
            return true;
        }

        // The character c next, or the text's end.
        Step expect (Character c) noexcept
        {
            if (atEnd())
                return Step::textEnds;
            if (at() != c)
                return Step::outside;
            ++position;
            return Step::goOn;
        }

        bool skipWhitespace() noexcept
        {
            const auto start = position;
            while (! atEnd() && isWhitespace (at()))
                ++position;
            return position > start;
        }

        // "<?xml", whitespace or '?', and everything up to the first "?>".
        Step declaration() noexcept
        {
            for (const char* expected = "<?xml"; *expected != 0; ++expected)
                if (const auto step = expect ((Character) *expected); step != Step::goOn)
                    return step;

            if (! atEnd() && ! isWhitespace (at()) && at() != '?')
                return Step::outside;

            for (; ! atEnd(); ++position)
            {
                if (! isScalarValue (at()))
                    return Step::outside;
                if (at() == '?' && at (1) == '>')
                {
                    position += 2;
                    return Step::goOn;
                }
            }
            return Step::textEnds;
        }

        // The root element and everything inside it, level by level.
        Step rootElement()
        {
            int depth = 0;
            do
            {
                if (atEnd())
                    return Step::textEnds;

                auto step = Step::goOn;
                if (at() == '<' && at (1) == '/' && depth > 0)
                {
                    step = closingTag();
                    --depth;
                }
                else if (at() == '<')
                {
                    bool opensContent = false;
                    step = startTag (depth + 1, opensContent);
                    if (opensContent)
                        ++depth;
                }
                else if (at() == '&')
                {
                    Character ignored = 0;
                    step = reference (ignored);
                }
                else if (isScalarValue (at()))
                {
                    ++position; // text
                }
                else
                {
                    return Step::outside;
                }

                if (step != Step::goOn)
                    return step;
            }
            while (depth > 0);

            return Step::goOn;
        }

        // '<', the name, the attributes, and "/>" or '>'. Sets opensContent for '>'.
        Step startTag (int level, bool& opensContent)
        {
            ++position;
            if (++elements > maximumElements || level > maximumDepth)
                return Step::outside;

            const auto nameStart = position;
            while (! atEnd() && isNameCharacter (at()))
                ++position;
            if (atEnd())
                return Step::textEnds;
            if (position == nameStart || ! addName (nameStart, position))
                return Step::outside;

            for (int attributes = 0;;)
            {
                const bool spaced = skipWhitespace();
                if (atEnd())
                    return Step::textEnds;

                if (at() == '>')
                {
                    ++position;
                    opensContent = true;
                    return Step::goOn;
                }

                if (at() == '/')
                {
                    ++position;
                    return expect ('>');
                }

                if (! spaced || ! isNameCharacter (at()) || ++attributes > maximumAttributesPerElement)
                    return Step::outside;

                if (const auto step = attribute(); step != Step::goOn)
                    return step;
            }
        }

        // name = "value" (or 'value'). A base64 attribute also names its property without the
        // prefix, and its block's size is read as the framework reads it: with the C library's
        // atoi, from the value up to its first '.'; without a '.' it stays text.
        Step attribute()
        {
            const auto nameStart = position;
            while (! atEnd() && isNameCharacter (at()))
                ++position;
            const auto nameEnd = position;

            constexpr size_t prefixLength = 7;
            const bool isBlock = startsWith (nameStart, "base64:");
            if (! addName (nameStart, nameEnd) || (isBlock && nameEnd - nameStart > prefixLength && ! addName (nameStart + prefixLength, nameEnd)))
                return Step::outside;

            skipWhitespace();
            if (const auto step = expect ('='); step != Step::goOn)
                return step;

            skipWhitespace();
            if (atEnd())
                return Step::textEnds;
            const auto quote = at();
            if (quote != '"' && quote != '\'')
                return Step::outside;
            ++position;

            std::string blockSizeText; // UTF-8, as the framework hands it to atoi
            bool blockSizeEnded = false;
            for (;;)
            {
                if (atEnd())
                    return Step::textEnds;

                auto c = at();
                if (c == quote)
                {
                    ++position;
                    break;
                }

                if (c == '<' || ! isScalarValue (c))
                    return Step::outside;

                if (c == '&')
                {
                    if (const auto step = reference (c); step != Step::goOn)
                        return step;
                }
                else
                {
                    ++position;
                }

                if (isBlock && ! blockSizeEnded)
                {
                    if (c == '.')
                        blockSizeEnded = true;
                    else
                        appendUtf8 (blockSizeText, c);
                }
            }

            return isBlock && blockSizeEnded && ! addBlock (std::atoi (blockSizeText.c_str()))
                       ? Step::outside
                       : Step::goOn;
        }

        // "</", the name, optional whitespace, '>'.
        Step closingTag() noexcept
        {
            position += 2;
            while (! atEnd() && isNameCharacter (at()))
                ++position;
            skipWhitespace();
            return expect ('>');
        }

        // A predefined or character reference, whole: one cut short is outside the shape, as the
        // reader may read past the text's end to close it. Sets the character it stands for.
        Step reference (Character& character)
        {
            if (++references > maximumReferences)
                return Step::outside;

            static constexpr struct { const char* name; char character; } predefined[] {
                { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' }
            };
            for (const auto& entity : predefined)
            {
                if (startsWith (position + 1, entity.name))
                {
                    position += 1 + std::strlen (entity.name);
                    character = entity.character;
                    return Step::goOn;
                }
            }

            if (at (1) != '#')
                return Step::outside;

            const bool hex = at (2) == 'x';
            const int maximumDigits = hex ? 8 : 12;
            auto end = position + (hex ? 3 : 2);
            std::int64_t code = 0;
            int digits = 0;
            for (; digits < maximumDigits && end < text.size(); ++digits, ++end)
            {
                const auto c = text[end];
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                       : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);
                if (digit < 0)
                    break;
                code = code * (hex ? 16 : 10) + digit;
            }

            if (digits == 0 || end >= text.size() || text[end] != ';' || ! isScalarValue (code))
                return Step::outside;

            position = end + 1;
            character = (Character) code;
            return Step::goOn;
        }

        // A name as a stretch of the text, kept in a sorted list of at most maximumDifferentNames:
        // a binary search for each name read, an insertion for each new one.
        struct Name
        {
            size_t begin, end;
        };

        bool addName (size_t begin, size_t end)
        {
            const auto less = [this] (const Name& a, const Name& b)
            {
                return std::lexicographical_compare (text.begin() + (std::ptrdiff_t) a.begin, text.begin() + (std::ptrdiff_t) a.end,
                                                     text.begin() + (std::ptrdiff_t) b.begin, text.begin() + (std::ptrdiff_t) b.end);
            };

            const Name name { begin, end };
            const auto where = std::lower_bound (names.begin(), names.end(), name, less);
            if (where != names.end() && ! less (name, *where))
                return true;

            if ((int) names.size() >= maximumDifferentNames)
                return false;

            names.insert (where, name);
            return true;
        }

        bool addBlock (int size) noexcept
        {
            if (size < 0)
                return false; // would ask for all of memory

            blockBytes += size;
            return blockBytes <= textBytes;
        }

        static void appendUtf8 (std::string& destination, Character c)
        {
            char bytes[4];
            const auto count = juce::CharPointer_UTF8 (bytes).getBytesRequiredFor (c);
            juce::CharPointer_UTF8 (bytes).write (c);
            destination.append (bytes, count);
        }

        const std::vector<Character>& text;
        const int textBytes;
        size_t position = 0;
        int elements = 0, references = 0;
        std::int64_t blockBytes = 0;
        std::vector<Name> names;
    };
}

bool isWithinLimits (const std::vector<juce::juce_wchar>& characters, int textBytes)
{
    return Scan (characters, textBytes).isWithinLimits();
}
}
