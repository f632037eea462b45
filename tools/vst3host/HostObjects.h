#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The objects a host hands to a plug-in. Each is owned by the host and outlives every plug-in
// object that holds it, so their reference counts are not used to decide their lifetime.
namespace tamsel::host
{
    class HostApplication : public Steinberg::Vst::IHostApplication
    {
    public:
        explicit HostApplication (std::string hostName = "Tamsel test host");
        virtual ~HostApplication() = default;

        Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
        Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        std::string name;
    };

    // Records the edits that a controller reports, the way a host would turn them into automation.
    class ComponentHandler : public Steinberg::Vst::IComponentHandler
    {
    public:
        struct Edit
        {
            Steinberg::Vst::ParamID id;
            Steinberg::Vst::ParamValue value;
        };

        virtual ~ComponentHandler() = default;

        Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
        Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
        Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
        Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        std::vector<Edit> edits;
        std::vector<Steinberg::int32> restartFlags;
    };

    // A growable byte stream for the component's and controller's state.
    class ByteStream : public Steinberg::IBStream,
                       public Steinberg::ISizeableStream
    {
    public:
        ByteStream() = default;
        explicit ByteStream (std::vector<std::uint8_t> initialBytes) : bytes (std::move (initialBytes)) {}
        virtual ~ByteStream() = default;

        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
        Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;
        Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
        Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        const std::vector<std::uint8_t>& data() const noexcept { return bytes; }

    private:
        std::vector<std::uint8_t> bytes;
        std::size_t position = 0;
    };

    // The points of one parameter within a block, in the order added. Fixed capacity: filling it
    // never allocates, so a host may refill it on its audio thread.
    class ParameterValueQueue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        static constexpr int maxPoints = 64;

        virtual ~ParameterValueQueue() = default;

        void reset (Steinberg::Vst::ParamID newId) noexcept { id = newId; numPoints = 0; }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return numPoints; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        struct Point
        {
            Steinberg::int32 sampleOffset;
            Steinberg::Vst::ParamValue value;
        };

        Steinberg::Vst::ParamID id = 0;
        Steinberg::int32 numPoints = 0;
        std::array<Point, maxPoints> points {};
    };

    // The parameter changes of one block: the host's automation going in, or the plug-in's edits
    // coming out.
    class ParameterChanges : public Steinberg::Vst::IParameterChanges
    {
    public:
        static constexpr int maxParameters = 32;

        virtual ~ParameterChanges() = default;

        void clear() noexcept { numQueues = 0; }

        // Adds one point for a parameter, opening its queue if the block has none for it yet.
        bool add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);

        Steinberg::int32 PLUGIN_API getParameterCount() override { return numQueues; }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Steinberg::int32 numQueues = 0;
        std::array<ParameterValueQueue, maxParameters> queues;
    };
}
