/*
 * Loads a VST3 bundle, applies parameter settings given as text, and runs audio through it block
 * by block under a play/stop transport at a fixed tempo. It reports the output, the sample ranges
 * where the transport played and where each motion cycle starts. Settings are checked through the
 * plug-in's own text conversion before any audio is processed. They are then delivered in a
 * one-sample primed pass, and the cycle length is read back from the controller's values. The
 * remaining functions parse transport and division text, map string IDs to the framework's numeric
 * ones, make test signals and measure levels.
 */
#include "OfflineRenderer.h"

#include "HostStrings.h"
#include "PluginInstance.h"
#include "Vst3Module.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

using namespace Steinberg;

namespace tamsel::render
{
    namespace
    {
        // Accepts only text that strtod consumes to its last character and that gives a finite
        // number, so "45" and "-3.5" pass while "", "45 ms" and "inf" fail.
        bool parseNumber (const std::string& text, double& value)
        {
            if (text.empty())
                return false;
            char* end = nullptr;
            value = std::strtod (text.c_str(), &end);
            return end == text.c_str() + text.size() && std::isfinite (value);
        }

        std::string lowerCase (std::string text)
        {
            // Each byte goes through unsigned char so that bytes above 127 never reach tolower as
            // negative values.
            for (auto& c : text)
                c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
            return text;
        }

        // The normalised value for a setting typed in the parameter's own units. The plug-in reads
        // the text itself (its own ranges, skew, grid and choice names), as when a user types a
        // value into the host; the text it then shows is checked for choices and switches, which
        // the framework would otherwise quietly take as their first entry or as off.
        bool normalisedValueFor (const host::PluginInstance& instance, const Vst::ParameterInfo& info,
                                 const std::string& id, const std::string& text, double& normalized, std::string& error)
        {
            const auto value = instance.valueFromText (info.id, text);
            if (! value)
            {
                error = "the plug-in cannot read \"" + text + "\" as a value of " + id;
                return false;
            }

            // The plug-in's reading may fall outside 0–1; clamping keeps what changes.add and
            // setParamNormalized receive inside the normalised range.
            normalized = std::clamp (*value, 0.0, 1.0);
            double number = 0.0;

            // With one step the text must be one of these words, compared in lower case, so "ON"
            // and "Yes" pass but "enabled" is refused even when the plug-in returned a value for
            // it.
            if (info.stepCount == 1)
            {
                static const char* const words[] { "on", "off", "yes", "no", "true", "false", "1", "0" };
                if (std::find (std::begin (words), std::end (words), lowerCase (text)) == std::end (words))
                {
                    error = id + " is a switch: give On or Off";
                    return false;
                }
            }
            else if (info.stepCount > 1)
            {
                // A choice passes only when the plug-in shows the chosen value as exactly the
                // typed text, letter case included; the error lists every step from 0 to
                // stepCount, e.g. stepCount 3 gives the texts at 0, 1/3, 2/3 and 1.
                if (instance.valueText (info.id, normalized) != text)
                {
                    std::string names;
                    for (int step = 0; step <= info.stepCount; ++step)
                        names += (step > 0 ? ", " : "") + instance.valueText (info.id, static_cast<double> (step) / info.stepCount);
                    error = id + " has no choice \"" + text + "\"; its choices are: " + names;
                    return false;
                }
            }
            else if (! parseNumber (text, number))
            {
                // A continuous parameter must be typed as a bare number; text with units is
                // refused here even when the plug-in could read it.
                error = id + " takes a number, not \"" + text + "\"";
                return false;
            }

            return true;
        }

        // The cycle length in samples, worked out as the plug-in's engine does (in single
        // precision, truncated), from its sync switch, tempo division, free time and the tempo.
        int cycleLengthOf (const host::PluginInstance& instance, double tempo, double sampleRate)
        {
            const auto sync = instance.parameterInfoById (vst3ParameterId ("speedSync"));
            const auto division = instance.parameterInfoById (vst3ParameterId ("speedBpm"));
            const auto freeTime = instance.parameterInfoById (vst3ParameterId ("speedFree"));

            // If any of the three parameters is missing the length is 0, and the report then gets
            // no cycle starts.
            if (! sync || ! division || ! freeTime)
                return 0;

            // Reads the controller's current value, which renderThroughBundle has set with
            // setParamNormalized, and turns it into the plug-in's display text.
            const auto textOf = [&] (const Vst::ParameterInfo& info)
            { return instance.valueText (info.id, instance.controller().getParamNormalized (info.id)); };

            float length = 0.0f;

            // The switch counts as on only when its text is exactly "On". Synced at 120 BPM on
            // "1/4" at 48000 Hz gives 0.5 s × 1 beat × 48000 = 24000 samples; an unknown division
            // gives 0 beats and so 0.
            if (textOf (*sync) == "On")
            {
                const auto beats = static_cast<float> (beatsOfDivision (textOf (*division)));
                length = (60.0f / static_cast<float> (tempo)) * beats * static_cast<float> (sampleRate);
            }
            else
            {
                double milliseconds = 0.0;
                // The free time's display text must be a bare number of milliseconds: 250 at 48000
                // Hz gives 12000 samples, while text with units gives 0.
                if (! parseNumber (textOf (*freeTime), milliseconds))
                    return 0;
                length = (static_cast<float> (milliseconds) / 1000.0f) * static_cast<float> (sampleRate);
            }

            // Non-finite results (a tempo of 0 gives infinity) and negative ones become 0; the
            // cast truncates, so 22050.9 becomes 22050.
            return std::isfinite (length) ? std::max (0, static_cast<int> (length)) : 0;
        }
    }

