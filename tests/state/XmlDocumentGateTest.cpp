// The gate's bounds are chosen for the stack the framework's recursive XML code gets on a host's
// worker thread; the deepest document it admits must be read, turned into a tree and written
// again on far less stack than any host gives.

#include "state/PluginState.h"
#include "state/XmlDocumentGate.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' instrumentation makes every frame several times larger.
    constexpr size_t smallStack = 256 * 1024;
#else
    // The reader thread's whole stack. Parsing, tree building and writing must all fit in it for
    // the first test to pass.
    constexpr size_t smallStack = 64 * 1024;
#endif

    // Runs parse, tree and write on a thread of its own, so that only the small stack is available
    // to the framework's recursive code. The test thread reads the results after
    // waitForThreadToExit.
    class DocumentReader final : public juce::Thread
    {
    public:
        explicit DocumentReader (juce::String documentToRead)
            : juce::Thread ("document reader", smallStack), document (std::move (documentToRead))
        {
        }

        void run() override
        {
            // If the document is refused, written stays empty and the final comparison fails.
            if (const auto xml = PluginState::parseDocument (document))
            {
                const auto tree = juce::ValueTree::fromXml (*xml);
                // The written text must equal the input exactly, so nestedTo builds a single line
                // with no declaration or whitespace.
                written = PluginState::toSingleLineText (tree.createCopy());
            }

            // This is set whether or not parsing succeeded. If finished is false, run never
            // reached its end.
            finished = true;
        }

        const juce::String document;
        juce::String written;
        // This is atomic because the reader thread writes it and the test thread reads it.
        std::atomic<bool> finished { false };
    };

    // The root is level 1, depth − 2 open PARAMs fill levels 2 to depth − 1, and the self-closing
    // PARAM is level depth. For example, depth 4 gives Hushline, PARAM, PARAM, PARAM/, four
    // levels.
    juce::String nestedTo (int depth)
    {
        juce::String text = "<Hushline a=\"1\">";
        for (int i = 2; i < depth; ++i)
            text << "<PARAM id=\"x\" value=\"0.5\">";
        text << "<PARAM id=\"x\"/>";
        for (int i = 2; i < depth; ++i)
            text << "</PARAM>";
        return text + "</Hushline>";
    }
}

TEST (XmlDocumentGate, TheDeepestDocumentItAdmitsIsReadAndWrittenOnASmallStack)
{
    // This follows the gate's own bound, so raising maximumDepth also deepens this check.
    DocumentReader reader (nestedTo (XmlDocumentGate::maximumDepth));

    ASSERT_TRUE (reader.startThread());
    ASSERT_TRUE (reader.waitForThreadToExit (20000));

    EXPECT_TRUE (reader.finished);
    EXPECT_EQ (reader.written, reader.document);
}

// The outline the gate fills must agree with juce::parseXML on the root name, attribute values in
// order, and the names of element children. The second document mixes a declaration, a comment,
// entity and character references, CDATA, text and single-quoted attributes.
TEST (XmlDocumentGate, ExpatReadsTheElementsTheFrameworkReads)
{
    const char* documents[] = {
        R"(<Hushline isEdited="1" currentPreset="3"><PARAM id="threshold" value="0.25"/><PARAM id="is_on" value="1"/></Hushline>)",
        R"(<?xml version="1.0"?><!-- c --><Hushline a="&lt;&amp;&#9;&#x263A;"><![CDATA[<b>]]><X/>text<Y z=''/></Hushline>)",
    };

    for (const juce::String document : documents)
    {
        XmlDocumentGate::Outline outline;
        ASSERT_TRUE (XmlDocumentGate::admits (document.toRawUTF8(), document.getNumBytesAsUTF8(), outline)) << document;

        const auto xml = juce::parseXML (document);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (outline.name, xml->getTagName().toStdString());
        ASSERT_EQ (outline.attributes.size(), static_cast<size_t> (xml->getNumAttributes()));

        for (int i = 0; i < xml->getNumAttributes(); ++i)
            EXPECT_EQ (juce::String::fromUTF8 (outline.attributes[static_cast<size_t> (i)].second.c_str()), xml->getAttributeValue (i));

        std::vector<std::string> childNames;
        // The outline lists only elements, so the framework's text elements are left out of the
        // comparison.
        for (const auto* child : xml->getChildIterator())
            if (! child->isTextElement())
                childNames.push_back (child->getTagName().toStdString());

        ASSERT_EQ (outline.children.size(), childNames.size());
        for (size_t i = 0; i < childNames.size(); ++i)
            EXPECT_EQ (outline.children[i].name, childNames[i]);
    }
}

TEST (XmlDocumentGate, RefusesTheTextsTheFrameworkReadsNoDocumentFrom)
{
    // A byte-order mark: expat reads past it, the framework takes it for text before the root.
    const std::string withMark = "\xef\xbb\xbf<Hushline/>";

    ASSERT_EQ (juce::parseXML (juce::String::fromUTF8 (withMark.data(), static_cast<int> (withMark.size()))), nullptr);
    EXPECT_FALSE (XmlDocumentGate::admits (withMark.data(), withMark.size()));
    // The same bytes without the mark are admitted, so the refusal comes from the mark alone.
    EXPECT_TRUE (XmlDocumentGate::admits (withMark.data() + 3, withMark.size() - 3));
}
