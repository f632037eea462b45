/*
 * Wraps one VST3 plug-in instance for a host. create builds and initialises the audio component,
 * finds or derives its edit controller, gives the controller the host's component handler,
 * connects the two when they are separate objects, and seeds the controller with the component's
 * state. setLayout must come before prepare, which sizes per-channel buffers from the current
 * channel counts. process then copies audio through those buffers around the plug-in's process
 * call and keeps the transport position in context. The destructor undoes create in reverse and
 * releases every interface reference the instance holds.
 */
#include "PluginInstance.h"

#include "HostStrings.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace tamsel::host
{
    namespace
    {
        // Returns the interface with one reference the caller must release. Returns null when the
        // object is null or lacks that interface.
        template <typename Interface>
        Interface* queryFrom (FUnknown* object)
        {
            void* result = nullptr;
            if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
                return nullptr;
            return static_cast<Interface*> (result);
        }

        // Nulling the pointer makes a second call harmless.
        template <typename Interface>
        void releaseAndClear (Interface*& object)
        {
            if (object != nullptr)
                object->release();
            object = nullptr;
        }

        // Reads only the first audio bus in the given direction. A plug-in without one counts as
        // zero channels.
        int channelCountOfBus (Vst::IComponent& component, Vst::BusDirection direction)
        {
            Vst::BusInfo info {};
            if (component.getBusCount (Vst::kAudio, direction) < 1
                || component.getBusInfo (Vst::kAudio, direction, 0, info) != kResultTrue)
                return 0;
            return info.channelCount;
        }

        // Any count other than 1 or 2 becomes an empty arrangement, so setLayout (0, 2) proposes
        // no input and a stereo output.
        Vst::SpeakerArrangement arrangementFor (int channels)
        {
            return channels == 1 ? Vst::SpeakerArr::kMono
                 : channels == 2 ? Vst::SpeakerArr::kStereo
                                 : Vst::SpeakerArr::kEmpty;
        }
    }

    std::unique_ptr<PluginInstance> PluginInstance::create (IPluginFactory& factory, HostApplication& host, std::string& error)
    {
        // Each early return below passes this object to its destructor, which terminates and
        // releases whatever has been set so far.
        std::unique_ptr<PluginInstance> instance (new PluginInstance());

        // The query's own reference is released at once, while the host context stays set on the
        // factory.
        if (auto factory3 = queryFrom<IPluginFactory3> (&factory))
        {
            factory3->setHostContext (&host);
            factory3->release();
        }

        std::optional<int> componentClass;
        // The loop stops at the first class whose category matches, so later audio classes are
        // ignored.
        for (int32 i = 0; i < factory.countClasses() && ! componentClass; ++i)
        {
            PClassInfo info {};
            if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                componentClass = i;
        }

        PClassInfo componentInfo {};
        // The info is fetched again for the chosen index because the loop's copy has gone out of
        // scope.
        if (! componentClass || factory.getClassInfo (*componentClass, &componentInfo) != kResultOk)
        {
            error = "the factory offers no audio component class";
            return nullptr;
        }

        void* object = nullptr;
        if (factory.createInstance (componentInfo.cid, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
        {
            error = "the factory did not create the audio component";
            return nullptr;
        }

        instance->componentPtr = static_cast<Vst::IComponent*> (object);

        if (instance->componentPtr->initialize (&host) != kResultOk)
        {
            error = "the audio component did not initialise";
            return nullptr;
        }

        instance->processorPtr = queryFrom<Vst::IAudioProcessor> (instance->componentPtr);
        if (instance->processorPtr == nullptr)
        {
            error = "the audio component has no IAudioProcessor";
            return nullptr;
        }

        TUID controllerId {};
        // A separate controller class is tried first. If creating it fails, the code falls back
        // below to the component itself. A controller that is created but then fails to initialise
        // ends creation.
        if (instance->componentPtr->getControllerClassId (controllerId) == kResultTrue)
        {
            object = nullptr;
            if (factory.createInstance (controllerId, Vst::IEditController::iid, &object) == kResultOk && object != nullptr)
            {
                instance->controllerPtr = static_cast<Vst::IEditController*> (object);

                if (instance->controllerPtr->initialize (&host) != kResultOk)
                {
                    error = "the edit controller did not initialise";
                    return nullptr;
                }
            }
        }

        if (instance->controllerPtr == nullptr)
        {
            instance->controllerPtr = queryFrom<Vst::IEditController> (instance->componentPtr);
            // When the component doubles as controller, this flag skips the connection step and
            // keeps the destructor from terminating the same object twice.
            instance->controllerIsComponent = instance->controllerPtr != nullptr;
        }

        if (instance->controllerPtr == nullptr)
        {
            error = "the plug-in has no edit controller";
            return nullptr;
        }

        instance->controllerPtr->setComponentHandler (&instance->componentHandler);

        if (! instance->controllerIsComponent)
        {
            instance->componentConnection = queryFrom<Vst::IConnectionPoint> (instance->componentPtr);
            instance->controllerConnection = queryFrom<Vst::IConnectionPoint> (instance->controllerPtr);

            if (instance->componentConnection != nullptr && instance->controllerConnection != nullptr)
            {
                // Both directions are connected so messages can pass each way.
                instance->componentConnection->connect (instance->controllerConnection);
                instance->controllerConnection->connect (instance->componentConnection);
            }
        }

        // The controller starts from the component's state, as after a project load.
        ByteStream initialState (instance->saveState());
        instance->controllerPtr->setComponentState (&initialState);

        // Counts start from the plug-in's default first buses; setLayout can change them before
        // prepare.
        instance->inputChannelCount = channelCountOfBus (*instance->componentPtr, Vst::kInput);
        instance->outputChannelCount = channelCountOfBus (*instance->componentPtr, Vst::kOutput);
        return instance;
    }

    PluginInstance::~PluginInstance()
    {
        // Processing stops and the component is deactivated before anything is disconnected or
        // terminated.
        if (prepared)
            release();

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }

        releaseAndClear (componentConnection);
        releaseAndClear (controllerConnection);

        // The handler is a member of this object, so the controller is detached from it before
        // being terminated and released.
        if (controllerPtr != nullptr)
        {
            controllerPtr->setComponentHandler (nullptr);

            if (! controllerIsComponent)
                controllerPtr->terminate();
        }

        if (componentPtr != nullptr)
            componentPtr->terminate();

        // Each pointer holds its own reference, including processorPtr and a controller that is
        // the component itself, so each is released separately.
        releaseAndClear (controllerPtr);
        releaseAndClear (processorPtr);
        releaseAndClear (componentPtr);
    }

    //==============================================================================================
    bool PluginInstance::setLayout (int inputChannels, int outputChannels)
    {
        auto input = arrangementFor (inputChannels);
        auto output = arrangementFor (outputChannels);
        // Exactly one bus per direction is proposed.
        const auto accepted = processorPtr->setBusArrangements (&input, 1, &output, 1) == kResultTrue;

        // A refusal may leave another layout in place: take whatever the plug-in now has.
        Vst::SpeakerArrangement current = 0;
        // getChannelCount turns the arrangement read back into a count; a failed query yields zero
        // channels.
        inputChannelCount = processorPtr->getBusArrangement (Vst::kInput, 0, current) == kResultTrue
                          ? Vst::SpeakerArr::getChannelCount (current) : 0;
        outputChannelCount = processorPtr->getBusArrangement (Vst::kOutput, 0, current) == kResultTrue
                           ? Vst::SpeakerArr::getChannelCount (current) : 0;
        return accepted;
    }

    //==============================================================================================
    bool PluginInstance::prepare (double newSampleRate, int maxBlockSize, bool offline)
    {
        // A prepared instance is released first, so setup happens while the component is inactive.
        if (prepared)
            release();

        Vst::ProcessSetup setup {};
        setup.processMode = offline ? Vst::kOffline : Vst::kRealtime;
        setup.symbolicSampleSize = Vst::kSample32;
        setup.maxSamplesPerBlock = maxBlockSize;
        setup.sampleRate = newSampleRate;

        // A host switches on the buses it feeds and reads; the plug-in maps only those.
        for (const auto direction : { Vst::kInput, Vst::kOutput })
            for (int32 bus = 0; bus < componentPtr->getBusCount (Vst::kAudio, direction); ++bus)
                componentPtr->activateBus (Vst::kAudio, direction, bus, true);

        // The order setupProcessing, setActive (true), setProcessing (true) follows the VST3
        // start-up sequence. Any failure returns false with prepared still false.
        if (processorPtr->setupProcessing (setup) != kResultOk)
            return false;

        if (componentPtr->setActive (true) != kResultOk)
            return false;

        processorPtr->setProcessing (true);

        processMode = setup.processMode;
        sampleRate = newSampleRate;
        maxBlock = maxBlockSize;

        // Each channel gets maxBlockSize floats, and pointers holds their addresses for
        // AudioBusBuffers. These addresses stay valid because the inner vectors are never resized
        // between allocations.
        const auto allocate = [maxBlockSize] (std::vector<std::vector<float>>& storage, std::vector<float*>& pointers, int channels)
        {
            storage.assign (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (maxBlockSize)));
            pointers.clear();
            for (auto& channel : storage)
                pointers.push_back (channel.data());
        };

        // Buffers follow the channel counts at this moment, so a later setLayout needs another
        // prepare.
        allocate (inputStorage, inputPointers, inputChannelCount);
        allocate (outputStorage, outputPointers, outputChannelCount);

        // The reset also sets projectTimeSamples to zero, so the position restarts with each
        // prepare.
        context = {};
        context.sampleRate = sampleRate;
        prepared = true;
        return true;
    }

    void PluginInstance::release()
    {
        if (! prepared)
            return;

        // Processing stops before deactivation, the reverse of prepare.
        processorPtr->setProcessing (false);
        componentPtr->setActive (false);
        prepared = false;
    }

    tresult PluginInstance::process (const float* const* input, float* const* output, int numSamples,
                                     const Transport& transport, ParameterChanges* changes)
    {
        // numSamples may range from 0 to maxBlock; outside that, or before prepare, the plug-in is
        // not called.
        if (! prepared || numSamples < 0 || numSamples > maxBlock)
            return kInvalidArgument;

        const auto samples = static_cast<std::size_t> (numSamples);

        // Input is copied into owned buffers, so the caller must pass one pointer per prepared
        // input channel. The caller's own buffers are never handed to the plug-in.
        for (std::size_t channel = 0; channel < inputStorage.size(); ++channel)
            std::copy (input[channel], input[channel] + samples, inputStorage[channel].begin());

        Vst::AudioBusBuffers inputBus;
        inputBus.numChannels = inputChannelCount;
        inputBus.silenceFlags = 0;
        inputBus.channelBuffers32 = inputPointers.data();

        Vst::AudioBusBuffers outputBus;
        outputBus.numChannels = outputChannelCount;
        outputBus.silenceFlags = 0;
        outputBus.channelBuffers32 = outputPointers.data();

        // Time signature and musical position are always flagged valid. Only the playing and tempo
        // flags follow the transport.
        context.state = Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid
                      | (transport.playing ? uint32 (Vst::ProcessContext::kPlaying) : 0u)
                      | (transport.tempoValid ? uint32 (Vst::ProcessContext::kTempoValid) : 0u);
        context.tempo = transport.tempo;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        // Musical time is counted in quarter notes. For example 88200 samples at 44100 Hz and 120
        // bpm give 88200 / 44100 * 120 / 60 = 4.0.
        context.projectTimeMusic = transport.tempo > 0.0
                                 ? static_cast<double> (context.projectTimeSamples) / sampleRate * transport.tempo / 60.0
                                 : 0.0;

        // Cleared each block so outputChanges holds only what this call reported.
        outputParameterChanges.clear();

        Vst::ProcessData data;
        data.processMode = processMode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = changes;
        data.outputParameterChanges = &outputParameterChanges;
        data.processContext = transport.hasContext ? &context : nullptr;

        const auto result = processorPtr->process (data);

        // Output is copied out whatever process returned: numSamples for each prepared output
        // channel.
        for (std::size_t channel = 0; channel < outputStorage.size(); ++channel)
            std::copy (outputStorage[channel].begin(), outputStorage[channel].begin() + static_cast<std::ptrdiff_t> (samples), output[channel]);

        // The position advances only after the call, so each block's context gives the time of its
        // first sample. It stays put while stopped.
        if (transport.playing)
            context.projectTimeSamples += numSamples;

        return result;
    }

    //==============================================================================================
    int PluginInstance::parameterCount() const
    {
        return controllerPtr->getParameterCount();
    }

    std::optional<Vst::ParameterInfo> PluginInstance::parameterInfo (int index) const
    {
        Vst::ParameterInfo info {};
        if (controllerPtr->getParameterInfo (index, info) != kResultOk)
            return std::nullopt;
        return info;
    }

    std::optional<Vst::ParameterInfo> PluginInstance::parameterInfoById (Vst::ParamID id) const
    {
        // Each call scans the controller's list linearly and returns the first match.
        for (int i = 0; i < parameterCount(); ++i)
            if (auto info = parameterInfo (i); info && info->id == id)
                return info;
        return std::nullopt;
    }

    std::optional<Vst::ParameterInfo> PluginInstance::parameterInfoByTitle (const std::string& title) const
    {
        // Titles are compared as exact UTF-8 strings, and the first parameter with that title
        // wins.
        for (int i = 0; i < parameterCount(); ++i)
            if (auto info = parameterInfo (i); info && toUtf8 (info->title) == title)
                return info;
        return std::nullopt;
    }

    std::string PluginInstance::valueText (Vst::ParamID id, Vst::ParamValue normalized) const
    {
        Vst::String128 text {};
        // An empty string means the controller could not format the value.
        if (controllerPtr->getParamStringByValue (id, normalized, text) != kResultOk)
            return {};
        return toUtf8 (text);
    }

    std::optional<Vst::ParamValue> PluginInstance::valueFromText (Vst::ParamID id, const std::string& text) const
    {
        Vst::String128 utf16 {};
        // Text longer than 127 UTF-16 units is cut so that it fits String128 with its terminator.
        toUtf16 (text, utf16);

        Vst::ParamValue normalized = 0.0;
        if (controllerPtr->getParamValueByString (id, utf16, normalized) != kResultOk)
            return std::nullopt;
        return normalized;
    }

    //==============================================================================================
    std::vector<std::uint8_t> PluginInstance::saveState() const
    {
        ByteStream stream;
        // The getState result is not checked, so whatever bytes the component wrote are returned,
        // possibly none.
        componentPtr->getState (&stream);
        return stream.data();
    }

    tresult PluginInstance::loadState (const std::vector<std::uint8_t>& bytes)
    {
        ByteStream stream (bytes);
        const auto result = componentPtr->setState (&stream);

        // Rewinding lets the controller read the same bytes from the start. Its answer does not
        // affect the return value.
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        controllerPtr->setComponentState (&stream);
        return result;
    }

    //==============================================================================================
    IPlugView* PluginInstance::createView()
    {
        // Asks only for the editor view type; a plug-in without an editor can answer null.
        return controllerPtr->createView (Vst::ViewType::kEditor);
    }
}
