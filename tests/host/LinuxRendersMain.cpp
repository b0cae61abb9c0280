// Renders the reference cases through the VST2 library this Linux build produced and writes their
// input and output to the file named on the command line:
//
//     stillwave-linux-renders OUTPUT
//
// The Windows build runs it while building and its test compares the Windows library's output
// with the file, sample for sample (Vst2CrossPlatformTest.cpp).

#include "ReferenceRenders.h"
#include "Vst2Library.h"

#include <cstdio>
#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: stillwave-linux-renders OUTPUT\n";
        return 2;
    }

    const auto& library = Vst2Library::builtPlugin();

    if (! library.isLoaded())
    {
        std::cerr << "Cannot load the plug-in: " << library.getLoadError() << '\n';
        return 1;
    }

    auto cases = ReferenceRenders::makeCases();

    for (auto& renderCase : cases)
    {
        renderCase.output = ReferenceRenders::render (library, renderCase);

        if (renderCase.output.size() != renderCase.input.size())
        {
            std::cerr << "The plug-in rendered nothing for \"" << renderCase.name << "\"\n";
            return 1;
        }
    }

    // Written beside the target and renamed, so a failed run never leaves a file that looks whole.
    const std::string output = argv[1];
    const auto partial = output + ".partial";

    if (! ReferenceRenders::write (partial, cases) || std::rename (partial.c_str(), output.c_str()) != 0)
    {
        std::cerr << "Cannot write " << output << '\n';
        std::remove (partial.c_str());
        return 1;
    }

    return 0;
}
