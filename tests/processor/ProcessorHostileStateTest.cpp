// Whatever a host or a damaged project hands to setStateInformation, the processor either keeps
// its state or takes sane values from it, and never crashes.

#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "common/ProcessorTestSupport.h"
#include "state/XmlDocumentGate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorTestSupport;

namespace
{
    /** A root carrying currentPreset="5" with children nested to the given depth, the root's level counted. */
    std::string nestedTo (int depth)
    {
        // The root counts as the first level, so nestedTo (3) yields the root with two nested <a>
        // elements inside it.
        std::string text = R"(<Hushline currentPreset="5">)";
        for (int i = 1; i < depth; ++i)
            text += "<a>";
        for (int i = 1; i < depth; ++i)
            text += "</a>";
        return text + "</Hushline>";
    }

    /** A state whose text is exactly the given number of bytes long, padded with a comment. */
    std::string sizedTo (size_t bytes)
    {
        // The fixed start and end come to 36 bytes, so sizedTo (100) pads with 64 'x' characters
        // to reach exactly 100.
        const std::string start = R"(<Hushline currentPreset="5"/><!--)";
        const std::string end = "-->";
        return start + std::string (bytes - start.size() - end.size(), 'x') + end;
    }

    std::string entityBomb()
    {
        // Each entity from b to j is ten references to the one before it, so with a at 10
        // characters, j would expand to 10^10 characters if it were resolved.
        std::string text = "<!DOCTYPE Hushline [<!ENTITY a \"aaaaaaaaaa\">";
        for (char level = 'b'; level <= 'j'; ++level)
        {
            const char previous = static_cast<char> (level - 1);
            text += std::string ("<!ENTITY ") + level + " \"";
            for (int i = 0; i < 10; ++i)
                text += std::string ("&") + previous + ";";
            text += "\">";
        }
        return text + "]><Hushline note=\"&j;\"/>";
    }

    // Any value in 0 to 1 is accepted for the threshold, but isOn must be exactly 0 or 1.
    void expectSaneParameters (HushlineAudioProcessor& processor)
    {
        const float threshold = value (processor, ParameterIds::threshold);
        const float isOn = value (processor, ParameterIds::isOn);
        EXPECT_TRUE (threshold >= 0.0f && threshold <= 1.0f) << threshold;
        EXPECT_TRUE (isOn == 0.0f || isOn == 1.0f) << isOn;
    }
}

