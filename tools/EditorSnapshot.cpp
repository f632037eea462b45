// Paints the editor as a host would show it and writes the picture as a PNG (docs/editor.png), or
// as a binary PPM when the name ends in ".ppm" (the host-level tests compare their screenshots
// with it):
//
//   TamselEditorSnapshot docs/editor.png
//
// The parameters are at their defaults and the ring is caught a third of the way through a cycle.

#include "editor/PluginEditor.h"

#include <iostream>

namespace
{
    bool writePpm (const juce::Image& picture, juce::OutputStream& stream)
    {
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        stream << "P6\n" << picture.getWidth() << " " << picture.getHeight() << "\n255\n";

        for (int y = 0; y < picture.getHeight(); ++y)
        {
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                const char rgb[] { (char) colour.getRed(), (char) colour.getGreen(), (char) colour.getBlue() };
                if (! stream.write (rgb, sizeof (rgb)))
                    return false;
            }
        }
        return true;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: TamselEditorSnapshot <output.png | output.ppm>\n";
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
    const auto written = output.hasFileExtension ("ppm") ? writePpm (picture, stream)
                                                         : juce::PNGImageFormat().writeImageToStream (picture, stream);
    if (! stream.openedOk() || ! written || ! stream.getStatus().wasOk())
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << "\n";
    return 0;
}