    bool parseTransport (const std::string& text, std::vector<TransportStep>& steps, std::string& error)
    {
        // Cleared first so steps from an earlier call never mix in; after a failure steps may
        // still hold the items read before the bad one.
        steps.clear();

        // A bare word is one step of 0 seconds; renderThroughBundle makes a single step last the
        // whole input, so these seconds are never used.
        if (text == "play" || text == "stop")
        {
            steps.push_back ({ text == "play", 0.0 });
            return true;
        }

        std::stringstream list (text);
        std::string item;

        // Items split at commas: "play:4,stop:1" gives {true, 4} and {false, 1}. A lone "play:4"
        // is still one step and so also lasts the whole render.
        while (std::getline (list, item, ','))
        {
            const auto colon = item.find (':');
            const auto state = item.substr (0, colon);
            double seconds = 0.0;

            // Rejects an item with no colon, a state other than play or stop, a time parseNumber
            // refuses, and a time of zero or less.
            if (colon == std::string::npos || (state != "play" && state != "stop")
                || ! parseNumber (item.substr (colon + 1), seconds) || seconds <= 0.0)
            {
                error = "cannot read the transport step \"" + item + "\": write play or stop, or steps like play:4,stop:1";
                return false;
            }

            steps.push_back ({ state == "play", seconds });
        }

        // Reached only when no item was read at all, i.e. for empty text.
        if (steps.empty())
        {
            error = "the transport pattern is empty";
            return false;
        }

        return true;
    }

    std::uint32_t vst3ParameterId (const std::string& parameterId)
    {
        // Unsigned arithmetic wraps modulo 2^32; bytes enter as unsigned char, so the result does
        // not depend on char's signedness. For "ab": 97, then 31·97 + 98 = 3105, which the mask
        // leaves unchanged.
        std::uint32_t hash = 0;
        for (const auto character : parameterId)
            hash = 31u * hash + static_cast<unsigned char> (character);
        return hash & 0x7fffffffu;
    }

    double beatsOfDivision (const std::string& name)
    {
        // Only the first two space-separated words count, e.g. "1/8 T" gives "1/8" and "T";
        // anything after them is ignored.
        std::istringstream words (name);
        std::string first, second;
        words >> first >> second;

        // A bar is taken as four beats: "4 BARS" gives 16, "1 BAR" gives 4, and a count that is
        // not a number gives 0.
        if (second == "BAR" || second == "BARS")
        {
            double bars = 0.0;
            return parseNumber (first, bars) ? 4.0 * bars : 0.0;
        }

        double denominator = 0.0;
        // Otherwise the first word must be "1/" followed by a positive number, so "3/4" and "1/0"
        // give 0.
        if (first.rfind ("1/", 0) != 0 || ! parseNumber (first.substr (2), denominator) || denominator <= 0.0)
            return 0.0;

        // A whole note is four beats, so "1/8" gives 0.5, "1/8 T" gives 0.5 × 2/3 ≈ 0.333 and "1/2
        // D" gives 2 × 1.5 = 3; any other suffix gives 0.
        const auto straight = 4.0 / denominator;
        return second == "T" ? straight * 2.0 / 3.0
             : second == "D" ? straight * 1.5
             : second.empty() ? straight
                              : 0.0;
    }

