/*
 * Gathers what the processor did to one file and draws it as a picture. During the render,
 * addBlock folds frames into bins of framesPerBin frames, keeping the input and output peaks of
 * each bin and, per channel, the gain seen at the loudest input sample. draw then carries gains
 * forward through bins without a reading and finds the stretches where the gain stayed closed. It
 * maps bins onto pixel columns for a level panel, a gain panel and a lane coloured by how open the
 * reduction was. Closing and opening times get lines and labels, followed by a time axis and a
 * key.
 */
#include "RenderPlot.h"

#include "controls/widgets/Palette.h"

namespace
{
    namespace colours
    {
        // The pedal's petrol blue darkened for a background, its ink for text, its amber lamp
        // for the sound that comes out.
        const juce::Colour background { 0xff101619 };
        const juce::Colour panel { 0xff172127 };
        const juce::Colour grid { 0x22eee6d3 };
        const juce::Colour text { 0xffeee6d3 };
        const juce::Colour dimText { 0xff8d9ba3 };
        const juce::Colour input { 0xff4f6875 };
        const juce::Colour inputEdge { 0xffa9bcc6 };
        const juce::Colour output { Palette::accent };
        const juce::Colour gain { 0xff6fd0b4 };
        const juce::Colour secondGain { 0xff6f9fe0 };
        const juce::Colour closedBand { 0x1ce0605a };
        const juce::Colour closing { 0xffe0605a };
        const juce::Colour opening { 0xff79c96b };
    }

    // Levels quieter than this are drawn at the level panel's bottom edge.
    constexpr float levelFloorDecibels = -96.0f;
    // Gains below this sit at the gain panel's bottom edge; its grid lines fall at 0, -30, -60 and
    // -90 dB.
    constexpr float gainFloorDecibels = -90.0f;

    // About a thousand bins per picture width or more, so that the columns always have one.
    constexpr juce::int64 binsWanted = 8192;

    // Where the parts of the picture go: a lane that says open or closed, the levels, the gain.
    constexpr int left = 70, plotWidth = RenderPlot::width - left - 28;
    // All three areas share left and plotWidth, so one pixel column is the same moment in the lane
    // and in both panels; 70 pixels are left for labels on the left and 28 on the right.
    const juce::Rectangle<int> laneArea { left, 70, plotWidth, 16 };
    const juce::Rectangle<int> levelArea { left, 150, plotWidth, 240 };
    const juce::Rectangle<int> gainArea { left, 420, plotWidth, 140 };

    /** The lane's colour for a gain: green where the signal passes, red where it is held down,
        amber between, where the reduction is opening or closing or only partly open. */
    juce::Colour laneColourFor (float gainDecibels)
    {
        // clang-format off
        const auto openness = juce::jlimit (0.0f, 1.0f, juce::jmap (gainDecibels, RenderPlot::closedBelowDecibels,
                                                                    RenderPlot::openAboveDecibels, 0.0f, 1.0f));
        // clang-format on
        return openness < 0.5f ? colours::closing.interpolatedWith (colours::output, openness * 2.0f)
                               : colours::output.interpolatedWith (colours::opening, openness * 2.0f - 1.0f);
    }

