#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Reads the framework's XML block (magic, length, text) as AudioProcessor::getXmlFromBinary does,
// with two differences: the text is decoded once into well-formed UTF-8 before it is parsed (the
// framework's number parsing and its XML writer read a malformed byte differently, so a value
// could otherwise be restored as one number and saved as another), and a text that the
// framework's XML reader cannot be handed (XmlTextScreen) is ignored, as is a document that the
// framework's value tree could not be made of safely: one nested so deeply that it would take more
// than a few milliseconds, or one with a base64 attribute whose size would have it allocate more
// than the whole text (or all of memory). Null for a block that does not match or a text or
// document that is ignored or is not XML.
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

// Whether the state saved from this tree would open more elements than parseStateBlob takes: it
// opens one for each element and one for the XML declaration.
bool savedStateWouldOpenTooMany (const juce::ValueTree& state);
