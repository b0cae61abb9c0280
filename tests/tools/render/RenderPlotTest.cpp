// The picture of a render: where the reduction closed and opened, found from the gain it applied,
// and shown in the lane across the top.

#include "RenderPlot.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 1000.0;

    /** A steady input, and an output at the given gain for each stretch of 1000 frames. */
    RenderPlot plotOfGains (const std::vector<float>& gainPerSecond, int numChannels = 1)
    {
        RenderPlot plot (rate, static_cast<juce::int64> (gainPerSecond.size()) * 1000);
        juce::AudioBuffer<float> input (numChannels, 1000), output (numChannels, 1000);

        for (const auto gain : gainPerSecond)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < 1000; ++i)
                {
                    // Alternating signs and a stretch of digital silence, which says nothing.
                    const auto in = i < 100 ? 0.0f : (i % 2 == 0 ? 0.25f : -0.2f);
                    input.setSample (channel, i, in);
                    // The second channel stays open: the signal counts as let through.
                    output.setSample (channel, i, in * (channel == 0 ? gain : 1.0f));
                }

            plot.addBlock (input, output, 1000);
        }

        return plot;
    }

    juce::int64 seconds (double s) { return static_cast<juce::int64> (s * rate); }
}

TEST (RenderPlot, ClosesUnderTwentyDecibelsAndOpensOnlyOverSix)
{
    // 0 dB, -40 dB, -10 dB (still closed), -3 dB (open), -30 dB to the end.
    const auto plot = plotOfGains ({ 1.0f, 0.01f, 0.316f, 0.708f, 0.0316f, 0.0316f });
    const auto spans = plot.findClosedSpans();

    // Each second starts with a tenth of digital silence, where the gain before it stands.
    ASSERT_EQ (spans.size(), 2u);
    EXPECT_EQ (spans[0].start, seconds (1.1));
    EXPECT_EQ (spans[0].end, seconds (3.1));
    EXPECT_EQ (spans[1].start, seconds (4.1));
    EXPECT_EQ (spans[1].end, seconds (6.0)) << "a span still closed at the end runs to the end";
}

TEST (RenderPlot, AChannelLeftOpenKeepsTheSignalLetThrough)
{
    EXPECT_TRUE (plotOfGains ({ 1.0f, 0.001f, 0.001f }, 2).findClosedSpans().empty());
    EXPECT_EQ (plotOfGains ({ 1.0f, 0.001f, 0.001f }, 1).findClosedSpans().size(), 1u);
}

TEST (RenderPlot, TheLaneIsRedWhereClosedAndGreenWhereOpen)
{
    const auto plot = plotOfGains ({ 1.0f, 1.0f, 0.001f, 0.001f });
    const auto image = plot.draw ("title", "subtitle");

    ASSERT_EQ (image.getWidth(), RenderPlot::width);
    ASSERT_EQ (image.getHeight(), RenderPlot::height);

    // The lane runs across the top of the plot, below the title.
    const auto laneY = 78;
    const auto plotLeft = 70, plotRight = RenderPlot::width - 28;
    const auto atFraction = [&] (double fraction) { return image.getPixelAt (plotLeft + juce::roundToInt (fraction * (plotRight - plotLeft)), laneY); };

    const auto open = atFraction (0.25), closed = atFraction (0.75);
    EXPECT_GT (open.getGreen(), open.getRed()) << open.toDisplayString (false);
    EXPECT_GT (closed.getRed(), closed.getGreen()) << closed.toDisplayString (false);
}
