// Paints the editor as a host would show it and writes the picture as a PNG (docs/editor.png):
//
//   TamselEditorSnapshot docs/editor.png
//
// The parameters are at their defaults and the ring is caught a third of the way through a cycle.

#include "editor/PluginEditor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: TamselEditorSnapshot <output.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    TamselAudioProcessor processor;
    processor.engine.cyclePeriod = 3000;
    processor.engine.cycleCounter = 1000;

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    output.deleteFile();
    juce::FileOutputStream stream (output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << "\n";
    return 0;
}
