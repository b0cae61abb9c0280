#pragma once

#include <juce_core/juce_core.h>

/** Text from outside the plug-in (a host's state chunk, a preset file another program wrote).

    The framework's UTF-8 handling trusts its input: a lead byte that promises more bytes than
    follow makes it step past the end of the string. Bytes from outside therefore become text
    only through here, where every malformed sequence turns into U+FFFD.
*/
namespace Utf8Text
{
    juce::String fromUntrustedBytes (const char* data, size_t numBytes);
}