    juce::Font font (float height, bool bold = false)
    {
        return juce::Font ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain);
    }

    // Clamps to the floor, so silence and anything quieter land on it. Example: 0.5 gives about -6
    // dB, while 0 gives the floor.
    float toDecibels (float magnitude, float floor)
    {
        return juce::jmax (floor, juce::Decibels::gainToDecibels (magnitude, floor));
    }

    // Linear from 0 dB at the area's top to the floor at its bottom. Example: -48 dB in the level
    // area (floor -96, y from 150 to 390) lands at y 270.
    float yFor (float decibels, float floor, juce::Rectangle<int> area)
    {
        return juce::jmap (decibels, 0.0f, floor, static_cast<float> (area.getY()), static_cast<float> (area.getBottom()));
    }

    // From two minutes on, times read as minutes and seconds, so 125 s shows as "2:05"; below
    // that, as seconds with one decimal when ticks are closer than a second apart.
    juce::String timeLabel (double seconds, double step)
    {
        if (seconds >= 120.0)
        {
            const auto whole = static_cast<int> (std::lround (seconds));
            return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
        }

        return juce::String (seconds, step < 1.0 ? 1 : 0) + " s";
    }

    // Takes the smallest step in the list that gives at most twelve ticks. Example: for 90 s a 5 s
    // step would give 18 ticks, so 10 s is chosen, giving 9. Beyond 21,600 s the step is an hour.
    double timeStep (double seconds)
    {
        for (const double step : { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0, 1800.0 })
            if (seconds / step <= 12.0)
                return step;

        return 3600.0;
    }

    void drawDecibelGrid (juce::Graphics& g, juce::Rectangle<int> area, float floor, float step, const juce::String& unit)
    {
        g.setFont (font (12.0f));

        // The small tolerance keeps the floor line despite rounding in the repeated subtraction;
        // the unit is written only beside 0.
        for (float decibels = 0.0f; decibels >= floor - 0.01f; decibels -= step)
        {
            const auto y = yFor (decibels, floor, area);
            g.setColour (colours::grid);
            g.drawHorizontalLine (juce::roundToInt (y), static_cast<float> (area.getX()), static_cast<float> (area.getRight()));
            g.setColour (colours::dimText);
            g.drawText (juce::String (juce::roundToInt (decibels)) + (decibels == 0.0f ? " " + unit : juce::String()),
                        juce::Rectangle<float> (0.0f, y - 8.0f, static_cast<float> (area.getX() - 8), 16.0f),
                        juce::Justification::centredRight);
        }
    }

    /** An area between a base line and the values, one per pixel column. */
    juce::Path areaBetween (const std::vector<float>& ys, juce::Rectangle<int> area, float base)
    {
        // Each column becomes a flat step one pixel wide, and the path closes back along base, so
        // fillPath fills from the values down to base.
        juce::Path path;
        path.startNewSubPath (static_cast<float> (area.getX()), base);

        for (size_t column = 0; column < ys.size(); ++column)
        {
            const auto x = static_cast<float> (area.getX()) + static_cast<float> (column);
            path.lineTo (x, ys[column]);
            path.lineTo (x + 1.0f, ys[column]);
        }

        path.lineTo (static_cast<float> (area.getX()) + static_cast<float> (ys.size()), base);
        path.closeSubPath();
        return path;
    }

    juce::Path lineThrough (const std::vector<float>& ys, juce::Rectangle<int> area)
    {
        juce::Path path;

        for (size_t column = 0; column < ys.size(); ++column)
        {
            // Points sit at column centres, so the line runs through the middle of each step that
            // areaBetween draws.
            const auto x = static_cast<float> (area.getX()) + static_cast<float> (column) + 0.5f;

            if (column == 0)
                path.startNewSubPath (x, ys[column]);
            else
                path.lineTo (x, ys[column]);
        }

        return path;
    }
}

// A rate that is not positive falls back to 48000, so times can still be worked out. framesPerBin
// aims at binsWanted bins: 60 s at 48000 Hz (2,880,000 frames) gives 351 frames per bin, and an
// expected length of 0 gives 1.
RenderPlot::RenderPlot (double rate, juce::int64 expectedFrames)
    : sampleRate (rate > 0.0 ? rate : 48000.0),
      framesPerBin (std::max<juce::int64> (1, expectedFrames / binsWanted))
{
    // Only a reservation: addBlock grows bins as frames arrive, so a file longer than expected
    // simply gets more bins.
    bins.reserve (static_cast<size_t> (binsWanted + 1));
}

void RenderPlot::addBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numFrames)
{
    // Taken again on every call, from the buffer with fewer channels, and capped at
    // maximumChannels.
    numChannels = std::min ({ input.getNumChannels(), output.getNumChannels(), maximumChannels });

    for (int i = 0; i < numFrames; ++i, ++framesTaken)
    {
        // framesTaken runs on across calls, so a frame's bin follows from its position in the
        // whole file, not in the block.
        const auto binIndex = static_cast<size_t> (framesTaken / framesPerBin);

        if (binIndex >= bins.size())
            bins.resize (binIndex + 1);

        auto& bin = bins[binIndex];

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto in = std::abs (input.getSample (channel, i));
            const auto out = std::abs (output.getSample (channel, i));
            const auto c = static_cast<size_t> (channel);

            // The peaks are taken across all channels, while the gain below is kept for each
            // channel.
            bin.inputPeak = std::max (bin.inputPeak, in);
            bin.outputPeak = std::max (bin.outputPeak, out);

            // The processor's gain, seen where the input is largest: there the ratio is least
            // disturbed by rounding, and it is the gain the loudest sample was given.
            if (in > bin.inputPeakOfChannel[c])
            {
                bin.inputPeakOfChannel[c] = in;
                bin.gainOfChannel[c] = out / in;
            }
        }
    }
}

