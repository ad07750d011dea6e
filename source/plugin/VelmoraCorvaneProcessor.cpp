/*
 * Joins the host to the engine. Both process calls take a settings record from the parameters and
 * pass it to processWithSettings, which runs the engine in place on the first two channels and
 * then publishes its meter readings. prepareToPlay readies the engine before the first block and
 * reports its latency. The constructor starts the timer that watches the preset choice, and the
 * destructor stops it.
 */
#include "plugin/VelmoraCorvaneProcessor.h"

#include "plugin/ParameterLayout.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

namespace
{
// The only host program. VST3 requires every program of a list to carry a name.
const char* const kProgramName = "Default";
} // namespace

VelmoraCorvaneProcessor::VelmoraCorvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      bypassParameter (parameters.getParameter ("bypass"))
{
    // The starting preset counts as already seen; otherwise the first tick could take it for a new
    // choice and write its row over the parameters.
    lastPresetIndex = presetIndexOf (parameters);

    startTimer (33);
}

VelmoraCorvaneProcessor::~VelmoraCorvaneProcessor()
{
    // The Timer base is destroyed only after the members, so without this a tick could reach
    // parameters that are already gone.
    stopTimer();
}

const juce::String VelmoraCorvaneProcessor::getName() const
{
    return "Velmora Corvane";
}

// The engine works any host block in pieces of its own, so the host's largest block size sizes nothing.
void VelmoraCorvaneProcessor::prepareToPlay (double sampleRate, int)
{
    // The order counts: the settings go into a prepared engine, and the latency is read after both
    // calls, so the host gets the figure that goes with them.
    engine.prepareToPlay (sampleRate);
    engine.applySettings (settingsSource.makeEngineSettings());
    if (engine.latencySamples() != getLatencySamples())
        setLatencySamples (engine.latencySamples());
    publishTelemetry();
}

void VelmoraCorvaneProcessor::releaseResources()
{
    engine.releaseResources();
}

void VelmoraCorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassedByHost.store (false, std::memory_order_relaxed);
    processWithSettings (buffer, settingsSource.makeEngineSettings());
}

void VelmoraCorvaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The override goes into this block's own copy, so the next processBlock call takes the
    // parameter's value again.
    auto settings = settingsSource.makeEngineSettings();
    settings.bypass = true;
    bypassedByHost.store (true, std::memory_order_relaxed);
    processWithSettings (buffer, settings);
}

juce::AudioProcessorParameter* VelmoraCorvaneProcessor::getBypassParameter() const
{
    return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
}

void VelmoraCorvaneProcessor::processWithSettings (juce::AudioBuffer<float>& buffer, const EngineSettings& settings)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // With one input and two outputs this would silence channel 1; with the stereo pair that
    // isBusesLayoutSupported accepts, the loop runs zero times.
    for (int ch = getTotalNumInputChannels(); ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
         ++ch)
        buffer.clear (ch, 0, numSamples);

    // The call below needs channels 0 and 1 and at least one sample. Returning here leaves the
    // last published readings in place.
    if (numSamples < 1 || getTotalNumOutputChannels() < 2 || buffer.getNumChannels() < 2)
        return;

    engine.processBlock (settings, buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    publishTelemetry();
}

void VelmoraCorvaneProcessor::publishTelemetry()
{
    telemetry.store (engine.blockRecord());
}

void VelmoraCorvaneProcessor::resetClipLatches()
{
    // Both copies are cleared: with the engine's latches alone, the published lamps would stay lit
    // until another block stores its record.
    engine.resetClipLatches();
    telemetry.clearClipLamps();
}

void VelmoraCorvaneProcessor::requestIntegratedReset()
{
    engine.requestIntegratedReset();
}

double VelmoraCorvaneProcessor::getTailLengthSeconds() const
{
    return 0.1;
}
bool VelmoraCorvaneProcessor::acceptsMidi() const
{
    return false;
}
bool VelmoraCorvaneProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* VelmoraCorvaneProcessor::createEditor()
{
    return new VelmoraCorvaneEditor (*this);
}

bool VelmoraCorvaneProcessor::hasEditor() const
{
    return true;
}

int VelmoraCorvaneProcessor::getNumPrograms()
{
    return 1;
}
int VelmoraCorvaneProcessor::getCurrentProgram()
{
    return 0;
}
void VelmoraCorvaneProcessor::setCurrentProgram (int) {}
const juce::String VelmoraCorvaneProcessor::getProgramName (int)
{
    return kProgramName;
}
void VelmoraCorvaneProcessor::changeProgramName (int, const juce::String&) {}

bool VelmoraCorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return layouts.getMainInputChannelSet() == stereo && layouts.getMainOutputChannelSet() == stereo;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoraCorvaneProcessor();
}
