#include "processor/ParameterIDs.h"

// Defined in one translation unit, ID then display name for each parameter in layout order, so
// they are created in that order at load and destroyed in reverse at unload.
const juce::String ParameterIDs::angle     { "angle" };
const juce::String ParameterNames::angle   { "Angle" };
const juce::String ParameterIDs::speedBpm  { "speedBpm" };
const juce::String ParameterNames::speedBpm { "Speed BPM" };
const juce::String ParameterIDs::speedFree { "speedFree" };
const juce::String ParameterNames::speedFree { "Speed Free" };
const juce::String ParameterIDs::speedSync { "speedSync" };
const juce::String ParameterNames::speedSync { "Speed Sync" };
const juce::String ParameterIDs::vol       { "vol" };
const juce::String ParameterNames::vol     { "Vol" };
const juce::String ParameterIDs::pitch     { "pitch" };
const juce::String ParameterNames::pitch   { "Pitch" };
const juce::String ParameterIDs::verb      { "verb" };
const juce::String ParameterNames::verb    { "Verb" };
const juce::String ParameterIDs::input     { "input" };
const juce::String ParameterNames::input   { "Input" };
const juce::String ParameterIDs::mix       { "mix" };
const juce::String ParameterNames::mix     { "Mix" };
const juce::String ParameterIDs::output    { "output" };
const juce::String ParameterNames::output  { "Output" };
