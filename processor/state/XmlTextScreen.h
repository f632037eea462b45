#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Which state texts the restore hands to the framework's XML reader (juce::parseXML): only texts
// of the shape that the framework's XML writer produces, within a few fixed limits. Everything
// else is ignored as damaged, as a text that is not XML at all is.
//
// The shape: an optional XML declaration ("<?xml" up to the first "?>"), then one element with its
// attributes (each after whitespace, in single or double quotes), child elements, text and
// whitespace (space, tab, CR, LF). References are the five predefined ones (&amp; &lt; &gt; &quot;
// &apos;) and character references (&#65; &#x41;) closed by ';' within the reader's digits (12
// decimal, 8 hexadecimal) that stand for a Unicode scalar value other than zero. Names are ASCII
// letters, digits and "_-:.". There are no document types, entities, comments, CDATA sections or
// further processing instructions. Characters are Unicode scalar values. A text that stops
// anywhere, but inside a reference, still has the shape: a state cut off before its end is read
// as the reader reads it.
//
// Within the shape, the limits bound every cost of the reader, the value tree and the restore
// that grows faster than the text (each limit's cost is in the closing comment of the .cpp file).
// A state that this plug-in saves is about 400 bytes: 11 elements, depth 2, two attributes each,
// four different names, no references.
namespace XmlTextScreen
{
    constexpr int maximumTextBytes = 16 * 1024;
    constexpr int maximumDepth = 16;
    constexpr int maximumElements = 1000;
    constexpr int maximumAttributesPerElement = 64;
    constexpr int maximumDifferentNames = 64;
    constexpr int maximumReferences = 256;

    // Whether a text, given as its characters and the number of bytes of its UTF-8 form, has the
    // shape and stays within the limits. Attributes whose name starts with "base64:" are read by
    // the framework's value tree as a block of the size before the value's first '.': the sizes of
    // all of them together must be at most the text's bytes. One pass over the text.
    bool isWithinLimits (const std::vector<juce::juce_wchar>& characters, int textBytes);
}
