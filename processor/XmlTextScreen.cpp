#include "processor/XmlTextScreen.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace XmlTextScreen
{
namespace
{
    using Work = std::int64_t;

    // Stands for work past any budget, also work that has no bound.
    constexpr Work unboundedWork = Work { 1 } << 60;

    Work plus (Work a, Work b) noexcept { return std::min (a + b, unboundedWork); }
    Work times (Work a, Work b) noexcept { return a == 0 || b <= unboundedWork / a ? std::min (a * b, unboundedWork) : unboundedWork; }

    // The text's characters as the reader walks them, by index. Past the end every character reads
    // as the terminating zero, as the reader's does: the text is stored with enough zeros after it
    // for every look ahead here (the longest, "<!DOCTYPE" or a character reference's digits, is 16).
    class Text
    {
    public:
        explicit Text (const juce::String& text)
        {
            for (auto reader = text.getCharPointer(); ! reader.isEmpty();)
                characters.push_back (reader.getAndAdvance());
            size = (Work) characters.size();
            characters.resize (characters.size() + lookAhead, 0);
        }

        juce::juce_wchar operator[] (Work i) const noexcept
        {
            jassert (i >= 0 && i < size + lookAhead);
            return characters[(size_t) i];
        }

        juce::CharPointer_UTF32 at (Work i) const noexcept { return juce::CharPointer_UTF32 (characters.data() + std::min (i, size)); }

        bool startsWith (Work i, const char* ascii) const noexcept
        {
            for (; *ascii != 0; ++i, ++ascii)
                if ((*this)[i] != (juce::juce_wchar) *ascii)
                    return false;
            return true;
        }

        // Where the next occurrence of ascii at or after from starts, or -1.
        Work find (Work from, const char* ascii) const noexcept
        {
            for (auto i = from; i < size; ++i)
                if ((*this)[i] == (juce::juce_wchar) *ascii && startsWith (i, ascii))
                    return i;
            return -1;
        }

        Work size = 0;

    private:
        static constexpr Work lookAhead = 16;
        std::vector<juce::juce_wchar> characters;
    };

    bool isWhitespace (juce::juce_wchar c) noexcept { return juce::CharacterFunctions::isWhitespace (c); }

    // The characters of tag and attribute names, as the reader decides them.
    bool isNameCharacter (juce::juce_wchar c) noexcept
    {
        if ((juce::uint32) c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        return juce::CharacterFunctions::isLetterOrDigit (c);
    }

    // "&amp;", "&quot;", "&apos;", "&lt;" or "&gt;" in any capitals, compared as the reader compares.
    bool isPredefinedEntity (const Text& text, Work ampersand) noexcept
    {
        // No other ASCII character compares equal to the names' first letters.
        if (const auto first = text[ampersand + 1]; first < 128 && std::strchr ("aAqQlLgG", (int) first) == nullptr)
            return false;

        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (text.at (ampersand + 1).compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0)
                return true;
        return false;
    }

    // An ampersand that the reader takes for a named entity reference: it looks for the name's
    // closing ';' in the rest of the text and resolves the name through the document type.
    bool isNamedReference (const Text& text, Work i) noexcept
    {
        return text[i] == '&' && text[i + 1] != '#' && ! isPredefinedEntity (text, i);
    }

    // Element openings: every '<' that no '/' follows. The reader nests no deeper than that.
    bool isOpening (const Text& text, Work i) noexcept { return text[i] == '<' && text[i + 1] != '/'; }

    // A processing instruction after the XML declaration (the first thing after leading whitespace).
    bool hasProcessingInstructionAfterTheDeclaration (const Text& text) noexcept
    {
        Work start = 0;
        while (isWhitespace (text[start]))
            ++start;

        if (text.startsWith (start, "<?"))
        {
            const auto declarationEnd = text.find (start, "?>");
            if (declarationEnd < 0)
                return false;
            start = declarationEnd + 2;
        }
        return text.find (start, "<?") >= 0;
    }

    // The document type declaration as the reader takes it: after whitespace, comments and
    // processing instructions at the start, "<!DOCTYPE" up to the '>' that balances its '<'s.
    struct DocumentType
    {
        bool present = false;
        Work length = 0;      // of the declaration's text, trimmed, as the reader keeps it
        Work end = 0;         // the first character after it
        bool refersToEntities = false; // holds an entity or parameter-entity reference
    };

    DocumentType findDocumentType (const Text& text)
    {
        Work i = 0;
        for (;;)
        {
            while (isWhitespace (text[i]))
                ++i;

            // An unclosed comment or instruction here leaves the reader nothing to read after it.
            if (text.startsWith (i, "<!--"))
            {
                const auto close = text.find (i + 4, "-->");
                if (close < 0)
                    return {};
                i = close + 3;
            }
            else if (text.startsWith (i, "<?"))
            {
                const auto close = text.find (i + 2, "?>");
                if (close < 0)
                    return {};
                i = close + 2;
            }
            else
            {
                break;
            }
        }

        if (! text.startsWith (i, "<!DOCTYPE"))
            return {};

        DocumentType type;
        auto begin = i + 9, end = begin;
        for (int depth = 1; depth > 0; ++end)
        {
            const auto c = text[end];
            if (c == 0)
                return {}; // unclosed: the reader gives up on the whole text
            if (c == '<')
                ++depth;
            else if (c == '>')
                --depth;
            type.refersToEntities = type.refersToEntities || c == '&' || c == '%';
        }

        type.present = true;
        type.end = end;
        auto last = end - 1; // the closing '>' is not part of the text
        while (begin < last && isWhitespace (text[begin]))
            ++begin;
        while (last > begin && isWhitespace (text[last - 1]))
            --last;
        type.length = last - begin;
        return type;
    }

    // A named reference makes the reader search on for its ';', copy the name and go on after the
    // ';': of the references before a ';', the first one that the reader reads takes it past the
    // others. A name that starts with '<' (and names no declared entity) is read again as
    // elements, where each reference searches to the name's end and an unclosed tag or comment is
    // searched for at every level of the nesting that the name opens. After the last ';' no
    // reference finds one, and each that the reader reads searches to the end of the text.
    Work namedReferenceWork (const Text& text)
    {
        Work work = 0, pieceStart = 0, references = 0, openings = 0, searchesToTheEnd = 0;
        bool nameReadAgain = false;
        for (Work i = 0; i < text.size; ++i)
        {
            if (text[i] == ';')
            {
                if (references > 0)
                    work = plus (work, times (i + 1 - pieceStart, nameReadAgain ? 1 + openings + references : 1));

                pieceStart = i + 1;
                references = openings = searchesToTheEnd = 0;
                nameReadAgain = false;
            }
            else if (isNamedReference (text, i))
            {
                ++references;
                searchesToTheEnd = plus (searchesToTheEnd, text.size - i);
                nameReadAgain = nameReadAgain || text[i + 1] == '<';
            }
            else if (isOpening (text, i))
            {
                ++openings;
            }
        }
        return plus (work, searchesToTheEnd);
    }

    // A closing tag without a '>' after it, or a comment without an end, is searched for to the end
    // of the text again at every level of nesting that the reader returns through.
    Work unclosedSearchWork (const Text& text, Work openings, Work lastGreaterThan, Work lastCommentEnd)
    {
        for (Work i = 0; i < text.size; ++i)
        {
            const bool unclosedTag = text[i] == '<' && text[i + 1] == '/' && i > lastGreaterThan;
            const bool unclosedComment = text[i] == '<' && text.startsWith (i, "<!--") && lastCommentEnd < i + 4;
            if (unclosedTag || unclosedComment)
                return times (openings, text.size - i);
        }
        return 0;
    }

    // What a character reference adds to a value: the character's bytes once its ';' closes it
    // within the digits the reader takes (up to eight hex or twelve decimal ones), else up to four.
    // Sets end to its last character that the reader surely takes.
    Work characterReferenceBytes (const Text& text, Work ampersand, Work& end)
    {
        const bool hex = text[ampersand + 2] == 'x' || text[ampersand + 2] == 'X';
        const int maximumDigits = hex ? 8 : 12;
        end = ampersand + (hex ? 3 : 2);

        std::int64_t code = 0;
        for (int digits = 0; digits < maximumDigits; ++digits, ++end)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (text[end])
                                   : (text[end] >= '0' && text[end] <= '9' ? (int) (text[end] - '0') : -1);
            if (digit < 0)
                break;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (text[end] != ';')
        {
            --end;
            return 4;
        }

        const auto character = (juce::juce_wchar) code;
        return character == 0 ? 0 : (Work) juce::CharPointer_UTF8::getBytesRequiredFor (character);
    }

    // The reader builds a quoted attribute value by appending to a string that it copies whole on
    // every append, and it appends at every reference: the work is the bytes of the value read so
    // far, at each reference in it. The value starts after its opening quote, the last quote
    // character before the reference (either kind: the other kind may stand inside the value).
    // A named reference jumps to its ';', over quotes too, and adds its name as it stands or a
    // declared entity's text (bytesPerDeclaredEntity at most): with any named reference, a value
    // may start at the first quote and every character counts with its own bytes.
    Work attributeValueWork (const Text& text, Work from, bool namedReferences, Work bytesPerDeclaredEntity)
    {
        constexpr Work bytesPerStep = 32; // measuring and copying bytes is fast

        Work work = 0, bytesRead = 0;
        Work firstQuote = -1, lastDoubleQuote = -1, lastSingleQuote = -1; // as bytesRead
        for (auto i = from; i < text.size; ++i)
        {
            const auto c = text[i];
            if (c == '"' || c == '\'')
            {
                (c == '"' ? lastDoubleQuote : lastSingleQuote) = bytesRead;
                if (firstQuote < 0)
                    firstQuote = bytesRead;
            }

            if (c == '&' && firstQuote >= 0)
            {
                const auto valueStart = namedReferences ? firstQuote
                                      : lastDoubleQuote < 0 ? lastSingleQuote
                                      : lastSingleQuote < 0 ? lastDoubleQuote
                                      : std::min (lastDoubleQuote, lastSingleQuote);
                work = plus (work, 2 * (bytesRead - valueStart) / bytesPerStep);
            }

            if (namedReferences)
            {
                bytesRead += (Work) juce::CharPointer_UTF8::getBytesRequiredFor (c);
                if (isNamedReference (text, i))
                    bytesRead = plus (bytesRead, bytesPerDeclaredEntity);
            }
            else if (c == '&' && isPredefinedEntity (text, i))
            {
                while (text[i] != ';')
                    ++i;
                bytesRead += 1;
            }
            else if (c == '&' && text[i + 1] == '#')
            {
                Work end = i;
                bytesRead += characterReferenceBytes (text, i, end);
                i = end;
            }
            else
            {
                bytesRead += (Work) juce::CharPointer_UTF8::getBytesRequiredFor (c);
            }
        }
        return work;
    }

    // A document type is tokenised when the first entity is looked up, and every lookup goes
    // through all of its tokens; a declared entity's text that starts with '<' is read again as
    // elements at every reference. An entity that refers to another (or a parameter entity) sends
    // the reader through loops and recursions that have no bound.
    Work documentTypeWork (const DocumentType& type, Work references, Work openings)
    {
        if (! type.present || references == 0)
            return 0;
        if (type.refersToEntities)
            return unboundedWork;

        constexpr Work stepsPerLookup = 8;     // for each character: tokens are compared, copied, trimmed, unquoted
        constexpr Work charactersPerLookup = 64; // and a few strings are made whatever the length
        return times (times (references, type.length + charactersPerLookup), stepsPerLookup + openings);
    }

    // A name as a stretch of the text, hashed and compared by its characters.
    struct Name
    {
        Work begin, end;
    };

    struct NameHash
    {
        size_t operator() (const Name& name) const noexcept
        {
            size_t hash = 0;
            for (auto i = name.begin; i < name.end; ++i)
                hash = hash * 31 + (size_t) (*text)[i];
            return hash;
        }
        const Text* text;
    };

    struct NameEquality
    {
        bool operator() (const Name& a, const Name& b) const noexcept
        {
            if (a.end - a.begin != b.end - b.begin)
                return false;
            for (Work i = 0; i < a.end - a.begin; ++i)
                if ((*text)[a.begin + i] != (*text)[b.begin + i])
                    return false;
            return true;
        }
        const Text* text;
    };

    // Every new tag or attribute name goes into the framework's string pool, a sorted array, by
    // insertion, and the restore looks for repeated attributes of a parameter's element name by
    // name: both grow with the square of the number of different names. A name is taken from
    // where the reader takes it, right after a '<' or right before an '=' (a base64 attribute adds
    // a second one); where the reader could skip whitespace or a comment to reach it, it counts
    // as a new one.
    Work nameWork (const Text& text)
    {
        std::unordered_set<Name, NameHash, NameEquality> names (64, NameHash { &text }, NameEquality { &text });
        Work unknownNames = 0;

        const auto addName = [&text, &names] (Work begin, Work end)
        {
            names.insert ({ begin, end });
            if (text.startsWith (begin, "base64:") && end - begin >= 7)
                names.insert ({ begin + 7, end });
        };

        for (Work i = 0; i < text.size; ++i)
        {
            if (text[i] == '<')
            {
                if (isNameCharacter (text[i + 1]))
                {
                    auto end = i + 1;
                    while (isNameCharacter (text[end]))
                        ++end;
                    addName (i + 1, end);
                }
                else if (isWhitespace (text[i + 1]) || text[i + 1] == '<')
                {
                    unknownNames += 2;
                }
            }
            else if (text[i] == '=')
            {
                auto end = i;
                while (end > 0 && isWhitespace (text[end - 1]))
                    --end;
                auto begin = end;
                while (begin > 0 && isNameCharacter (text[begin - 1]))
                    --begin;

                if (begin < end)
                    addName (begin, end);
                else
                    unknownNames += 2;
            }
        }

        const auto differentNames = (Work) names.size() + unknownNames;
        return times (differentNames, differentNames);
    }

    // A hexadecimal character reference whose digits stop at the end of the text, or of a name
    // that the reader reads again.
    bool readsPastTheEnd (const Text& text) noexcept
    {
        // A name read again as elements ends before its ';' (see namedReferenceWork).
        bool insideNameReadAgain = false;

        for (Work i = 0; i < text.size; ++i)
        {
            if (text[i] == ';')
                insideNameReadAgain = false;
            else if (text[i] == '&' && text[i + 1] == '<')
                insideNameReadAgain = true;
            else if (text.startsWith (i, "&#x") || text.startsWith (i, "&#X"))
            {
                // The reader takes hex digits up to the ';', stopping at the ninth or at any other
                // character, and then steps over the character it stopped at.
                auto end = i + 3;
                for (int digits = 0; text[end] != ';'; ++end)
                    if (juce::CharacterFunctions::getHexDigitValue (text[end]) < 0 || ++digits > 8)
                        break;

                if (end == text.size || (text[end] == ';' && insideNameReadAgain))
                    return true;
            }
        }
        return false;
    }

    // What the estimates need to know of the whole text, gathered in one pass.
    struct Census
    {
        Work openings = 0;
        Work namedReferences = 0, namedReferencesAfterDocumentType = 0;
        Work lastGreaterThan = -1, lastCommentEnd = -1;
    };

    Census takeCensus (const Text& text, const DocumentType& type)
    {
        Census census;
        for (Work i = 0; i < text.size; ++i)
        {
            const auto c = text[i];
            if (isOpening (text, i))
                ++census.openings;
            else if (c == '>')
                census.lastGreaterThan = i;
            else if (c == '-' && text.startsWith (i, "-->"))
                census.lastCommentEnd = i;
            else if (isNamedReference (text, i))
            {
                ++census.namedReferences;
                if (i >= type.end)
                    ++census.namedReferencesAfterDocumentType;
            }
        }
        return census;
    }

    // An upper bound on the work beyond one pass: the sum of the classes' bounds, capped.
    Work workBeyondOnePass (const Text& text, const Census& census, const DocumentType& type)
    {
        const auto typeWork = documentTypeWork (type, census.namedReferencesAfterDocumentType, census.openings);
        if (typeWork >= unboundedWork)
            return unboundedWork;

        Work work = typeWork;
        work = plus (work, namedReferenceWork (text));
        work = plus (work, unclosedSearchWork (text, census.openings, census.lastGreaterThan, census.lastCommentEnd));
        work = plus (work, attributeValueWork (text, type.end, census.namedReferences > 0, type.present ? 4 * type.length : 0));
        work = plus (work, nameWork (text));
        return work;
    }
}

bool isBeyondTheReader (const juce::String& text)
{
    const Text characters (text);
    if (hasProcessingInstructionAfterTheDeclaration (characters) || readsPastTheEnd (characters))
        return true;

    const auto type = findDocumentType (characters);
    const auto census = takeCensus (characters, type);
    return census.openings > maximumOpenings
        || workBeyondOnePass (characters, census, type) > workBudget;
}
}
