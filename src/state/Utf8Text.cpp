/*
 * Turns bytes from outside into text that ends at the first zero byte. A first pass decodes each
 * sequence only to learn whether all are well-formed; if they are, the bytes go to the framework
 * unchanged. Otherwise a second pass rebuilds the text one character at a time, with U+FFFD for
 * each byte that starts no well-formed sequence.
 */
#include "state/Utf8Text.h"

namespace Utf8Text
{
    namespace
    {
        constexpr juce::juce_wchar replacementCharacter = 0xfffd;

        bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

        /** Decodes one well-formed sequence at data[0..]; answers its length, or 0 when the
            bytes there are not a well-formed sequence (overlong forms, surrogates and values
            beyond U+10FFFF included). */
        size_t decode (const unsigned char* data, size_t available, juce::juce_wchar& character) noexcept
        {
            const auto lead = data[0];

            if (lead < 0x80)
            {
                character = lead;
                return 1;
            }

            size_t length = 0;
            juce::juce_wchar minimum = 0;

            // clang-format off
            if ((lead & 0xe0) == 0xc0)      { length = 2; minimum = 0x80;    character = lead & 0x1f; }
            else if ((lead & 0xf0) == 0xe0) { length = 3; minimum = 0x800;   character = lead & 0x0f; }
            else if ((lead & 0xf8) == 0xf0) { length = 4; minimum = 0x10000; character = lead & 0x07; }
            else                            return 0;
            // clang-format on

            if (length > available)
                return 0;

            for (size_t i = 1; i < length; ++i)
            {
                if (! isContinuation (data[i]))
                    return 0;

                // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then
                // 0x20AC.
                character = (character << 6) | (data[i] & 0x3f);
            }

            const bool surrogate = character >= 0xd800 && character <= 0xdfff;
            // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80, so it is
            // malformed.
            return (character < minimum || character > 0x10ffff || surrogate) ? 0 : length;
        }
    }

    juce::String fromUntrustedBytes (const char* data, size_t numBytes)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (data);

        if (bytes == nullptr)
            return {};

        // The text ends at its first zero byte, as the framework's strings do.
        size_t end = 0;
        bool wellFormed = true;

        while (end < numBytes && bytes[end] != 0)
        {
            juce::juce_wchar ignored = 0;
            const auto length = decode (bytes + end, numBytes - end, ignored);
            wellFormed = wellFormed && length != 0;
            // A malformed byte still advances the scan by one byte, so it always moves on and
            // reaches the zero byte or the end.
            end += length == 0 ? 1 : length;
        }

        if (wellFormed)
            return juce::String::fromUTF8 (data, static_cast<int> (end));

        juce::String text;
        // The extra half is room for replacements, each of which takes three bytes where the input
        // had one.
        text.preallocateBytes (end + end / 2);

        for (size_t position = 0; position < end;)
        {
            juce::juce_wchar character = 0;
            const auto length = decode (bytes + position, end - position, character);
            // E2 82 followed by "A" gives two U+FFFD and then "A": E2 lacks its third continuation
            // byte, and 82 alone is no lead byte.
            text += length == 0 ? replacementCharacter : character;
            position += length == 0 ? 1 : length;
        }

        return text;
    }
}
