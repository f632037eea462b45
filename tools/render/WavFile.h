#pragma once

#include <string>
#include <vector>

// Reading and writing WAV files: PCM of 16, 24 or 32 bits and 32-bit float, plain or in the
// extensible format, any number of channels.
namespace tamsel::render
{
    struct AudioData
    {
        double sampleRate = 48000.0;
        std::vector<std::vector<float>> channels;

        int numChannels() const noexcept { return static_cast<int> (channels.size()); }
        int numFrames() const noexcept { return channels.empty() ? 0 : static_cast<int> (channels.front().size()); }
    };

    enum class SampleFormat
    {
        pcm16,
        pcm24,
        float32
    };

    // Reads the file into audio (samples as floats from −1 to 1). On failure returns false and
    // says why in error.
    bool readWav (const std::string& path, AudioData& audio, std::string& error);

    // The same from the bytes of a file.
    bool parseWav (const std::vector<unsigned char>& bytes, AudioData& audio, std::string& error);

    // Writes audio in the given format; PCM samples are limited to ±1 and rounded (full scale
    // itself to the largest step below it).
    bool writeWav (const std::string& path, const AudioData& audio, SampleFormat format, std::string& error);
    std::vector<unsigned char> encodeWav (const AudioData& audio, SampleFormat format);
}
