/*
 * Converts between RIFF/WAVE bytes and AudioData, which holds each channel as a vector of floats
 * at one sample rate. Reading walks the chunks for the format and the data and accepts 16-, 24- or
 * 32-bit PCM or 32-bit float. It then decodes the interleaved frames sample by sample; readWav
 * loads the whole file first and puts its path before any error. Writing builds the complete file
 * in memory, a 44-byte header followed by interleaved samples, before writeWav stores it in one
 * write.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tamsel::render
{
    namespace
    {
        constexpr std::uint16_t formatPcm = 1;
        constexpr std::uint16_t formatFloat = 3;
        constexpr std::uint16_t formatExtensible = 0xFFFE;

        // Least significant byte first, so {0x34, 0x12} gives 0x1234; callers pass counts of 2 to
        // 4.
        std::uint32_t readLittleEndian (const unsigned char* bytes, int count)
        {
            std::uint32_t value = 0;
            for (int i = count - 1; i >= 0; --i)
                value = (value << 8) | bytes[i];
            return value;
        }

        // Writes the low count bytes, least significant first, so a negative sample cast to uint32
        // keeps its two's-complement low bytes.
        void appendLittleEndian (std::vector<unsigned char>& out, std::uint32_t value, int count)
        {
            for (int i = 0; i < count; ++i)
                out.push_back (static_cast<unsigned char> (value >> (8 * i)));
        }

        void appendTag (std::vector<unsigned char>& out, const char* tag)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back (static_cast<unsigned char> (tag[i]));
        }

        // Float data is copied bit for bit; integer data is sign-extended from bitsPerSample and
        // divided by 2^(bits−1), e.g. 16-bit 0x8000 gives -32768/32768 = -1.0 and 24-bit 0xFFFFFF
        // gives -1/8388608.
        float decodeSample (const unsigned char* bytes, std::uint16_t format, int bitsPerSample)
        {
            if (format == formatFloat)
            {
                const auto bits = readLittleEndian (bytes, 4);
                float value;
                std::memcpy (&value, &bits, sizeof (value));
                return value;
            }

            const auto bytesPerSample = bitsPerSample / 8;
            const auto raw = readLittleEndian (bytes, bytesPerSample);
            const auto signBit = std::uint32_t (1) << (bitsPerSample - 1);
            const auto magnitude = static_cast<double> (signBit);
            const auto value = (raw & signBit) != 0 ? static_cast<double> (raw) - 2.0 * magnitude : static_cast<double> (raw);
            return static_cast<float> (value / magnitude);
        }
    }

    bool parseWav (const std::vector<unsigned char>& bytes, AudioData& audio, std::string& error)
    {
        if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        {
            error = "not a RIFF/WAVE file";
            return false;
        }

        std::uint16_t format = 0, numChannels = 0, bitsPerSample = 0;
        std::uint32_t sampleRate = 0;
        bool haveFormat = false;
        const unsigned char* data = nullptr;
        std::size_t dataSize = 0;

        // Each chunk needs its 8-byte header inside the buffer; chunks may come in any order, and
        // a later fmt or data chunk replaces an earlier one.
        for (std::size_t offset = 12; offset + 8 <= bytes.size();)
        {
            const auto* chunk = bytes.data() + offset;
            const std::size_t chunkSize = readLittleEndian (chunk + 4, 4);
            // A size that runs past the buffer is cut to what remains, so every read stays inside
            // bytes.
            const auto available = std::min (chunkSize, bytes.size() - offset - 8);

            if (std::memcmp (chunk, "fmt ", 4) == 0)
            {
                if (available < 16)
                {
                    error = "the format chunk is too short";
                    return false;
                }

                // Offsets count from the chunk start, past the 8-byte tag and size: format,
                // channels and rate at 8, 10 and 12, bits per sample at 22 after byte rate and
                // block align.
                format = static_cast<std::uint16_t> (readLittleEndian (chunk + 8, 2));
                numChannels = static_cast<std::uint16_t> (readLittleEndian (chunk + 10, 2));
                sampleRate = readLittleEndian (chunk + 12, 4);
                bitsPerSample = static_cast<std::uint16_t> (readLittleEndian (chunk + 22, 2));

                // The extensible format names the real one in the first two bytes of its GUID.
                if (format == formatExtensible)
                {
                    if (available < 40)
                    {
                        error = "the extensible format chunk is too short";
                        return false;
                    }
                    format = static_cast<std::uint16_t> (readLittleEndian (chunk + 32, 2));
                }

                haveFormat = true;
            }
            else if (std::memcmp (chunk, "data", 4) == 0)
            {
                data = chunk + 8;
                dataSize = available; // a file cut short keeps the whole frames it still has
            }

            // The stated size, not the clamped one, advances the offset, plus a pad byte after an
            // odd size: a 3-byte chunk moves 8 + 3 + 1 = 12 bytes.
            offset += 8 + chunkSize + (chunkSize & 1);
        }

        if (! haveFormat || data == nullptr)
        {
            error = haveFormat ? "the file has no data chunk" : "the file has no format chunk";
            return false;
        }

        const bool supported = (format == formatPcm && (bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32))
                            || (format == formatFloat && bitsPerSample == 32);
        if (! supported)
        {
            error = "unsupported sample format (" + std::to_string (bitsPerSample) + "-bit, format "
                  + std::to_string (format) + "): use 16-, 24- or 32-bit PCM or 32-bit float";
            return false;
        }

        // Checked after the format so frameSize below is never 0 and the division by it is
        // defined.
        if (numChannels == 0 || sampleRate == 0)
        {
            error = "the format chunk names no channels or no sample rate";
            return false;
        }

        const std::size_t bytesPerSample = bitsPerSample / 8u;
        const std::size_t frameSize = bytesPerSample * numChannels;
        // A trailing partial frame is dropped: 10 bytes of 16-bit stereo make 2 frames of 4 bytes,
        // leaving 2 bytes unread.
        const auto numFrames = dataSize / frameSize;

        // Every error return comes before this point, so a failed parse leaves audio as it was.
        audio.sampleRate = sampleRate;
        audio.channels.assign (numChannels, std::vector<float> (numFrames));

        for (std::size_t frame = 0; frame < numFrames; ++frame)
            for (std::size_t channel = 0; channel < numChannels; ++channel)
                audio.channels[channel][frame] = decodeSample (data + frame * frameSize + channel * bytesPerSample, format, bitsPerSample);

        return true;
    }

    bool readWav (const std::string& path, AudioData& audio, std::string& error)
    {
        std::ifstream file (path, std::ios::binary);
        if (! file)
        {
            error = "cannot open " + path;
            return false;
        }

        // The whole file is read into memory before parsing.
        const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

        if (! parseWav (bytes, audio, error))
        {
            error = path + ": " + error;
            return false;
        }

        return true;
    }

    std::vector<unsigned char> encodeWav (const AudioData& audio, SampleFormat format)
    {
        const auto numChannels = static_cast<std::uint32_t> (audio.numChannels());
        const auto numFrames = static_cast<std::uint32_t> (audio.numFrames());
        // pcm32 and float32 both take 32 bits; the format tag written below tells them apart.
        const std::uint32_t bitsPerSample = format == SampleFormat::pcm16 ? 16 : format == SampleFormat::pcm24 ? 24 : 32;
        const auto bytesPerSample = bitsPerSample / 8;
        const auto dataSize = numFrames * numChannels * bytesPerSample;
        const auto sampleRate = static_cast<std::uint32_t> (std::lround (audio.sampleRate));

        std::vector<unsigned char> out;
        out.reserve (44 + dataSize + 1);

        appendTag (out, "RIFF");
        // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt
        // chunk, 8 for the data header, the samples, and the pad byte when their size is odd.
        appendLittleEndian (out, 36 + dataSize + (dataSize & 1), 4);
        appendTag (out, "WAVE");

        appendTag (out, "fmt ");
        appendLittleEndian (out, 16, 4);
        appendLittleEndian (out, format == SampleFormat::float32 ? formatFloat : formatPcm, 2);
        appendLittleEndian (out, numChannels, 2);
        appendLittleEndian (out, sampleRate, 4);
        // Byte rate and block align, e.g. 48000 Hz stereo 24-bit gives 288000 and 6.
        appendLittleEndian (out, sampleRate * numChannels * bytesPerSample, 4);
        appendLittleEndian (out, numChannels * bytesPerSample, 2);
        appendLittleEndian (out, bitsPerSample, 2);

        appendTag (out, "data");
        appendLittleEndian (out, dataSize, 4);

        // The same scale as reading, 2^(bits − 1), so that a round trip keeps the level; only
        // full scale itself is one step short.
        const auto fullScale = static_cast<double> (1u << (bitsPerSample - 1));

        for (std::uint32_t frame = 0; frame < numFrames; ++frame)
        {
            for (std::uint32_t channel = 0; channel < numChannels; ++channel)
            {
                const auto sample = audio.channels[channel][frame];

                // Raw bits are stored, so values beyond ±1, infinities and NaN reach the file
                // unchanged.
                if (format == SampleFormat::float32)
                {
                    std::uint32_t bits;
                    std::memcpy (&bits, &sample, sizeof (bits));
                    appendLittleEndian (out, bits, 4);
                }
                else
                {
                    // NaN becomes 0 and values are clamped to ±1; 1.0 × 32768 rounds to 32768,
                    // which the min pulls to 32767, while -1.0 stays -32768 and 0.5 gives 16384.
                    const auto limited = std::isnan (sample) ? 0.0 : std::clamp (static_cast<double> (sample), -1.0, 1.0);
                    const auto quantised = static_cast<std::int32_t> (std::min (std::lround (limited * fullScale),
                                                                                 static_cast<long> (fullScale) - 1));
                    appendLittleEndian (out, static_cast<std::uint32_t> (quantised), static_cast<int> (bytesPerSample));
                }
            }
        }

        // The pad byte is counted in the RIFF size but not in the data size.
        if ((dataSize & 1) != 0)
            out.push_back (0);

        return out;
    }

    bool writeWav (const std::string& path, const AudioData& audio, SampleFormat format, std::string& error)
    {
        const auto bytes = encodeWav (audio, format);

        // Opening truncates any existing file; a file that cannot be opened also makes the write
        // fail, so both end in the same error.
        std::ofstream file (path, std::ios::binary);
        if (! file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size())))
        {
            error = "cannot write " + path;
            return false;
        }

        return true;
    }
}
