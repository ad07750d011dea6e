/*
 * Checks what a host can learn by querying a newly built processor, with no prepareToPlay and no
 * audio: its identity and buses, the layouts it accepts and its single program, each test on an
 * instance of its own.
 */
#include "plugin/VelmoraCorvaneProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// One bus each way, matching the processor's own bus count: JUCE refuses a layout with a different
// count before it asks the plugin.
juce::AudioProcessor::BusesLayout layout (Set in, Set out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorShell, identityTheHostSees)
{
    VelmoraCorvaneProcessor p;
    EXPECT_EQ (p.getName(), "Velmora Corvane");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.1);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // The host's bypass is our own "bypass", so the framework adds no second switch.
    EXPECT_EQ (p.getBypassParameter(), p.parameters.getParameter ("bypass"));

    // These two stop the test on failure, because getBus returns null for a bus that does not
    // exist and the lines below dereference it.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
}

TEST (ProcessorShell, onlyStereoInStereoOutIsAccepted)
{
    VelmoraCorvaneProcessor p;
    const struct
    {
        const char* what;
        Set in, out;
        bool accepted;
    } cases[] = {
        { "stereo / stereo", Set::stereo(), Set::stereo(), true },
        { "mono / mono", Set::mono(), Set::mono(), false },
        { "mono / stereo", Set::mono(), Set::stereo(), false },
        { "stereo / mono", Set::stereo(), Set::mono(), false },
        { "5.1 / 5.1", Set::create5point1(), Set::create5point1(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
    };

    // The call only asks and applies nothing, so one instance serves all the cases and their order
    // does not matter.
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted) << c.what;
}

TEST (ProcessorShell, oneNamedProgramThatSelectingChangesNothing)
{
    VelmoraCorvaneProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    // The value is normalised, a quarter of the way along the parameter's 0 to 1 travel, not 0.25
    // dB. It is set first so that a program change that reloaded settings could show in the
    // comparison.
    p.parameters.getParameter ("compThreshold")->setValueNotifyingHost (0.25f);
    const auto before = p.parameters.copyState().toXmlString();
    p.setCurrentProgram (0);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.parameters.copyState().toXmlString(), before);
}
