#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Which texts the framework's XML reader (juce::parseXML) cannot be handed safely. The state
// restore ignores such a text as damaged, as it ignores one that is not XML at all. A saved state
// never comes near any of these limits; a damaged or tampered one can:
// - nesting deeper than the stack holds a recursive parse of;
// - a processing instruction after the XML declaration (one inside an element that text follows
//   sends the reader into an endless loop);
// - a hexadecimal character reference ("&#x" and up to eight hex digits) that runs into the end
//   of the text, or of a piece of it that the reader reads again on its own: the reader steps
//   over the end when the reference's digits stop there;
// - a text on which the reader's work, or the restore's, grows much faster than the text, past
//   workBudget, or without bound (entities in a document type that refer to entities).
namespace XmlTextScreen
{
    // Whether the restore must keep this text from the reader.
    bool isBeyondTheReader (const juce::String& text);

    // The most element openings (a '<' that no '/' follows) that the reader is handed: it, the
    // value tree and the element's destructor recurse once per level. A saved state has twelve.
    constexpr int maximumOpenings = 1000;

    // The most work that the restore lets a text make for the reader, and for its own handling of
    // what the reader made, beyond reading it through once: in steps of about one character
    // visited (half a nanosecond or so), a few milliseconds.
    constexpr std::int64_t workBudget = std::int64_t { 1 } << 23;
}
