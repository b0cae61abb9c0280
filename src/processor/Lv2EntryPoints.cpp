// The LV2 build's entry points, the two functions hosts look up: the framework's descriptors with
// every instance put inside an Lv2PortGuard, so that no pattern of connected and unconnected audio
// ports reaches the framework's run() as a null buffer. Built into the LV2 target alone.

#include "processor/HushlineAudioProcessor.h"
#include "processor/Lv2MessageThreadKeeper.h"
#include "processor/Lv2PortGuard.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The framework's LV2 client exports its descriptors under these names: cmake/Plugin.cmake
// renames them in the compilation of that one source, so that the names hosts look up are ours.
extern "C"
{
    const LV2_Descriptor* juce_lv2_client_descriptor (uint32_t index);
    const LV2UI_Descriptor* juce_lv2_client_ui_descriptor (uint32_t index);
}

namespace
{
    // The framework's LV2 instance enables every bus of the processor for its ports and numbers
    // them audio inputs first (the main input's, then the key's), then audio outputs, from 0, with
    // its event and control ports after them (PortIndices in the framework's LV2 client).
    constexpr auto numAudioInputs = static_cast<uint32_t> (HushlineAudioProcessor::lv2AudioInputs);
    constexpr auto numAudioOutputs = static_cast<uint32_t> (HushlineAudioProcessor::lv2AudioOutputs);
    constexpr auto firstKeyPort = static_cast<uint32_t> (HushlineAudioProcessor::lv2FirstKeyPort);
    constexpr uint32_t numKeyPorts = numAudioInputs - firstKeyPort;

    /** An unconnected key port is no key rather than a silent one: the processor is told which
        the host connected before every block. */
    Lv2PortGuard::WatchedInputs keyPortsOf (HushlineAudioProcessor* processor)
    {
        if (processor == nullptr)
            return {};

        return { firstKeyPort, numKeyPorts,
                 [] (void* context, uint32_t connected) noexcept {
                     static_cast<HushlineAudioProcessor*> (context)->setConnectedKeyChannels (connected);
                 },
                 processor };
    }

    // The framework's build-time description writer (juce_lv2_helper) reaches the framework's
    // code through our descriptor under this extension; a change of it fails the build at once.
    constexpr const char* turtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

    const LV2_Descriptor& framework()
    {
        static const LV2_Descriptor& descriptor = *juce_lv2_client_descriptor (0);
        return descriptor;
    }

    const LV2_State_Interface* frameworkState()
    {
        static const auto* state = static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
        return state;
    }

    Lv2PortGuard& guardOf (LV2_Handle instance)
    {
        return *static_cast<Lv2PortGuard*> (instance);
    }