// Bins where a channel has no reading, a negative gain, take the last gain seen before them,
// starting from unity, so a silent stretch keeps the gain it entered with. Example: readings 0.5,
// none, none, 0.1 become 0.5, 0.5, 0.5, 0.1.
std::vector<RenderPlot::ChannelGains> RenderPlot::gainsThroughSilence() const
{
    std::vector<ChannelGains> gains (bins.size());
    ChannelGains lastKnown { 1.0f, 1.0f };

    for (size_t i = 0; i < bins.size(); ++i)
    {
        for (size_t c = 0; c < lastKnown.size(); ++c)
            if (bins[i].gainOfChannel[c] >= 0.0f)
                lastKnown[c] = bins[i].gainOfChannel[c];

        gains[i] = lastKnown;
    }

    return gains;
}

// Two levels are used. A span starts when the most open channel falls below closedBelowDecibels
// and ends only once it rises above openAboveDecibels, so a gain hovering between the two does not
// flicker. Since the most open channel counts, a stereo span is closed only while both channels
// are held down.
std::vector<RenderPlot::Span> RenderPlot::findClosedSpans() const
{
    std::vector<Span> spans;
    const auto gains = gainsThroughSilence();
    bool closed = false;

    for (size_t i = 0; i < gains.size(); ++i)
    {
        // Only the first numChannels entries count, so an unused second channel does not hold the
        // gate open.
        const auto mostOpen = *std::max_element (gains[i].begin(), gains[i].begin() + numChannels);
        // The -300 dB floor keeps a zero gain a finite number that still compares below the
        // closing level.
        const auto decibels = juce::Decibels::gainToDecibels (mostOpen, -300.0f);
        const auto frame = static_cast<juce::int64> (i) * framesPerBin;

        if (! closed && decibels < closedBelowDecibels)
        {
            closed = true;
            // The end is provisionally the last frame taken, so a span still closed when the file
            // ends runs to its end; draw tests span.end against framesTaken to tell the two cases
            // apart.
            spans.push_back ({ frame, framesTaken });
        }
        else if (closed && decibels > openAboveDecibels)
        {
            closed = false;
            spans.back().end = frame;
        }
    }

    return spans;
}

