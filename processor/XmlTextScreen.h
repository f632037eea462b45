#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Which texts the framework's XML reader (juce::parseXML) cannot be handed safely. The state
// restore ignores such a text as damaged, as it ignores one that is not XML at all. A saved state
// never comes near any of these limits; a damaged or tampered one can:
// - nesting deeper than the stack holds a recursive parse of;
// - a processing instruction after the XML declaration (one inside an element that text follows
//   sends the reader into an endless loop);
// - a hexadecimal character reference that the reader follows past the end of its text;
// - a text on which the reader's work, or the restore's, grows much faster than the text (see
//   workBeyondOnePass).
namespace XmlTextScreen
{
    // Whether the restore must keep this text from the reader.
    bool isBeyondTheReader (const juce::String& text);

    // Whether the reader would read past the end of the text, or of a piece of it that it reads
    // again on its own: a hexadecimal character reference ("&#x" and up to eight hex digits) that
    // runs into that end. The reader steps over the end when the reference's digits stop there.
    bool readsPastTheEnd (const juce::String& text);

    // An upper bound on the work that the text makes for the reader, and for the restore's handling
    // of what it read, beyond reading it through once: in steps of about one character visited
    // (half a nanosecond or so). Capped at unboundedWork, which also stands for work that has no
    // bound (entities in a document type that refer to entities).
    std::int64_t workBeyondOnePass (const juce::String& text);

    // The most element openings (a '<' that no '/' follows) that the reader is handed: it, the
    // value tree and the element's destructor recurse once per level. A saved state has twelve.
    constexpr int maximumOpenings = 1000;

    constexpr std::int64_t unboundedWork = std::int64_t { 1 } << 60;

    // The most work beyond one pass that the restore hands the reader: a few milliseconds.
    constexpr std::int64_t workBudget = std::int64_t { 1 } << 23;
}
