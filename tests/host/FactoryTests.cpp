/*
 * Loads the plug-in's module and checks what its factory tells a host. It covers the vendor, the
 * two classes in Unicode, plain and extended form, the controller class that the component names,
 * and whether the module unloads and loads again. Expected class identifiers are built here from
 * the same four-character codes that the framework combines, so a changed code shows as an
 * identifier mismatch. All tests but the last use sharedModule(); the last loads a module of its
 * own three times.
 */
#include "HostTestSupport.h"

#include "HostStrings.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <cstring>

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

namespace
{
    // A four-character code as the framework reads it: big-endian, first character highest.
    uint32 fourCharCode (const char (&code)[5])
    {
        // Each character is cast to uint8 first, so one above 0x7F is not sign-extended over the
        // higher bytes; "ABCD" gives 0x41424344.
        return (uint32 (uint8 (code[0])) << 24) | (uint32 (uint8 (code[1])) << 16)
             | (uint32 (uint8 (code[2])) << 8) | uint32 (uint8 (code[3]));
    }

    // The framework builds each class identifier from two fixed words and the manufacturer and
    // plug-in codes.
    FUID componentClassId() { return FUID (0xABCDEF01, 0x9182FAEB, fourCharCode ("Hlbk"), fourCharCode ("Tmsl")); }
    // The two identifiers differ only in their second word.
    FUID controllerClassId() { return FUID (0xABCDEF01, 0x1234ABCD, fourCharCode ("Hlbk"), fourCharCode ("Tmsl")); }

    struct ExpectedClass
    {
        const char* category;
        FUID id;
    };

    IPluginFactory3* factory3Of (IPluginFactory& factory)
    {
        void* result = nullptr;
        // A successful query adds a reference that the caller must release; the result is nullptr
        // when the factory offers no IPluginFactory3.
        return factory.queryInterface (IPluginFactory3::iid, &result) == kResultOk ? static_cast<IPluginFactory3*> (result) : nullptr;
    }
}

TEST (Factory, DescribesTheVendor)
{
    auto& module = sharedModule();
    ASSERT_TRUE (module.isLoaded()) << module.error();

    PFactoryInfo info {};
    ASSERT_EQ (module.factory()->getFactoryInfo (&info), kResultOk);
    EXPECT_EQ (host::fromFixedChars (info.vendor), "Halbrook");
    EXPECT_EQ (host::fromFixedChars (info.url), "https://halbrook-audio.example");
    EXPECT_EQ (host::fromFixedChars (info.email), "support@halbrook-audio.example");
}

TEST (Factory, OffersTheComponentAndItsControllerAsUnicodeClasses)
{
    auto& module = sharedModule();
    ASSERT_TRUE (module.isLoaded()) << module.error();

    auto* factory3 = factory3Of (*module.factory());
    ASSERT_NE (factory3, nullptr) << "the factory offers no Unicode class information";

    const ExpectedClass expected[] {
        { kVstAudioEffectClass, componentClassId() },
        { kVstComponentControllerClass, controllerClassId() },
    };

    // ASSERT, so the loop's two indexes stay within the expected table, which lists the component
    // first.
    ASSERT_EQ (factory3->countClasses(), 2);

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE ("class " + std::to_string (index));
        const auto& want = expected[index];

        PClassInfoW info {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &info), kResultOk);
        EXPECT_EQ (host::fromFixedChars (info.category), want.category);
        // The sizes bound the reads of the fixed-length wide-character fields.
        EXPECT_EQ (host::toUtf8 (info.name, PClassInfo::kNameSize), "Tamsel");
        EXPECT_EQ (host::toUtf8 (info.vendor, PClassInfo2::kVendorSize), "Halbrook");
        EXPECT_EQ (host::toUtf8 (info.version, PClassInfo2::kVersionSize), "1.4.0");
        // The module must report the version of the SDK that these tests are built with.
        EXPECT_EQ (host::toUtf8 (info.sdkVersion, PClassInfo2::kVersionSize), kVstVersionString);
        EXPECT_EQ (host::fromFixedChars (info.subCategories), "Fx");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_EQ (FUID::fromTUID (info.cid), want.id);

        // The plain and the extended class information agree with the Unicode one.
        PClassInfo2 info2 {};
        ASSERT_EQ (factory3->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_EQ (host::fromFixedChars (info2.name), "Tamsel");
        EXPECT_EQ (FUID::fromTUID (info2.cid), want.id);
    }

    // Releases the reference that the query added.
    factory3->release();
}

TEST (Factory, ComponentNamesItsControllerClass)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);

    TUID controllerId {};
    ASSERT_EQ (instance->component().getControllerClassId (controllerId), kResultTrue);
    EXPECT_EQ (FUID::fromTUID (controllerId), controllerClassId());
}

TEST (Factory, ModuleUnloadsCleanlyAndLoadsAgain)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("load " + std::to_string (round + 1));

        // A module of its own, so unloading it leaves the module the other tests share untouched.
        host::Vst3Module module;
        ASSERT_TRUE (module.load (bundlePath())) << module.error();

        // After loading, GetPluginFactory answers every time it is asked.
        auto* again = module.requestFactory();
        // Each request returns a new reference, released once the classes are counted.
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->countClasses(), 2);
        again->release();

        {
            // The scope ends the instance before the unload, so nothing made from the module
            // outlives it.
            std::string error;
            auto instance = host::PluginInstance::create (*module.factory(), sharedHost(), error);
            ASSERT_NE (instance, nullptr) << error;
            EXPECT_TRUE (instance->prepare (44100.0, 256));
        }

        // The unload must succeed and leave the module unloaded before the next round loads it
        // again.
        EXPECT_TRUE (module.unload()) << module.error();
        EXPECT_FALSE (module.isLoaded());
    }
}