    bool renderThroughBundle (const AudioData& input, const RenderSettings& settings, RenderReport& report, std::string& error)
    {
        const auto numChannels = input.numChannels();
        const auto numFrames = input.numFrames();

        if (numChannels < 1 || numChannels > 2)
        {
            error = "the input has " + std::to_string (numChannels) + " channels; the plug-in takes mono or stereo";
            return false;
        }

        // An empty transport would leave the step indexing and the modulo in the loop below with
        // nothing to work on.
        if (settings.blockSize < 1 || settings.transport.empty())
        {
            error = "the block size must be at least 1 and the transport must have a step";
            return false;
        }

        // The host object outlives the module: unloading releases the plug-in's factory, which
        // releases the host context it was given.
        host::HostApplication hostApplication ("tamsel-render");
        host::Vst3Module module;
        if (! module.load (settings.bundlePath))
        {
            error = module.error();
            return false;
        }

        // On failure this returns with whatever create wrote to error.
        auto instance = host::PluginInstance::create (*module.factory(), hostApplication, error);
        if (instance == nullptr)
            return false;

        // The same count in and out, because the render passes one output pointer for each input
        // channel.
        if (! instance->setLayout (numChannels, numChannels))
        {
            error = "the plug-in refuses " + std::to_string (numChannels) + " channels in and out";
            return false;
        }

        if (! instance->prepare (input.sampleRate, settings.blockSize, true))
        {
            error = "the plug-in cannot process at " + std::to_string (input.sampleRate) + " Hz in blocks of "
                  + std::to_string (settings.blockSize);
            return false;
        }

        // The settings go in as the parameter changes of a first, silent sample while playing at
        // the tempo; one stopped sample after it starts the motion afresh with them, so that the
        // first cycle of the render already has their length and the tempo.
        host::ParameterChanges changes;
        // Cleared so a reused report holds only this run's settings.
        report.appliedSettings.clear();

        for (const auto& [id, text] : settings.parameters)
        {
            // Every setting is checked before any audio is processed; the first unknown ID or
            // unreadable value ends the render with its message.
            const auto info = instance->parameterInfoById (vst3ParameterId (id));
            if (! info)
            {
                error = "the plug-in has no parameter with the ID \"" + id + "\"";
                return false;
            }

            double normalized = 0.0;
            if (! normalisedValueFor (*instance, *info, id, text, normalized, error))
                return false;

            // Each value goes to the processor as a change at sample offset 0 and to the
            // controller as well, so valueText and cycleLengthOf read the new values rather than
            // the defaults.
            changes.add (info->id, 0, normalized);
            instance->controller().setParamNormalized (info->id, normalized);

            // Records the plug-in's display text for the value actually sent, so a clamped or
            // snapped value shows as the plug-in will use it.
            report.appliedSettings.push_back (host::toUtf8 (info->title) + ": " + instance->valueText (info->id, normalized));
        }

        // One sample per channel serves as both the input and the discarded output, so the two
        // priming calls process in place.
        std::vector<std::vector<float>> silence (static_cast<std::size_t> (numChannels), std::vector<float> (1));
        std::vector<const float*> silentInput;
        std::vector<float*> discardedOutput;
        for (auto& channel : silence)
        {
            silentInput.push_back (channel.data());
            discardedOutput.push_back (channel.data());
        }

        instance->process (silentInput.data(), discardedOutput.data(), 1, { true, settings.tempo }, &changes);
        instance->process (silentInput.data(), discardedOutput.data(), 1, { false, settings.tempo });

        // Worked out after priming so it reads the settings just applied. A play range [0, 176400)
        // with a length of 22050 later gets cycle starts 0, 22050, … up to 154350.
        report.cycleLength = cycleLengthOf (*instance, settings.tempo, input.sampleRate);

        // The render, in blocks that also end wherever the transport changes.
        report.output.sampleRate = input.sampleRate;
        // The output has the input's full length and is filled in place, block by block.
        report.output.channels.assign (static_cast<std::size_t> (numChannels), std::vector<float> (static_cast<std::size_t> (numFrames)));
        report.playingRanges.clear();
        report.cycleStarts.clear();

        // A single transport step covers the whole input; otherwise each step lasts its seconds
        // rounded to samples, at least 1, e.g. 4 s at 44100 Hz is 176400 samples.
        const auto stepLength = [&] (std::size_t step)
        {
            return settings.transport.size() == 1 ? numFrames
                                                  : std::max (1, static_cast<int> (std::lround (settings.transport[step].seconds * input.sampleRate)));
        };

        std::size_t step = 0;
        int stepEnd = stepLength (0);
        std::vector<const float*> in (static_cast<std::size_t> (numChannels));
        std::vector<float*> out (static_cast<std::size_t> (numChannels));

        // Blocks are capped at blockSize and cut at step ends: with 512 and a 176400-sample step,
        // 344 full blocks are followed by one of 272.
        for (int position = 0; position < numFrames;)
        {
            if (position >= stepEnd)
            {
                // Steps wrap round, so "play:4,stop:1" repeats until the input ends.
                step = (step + 1) % settings.transport.size();
                stepEnd = position + stepLength (step);
            }

            const auto playing = settings.transport[step].playing;
            const auto length = std::min ({ settings.blockSize, numFrames - position, stepEnd - position });

            for (std::size_t c = 0; c < in.size(); ++c)
            {
                // Pointers go straight into the input and the output at the current position, so
                // no samples are copied.
                in[c] = input.channels[c].data() + position;
                out[c] = report.output.channels[c].data() + position;
            }

            // Any result other than kResultTrue ends the render, naming the first sample of the
            // failing block.
            if (instance->process (in.data(), out.data(), length, { playing, settings.tempo }) != kResultTrue)
            {
                error = "the plug-in failed to process the block at sample " + std::to_string (position);
                return false;
            }

            // A playing block that directly follows another playing block extends its range, so
            // "play:2,play:3" makes one continuous range.
            if (playing)
            {
                if (! report.playingRanges.empty() && report.playingRanges.back().second == position)
                    report.playingRanges.back().second = position + length;
                else
                    report.playingRanges.emplace_back (position, position + length);
            }

            position += length;
        }

        // A cycle starts wherever play starts (the stopped transport holds the motion at its
        // start) and then after every cycle length.
        if (report.cycleLength > 0)
            for (const auto& [first, last] : report.playingRanges)
                for (auto start = first; start < last; start += report.cycleLength)
                    report.cycleStarts.push_back (start);

        // The instance is released before the module is unloaded, because its code lives in the
        // loaded bundle.
        instance.reset();
        module.unload();
        return true;
    }