TEST (ProcessorHostileState, ShortOrMalformedChunksChangeNothing)
{
    const std::string good = R"(<Hushline currentPreset="5"><PARAM id="threshold" value="0.9"/></Hushline>)";
    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;

    // Sizes 0 through 8 give every short prefix of a valid envelope, including the empty block.
    for (size_t size = 0; size <= 8; ++size)
        cases.push_back ({ "first " + std::to_string (size) + " bytes", juce::MemoryBlock (envelope (good).getData(), size) });

    auto wrongMagic = envelope (good);
    static_cast<uint8_t*> (wrongMagic.getData())[0] = 0x57;
    cases.push_back ({ "wrong magic", wrongMagic });
    cases.push_back ({ "zero length", envelope (good, 0) });
    // A length field of 0xffffffff reads as -1 when it is taken as a signed 32-bit value.
    cases.push_back ({ "negative length", envelope (good, 0xffffffffu) });
    cases.push_back ({ "length of -2^31", envelope (good, 0x80000000u) });
    cases.push_back ({ "truncated text", envelope (good, 30) });
    cases.push_back ({ "not XML", envelope ("threshold=0.9") });
    cases.push_back ({ "another root tag", envelope (R"(<Hushlines currentPreset="5"><PARAM id="threshold" value="0.9"/></Hushlines>)") });
    cases.push_back ({ "invalid UTF-8 in the tag", envelope ("<Hush\xff\xfeline currentPreset=\"5\"/>") });
    cases.push_back ({ "nesting far too deep", envelope (nestedTo (100001)) });
    cases.push_back ({ "entity expansion", envelope (entityBomb()) });
    cases.push_back ({ "unterminated attribute", envelope ("<Hushline currentPreset=\"5/>") });
    cases.push_back ({ "only a declaration", envelope ("<?xml version=\"1.0\"?>") });
    // A processing instruction inside the text content is refused, while one before the root is
    // admitted in the next test.
    cases.push_back ({ "processing instruction before text", envelope ("<Hushline currentPreset=\"5\">-<?pi?>-</Hushline>") });
    cases.push_back ({ "unended character number at the end", envelope ("<Hushline currentPreset=\"5\">&#x") });
    cases.push_back ({ "character number naming no character", envelope ("<Hushline currentPreset=\"5\" a=\"&#xD800;\"/>") });
    cases.push_back ({ "unknown entity", envelope ("<Hushline currentPreset=\"5\" a=\"&nbsp;\"/>") });
    cases.push_back ({ "an attribute named twice", envelope (R"(<Hushline currentPreset="7" currentPreset="9"/>)") });
    cases.push_back ({ "a value named twice", envelope (R"(<Hushline><PARAM id="is_on" value="0" value="1"/></Hushline>)") });
    cases.push_back ({ "processing instruction inside a broken tag", envelope ("<Hushline currentPreset=\"5\"><u a=\"<?pi?>-n") });
    cases.push_back ({ "processing instruction inside a declaration inside an element",
                       envelope ("<Hushline currentPreset=\"5\"><u><!<?pi?>-</u></Hushline>") });
    // An opener inside an attribute value is plain text, so it cannot hide the unended character
    // number that follows it.
    cases.push_back ({ "a character-data opener inside an attribute hides nothing",
                       envelope ("<Hushline currentPreset=\"5\" a=\"<![CDATA[&#x") });
    cases.push_back ({ "a comment opener inside an attribute hides nothing",
                       envelope ("<Hushline currentPreset=\"5\" a=\"<!-- &#x") });

    // Each of the gate's rules, just beyond its bound.
    cases.push_back ({ "nesting one level deeper than the gate admits", envelope (nestedTo (XmlDocumentGate::maximumDepth + 1)) });
    // The comment opener sits inside the start tag, so it cannot hide the 200000 nested <a>
    // elements that follow.
    cases.push_back ({ "a comment inside a start tag hiding deep nesting",
                       envelope (R"(<Hushline <!-- " -->>)" + [] { std::string a; for (int i = 0; i < 200000; ++i) a += "<a>"; return a; }()) });
    cases.push_back ({ "an empty document type before the root", envelope (R"(<!DOCTYPE Hushline><Hushline currentPreset="5"/>)") });
    cases.push_back ({ "an unended character number as the very last bytes", envelope (R"(<Hushline currentPreset="5">&#x41)") });
    cases.push_back ({ "a processing instruction first thing inside the root", envelope (R"(<Hushline currentPreset="5"><?pi?></Hushline>)") });
    cases.push_back ({ "a processing instruction after the root", envelope (R"(<Hushline currentPreset="5"/><?pi?>)") });
    cases.push_back ({ "one byte more than the gate admits", envelope (sizedTo (XmlDocumentGate::maximumBytes + 1)) });
    cases.push_back ({ "the character number zero", envelope (R"(<Hushline currentPreset="5" a="&#0;"/>)") });
    // A name beyond ASCII is refused because the framework would read it according to the locale.
    cases.push_back ({ "a name beyond ASCII, which the framework reads by the locale",
                       envelope ("<Hushline currentPreset=\"5\"><PAR\xc5\xb2 id=\"is_on\" value=\"0\"/></Hushline>") });
    cases.push_back ({ "a control character as itself", envelope ("<Hushline currentPreset=\"5\" a=\"\x01\"/>") });

    // Every case gets a fresh processor with the threshold moved off its default, so a state text
    // that matches byte for byte shows the rejected input changed nothing.
    for (const auto& [name, block] : cases)
    {
        HushlineAudioProcessor processor;
        setValue (processor, ParameterIds::threshold, 0.3f);
        const auto before = stateText (processor);

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_EQ (stateText (processor), before) << name;
    }
}

// Each document here lies at or just inside a bound that the previous test crossed by one; finding
// currentPreset="5" in the written state shows the document was taken.
TEST (ProcessorHostileState, EveryRuleOfTheGateAdmitsWhatLiesJustInsideIt)
{
    const std::pair<const char*, std::string> cases[] = {
        { "nesting as deep as the gate admits", nestedTo (XmlDocumentGate::maximumDepth) },
        { "as many bytes as the gate admits", sizedTo (XmlDocumentGate::maximumBytes) },
        { "a processing instruction before the root", R"(<?pi?><Hushline currentPreset="5"/>)" },
        { "a declaration naming another encoding", R"(<?xml version="1.0" encoding="ISO-8859-1"?><Hushline currentPreset="5" a="&#xe9;"/>)" },
    };

    for (const auto& [name, document] : cases)
    {
        HushlineAudioProcessor processor;
        const auto block = envelope (document);

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_NE (stateText (processor).find (R"(currentPreset="5")"), std::string::npos) << name;
    }
}

TEST (ProcessorHostileState, EscapedTextOurOwnStatesCarryIsRead)
{
    HushlineAudioProcessor processor;
    const auto block = envelope (R"(<Hushline note="a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#24; &#x263A;" currentPreset="4"/>)");

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_NE (stateText (processor).find (R"(currentPreset="4")"), std::string::npos);
}

// Markup-like sequences inside a comment, a CDATA section or an escaped attribute are content and
// not markup, so these documents are read, while the same sequences bare were refused above.
TEST (ProcessorHostileState, WellFormedCommentsCharacterDataAndDeclarationsAreRead)
{
    const char* documents[] = {
        R"(<Hushline><!-- a & b --><PARAM id="threshold" value="0.25"/></Hushline>)",
        R"(<Hushline><!-- <?pi?> &#x --><PARAM id="threshold" value="0.25"/></Hushline>)",
        R"(<Hushline><![CDATA[ a & b <?pi?> ]]><PARAM id="threshold" value="0.25"/></Hushline>)",
        R"(<?xml version="1.0" encoding="UTF-8"?><!-- & --><Hushline><PARAM id="threshold" value="0.25"/></Hushline>)",
        R"(<Hushline note="&lt;?pi?&gt;"><PARAM id="threshold" value="0.25"/></Hushline>)",
    };

    for (const auto* document : documents)
    {
        HushlineAudioProcessor processor;
        const auto block = envelope (document);

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), 0.25f) << document;
    }
}

TEST (ProcessorHostileState, AHugeLengthFieldReadsOnlyWhatIsThere)
{
    HushlineAudioProcessor processor;
    // The length field claims 0x7fffffff bytes, far more than the short document that follows it,
    // yet the document is still taken.
    const auto block = envelope (R"(<Hushline currentPreset="8"/>)", 0x7fffffffu);

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_NE (stateText (processor).find (R"(currentPreset="8")"), std::string::npos);
}

// Each row gives the threshold and isOn text written into the state and the values expected once
// it is read.
TEST (ProcessorHostileState, OddValuesAreLimitedToTheParameterRanges)
{
    const struct
    {
        const char* threshold;
        const char* isOn;
        float expectedThreshold;
        float expectedIsOn;
    } cases[] = {
        { "nan", "nan", 0.5f, 1.0f },
        { "NaN", "-nan", 0.5f, 1.0f },
        { "inf", "-inf", 1.0f, 0.0f },
        { "-inf", "inf", 0.0f, 1.0f },
        { "1e999", "-1e999", 1.0f, 0.0f },
        { "1e-999", "0x10", 0.0f, 0.0f },
        { "5.e00005000000000551615", "-2e-99999999999999", 1.0f, 0.0f },
        { "0e99999999999", "-3E+000000000000000000000009", 0.0f, 0.0f },
        { "", " ", 0.0f, 0.0f },
        { "0.7abc", "1,0", 0.7f, 1.0f },
    };

    for (const auto& c : cases)
    {
        HushlineAudioProcessor processor;
        const auto block = envelope (std::string (R"(<Hushline><PARAM id="threshold" value=")") + c.threshold
                                     + R"("/><PARAM id="is_on" value=")" + c.isOn + R"("/></Hushline>)");

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), c.expectedThreshold) << c.threshold;
        EXPECT_FLOAT_EQ (value (processor, ParameterIds::isOn), c.expectedIsOn) << c.isOn;
        // A NaN must never appear in the state that is written back.
        EXPECT_EQ (stateText (processor).find ("nan"), std::string::npos) << c.threshold;
    }
}

// Among 200000 PARAM entries whose ids name no parameter, the threshold entry at the end must
// still be found and every parameter must stay in range.
TEST (ProcessorHostileState, AnEnormousDocumentIsReadWithoutHarm)
{
    std::string text = R"(<Hushline currentPreset="2">)";
    for (int i = 0; i < 200000; ++i)
        text += R"(<PARAM id="junk)" + std::to_string (i) + R"(" value="3"/>)";
    text += R"(<PARAM id="threshold" value="0.25"/></Hushline>)";

    HushlineAudioProcessor processor;
    const auto block = envelope (text);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), 0.25f);
    expectSaneParameters (processor);
}

TEST (ProcessorHostileState, AnEnormousDocumentOfRepeatsIsReadAndWrittenBackWithoutHarm)
{
    constexpr int repeats = 200000;
    std::string text = R"(<Hushline><PARAM id="threshold" value="0.25"/>)";
    for (int i = 0; i < repeats; ++i)
        text += R"(<PARAM id="threshold" value="0.9"/><X/>)";
    text += "</Hushline>";

    HushlineAudioProcessor processor;
    const auto block = envelope (text);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), 0.25f);

    const auto written = stateText (processor);
    size_t writtenRepeats = 0;
    // The search resumes one byte past each match, so the count of 200000 shows that every repeat
    // survives into the written state.
    for (auto at = written.find (R"(<PARAM id="threshold" value="0.9"/><X/>)"); at != std::string::npos;
         at = written.find (R"(<PARAM id="threshold" value="0.9"/><X/>)", at + 1))
        ++writtenRepeats;

    EXPECT_EQ (writtenRepeats, static_cast<size_t> (repeats));
}
