/*
 * Implements the FUnknown queryInterface contract for host objects by matching the requested
 * identifier against a list of interfaces.
 */
#pragma once

#include <pluginterfaces/base/funknown.h>

namespace tamsel::host
{
    // Answers queryInterface for the first of the listed interfaces whose identifier matches.
    template <typename Object, typename... Interfaces>
    Steinberg::tresult answerQuery (Object& object, const Steinberg::TUID iid, void** obj)
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;

        // The fold stops at the first match and stores the object, cast to that interface, in obj.
        const bool found = ((Steinberg::FUnknownPrivate::iidEqual (iid, Interfaces::iid)
                             && ((*obj = static_cast<Interfaces*> (&object)), true)) || ...);

        if (! found)
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }

        object.addRef();
        return Steinberg::kResultOk;
    }
}
