/*
 * Implements the objects a host hands to a plug-in: the application object, a component handler
 * that records edits and restart requests, a memory stream for state, and fixed-capacity parameter
 * queues for one block. None of them counts references: addRef and release return 1, and the host
 * keeps each object alive. ParameterChanges holds up to 32 queues of up to 64 points each. add
 * opens or reuses a parameter's queue and appends a point. clear only resets the count, so the
 * arrays are refilled without allocating.
 */
#include "HostObjects.h"

#include "HostStrings.h"
#include "QueryInterface.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace tamsel::host
{
    //==============================================================================================
    HostApplication::HostApplication (std::string hostName) : name (std::move (hostName)) {}

    // Converts the name to UTF-16 into the caller's String128 buffer.
    tresult PLUGIN_API HostApplication::getName (Vst::String128 nameOut)
    {
        toUtf16 (name, nameOut);
        return kResultOk;
    }

    // The plug-in and its controller are connected directly, so the host has no messages or
    // attribute lists to offer.
    tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
    {
        // The out pointer is cleared, so a caller that ignores the result does not read a stale
        // value.
        if (obj != nullptr)
            *obj = nullptr;
        return kResultFalse;
    }

    tresult PLUGIN_API HostApplication::queryInterface (const TUID queriedIid, void** obj)
    {
        return answerQuery<HostApplication, Vst::IHostApplication, FUnknown> (*this, queriedIid, obj);
    }

    //==============================================================================================
    tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID) { return kResultOk; }
    // beginEdit and endEdit are accepted but not recorded; only the values from performEdit are
    // kept, in call order.
    tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID) { return kResultOk; }

    tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
    {
        // Every call is kept, including repeats for the same parameter, so the full sequence can
        // be checked afterwards.
        edits.push_back ({ id, value });
        return kResultOk;
    }

    tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
    {
        // The flags are stored as given, one entry per call; nothing is restarted.
        restartFlags.push_back (flags);
        return kResultOk;
    }

    tresult PLUGIN_API ComponentHandler::queryInterface (const TUID queriedIid, void** obj)
    {
        return answerQuery<ComponentHandler, Vst::IComponentHandler, FUnknown> (*this, queriedIid, obj);
    }

    //==============================================================================================
    tresult PLUGIN_API ByteStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
    {
        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;

        // A position beyond the end, which seek allows, leaves nothing to read instead of
        // underflowing; e.g. 10 bytes at position 12 give available 0 and a read of 0 bytes.
        const auto available = bytes.size() - std::min (position, bytes.size());
        const auto count = std::min (available, static_cast<std::size_t> (numBytes));

        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);

        // A short or empty read still succeeds; the caller learns the count from numBytesRead.
        return kResultOk;
    }

    tresult PLUGIN_API ByteStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
    {
        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;

        const auto count = static_cast<std::size_t> (numBytes);

        // Writing past the end grows the vector and fills any gap left by a seek beyond the end
        // with zeros; e.g. 4 bytes written at position 12 of a 10-byte stream give 16 bytes, with
        // bytes 10 and 11 zero.
        if (position + count > bytes.size())
            bytes.resize (position + count);

        std::memcpy (bytes.data() + position, buffer, count);
        position += count;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API ByteStream::seek (int64 pos, int32 mode, int64* result)
    {
        int64 base = 0;

        switch (mode)
        {
            case kIBSeekSet: base = 0; break;
            case kIBSeekCur: base = static_cast<int64> (position); break;
            case kIBSeekEnd: base = static_cast<int64> (bytes.size()); break;
            default: return kInvalidArgument;
        }

        // Only a negative target is refused. Seeking past the end is allowed and affects only
        // later reads and writes.
        const auto target = base + pos;
        if (target < 0)
            return kInvalidArgument;

        position = static_cast<std::size_t> (target);

        if (result != nullptr)
            *result = target;

        return kResultTrue;
    }

    tresult PLUGIN_API ByteStream::tell (int64* pos)
    {
        if (pos == nullptr)
            return kInvalidArgument;

        *pos = static_cast<int64> (position);
        return kResultTrue;
    }

    tresult PLUGIN_API ByteStream::getStreamSize (int64& size)
    {
        size = static_cast<int64> (bytes.size());
        return kResultTrue;
    }

    tresult PLUGIN_API ByteStream::setStreamSize (int64 size)
    {
        if (size < 0)
            return kInvalidArgument;

        // Resizing does not move the position, which may then lie beyond the new end.
        bytes.resize (static_cast<std::size_t> (size));
        return kResultTrue;
    }

    tresult PLUGIN_API ByteStream::queryInterface (const TUID queriedIid, void** obj)
    {
        if (obj == nullptr)
            return kInvalidArgument;

        // ISizeableStream and IBStream are separate bases, so each is returned through its own
        // cast. FUnknown is returned through IBStream so that one unambiguous base is chosen.
        if (FUnknownPrivate::iidEqual (queriedIid, ISizeableStream::iid))
            *obj = static_cast<ISizeableStream*> (this);
        else if (FUnknownPrivate::iidEqual (queriedIid, IBStream::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
            *obj = static_cast<IBStream*> (this);
        else
            *obj = nullptr;

        return *obj != nullptr ? kResultOk : kNoInterface;
    }

    //==============================================================================================
    tresult PLUGIN_API ParameterValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
    {
        // Indices are checked against the points added so far, not against the capacity.
        if (index < 0 || index >= numPoints)
            return kResultFalse;

        sampleOffset = points[static_cast<std::size_t> (index)].sampleOffset;
        value = points[static_cast<std::size_t> (index)].value;
        return kResultTrue;
    }

    tresult PLUGIN_API ParameterValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
    {
        // A full queue refuses the point instead of growing, and index is then left unchanged.
        if (numPoints >= maxPoints)
            return kResultFalse;

        index = numPoints;
        // Points are stored in the order added; their sample offsets are neither sorted nor
        // checked.
        points[static_cast<std::size_t> (numPoints++)] = { sampleOffset, value };
        return kResultTrue;
    }

    tresult PLUGIN_API ParameterValueQueue::queryInterface (const TUID queriedIid, void** obj)
    {
        return answerQuery<ParameterValueQueue, Vst::IParamValueQueue, FUnknown> (*this, queriedIid, obj);
    }

    //==============================================================================================
    bool ParameterChanges::add (Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
    {
        int32 queueIndex = 0;
        // addParameterData returns the existing queue for this id if there is one, so repeated
        // calls add points to a single queue.
        auto* queue = addParameterData (id, queueIndex);

        int32 pointIndex = 0;
        // Fails when all 32 queues are taken by other parameters or when this parameter's 64
        // points are used up.
        return queue != nullptr && queue->addPoint (sampleOffset, value, pointIndex) == kResultTrue;
    }

    Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
    {
        // Only queues opened since the last clear are visible.
        if (index < 0 || index >= numQueues)
            return nullptr;

        return &queues[static_cast<std::size_t> (index)];
    }

    Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
    {
        // The linear search keeps at most one queue per parameter id within a block.
        for (int32 i = 0; i < numQueues; ++i)
        {
            if (queues[static_cast<std::size_t> (i)].getParameterId() == id)
            {
                index = i;
                return &queues[static_cast<std::size_t> (i)];
            }
        }

        if (numQueues >= maxParameters)
            return nullptr;

        index = numQueues;
        auto& queue = queues[static_cast<std::size_t> (numQueues++)];
        // The slot may still hold points from before the last clear; reset gives it the new id and
        // empties it.
        queue.reset (id);
        return &queue;
    }

    tresult PLUGIN_API ParameterChanges::queryInterface (const TUID queriedIid, void** obj)
    {
        return answerQuery<ParameterChanges, Vst::IParameterChanges, FUnknown> (*this, queriedIid, obj);
    }
}