    const void* findFeatureData (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* feature = features; *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, uri) == 0)
                return (*feature)->data;

        return nullptr;
    }

    /** The host's option for this key as a number, from any of the numeric atom types the
        framework reads it from (a host may announce a block length as a Float), or nothing. */
    std::optional<double> numericOption (const LV2_Options_Option* options, const LV2_URID_Map& map, const char* key)
    {
        const auto keyUrid = map.map (map.handle, key);
        const auto isOf = [&map] (const LV2_Options_Option& option, const char* type, uint32_t size) {
            return option.type == map.map (map.handle, type) && option.size == size;
        };

        // Ends the list where the framework ends it, which has walked this list already.
        for (auto* option = options; option->value != nullptr; ++option)
        {
            if (option->key != keyUrid)
                continue;

            if (isOf (*option, LV2_ATOM__Int, sizeof (int32_t)) || isOf (*option, LV2_ATOM__Bool, sizeof (int32_t)))
                return *static_cast<const int32_t*> (option->value);

            if (isOf (*option, LV2_ATOM__Long, sizeof (int64_t)))
                return static_cast<double> (*static_cast<const int64_t*> (option->value));

            if (isOf (*option, LV2_ATOM__Float, sizeof (float)))
                return *static_cast<const float*> (option->value);

            if (isOf (*option, LV2_ATOM__Double, sizeof (double)))
                return *static_cast<const double*> (option->value);

            return std::nullopt;
        }

        return std::nullopt;
    }

    /** The host's block length option for this key, or zero when it gives none that is a
        length. A fraction is rounded up, so that every whole block within it fits. */
    uint32_t lengthOption (const LV2_Options_Option* options, const LV2_URID_Map& map, const char* key)
    {
        const auto value = numericOption (options, map, key);

        // Negated, so that NaN is refused too.
        if (! value.has_value() || ! (*value > 0.0))
            return 0;

        constexpr auto longest = static_cast<double> (std::numeric_limits<uint32_t>::max());
        return *value >= longest ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t> (std::ceil (*value));
    }

    uint32_t scratchLengthFor (const LV2_Feature* const* features)
    {
        const auto* map = static_cast<const LV2_URID_Map*> (findFeatureData (features, LV2_URID__map));
        const auto* options = static_cast<const LV2_Options_Option*> (findFeatureData (features, LV2_OPTIONS__options));

        if (map == nullptr || options == nullptr)
            return Lv2PortGuard::scratchLengthFor (0, 0);

        return Lv2PortGuard::scratchLengthFor (lengthOption (options, *map, LV2_BUF_SIZE__maxBlockLength),
                                               lengthOption (options, *map, LV2_BUF_SIZE__nominalBlockLength));
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                            const LV2_Feature* const* features)
    {
        // Nothing may leave through the host's C code; a failed instantiation is a null instance.
        try
        {
            // Any processor this thread made before is not the one about to be made.
            HushlineAudioProcessor::takeLastConstructedOnThisThread();
            Lv2PortGuard::FrameworkInstance instance (framework().instantiate (&framework(), sampleRate, bundlePath, features),
                                                      { framework().cleanup });

            // The framework refuses hosts without the features it requires.
            if (instance == nullptr)
                return nullptr;

            // The framework made its processor on this thread, inside the call above.
            const auto keyPorts = keyPortsOf (HushlineAudioProcessor::takeLastConstructedOnThisThread());
            const auto scratchLength = scratchLengthFor (features);
            return std::make_unique<Lv2PortGuard> (framework(), std::move (instance), numAudioInputs,
                                                   numAudioOutputs, scratchLength, keyPorts)
                .release();
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    }

    void cleanup (LV2_Handle instance)
    {
        // The host hands the instance back here; the framework's own goes with it, and our
        // processor inside that, on the host's thread, while the framework's message thread may be
        // running the processor's timers: the instance goes while that thread is held between
        // messages. The thread and the framework are kept alive past the lock, so that ending them
        // after the last instance never waits on the thread while it is held.
        const Lv2MessageThreadKeeper keepMessageThread;
        std::unique_ptr<Lv2PortGuard> guard (&guardOf (instance));

        const juce::MessageManagerLock heldBetweenMessages;
        guard.reset();
    }

    void activate (LV2_Handle instance)
    {
        if (framework().activate != nullptr)
            framework().activate (guardOf (instance).getFrameworkInstance());
    }

    void deactivate (LV2_Handle instance)
    {
        if (framework().deactivate != nullptr)
            framework().deactivate (guardOf (instance).getFrameworkInstance());
    }

    const LV2_State_Interface guardedState {
        [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t flags,
            const LV2_Feature* const* features) {
            return frameworkState()->save (guardOf (instance).getFrameworkInstance(), store, handle, flags, features);
        },
        [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t flags,
            const LV2_Feature* const* features) {
            return frameworkState()->restore (guardOf (instance).getFrameworkInstance(), retrieve, handle, flags, features);
        }
    };

    const void* extensionData (const char* uri)
    {
        // An extension's functions called with an instance would get the guard where the framework
        // expects its own, so those are offered wrapped, and any other the framework may add is not
        // offered at all. The description writer needs no instance.
        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return frameworkState() != nullptr ? &guardedState : nullptr;

        if (std::strcmp (uri, turtleRecallUri) == 0)
            return framework().extension_data (uri);

        return nullptr;
    }

    const LV2UI_Descriptor& frameworkUi()
    {
        static const LV2UI_Descriptor& descriptor = *juce_lv2_client_ui_descriptor (0);
        return descriptor;
    }

    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                LV2UI_Write_Function writeFunction, LV2UI_Controller controller,
                                LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        try
        {
            // The host hands the interface the instance it got from us, the guard; the framework's
            // interface takes it for its own instance, so it gets that one instead.
            std::vector<const LV2_Feature*> passedOn;
            LV2_Feature frameworkAccess { LV2_INSTANCE_ACCESS_URI, nullptr };

            for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            {
                const bool isInstanceAccess = std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0
                    && (*feature)->data != nullptr;

                if (isInstanceAccess)
                    frameworkAccess.data = guardOf ((*feature)->data).getFrameworkInstance();

                passedOn.push_back (isInstanceAccess ? &frameworkAccess : *feature);
            }

            passedOn.push_back (nullptr);

            return frameworkUi().instantiate (&frameworkUi(), pluginUri, bundlePath, writeFunction, controller, widget,
                                              features != nullptr ? passedOn.data() : nullptr);
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    }
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor {
        framework().URI,
        instantiate,
        [] (LV2_Handle instance, uint32_t port, void* data) { guardOf (instance).connectPort (port, data); },
        activate,
        [] (LV2_Handle instance, uint32_t numSamples) { guardOf (instance).run (numSamples); },
        deactivate,
        cleanup,
        extensionData
    };

    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    // Everything after instantiation works on the interface's own handle, which is the framework's.
    static const LV2UI_Descriptor descriptor {
        frameworkUi().URI,
        instantiateUi,
        frameworkUi().cleanup,
        frameworkUi().port_event,
        frameworkUi().extension_data
    };

    return &descriptor;
}