    AudioData pinkNoise (int numChannels, int numFrames, double sampleRate, float peakLevel, std::uint32_t seed)
    {
        AudioData audio;
        audio.sampleRate = sampleRate;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // White noise through a set of first-order low-passes whose sum falls by 3 dB an octave.
            std::vector<float> samples (static_cast<std::size_t> (numFrames));
            // Each channel starts from its own state derived from the seed, so the same seed
            // always repeats the same signal.
            auto state = seed + static_cast<std::uint32_t> (channel) * 7919u;
            double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
            // Starting the peak just above zero keeps the scaling below finite for silent or empty
            // output.
            float peak = 1.0e-9f;

            for (auto& sample : samples)
            {
                // A linear congruential step modulo 2^32; the top 24 bits divided by 2^23, minus
                // 1, give white noise in [-1, 1).
                state = state * 1664525u + 1013904223u;
                const auto white = static_cast<double> (state >> 8) / static_cast<double> (1u << 23) - 1.0;
                b0 = 0.99886 * b0 + white * 0.0555179;
                b1 = 0.99332 * b1 + white * 0.0750759;
                b2 = 0.96900 * b2 + white * 0.1538520;
                b3 = 0.86650 * b3 + white * 0.3104856;
                b4 = 0.55000 * b4 + white * 0.5329522;
                b5 = -0.7616 * b5 - white * 0.0168980;
                // b6 is added before it is updated, so it carries the previous sample's white
                // value.
                sample = static_cast<float> (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362);
                b6 = white * 0.115926;
                peak = std::max (peak, std::abs (sample));
            }

            // Scales so the largest absolute sample equals peakLevel, e.g. a raw peak of 2.5 with
            // peakLevel 0.5 multiplies every sample by 0.2.
            for (auto& sample : samples)
                sample *= peakLevel / peak;

            audio.channels.push_back (std::move (samples));
        }

        return audio;
    }

    AudioData sineTone (int numChannels, int numFrames, double sampleRate, double frequency, float level)
    {
        constexpr double twoPi = 6.283185307179586;
        AudioData audio;
        audio.sampleRate = sampleRate;

        std::vector<float> samples (static_cast<std::size_t> (numFrames));
        // Phase comes from the sample index, so no error builds up; 1000 Hz at 48000 Hz advances
        // 2π/48 a sample.
        for (int i = 0; i < numFrames; ++i)
            samples[static_cast<std::size_t> (i)] = level * static_cast<float> (std::sin (twoPi * frequency * i / sampleRate));

        // Every channel gets a copy of the same samples, so all are identical and start at phase
        // 0.
        audio.channels.assign (static_cast<std::size_t> (numChannels), samples);
        return audio;
    }

    std::vector<float> levelEnvelopeDb (const std::vector<float>& channel, int window)
    {
        std::vector<float> levels;
        // A window below 1 gives an empty envelope, since the loop could never advance.
        if (window < 1)
            return levels;

        for (std::size_t start = 0; start < channel.size(); start += static_cast<std::size_t> (window))
        {
            // The last window may be shorter and is averaged over its own length.
            const auto end = std::min (channel.size(), start + static_cast<std::size_t> (window));
            double sum = 0.0;
            for (auto i = start; i < end; ++i)
                sum += static_cast<double> (channel[i]) * channel[i];
            // Mean square in dB (10·log10 equals 20·log10 of the RMS), floored at 1e-12 so silence
            // gives -120 dB; a constant 0.5 gives 10·log10(0.25) ≈ -6.02 dB.
            levels.push_back (static_cast<float> (10.0 * std::log10 (std::max (sum / static_cast<double> (end - start), 1.0e-12))));
        }

        return levels;
    }
}
