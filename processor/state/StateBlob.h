#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Reads the framework's XML block (magic, length, text) as AudioProcessor::getXmlFromBinary does,
// with two differences: the text is decoded once into characters, and those are what the checks
// see and the reader reads (the framework's number parsing and its XML writer read a malformed
// byte differently, so a value could otherwise be restored as one number and saved as another);
// and a text outside XmlTextScreen's shape and limits is ignored. Null for a block that does not
// match, or a text that is ignored or is not XML.
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

// Whether a restore takes the state saved from this tree, now and after any change of the
// parameters: the tree written as getStateInformation writes it, with the "value" of every child
// that names a parameter lengthened to the longest that the parameter tree writes (unless it is
// longer), must be within XmlTextScreen's shape and limits.
bool savedStateIsTaken (const juce::ValueTree& state);

// The longest text that the parameter tree writes for a parameter's value: the framework's text
// of a double, at most 24 characters (sign, 20 decimal places, or 16 digits and an exponent).
constexpr int longestValueText = 32;
