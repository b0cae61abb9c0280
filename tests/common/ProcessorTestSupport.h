#pragma once

#include "editor/HushlineAudioProcessorEditor.h"
#include "processor/HushlineAudioProcessor.h"

#include <cstdint>
#include <memory>
#include <string>

/** What most tests do to a processor: read and set parameters as a host does, hold its editor
    as a host does, and look at its stored state. */
namespace ProcessorTestSupport
{
    inline float value (HushlineAudioProcessor& processor, const char* id)
    {
        return processor.getParameters().getRawParameterValue (id)->load();
    }

    /** Through the host-notifying path, as automation and the editor's controls change values. */
    inline void setValue (HushlineAudioProcessor& processor, const char* id, float newValue)
    {
        auto* parameter = processor.getParameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (newValue));
    }

    /** Deletes an editor as a host's wrapper does: the processor hears of it first, so that it no
        longer counts the editor as its active one. */
    struct HostDeletesEditor
    {
        void operator() (juce::AudioProcessorEditor* editor) const
        {
            if (editor == nullptr)
                return;

            editor->processor.editorBeingDeleted (editor);
            delete editor;
        }
    };

    using HostHeldEditor = std::unique_ptr<juce::AudioProcessorEditor, HostDeletesEditor>;

    /** The editor as a host holds it: created through the processor, deleted by the host. */
    struct OpenEditor
    {
        explicit OpenEditor (HushlineAudioProcessor& processor)
            : owner (processor.createEditorIfNeeded()),
              editor (dynamic_cast<HushlineAudioProcessorEditor*> (owner.get()))
        {
        }

        HostHeldEditor owner;
        HushlineAudioProcessorEditor* editor;
    };

    /** A state envelope built by hand rather than with the code under test: magic, a
        little-endian length (the text's own unless given), the text and a zero byte. */
    inline juce::MemoryBlock envelope (const std::string& text, uint32_t declaredLength)
    {
        juce::MemoryBlock block;
        const uint8_t header[] = { 0x56, 0x43, 0x32, 0x21,
                                   static_cast<uint8_t> (declaredLength), static_cast<uint8_t> (declaredLength >> 8),
                                   static_cast<uint8_t> (declaredLength >> 16), static_cast<uint8_t> (declaredLength >> 24) };
        block.append (header, sizeof (header));
        block.append (text.data(), text.size());
        const char terminator = 0;
        block.append (&terminator, 1);
        return block;
    }

    inline juce::MemoryBlock envelope (const std::string& text)
    {
        return envelope (text, static_cast<uint32_t> (text.size()));
    }

    /** The document inside the processor's host state. */
    inline std::string stateText (HushlineAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }
}
