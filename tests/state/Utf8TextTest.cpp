/*
 * Checks that Utf8Text::fromUntrustedBytes decodes well-formed UTF-8 exactly as
 * juce::String::fromUTF8 does, turns malformed sequences into U+FFFD, and stops at the first zero
 * byte. Malformed sequences are replaced rather than refused.
 */
#include "state/Utf8Text.h"

#include <gtest/gtest.h>

namespace
{
    juce::String fromBytes (const std::string& bytes)
    {
        // The size travels with the pointer, so zero bytes inside the std::string reach the
        // converter instead of cutting the text short here.
        return Utf8Text::fromUntrustedBytes (bytes.data(), bytes.size());
    }

    const juce::String replacement = juce::String::charToString (0xfffd);
}

TEST (Utf8Text, WellFormedTextArrivesUnchanged)
{
    const std::string text = "Gain \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8 <PARAM id=\"x\"/>";
    EXPECT_EQ (fromBytes (text), juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    EXPECT_EQ (fromBytes (""), juce::String());
}

TEST (Utf8Text, MalformedSequencesBecomeReplacementCharacters)
{
    const struct
    {
        const char* name;
        std::string bytes;
        juce::String expected;
    } cases[] = {
        { "lead byte promising more than is there", "ab\xf0", "ab" + replacement },
        { "lead byte before the end", "ab\xf0\x9f", "ab" + replacement + replacement },
        { "stray continuation byte", "a\x80z", "a" + replacement + "z" },
        { "byte that never starts a sequence", "a\xffz", "a" + replacement + "z" },
        { "overlong form of '/'", "a\xc0\xafz", "a" + replacement + replacement + "z" },
        { "surrogate half", "a\xed\xa0\x80z", "a" + replacement + replacement + replacement + "z" },
        { "beyond U+10FFFF", "a\xf4\x90\x80\x80z", "a" + replacement + replacement + replacement + replacement + "z" },
    };

    // In each case here, every byte of the rejected sequence becomes its own replacement
    // character: the overlong pair gives two, the surrogate three, the out-of-range sequence four.
    for (const auto& c : cases)
        EXPECT_EQ (fromBytes (c.bytes), c.expected) << c.name;
}

TEST (Utf8Text, TextEndsAtItsFirstZeroByte)
{
    EXPECT_EQ (fromBytes (std::string ("ab\0cd", 5)), "ab");
    // The lead byte is cut off by the zero byte, so it yields one replacement, and the bytes after
    // the zero are never decoded.
    EXPECT_EQ (fromBytes (std::string ("\xf0\0\x9f\x8e", 4)), replacement);
}
