#pragma once

#include "RenderJob.h"

#include <optional>
#include <vector>

/** The renderer's command line:

        stillwave-render IN OUT [options]
        stillwave-render IN... --out-dir DIR [options]
*/
class RenderCommandLine
{
public:
    enum class Action
    {
        render,
        showHelp,
        showVersion
    };

    struct Request
    {
        Action action = Action::render;

        /** One job per input, in the order given. */
        std::vector<RenderJob::Options> jobs;

        /** Several inputs, or --out-dir: each output is named after its input in this folder. */
        juce::File outputFolder;
    };

    /** Reads the arguments (without the program name); nothing, with the reason in error, when
        they are unusable. Relative names are taken from the working folder. */
    static std::optional<Request> parse (const juce::StringArray& arguments, juce::String& error);

    /** The same from the program's own arguments as main receives them, the program's name
        first. Names are taken as UTF-8: one holding other bytes (a name made under a Latin-1
        locale) is refused, since no file could be found or made by it. */
    static std::optional<Request> parse (int argc, const char* const* argv, juce::String& error);

    static juce::String usage();
    static juce::String help();
    static juce::String version();
};
