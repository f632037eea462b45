#pragma once

#include "HostObjects.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::host
{
    // What the host tells the plug-in about its transport for one block.
    struct Transport
    {
        bool playing = false;
        double tempo = 120.0;
        bool tempoValid = true;
        bool hasContext = true; // false: the block comes without a process context at all
    };

    // One plug-in instance as a host drives it: the audio component and its edit controller,
    // created from the factory, initialised and connected to each other; the buses, the processing
    // set-up, the process call, the parameters, the state and the editor view.
    class PluginInstance
    {
    public:
        // Creates the first class of category "Audio Module Class" and its controller. On failure
        // returns null and says why in error.
        static std::unique_ptr<PluginInstance> create (Steinberg::IPluginFactory& factory,
                                                       HostApplication& host,
                                                       std::string& error);
        ~PluginInstance();

        PluginInstance (const PluginInstance&) = delete;
        PluginInstance& operator= (const PluginInstance&) = delete;

        Steinberg::Vst::IComponent& component() const noexcept { return *componentPtr; }
        Steinberg::Vst::IAudioProcessor& processor() const noexcept { return *processorPtr; }
        Steinberg::Vst::IEditController& controller() const noexcept { return *controllerPtr; }
        ComponentHandler& handler() noexcept { return componentHandler; }

        //==========================================================================================
        // Buses. Proposes one main input and one main output bus of the given channel counts
        // (1 mono, 2 stereo) and returns whether the plug-in accepted them.
        bool setLayout (int inputChannels, int outputChannels);
        int numInputChannels() const noexcept { return inputChannelCount; }
        int numOutputChannels() const noexcept { return outputChannelCount; }

        //==========================================================================================
        // Processing. prepare sets up 32-bit processing at the given rate and largest block,
        // activates the component and starts processing; release stops and deactivates it.
        bool prepare (double sampleRate, int maxBlockSize, bool offline = false);
        void release();
        bool isPrepared() const noexcept { return prepared; }

        // Processes numSamples (at most the prepared block size) from input to output, one pointer
        // per channel of the current layout. The transport's time advances while it plays. The
        // changes, if any, go in as this block's parameter changes.
        Steinberg::tresult process (const float* const* input, float* const* output, int numSamples,
                                    const Transport& transport, ParameterChanges* changes = nullptr);

        // The parameter changes that the plug-in reported in the last processed block.
        ParameterChanges& outputChanges() noexcept { return outputParameterChanges; }

        //==========================================================================================
        // Parameters, as the controller lists them.
        int parameterCount() const;
        std::optional<Steinberg::Vst::ParameterInfo> parameterInfo (int index) const;
        std::optional<Steinberg::Vst::ParameterInfo> parameterInfoById (Steinberg::Vst::ParamID id) const;
        std::optional<Steinberg::Vst::ParameterInfo> parameterInfoByTitle (const std::string& title) const;
        std::string valueText (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) const;
        std::optional<Steinberg::Vst::ParamValue> valueFromText (Steinberg::Vst::ParamID id, const std::string& text) const;

        //==========================================================================================
        // State. saveState returns the component's state as the host stores it; loadState gives
        // bytes to the component, then the component's resulting state to the controller, and
        // returns the component's answer.
        std::vector<std::uint8_t> saveState() const;
        Steinberg::tresult loadState (const std::vector<std::uint8_t>& bytes);

        //==========================================================================================
        // The controller's editor view; the caller owns the returned reference.
        Steinberg::IPlugView* createView();

    private:
        PluginInstance() = default;

        ComponentHandler componentHandler;

        Steinberg::Vst::IComponent* componentPtr = nullptr;
        Steinberg::Vst::IAudioProcessor* processorPtr = nullptr;
        Steinberg::Vst::IEditController* controllerPtr = nullptr;
        Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
        Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
        bool controllerIsComponent = false;

        int inputChannelCount = 0;
        int outputChannelCount = 0;

        bool prepared = false;
        Steinberg::int32 processMode = Steinberg::Vst::kRealtime;
        double sampleRate = 44100.0;
        int maxBlock = 0;
        Steinberg::Vst::ProcessContext context {};
        std::vector<std::vector<float>> inputStorage, outputStorage;
        std::vector<float*> inputPointers, outputPointers;
        ParameterChanges outputParameterChanges;
    };
}