juce::Image RenderPlot::draw (const juce::String& title, const juce::String& subtitle) const
{
    // The final true clears the image before anything is drawn.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (colours::background);

    g.setColour (colours::text);
    g.setFont (font (22.0f, true));
    g.drawText (title, juce::Rectangle<int> (levelArea.getX(), 12, levelArea.getWidth(), 28), juce::Justification::centredLeft);
    g.setColour (colours::dimText);
    g.setFont (font (14.0f));
    g.drawText (subtitle, juce::Rectangle<int> (levelArea.getX(), 40, levelArea.getWidth(), 20), juce::Justification::centredLeft);

    for (const auto& area : { levelArea, gainArea })
    {
        g.setColour (colours::panel);
        g.fillRect (area);
    }

    const auto columns = static_cast<size_t> (levelArea.getWidth());
    // At least one frame, so an empty plot does not divide by zero.
    const auto totalFrames = std::max<juce::int64> (framesTaken, 1);
    const auto framesPerColumn = static_cast<double> (totalFrames) / static_cast<double> (columns);
    // Maps a frame to its x position in the shared columns.
    const auto columnOf = [&] (juce::int64 frame) {
        return static_cast<float> (levelArea.getX()) + static_cast<float> (static_cast<double> (frame) / framesPerColumn);
    };

    // Each pixel column summarises the bins it covers: the peaks, and how far open each
    // channel's reduction got.
    const auto gains = gainsThroughSilence();
    std::vector<float> inputYs, outputYs, mostOpenDecibels;
    std::array<std::vector<float>, maximumChannels> gainYs;

    for (size_t column = 0; column < columns && ! bins.empty(); ++column)
    {
        const auto firstFrame = static_cast<juce::int64> (static_cast<double> (column) * framesPerColumn);
        const auto endFrame = std::max (firstFrame + 1, static_cast<juce::int64> (static_cast<double> (column + 1) * framesPerColumn));
        // A column's bins run from the one holding its first frame to the one holding its last,
        // rounded up, always at least one and clamped to the bins there are. Example: 2,500 frames
        // per column and 351 per bin give column 0 the bins 0 to 7.
        const auto firstBin = std::min (bins.size() - 1, static_cast<size_t> (firstFrame / framesPerBin));
        const auto endBin = std::min (bins.size(), std::max (firstBin + 1, static_cast<size_t> ((endFrame + framesPerBin - 1) / framesPerBin)));

        float inputPeak = 0.0f, outputPeak = 0.0f;
        // Starting at zero and taking maxima, a column shows the most open the gain got within it.
        ChannelGains gain { 0.0f, 0.0f };

        for (auto i = firstBin; i < endBin; ++i)
        {
            inputPeak = std::max (inputPeak, bins[i].inputPeak);
            outputPeak = std::max (outputPeak, bins[i].outputPeak);

            for (size_t c = 0; c < gain.size(); ++c)
                gain[c] = std::max (gain[c], gains[i][c]);
        }

        inputYs.push_back (yFor (toDecibels (inputPeak, levelFloorDecibels), levelFloorDecibels, levelArea));
        outputYs.push_back (yFor (toDecibels (outputPeak, levelFloorDecibels), levelFloorDecibels, levelArea));
        // The lane follows the most open of the channels in use, as findClosedSpans does.
        mostOpenDecibels.push_back (toDecibels (*std::max_element (gain.begin(), gain.begin() + numChannels), gainFloorDecibels));

        // Curves are worked out for both channels, but only the first numChannels are stroked.
        for (size_t c = 0; c < gain.size(); ++c)
            gainYs[c].push_back (yFor (toDecibels (gain[c], gainFloorDecibels), gainFloorDecibels, gainArea));
    }

    drawDecibelGrid (g, levelArea, levelFloorDecibels, 24.0f, "dBFS");
    drawDecibelGrid (g, gainArea, gainFloorDecibels, 30.0f, "dB");

    // The stretches held down, shaded behind the curves across both panels.
    const auto spans = findClosedSpans();

    // Drawn before the curves, so the shading sits behind them.
    for (const auto& area : { levelArea, gainArea })
    {
        for (const auto& span : spans)
        {
            const auto x0 = columnOf (span.start), x1 = columnOf (span.end);
            g.setColour (colours::closedBand);
            g.fillRect (juce::Rectangle<float> (x0, static_cast<float> (area.getY()), x1 - x0, static_cast<float> (area.getHeight())));
        }
    }

    const auto levelBottom = static_cast<float> (levelArea.getBottom());
    g.setColour (colours::input);
    // The output area is filled over the input area, so the input shows only where it stood above
    // the output; its outline is stroked last so it stays visible throughout.
    g.fillPath (areaBetween (inputYs, levelArea, levelBottom));
    g.setColour (colours::output);
    g.fillPath (areaBetween (outputYs, levelArea, levelBottom));
    g.setColour (colours::inputEdge.withAlpha (0.8f));
    g.strokePath (lineThrough (inputYs, levelArea), juce::PathStrokeType (1.0f));

    // Counting down, channel 0's curve is stroked last and lies on top.
    for (int channel = numChannels; --channel >= 0;)
    {
        g.setColour (channel == 0 ? colours::gain : colours::secondGain);
        g.strokePath (lineThrough (gainYs[static_cast<size_t> (channel)], gainArea), juce::PathStrokeType (2.0f));
    }

    // The lane: how far open the reduction was at each moment.
    for (size_t column = 0; column < mostOpenDecibels.size(); ++column)
    {
        g.setColour (laneColourFor (mostOpenDecibels[column]));
        g.fillRect (laneArea.getX() + static_cast<int> (column), laneArea.getY(), 1, laneArea.getHeight());
    }

    g.setColour (colours::text);
    g.setFont (font (12.0f, true));
    g.drawText ("gate", juce::Rectangle<int> (0, laneArea.getY(), laneArea.getX() - 8, laneArea.getHeight()), juce::Justification::centredRight);

    // Where it closed and where it opened: a line through the lane and both panels, and the
    // time beside it, closing times on one row and opening times on the row below. A time is
    // written where it fits before the next one of its kind, over the lines.
    struct Label
    {
        juce::String text;
        juce::Colour colour;
        juce::Rectangle<float> area;
    };

    std::vector<Label> labels;
    g.setFont (font (12.5f, true));
    const auto top = static_cast<float> (laneArea.getY());
    const auto bottom = static_cast<float> (gainArea.getBottom());
    // Closing times go on this row, opening times 17 pixels lower.
    const auto labelTop = static_cast<float> (laneArea.getBottom() + 4);
    const auto rightEnd = static_cast<float> (levelArea.getRight());

    // clang-format off
    const auto addLabel = [&] (const char* arrowAndWord, juce::int64 frame, float x, float nextX, float y, juce::Colour colour)
    {
        // The time is the frame divided by the sample rate, to two decimals.
        const auto text = juce::String::fromUTF8 (arrowAndWord) + " " + juce::String (static_cast<double> (frame) / sampleRate, 2) + " s";
        const auto labelWidth = g.getCurrentFont().getStringWidthFloat (text) + 8.0f;

        // A label is kept only if it fits before nextX with 6 pixels to spare; otherwise that time
        // goes unwritten, though its line is still drawn.
        if (nextX - x >= labelWidth + 6.0f)
            labels.push_back ({ text, colour, { x + 2.0f, y, labelWidth, 16.0f } });
    };
    // clang-format on

    for (size_t i = 0; i < spans.size(); ++i)
    {
        const auto& span = spans[i];
        const auto x0 = columnOf (span.start), x1 = columnOf (span.end);
        const bool last = i + 1 == spans.size();

        g.setColour (colours::closing);
        g.fillRect (juce::Rectangle<float> (x0 - 1.0f, top, 2.0f, bottom - top));
        // A closing label may reach the next span's closing line, or the plot's right edge after
        // the last span.
        addLabel ("\xe2\x96\xbc closed", span.start, x0, last ? rightEnd : columnOf (spans[i + 1].start), labelTop, colours::closing);

        // A span whose end is still framesTaken never reopened, so it gets no opening line or
        // label.
        if (span.end < framesTaken)
        {
            g.setColour (colours::opening);
            g.fillRect (juce::Rectangle<float> (x1 - 1.0f, top, 2.0f, bottom - top));
            addLabel ("\xe2\x96\xb2 open", span.end, x1, last ? rightEnd : columnOf (spans[i + 1].end), labelTop + 17.0f, colours::opening);
        }
    }

    // Labels are drawn after every line, each on a patch of background, so they stay readable over
    // the lines.
    for (const auto& label : labels)
    {
        g.setColour (colours::background);
        g.fillRect (label.area);
        g.setColour (label.colour);
        g.drawText (label.text, label.area.withTrimmedLeft (3.0f), juce::Justification::centredLeft);
    }

    // Panel names, the time axis and the key.
    g.setFont (font (13.0f, true));
    g.setColour (colours::text);
    g.drawText ("Level (peak)", juce::Rectangle<int> (levelArea.getX(), levelArea.getY() - 18, 200, 16), juce::Justification::centredLeft);
    g.drawText ("Gain applied", juce::Rectangle<int> (gainArea.getX(), gainArea.getY() - 18, 200, 16), juce::Justification::centredLeft);

    // totalFrames is at least 1, so even an empty plot gets a tick at 0.
    const auto seconds = static_cast<double> (totalFrames) / sampleRate;
    const auto step = timeStep (seconds);
    g.setFont (font (12.0f));

    // The small tolerance keeps a tick that falls exactly on the end despite rounding in the
    // repeated addition.
    for (double t = 0.0; t <= seconds + 1.0e-9; t += step)
    {
        const auto x = columnOf (static_cast<juce::int64> (t * sampleRate));

        for (const auto& area : { levelArea, gainArea })
        {
            g.setColour (colours::grid);
            g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (area.getY()), static_cast<float> (area.getBottom()));
        }

        g.setColour (colours::dimText);
        g.drawText (timeLabel (t, step), juce::Rectangle<float> (x - 40.0f, static_cast<float> (gainArea.getBottom() + 4), 80.0f, 16.0f),
                    juce::Justification::centred);
    }

    struct Key
    {
        juce::Colour colour;
        const char* label;
    };
    std::vector<Key> keys = {
        { colours::input, "input" },
        { colours::output, "output" },
    };

    // Mono gets one gain entry and stereo one per channel, in the colours the curves were drawn
    // in.
    if (numChannels == 1)
        keys.push_back ({ colours::gain, "gain" });
    else
        keys.insert (keys.end(), { { colours::gain, "gain left" }, { colours::secondGain, "gain right" } });

    keys.insert (keys.end(), {
                                 { colours::closing, "closed: gain fell under -20 dB" },
                                 { colours::opening, "open: gain back over -6 dB" },
                             });

    auto keyX = levelArea.getX();
    g.setFont (font (13.0f));

    for (const auto& key : keys)
    {
        g.setColour (key.colour);
        g.fillRect (keyX, height - 34, 14, 14);
        g.setColour (colours::text);
        const auto labelWidth = juce::roundToInt (g.getCurrentFont().getStringWidthFloat (key.label)) + 8;
        g.drawText (key.label, keyX + 20, height - 38, labelWidth, 22, juce::Justification::centredLeft);
        // Each entry takes its 20-pixel swatch space, the label's width and a 22-pixel gap before
        // the next.
        keyX += 20 + labelWidth + 22;
    }

    return image;
}
