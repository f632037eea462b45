#pragma once

// State texts built to the sizes that matter, shared by the in-process and host-level state tests
// and benchmarks (which link different libraries, so this header uses the standard library only):
// - damagedStateTexts: texts that a tampered project may hold, each repeating one idea far past the
//   restore's limits, at the sizes that once froze a host, took gigabytes or lost values;
// - costliestStateTexts: for each cost of a restore that grows faster than the text, the costliest
//   text within the limits (16 KiB, depth 16, 1,000 elements, 64 attributes per element, 64
//   different names, 256 references), each restoring angle 90.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace StateTexts
{
    struct Text
    {
        std::string name;
        std::string text;
    };

    // The framework's XML block around a text: magic, little-endian length, the text, a zero byte.
    inline std::string blockOf (const std::string& text)
    {
        std::string block ("VC2!");
        const auto length = (std::uint32_t) text.size();
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back ((char) ((length >> shift) & 0xff));
        block += text;
        block.push_back ('\0');
        return block;
    }

    inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    // The ten parameters at their defaults but for the angle, as the plug-in saves them. Given a
    // length, the values but the angle's are written with trailing zeros to it.
    inline std::string parameterElements (const std::string& angle = "90", std::size_t lengthOfTheOthers = 0)
    {
        const std::pair<const char*, std::string> values[] {
            { "angle", angle }, { "input", "0.0" }, { "mix", "100.0" }, { "output", "0.0" }, { "pitch", "50.0" },
            { "speedBpm", "16.0" }, { "speedFree", "1000.0" }, { "speedSync", "1.0" }, { "verb", "50.0" }, { "vol", "50.0" },
        };

        std::string elements;
        for (auto [id, value] : values)
        {
            if (std::string (id) != "angle" && value.size() < lengthOfTheOthers)
                value.append (lengthOfTheOthers - value.size(), '0');
            elements += std::string ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
        }
        return elements;
    }

    inline std::string repeated (const std::string& piece, std::size_t times)
    {
        std::string result;
        result.reserve (piece.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            result += piece;
        return result;
    }

    // As many pieces as fit between head and tail for a text of about the given bytes.
    inline std::string filled (const std::string& head, const std::string& piece, const std::string& tail, std::size_t bytes)
    {
        const auto room = bytes > head.size() + tail.size() ? bytes - head.size() - tail.size() : 0;
        return head + repeated (piece, room / piece.size()) + tail;
    }

    inline const std::string fourByteCharacter = "\xf0\x9f\x98\x80"; // U+1F600

    inline std::vector<Text> damagedStateTexts()
    {
        std::vector<Text> texts;
        const auto kilobytes = [] (std::size_t k) { return k * 1024; };

        // The root with many base64 attributes, each naming a block as large as the whole text.
        for (std::size_t k : { 64u, 128u, 256u })
        {
            std::string attributes;
            for (int i = 0; attributes.size() < kilobytes (k) - 100; ++i)
                attributes += " base64:b" + std::to_string (i) + "=\"" + std::to_string (kilobytes (k)) + ".\"";
            texts.push_back ({ "base64-blocks-as-large-as-the-text-" + std::to_string (k) + "k",
                               declaration + "<PARAMETERS" + attributes + ">" + parameterElements() + "</PARAMETERS>" });
        }

        // A parameter's element with one attribute repeated many times.
        for (std::size_t k : { 64u, 256u })
            texts.push_back ({ "repeated-attribute-" + std::to_string (k) + "k",
                               filled (declaration + "<PARAMETERS><PARAM id=\"angle\" value=\"90\" ", "a=''", "/></PARAMETERS>", kilobytes (k)) });

        // An attribute value of hexadecimal references whose digits stop at the closing quote.
        for (std::size_t k : { 256u, 1024u })
            texts.push_back ({ "unclosed-hex-references-in-a-value-" + std::to_string (k) + "k",
                               filled (declaration + "<PARAMETERS><PARAM id=\"angle\" value=\"90\" note=\"", "xxxx&#x\"", "/></PARAMETERS>", kilobytes (k)) });

        // Attribute names built from "Aa" and "BB", whose h * 31 + c hashes are equal.
        {
            std::string attributes;
            for (unsigned n = 0; attributes.size() < kilobytes (512) - 100; ++n)
            {
                attributes += ' ';
                for (int bit = 0; bit < 10; ++bit)
                    attributes += ((n >> bit) & 1) != 0 ? "BB" : "Aa";
                attributes += "=''";
            }
            texts.push_back ({ "names-of-equal-hashes-512k",
                               declaration + "<PARAMETERS>" + parameterElements() + "<X" + attributes + "/></PARAMETERS>" });
        }

        // Parameter elements with about 2,900 different attribute names and one repeated name.
        {
            std::string element = "<PARAM id=\"angle\" value=\"90\"";
            for (int i = 0; i < 2900; ++i)
                element += " n" + std::to_string (i) + "=''";
            element += " n0=''/>";
            texts.push_back ({ "thousands-of-names-and-a-repeat-444k",
                               filled (declaration + "<PARAMETERS>", element, "</PARAMETERS>", kilobytes (444)) });
        }

        // A document type whose entity holds a parameter's element with 2,000 repeated attributes,
        // referenced many times.
        {
            const auto entity = "<!DOCTYPE PARAMETERS [<!ENTITY e \"<PARAM id='angle' value='90'" + repeated (" a=''", 2000) + "/>\">]>";
            for (std::size_t references : { 600u, 2000u })
                texts.push_back ({ "document-type-entity-referenced-" + std::to_string (references) + "-times",
                                   declaration + entity + "<PARAMETERS>" + repeated ("&e;", references) + "</PARAMETERS>" });
        }

        // 999 open tags, then "</" and a tail of 4-byte characters.
        texts.push_back ({ "open-tags-then-an-unclosed-closing-tag-36k",
                           filled (declaration + "<PARAMETERS>" + parameterElements() + repeated ("<a>", 999) + "</",
                                   fourByteCharacter, "", kilobytes (36)) });

        // '&' without ';' many times, then 4-byte characters.
        texts.push_back ({ "ampersands-without-semicolons-10k",
                           filled (declaration + "<PARAMETERS>" + parameterElements() + repeated ("&", 5000),
                                   fourByteCharacter, "", kilobytes (10)) });

        // An attribute of 17,000 '>' (saved as "&gt;", four times longer).
        texts.push_back ({ "greater-than-signs-in-a-value-17k",
                           declaration + "<PARAMETERS>" + parameterElements() + "<X note=\"" + repeated (">", 17000) + "\"/></PARAMETERS>" });

        // An entity used 600 times in an attribute value (2 KB, saved as 360 KB).
        texts.push_back ({ "entity-in-a-value-600-times",
                           declaration + "<!DOCTYPE PARAMETERS [<!ENTITY e \"" + repeated ("x", 600) + "\">]><PARAMETERS>"
                               + parameterElements() + "<X note=\"" + repeated ("&e;", 600) + "\"/></PARAMETERS>" });
        return texts;
    }

    // Names with a long common start, new for each seed: every comparison in the framework's sorted
    // string pool runs past the start.
    inline std::string longName (int seed, int index)
    {
        return std::string (120, 'n') + "_" + std::to_string (seed) + "_" + std::to_string (index);
    }

    inline std::vector<Text> costliestStateTexts (int seed = 0)
    {
        std::vector<Text> texts;
        const std::string head = declaration + "<PARAMETERS>" + parameterElements();
        const std::string tail = "</PARAMETERS>";
        constexpr std::size_t roomForTheSave = 15 * 1024; // the save, with its values at their longest, within 16 KiB

        // 60 new names (with the four of the parameters, 64), used as often as the text allows.
        {
            std::string elements;
            for (int i = 0; elements.size() < roomForTheSave - head.size() - tail.size() - 600; ++i)
                elements += "<" + longName (seed, i % 60) + " " + longName (seed, (i + 1) % 60) + "=''/>";
            texts.push_back ({ "sixty-new-long-names", head + elements + tail });
        }

        // A long value that ends in 256 references: each copies the value read so far.
        texts.push_back ({ "references-at-the-end-of-a-long-value",
                           head + "<X note=\"" + repeated ("x", roomForTheSave - head.size() - 256 * 5 - 100)
                               + repeated ("&amp;", 256) + "\"/>" + tail });

        // A closing tag that the text ends in, under 16 levels: each level searches it to the end.
        texts.push_back ({ "unclosed-closing-tag-under-16-levels",
                           head + repeated ("<a>", 15) + "</" + repeated ("a", 16 * 1024 - head.size() - 15 * 3 - 2) });

        // 1,000 elements, most of them at depth 16.
        texts.push_back ({ "thousand-elements-at-depth-16",
                           head + repeated ("<a>", 14) + repeated ("<b/>", 1000 - 11 - 14) + repeated ("</a>", 14) + tail });

        // Elements with 64 attributes each (59 names, five of them twice; with the element's and
        // the parameters' four, 64 names).
        {
            std::string element = "<e";
            for (int i = 0; i < 64; ++i)
                element += " a" + std::to_string (i % 59) + "=''";
            element += "/>";
            texts.push_back ({ "elements-of-64-attributes", filled (head, element, tail, roomForTheSave) });
        }

        // Parameter elements of 64 attributes, one of them repeated: each is rebuilt. Their values
        // are as long as the parameter tree writes, so that the save has no room to make.
        texts.push_back ({ "parameter-elements-of-62-repeats",
                           filled (head, "<PARAM id=\"vol\" value=\"50." + std::string (29, '0') + "\"" + repeated (" a=''", 62) + "/>",
                                   tail, roomForTheSave) });

        // A base64 block as large as the text, which whitespace fills up; the save writes the
        // block as base64, a third longer.
        {
            constexpr std::size_t bytes = 9000;
            texts.push_back ({ "base64-block-as-large-as-the-text",
                               filled (head + "<X base64:b=\"" + std::to_string (bytes) + ".\"/>", " ", tail, bytes) });
        }
        return texts;
    }
}
